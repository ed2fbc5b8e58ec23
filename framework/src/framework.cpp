/*
 * Turns window geometry into JSON, builds the app through the platform, and routes page commands
 * to the code that answers them. A routed Invocation carries an Answer whose copies share one
 * state, so a handler, the router and the release of the last copy can each try to reply, and just
 * the first gets through.
 */
#include "plinkard/framework/framework.hpp"

#include <algorithm>

namespace plinkard::fw {

// ---- geometry JSON -----------------------------------------------------------

Json to_json(const PhysicalSize& s) { return Json{{"width", s.width}, {"height", s.height}}; }
Json to_json(const LogicalSize& s) { return Json{{"width", s.width}, {"height", s.height}}; }
Json to_json(const PhysicalPosition& p) { return Json{{"x", p.x}, {"y", p.y}}; }
Json to_json(const LogicalPosition& p) { return Json{{"x", p.x}, {"y", p.y}}; }

Json to_json(const Size& s) {
  if (auto* p = std::get_if<PhysicalSize>(&s)) return Json{{"Physical", to_json(*p)}};
  return Json{{"Logical", to_json(std::get<LogicalSize>(s))}};
}

Json to_json(const Position& p) {
  if (auto* ph = std::get_if<PhysicalPosition>(&p)) return Json{{"Physical", to_json(*ph)}};
  return Json{{"Logical", to_json(std::get<LogicalPosition>(p))}};
}

Json to_json(const Monitor& m) {
  return Json{{"name", m.name},
              {"position", to_json(m.position)},
              {"size", to_json(m.size)},
              {"workArea", Json{{"position", to_json(m.work_area.position)}, {"size", to_json(m.work_area.size)}}},
              {"scaleFactor", m.scale_factor}};
}

// Picks the monitor nearest the window's centre by squared distance, which is 0 when the centre
// lies inside. With side-by-side monitors spanning x 0 to 1920 and 1920 to 3840, a window at x
// 1800 and 400 wide has its centre at 2000: 80 from the first, 0 from the second, which wins. Ties
// keep the earlier monitor, and an empty list gives nullopt.
std::optional<Monitor> monitor_for(const std::vector<Monitor>& monitors, const PhysicalRect& window) {
  double cx = window.position.x + window.size.width / 2.0, cy = window.position.y + window.size.height / 2.0;
  const Monitor* best = nullptr;
  double best_d = 0;
  for (const Monitor& m : monitors) {
    double dx = std::max({double(m.position.x) - cx, 0.0, cx - (double(m.position.x) + m.size.width)});
    double dy = std::max({double(m.position.y) - cy, 0.0, cy - (double(m.position.y) + m.size.height)});
    double d = dx * dx + dy * dy;
    if (!best || d < best_d) best = &m, best_d = d;
  }
  if (!best) return std::nullopt;
  return *best;
}

// ---- answers -----------------------------------------------------------------

struct Answer::State {
  explicit State(Sink s) : sink(std::move(s)) {}
  ~State() {
    // Reached when the last copy of an Answer goes: a request nobody answered is rejected here
    // instead of staying open.
    if (!done.exchange(true) && sink) sink(false, Json(kDroppedText));
  }
  bool answer(bool ok, const Json& value) {
    // The atomic exchange picks one winner even when threads race; later calls return false
    // without touching the sink.
    if (done.exchange(true)) return false;
    if (sink) sink(ok, value);
    return true;
  }
  Sink sink;
  std::atomic<bool> done{false};
};

Answer::Answer(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

bool Answer::resolve(const Json& value) const { return state_ && state_->answer(true, value); }
bool Answer::reject(const std::string& message) const { return state_ && state_->answer(false, Json(message)); }
bool Answer::reject_value(const Json& value) const { return state_ && state_->answer(false, value); }
// An Answer without state counts as answered, matching resolve and reject, which return false for
// it.
bool Answer::answered() const { return !state_ || state_->done.load(); }

// ---- builder -------------------------------------------------------------------

Result<std::unique_ptr<App>> Builder::build(Context context, const std::vector<std::string>& args,
                                            const std::string& cwd) {
  // The claim reads context.identifier, so it must precede the move of context below. A null App
  // without an error means this process was not the first instance.
  if (config_.on_second_instance) {
    auto first = platform_.claim_single_instance(context.identifier, args, cwd);
    if (!first) return error(first.error());
    if (!*first) return std::unique_ptr<App>{};
  }
  config_.context = std::move(context);
  auto handle = platform_.build(std::move(config_));
  // Resets the moved-from config even when the build failed, so settings do not carry over to
  // another build.
  config_ = AppConfig{};
  if (!handle) return error(handle.error());
  return std::make_unique<App>(platform_, std::move(handle.value()));
}

// ---- command channel -----------------------------------------------------------

std::string not_found_text(const std::string& command) { return "Command " + command + " not found"; }
std::string not_allowed_text(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

bool run_exit_events(AppHandle& app, const RunEventHandler& handler, std::optional<int> code) {
  RunEvent ev{RunEventKind::ExitRequested, code};
  if (handler) handler(app, ev);
  // The handler vetoes the exit by setting this flag on the event; Exit is then not sent and the
  // caller gets false.
  if (ev.exit_prevented) return false;
  RunEvent exit{RunEventKind::Exit, code};
  if (handler) handler(app, exit);
  return true;
}

void route_invocation(AppHandle& app, Invocation inv, const std::function<bool(AppHandle&, Invocation&)>& builtin) {
  static constexpr std::string_view kPlugin = "plugin:";
  if (inv.command.compare(0, kPlugin.size(), kPlugin) == 0) {
    if (!app.context().access.allows(inv.command, inv.window_label)) {
      inv.answer.reject(not_allowed_text(inv.command));
      return;
    }
    // A false return means the command is unknown. If the callee had already answered, this reject
    // does nothing.
    if (!builtin || !builtin(app, inv)) inv.answer.reject(not_found_text(inv.command));
    return;
  }
  const auto& handler = app.config().on_command;
  if (!handler || !handler(app, inv)) inv.answer.reject(not_found_text(inv.command));
}

std::uint64_t new_address_stamp() {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough because callers need distinct numbers, not ordering of other memory.
  // Counting starts at 1.
  return next.fetch_add(1, std::memory_order_relaxed);
}

Status Window::post_message(std::string json_text) {
  auto checked = CheckedJson::check(std::move(json_text));
  if (!checked) return error("The page message is not valid JSON.");
  return post_checked_message(*checked);
}

}  // namespace plinkard::fw
