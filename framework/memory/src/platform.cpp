// The memory platform: the single-instance claim, the build and the run loop,
// and what a test sets, does and reads through it.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "app.hpp"
#include "plinkard/framework/log.hpp"
#include "window.hpp"

namespace plinkard::fw::memory {

using namespace std::chrono_literals;

namespace {
// Running copies by identifier, as the single-instance facility of one machine sees them.
std::mutex g_instances_mutex;
// Weak references keep the registry from prolonging an app's life; an entry whose app is gone
// counts as not running.
std::map<std::string, std::weak_ptr<MemoryApp>> g_instances;
}  // namespace

// The default monitor reserves 40 pixels at the bottom: 1080 high, with a work area of 1040.
MemoryPlatform::MemoryPlatform() {
  monitors_.push_back(Monitor{"Memory-1", {0, 0}, {1920, 1080}, {{0, 0}, {1920, 1040}}, 1.0});
  char tmpl[] = "/tmp/plinkard-memory-XXXXXX";
  // mkdtemp fills in the template in place. If it fails, both paths stay empty and the destructor
  // has nothing to remove.
  if (char* d = mkdtemp(tmpl)) app_data_dir_ = owned_dir_ = d;
}

MemoryPlatform::~MemoryPlatform() {
  std::shared_ptr<MemoryApp> app;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Taken out under the lock but released further down without it, since workers finishing
    // during the app's destruction may need mutex_ for log or failure.
    app = std::move(app_);
  }
  if (app) {
    std::lock_guard<std::mutex> g(g_instances_mutex);
    // Drops this app's entry and also sweeps out entries whose app has already gone.
    for (auto it = g_instances.begin(); it != g_instances.end();)
      it = it->second.expired() || it->second.lock() == app ? g_instances.erase(it) : std::next(it);
  }
  app.reset();
  // Only the folder made here: a test's own folder is the test's to remove.
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!owned_dir_.empty()) std::filesystem::remove_all(owned_dir_, ec);
}

// Returns false when a running copy has accepted the arguments, and true when the caller may
// start. The claim only notes the identifier; build enters the app in the registry.
Result<bool> MemoryPlatform::claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                                   const std::string& cwd) {
  std::shared_ptr<MemoryApp> running;
  {
    std::lock_guard<std::mutex> g(g_instances_mutex);
    auto it = g_instances.find(identifier);
    if (it != g_instances.end()) running = it->second.lock();
  }
  if (running && !running->ended()) {
    auto* app = running.get();
    // The raw pointer is enough because the task sits in that app's own queue. If the loop ends
    // between the check above and this post, the post fails and the new claim succeeds.
    Status posted = running->post_to_main([app, args, cwd] {
      if (app->config().on_second_instance) app->config().on_second_instance(*app, args, cwd);
    });
    if (posted) return false;
  }
  pending_identifier_ = identifier;
  return true;
}

Result<std::shared_ptr<AppHandle>> MemoryPlatform::build(AppConfig config) {
  // The windows and identifier are copied now because config is moved into the app next.
  std::vector<WindowOptions> declared = config.context.windows;
  std::string identifier = config.context.identifier;
  auto app = std::make_shared<MemoryApp>(*this, std::move(config));
  // The building thread counts as the main thread until run or start records its own caller.
  app->become_main();
  // Declared windows come before the app is published in app_, so if one cannot be created, build
  // fails without replacing app_.
  for (const auto& w : declared) {
    auto r = app->create_on_main(w);
    if (!r) return error(r.error());
  }
  {
    std::lock_guard<std::mutex> g(mutex_);
    app_ = app;
  }
  // Only a platform that made a claim registers its app, so builds without one stay invisible to
  // other instances.
  if (!pending_identifier_.empty()) {
    std::lock_guard<std::mutex> g(g_instances_mutex);
    g_instances[identifier] = app;
  }
  return std::shared_ptr<AppHandle>(app);
}

// Blocks until an exit is recorded. A failed setup returns 1 without pumping; otherwise the result
// is the recorded exit code.
int MemoryPlatform::run(AppHandle&, RunEventHandler on_run_event) {
  auto a = impl();
  a->become_main();
  Status s = a->ready(std::move(on_run_event));
  if (!s) {
    log::error("core", "setup failed: " + s.error());
    return 1;
  }
  while (!a->ended()) {
    a->pump();
    if (a->ended()) break;
    // A post or an exit ends this wait early; 50 ms is only the upper bound.
    a->wait_for_work(50ms);
  }
  // Runs what is still queued if the loop had ended before it was entered. New posts are refused
  // by now, so this terminates.
  a->pump();
  return a->exit_code().value_or(0);
}

// Does the same preparation as run but returns at once, leaving the test to call pump or
// pump_until.
Status MemoryPlatform::start(RunEventHandler on_run_event) {
  auto a = impl();
  a->become_main();
  return a->ready(std::move(on_run_event));
}

std::size_t MemoryPlatform::pump() { return impl()->pump(); }

// Pumps before the first test of pred, so queued work runs even with a zero timeout. The short
// waits also catch changes made by other threads that post no task.
bool MemoryPlatform::pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto a = impl();
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    a->pump();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    a->wait_for_work(1ms);
  }
}

void MemoryPlatform::set_monitors(std::vector<Monitor> monitors, std::size_t primary) {
  std::lock_guard<std::mutex> g(mutex_);
  monitors_ = std::move(monitors);
  // Keeps the index in range: primary 5 with two monitors becomes 1, and an empty list gives 0.
  primary_ = monitors_.empty() ? 0 : std::min(primary, monitors_.size() - 1);
}

void MemoryPlatform::set_app_data_dir(std::filesystem::path dir) {
  std::lock_guard<std::mutex> g(mutex_);
  app_data_dir_ = std::move(dir);
}

// The failure stays in force for this label and operation until clear_failures; setting it again
// replaces the text.
void MemoryPlatform::fail(const std::string& label, const std::string& op, const std::string& text) {
  std::lock_guard<std::mutex> g(mutex_);
  failures_[{label, op}] = text;
  any_failures_.store(true);
}

void MemoryPlatform::clear_failures() {
  std::lock_guard<std::mutex> g(mutex_);
  failures_.clear();
  any_failures_.store(false);
}

std::optional<std::string> MemoryPlatform::failure(std::string_view label, std::string_view op) const {
  // Skips the lock and the key strings in the usual case where no failure is set.
  if (!any_failures_.load()) return std::nullopt;
  std::lock_guard<std::mutex> g(mutex_);
  auto it = failures_.find({std::string(label), std::string(op)});
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

void MemoryPlatform::log(const std::string& label, const std::string& op, Json arg) {
  std::lock_guard<std::mutex> g(mutex_);
  calls_.push_back({label, op, std::move(arg)});
}

void MemoryPlatform::user_event(const std::string& label, WindowEvent event) {
  auto a = impl();
  (void)a->post_to_main([a, label, event] { a->window_event(label, event); });
}

void MemoryPlatform::user_close(const std::string& label) {
  user_event(label, WindowEvent{WindowEventKind::CloseRequested});
}

void MemoryPlatform::tray_click(const TrayClick& click) {
  auto a = impl();
  (void)a->post_to_main([a, click] { a->tray_click(click); });
}

void MemoryPlatform::menu_select(const std::string& item_id) {
  auto a = impl();
  (void)a->post_to_main([a, item_id] { a->menu_select(item_id); });
}

// Callable from either side: on the main thread it pumps the queue itself, elsewhere it relies on
// the main thread being pumped meanwhile.
std::pair<bool, Json> MemoryPlatform::invoke(const std::string& label, const std::string& command,
                                             const std::string& args_json, std::chrono::milliseconds timeout) {
  auto a = impl();
  // Shared with the answer callback, so an answer that arrives after the timeout still writes to
  // live memory.
  auto result = std::make_shared<std::pair<std::atomic<bool>, std::pair<bool, Json>>>();
  auto mtx = std::make_shared<std::mutex>();
  Invocation inv{command, args_json, label, Answer([result, mtx](bool ok, const Json& v) {
                   std::lock_guard<std::mutex> g(*mtx);
                   result->second = {ok, v};
                   // Set after the value and under the same mutex, so a reader that sees the flag
                   // and then locks gets the complete answer.
                   result->first.store(true);
                 })};
  auto deliver = [a, inv]() mutable { route_invocation(*a, std::move(inv), nullptr); };
  if (a->is_main_thread()) {
    deliver();
    pump_until([&] { return result->first.load(); }, timeout);
  } else {
    (void)a->post_to_main(std::move(deliver));
    eventually([&] { return result->first.load(); }, timeout);
  }
  std::lock_guard<std::mutex> g(*mtx);
  // Checked again under the lock, so an answer that came just after the timeout is still returned.
  if (!result->first.load()) return {false, Json("no answer in time")};
  return result->second;
}

// Returns a shared pointer, which keeps the app alive for the caller's whole operation. It is null
// before a successful build.
std::shared_ptr<MemoryApp> MemoryPlatform::impl() const {
  std::lock_guard<std::mutex> g(mutex_);
  return app_;
}

std::shared_ptr<AppHandle> MemoryPlatform::app() const { return impl(); }

std::vector<Call> MemoryPlatform::calls() const {
  std::lock_guard<std::mutex> g(mutex_);
  return calls_;
}

std::vector<Call> MemoryPlatform::calls(const std::string& label) const {
  std::vector<Call> out;
  // Filters a copy, so mutex_ is not held during the comparison.
  for (auto& c : calls())
    if (c.label == label) out.push_back(c);
  return out;
}

std::vector<Emitted> MemoryPlatform::emitted() const {
  std::lock_guard<std::mutex> g(mutex_);
  return emitted_;
}

std::vector<Emitted> MemoryPlatform::emitted(const std::string& label) const {
  std::vector<Emitted> out;
  for (auto& e : emitted())
    if (e.label == label) out.push_back(e);
  return out;
}

std::vector<Posted> MemoryPlatform::posted() const {
  std::lock_guard<std::mutex> g(mutex_);
  return posted_;
}

std::optional<WindowState> MemoryPlatform::window_state(const std::string& label) const {
  auto a = impl();
  if (!a) return std::nullopt;
  auto w = a->find(label);
  if (!w) return std::nullopt;
  return w->snapshot();
}

// Bypasses the log, the set failures and the main thread. The callback runs under the window's
// mutex and must not call back into that window; an unknown label does nothing.
void MemoryPlatform::edit_window(const std::string& label, const std::function<void(WindowState&)>& edit) {
  auto a = impl();
  if (auto w = a ? a->find(label) : nullptr) w->edit(edit);
}

std::optional<TrayOptions> MemoryPlatform::tray() const {
  auto a = impl();
  return a ? a->tray_copy() : std::nullopt;
}

// No app, no tray and a tray without a menu all give an empty list.
std::vector<MenuItem> MemoryPlatform::tray_menu_items() const {
  auto a = impl();
  auto m = a ? a->tray_menu() : nullptr;
  return m ? m->items() : std::vector<MenuItem>{};
}

std::size_t MemoryPlatform::open_message_boxes() const {
  auto a = impl();
  return a ? a->open_boxes() : 0;
}

bool MemoryPlatform::answer_message_box(bool yes) {
  auto a = impl();
  return a && a->answer_box(yes);
}

std::optional<int> MemoryPlatform::exit_code() const {
  auto a = impl();
  return a ? a->exit_code() : std::nullopt;
}

// Clears only the three records; set failures, window states and open boxes remain.
void MemoryPlatform::clear_log() {
  std::lock_guard<std::mutex> g(mutex_);
  calls_.clear();
  emitted_.clear();
  posted_.clear();
}

}  // namespace plinkard::fw::memory
