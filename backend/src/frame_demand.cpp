#include "plinkard/backend/frame_demand.hpp"

#include <pthread.h>

#include <system_error>

namespace plinkard::backend {

namespace {

std::optional<bool> readable(const fw::Result<bool>& r) { return r ? std::optional<bool>(*r) : std::nullopt; }

}  // namespace

std::optional<WindowProbe> window_visibility_probe(AppHandle& app, const std::string& label) {
  auto window = app.get_window(label);
  if (!window) return std::nullopt;
  return WindowProbe{readable(window->is_visible()), readable(window->is_minimized())};
}

PassEnd frame_demand_pass(AppHandle& app, const std::weak_ptr<ServiceSession>& weak, FrameDemandState& state) {
  // The session is held for this pass only, so the watcher never keeps a dead
  // service's pipe alive.
  SessionPtr session = weak.lock();
  if (!session || pipe_is_disconnected(*session->pipe)) return PassEnd::Stop;

  // An unreadable visibility counts as shown; an unreadable minimized state
  // counts as minimized for the main window and as not minimized for the mini player.
  auto main = window_visibility_probe(app, "main");
  const bool main_shown = main && main->visible.value_or(true) && main->minimized == false;
  if (!state.main_visibility_sent || *state.main_visibility_sent != main_shown) {
    auto window = app.get_window("main");
    if (window && window->emit("main-visibility", main_shown)) state.main_visibility_sent = main_shown;
  }

  bool demand = main_shown;
  if (!demand && app.state<Backend>().hooks.mini_wants_frames(app)) {
    auto mini = window_visibility_probe(app, "mini");
    demand = mini && mini->visible.value_or(true) && mini->minimized != true;
  }
  if (state.demand_known && *state.demand_known == demand) return PassEnd::Continue;

  Reply reply = send_controller_request(*session, "frames.demand", Json{{"enabled", demand}});
  if (!reply) {
    state.demand_known.reset();
    return PassEnd::BackOff;
  }
  const Json* enabled = reply->is_object() && reply->contains("enabled") ? &(*reply)["enabled"] : nullptr;
  if (!enabled || !enabled->is_boolean()) {
    state.demand_known.reset();
    return PassEnd::BackOff;
  }
  state.demand_known = enabled->get<bool>();
  return PassEnd::Continue;
}

void run_frame_demand(AppHandle& app, const std::weak_ptr<ServiceSession>& session,
                      const std::function<bool(fw::Clock::duration)>& pause) {
  FrameDemandState state;
  for (;;) {
    if (!pause(kFrameDemandPeriod)) return;
    PassEnd end = frame_demand_pass(app, session, state);
    if (end == PassEnd::Stop) return;
    if (end == PassEnd::BackOff && !pause(kFrameDemandBackOff)) return;
  }
}

// ---- the threads ---------------------------------------------------------------------

FrameDemandWatchers::~FrameDemandWatchers() { stop_all(); }

void FrameDemandWatchers::reap_locked() {
  for (auto it = watchers_.begin(); it != watchers_.end();) {
    if (it->done) {
      if (it->thread.joinable()) it->thread.join();
      it = watchers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool FrameDemandWatchers::start(AppHandle& app, std::weak_ptr<ServiceSession> session) {
  std::lock_guard<std::mutex> g(mutex_);
  reap_locked();
  if (stopped_) return false;
  Watcher& w = watchers_.emplace_back();
  w.sleeper = std::make_unique<fw::Sleeper>(app.clock());
  fw::Sleeper* sleeper = w.sleeper.get();
  Watcher* self = &w;
  AppHandle* a = &app;
  try {
    w.thread = std::thread([this, a, sleeper, self, session = std::move(session)] {
      pthread_setname_np(pthread_self(), "frame-demand");
      run_frame_demand(*a, session, [sleeper](fw::Clock::duration d) { return sleeper->sleep_for(d); });
      std::lock_guard<std::mutex> done(mutex_);
      self->done = true;
    });
  } catch (const std::system_error&) {
    watchers_.pop_back();
    return false;
  }
  return true;
}

void FrameDemandWatchers::stop_all() {
  std::list<Watcher> watchers;
  {
    std::lock_guard<std::mutex> g(mutex_);
    stopped_ = true;
    for (auto& w : watchers_) w.sleeper->cancel();
  }
  // Joined without the lock: a finishing watcher takes it to mark itself done.
  for (;;) {
    std::thread t;
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (watchers_.empty()) break;
      t = std::move(watchers_.front().thread);
      watchers.splice(watchers.end(), watchers_, watchers_.begin());
    }
    if (t.joinable()) t.join();
  }
}

std::size_t FrameDemandWatchers::running() const {
  std::lock_guard<std::mutex> g(mutex_);
  std::size_t n = 0;
  for (const auto& w : watchers_) n += w.done ? 0 : 1;
  return n;
}

void install_frame_demand(Backend& backend, const std::shared_ptr<FrameDemandWatchers>& watchers) {
  backend.hooks.start_frame_demand = [watchers](AppHandle& app, std::weak_ptr<ServiceSession> session) {
    return watchers->start(app, std::move(session));
  };
}

void install_frame_demand(Backend& backend) { install_frame_demand(backend, std::make_shared<FrameDemandWatchers>()); }

}  // namespace plinkard::backend
