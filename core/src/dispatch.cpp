/*
 * Finds the handler for a command name in a fixed table and runs it. Some handlers do their work
 * at once on the calling thread and answer before they return; the others move the whole call onto
 * the task runtime and answer from there. Handlers with arguments read them first and refuse bad
 * ones, then apply their window rule where they have one, then see whether a body is installed,
 * and only then call it. Bodies that run at once return a value that is turned into the answer
 * here, while task bodies receive the Answer and settle it themselves.
 */
#include <array>
#include <string_view>

#include "plinkard/core/commands.hpp"

namespace plinkard::core {

using commands::ArgReader;
using commands::CommandBodies;
using commands::ControllerRequestArgs;
using commands::invalid_args_text;
using commands::kUnavailableFromWindow;
using commands::MiniShape;
using commands::read_mini_shape;
using commands::read_workspace;
using commands::SurfaceWindowArgs;
using commands::Workspace;
using fw::Answer;
using fw::AppHandle;
using fw::Json;

namespace {

// Sent when a body's std::function is empty. Calling an empty one would throw
// std::bad_function_call, hence the test before each body call.
constexpr const char* kNotBuilt = "This part of Plinkard is not available in this build.";

void answer_status(const Answer& a, const fw::Status& s) {
  // Success carries no value, so the page receives JSON null.
  if (s) a.resolve(nullptr);
  else a.reject(s.error());
}

template <class T>
void answer_result(const Answer& a, const fw::Result<T>& r) {
  // Wraps the value as JSON, so a bool result of true reaches the page as true.
  if (r) a.resolve(Json(*r));
  else a.reject(r.error());
}

// Holds only references and lives on the stack of dispatch_command, so it must not be kept or
// captured by work that runs later.
struct Call {
  AppHandle& app;
  fw::Invocation& inv;
  const std::shared_ptr<const CommandBodies>& bodies;
  bool main() const { return inv.window_label == "main"; }
  void refuse(const std::string& text) const { inv.answer.reject(text); }
};

// A task: moved whole onto the task runtime, where it reads its arguments.
template <class F>
void task(Call& c, F body) {
  // The copied shared_ptr keeps the bodies alive until the task has run, whatever the caller does
  // with its own.
  auto bodies = c.bodies;
  // A plain pointer to the app: `c` itself will be gone when the task runs, but the app must still
  // exist.
  AppHandle* app = &c.app;
  // The call is moved from here, so a handler must do nothing more with c.inv after task(). The
  // lambda is mutable because the body takes the call by non-const reference.
  c.app.spawn([app, bodies, inv = std::move(c.inv), body]() mutable {
    try {
      body(*app, inv, *bodies);
    } catch (const std::exception& e) {
      // Turns an exception from argument reading or from the body into a rejection, so that it
      // does not escape into the task runtime.
      inv.answer.reject(e.what());
    }
  });
}

using Handler = void (*)(Call&);

// Takes no arguments and never looks at the text sent, so the window rule comes first.
void main_ready(Call& c) {
  if (!c.main()) return c.refuse(kUnavailableFromWindow);
  if (!c.bodies->main_ready) return c.refuse(kNotBuilt);
  answer_result(c.inv.answer, c.bodies->main_ready(c.app));
}

void main_opened(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto id = r.unsigned_integer("id");
  // Arguments are judged before the window, so a malformed call from another window is told about
  // its arguments. Past this test *id holds a value.
  if (r.failed()) return c.refuse(r.refusal());
  if (!c.main()) return c.refuse(kUnavailableFromWindow);
  if (!c.bodies->main_opened) return c.refuse(kNotBuilt);
  answer_status(c.inv.answer, c.bodies->main_opened(c.app, *id));
}

void main_checkpoint(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto id = r.unsigned_integer("id");
  auto ws = r.optional_record<Workspace>("workspace", read_workspace);
  // One test covers both reads: if `id` fails, the workspace read adds nothing and the refusal is
  // about `id`.
  if (r.failed()) return c.refuse(r.refusal());
  if (!c.main()) return c.refuse(kUnavailableFromWindow);
  if (!c.bodies->main_checkpoint) return c.refuse(kNotBuilt);
  // Unwraps only the outer layer; the body still receives an optional workspace.
  answer_status(c.inv.answer, c.bodies->main_checkpoint(c.app, *id, *ws));
}

void mini_memory_saver(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto enabled = r.optional_boolean("enabled");
  if (r.failed()) return c.refuse(r.refusal());
  if (!c.main()) return c.refuse(kUnavailableFromWindow);
  if (!c.bodies->mini_memory_saver) return c.refuse(kNotBuilt);
  // An absent or null `enabled` reaches the body as an empty optional, distinct from false.
  answer_result(c.inv.answer, c.bodies->mini_memory_saver(c.app, *enabled));
}

void launch_card(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto animate = r.boolean("animate");
  if (r.failed()) return c.refuse(r.refusal());
  // A wrong window or an absent body is answered with false, not refused. Bad arguments are still
  // rejected above.
  if (!c.main() || !c.bodies->launch_card) return void(c.inv.answer.resolve(false));
  c.inv.answer.resolve(c.bodies->launch_card(c.app, *animate));
}

void controller_exit(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto animated = r.boolean("animated");
  if (r.failed()) return c.refuse(r.refusal());
  // The body runs before the answer goes out. From another window, or with no body, nothing
  // happens and the page still gets null.
  if (c.main() && c.bodies->controller_exit) c.bodies->controller_exit(c.app, *animated);
  c.inv.answer.resolve(nullptr);
}

void desktop_startup(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto enabled = r.optional_boolean("enabled");
  if (r.failed()) return c.refuse(r.refusal());
  if (!c.main()) return c.refuse(kUnavailableFromWindow);
  if (!c.bodies->desktop_startup) return c.refuse(kNotBuilt);
  // The body sees three cases: {} gives an empty optional, {"enabled":true} gives true and
  // {"enabled":false} gives false.
  answer_result(c.inv.answer, c.bodies->desktop_startup(c.app, *enabled));
}

void remember_monitor(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto enabled = r.optional_boolean("enabled");
  if (r.failed()) return c.refuse(r.refusal());
  // This refusal has its own wording instead of the shared constant, and the page receives the
  // text as it stands.
  if (!c.main()) return c.refuse("Main window only");
  if (!c.bodies->remember_monitor) return c.refuse(kNotBuilt);
  answer_result(c.inv.answer, c.bodies->remember_monitor(c.app, *enabled));
}

void notification_test(Call& c) {
  ArgReader r(c.inv.command, c.inv.args_json);
  auto desktop = r.boolean("desktop");
  if (r.failed()) return c.refuse(r.refusal());
  if (!c.main()) return c.refuse("Unavailable");
  if (!c.bodies->notification_test) return c.refuse(kNotBuilt);
  answer_status(c.inv.answer, c.bodies->notification_test(c.app, *desktop));
}

void notification_ready(Call& c) {
  // Meant for the "toast" window alone; any other caller gets null, the same as when no body is
  // installed.
  if (c.inv.window_label != "toast" || !c.bodies->notification_ready) return void(c.inv.answer.resolve(nullptr));
  c.inv.answer.resolve(c.bodies->notification_ready(c.app));
}

// Everything, the argument reading included, happens on the task, so even a refusal arrives from
// there.
void mini_policy(Call& c) {
  task(c, [](AppHandle& app, fw::Invocation& inv, const CommandBodies& b) {
    ArgReader r(inv.command, inv.args_json);
    auto enabled = r.optional_boolean("enabled");
    auto pinned = r.optional_boolean("pinned");
    if (r.failed()) return void(inv.answer.reject(r.refusal()));
    // Refers into the call, which the task owns until the body returns; the body takes its label
    // by value and so has its own copy.
    const std::string& l = inv.window_label;
    if (l != "main" && l != "mini" && l != "tray") return void(inv.answer.reject(kUnavailableFromWindow));
    if (!b.mini_policy) return void(inv.answer.reject(kNotBuilt));
    b.mini_policy(app, l, *enabled, *pinned, inv.answer);
  });
}

void surface_window(Call& c) {
  task(c, [](AppHandle& app, fw::Invocation& inv, const CommandBodies& b) {
    ArgReader r(inv.command, inv.args_json);
    SurfaceWindowArgs a;
    // The order of these reads sets which fault is reported: with `action` absent and `shape`
    // malformed, the refusal names `action`.
    auto action = r.text("action");
    auto enabled = r.optional_boolean("enabled");
    auto shape = r.optional_record<MiniShape>("shape", read_mini_shape);
    auto generation = r.optional_text("miniGeneration");
    auto ticket = r.optional_text("ticket");
    if (r.failed()) return void(inv.answer.reject(r.refusal()));
    const std::string& l = inv.window_label;
    if (l != "main" && l != "mini" && l != "tray") return void(inv.answer.reject(kUnavailableFromWindow));
    if (!b.surface_window) return void(inv.answer.reject(kNotBuilt));
    // Filled only after the failure test, since each * needs a value in the outer layer. The
    // optional fields keep their empty state when the page left them out.
    a.label = l;
    a.action = *action;
    a.enabled = *enabled;
    a.shape = *shape;
    a.mini_generation = *generation;
    a.ticket = *ticket;
    b.surface_window(app, std::move(a), inv.answer);
  });
}

void player_fullscreen(Call& c) {
  task(c, [](AppHandle& app, fw::Invocation& inv, const CommandBodies& b) {
    ArgReader r(inv.command, inv.args_json);
    auto enabled = r.boolean("enabled");
    if (r.failed()) return void(inv.answer.reject(r.refusal()));
    if (inv.window_label != "main") return void(inv.answer.reject(kUnavailableFromWindow));
    if (!b.player_fullscreen) return void(inv.answer.reject(kNotBuilt));
    b.player_fullscreen(app, *enabled, inv.answer);
  });
}

void launch_reveal(Call& c) {
  task(c, [](AppHandle& app, fw::Invocation& inv, const CommandBodies& b) {
    ArgReader r(inv.command, inv.args_json);
    auto skip = r.boolean("skip");
    if (r.failed()) return void(inv.answer.reject(r.refusal()));
    // Resolves with null instead of rejecting, so a page that is not "main" sees no error.
    if (inv.window_label != "main" || !b.launch_reveal) return void(inv.answer.resolve(nullptr));
    b.launch_reveal(app, *skip, inv.answer);
  });
}

// Applies no window rule of its own; the label travels in the arguments for the body to judge.
void controller_request(Call& c) {
  task(c, [](AppHandle& app, fw::Invocation& inv, const CommandBodies& b) {
    ArgReader r(inv.command, inv.args_json);
    ControllerRequestArgs a;
    auto method = r.text("method");
    // May be any JSON, null included, but the key must be there: leaving it out refuses the call.
    auto params = r.any("params");
    auto expected = r.optional_text("expectedSession");
    auto generation = r.optional_text("miniGeneration");
    if (r.failed()) return void(inv.answer.reject(r.refusal()));
    if (!b.controller_request) return void(inv.answer.reject(kNotBuilt));
    a.label = inv.window_label;
    // Moved because these locals are not used again, which spares a copy of what may be a large
    // `params`.
    a.method = std::move(*method);
    a.params = std::move(*params);
    a.expected_session = std::move(*expected);
    a.mini_generation = std::move(*generation);
    b.controller_request(app, std::move(a), inv.answer);
  });
}

// Reads no arguments, so whatever text came with the call is ignored.
void controller_restart(Call& c) {
  task(c, [](AppHandle& app, fw::Invocation& inv, const CommandBodies& b) {
    if (inv.window_label != "main") return void(inv.answer.reject(kUnavailableFromWindow));
    if (!b.controller_restart) return void(inv.answer.reject(kNotBuilt));
    b.controller_restart(app, inv.answer);
  });
}

void notification_preferences(Call& c) {
  task(c, [](AppHandle& app, fw::Invocation& inv, const CommandBodies& b) {
    ArgReader r(inv.command, inv.args_json);
    // Passed on as raw JSON; its fields are left to the body, and so is the window rule, for which
    // the label goes along.
    auto settings = r.any("settings");
    if (r.failed()) return void(inv.answer.reject(r.refusal()));
    // any() lets null through as a present value, so it is refused here, in the same wording the
    // reader uses for a wrong type.
    if (settings->is_null())
      return void(inv.answer.reject(
          invalid_args_text(inv.command, "settings", "invalid type: null, expected struct Preferences")));
    if (!b.notification_preferences) return void(inv.answer.reject(kNotBuilt));
    b.notification_preferences(app, inv.window_label, *settings, inv.answer);
  });
}

struct Entry {
  std::string_view name;
  Handler handler;
};

// Keep the size equal to the list. A larger one would leave entries with an empty name and a null
// handler, and a call with an empty command name would match one; a smaller one does not compile.
constexpr std::array<Entry, 17> kCommands = {{
    {"main_ready", main_ready},
    {"main_opened", main_opened},
    {"main_checkpoint", main_checkpoint},
    {"mini_memory_saver", mini_memory_saver},
    {"launch_card", launch_card},
    {"controller_exit", controller_exit},
    {"desktop_startup", desktop_startup},
    {"remember_monitor", remember_monitor},
    {"notification_test", notification_test},
    {"notification_ready", notification_ready},
    {"mini_policy", mini_policy},
    {"surface_window", surface_window},
    {"player_fullscreen", player_fullscreen},
    {"launch_reveal", launch_reveal},
    {"controller_request", controller_request},
    {"controller_restart", controller_restart},
    {"notification_preferences", notification_preferences},
}};

}  // namespace

// True means the name was known, even if the handler refused the call; by then a task may have
// moved `call` away, so the caller must not use it. False leaves the call untouched and
// unanswered.
bool dispatch_command(AppHandle& app, fw::Invocation& call, const std::shared_ptr<const CommandBodies>& bodies) {
  for (const Entry& e : kCommands) {
    // An exact match with case; the first entry found wins, so a repeated name further down would
    // never run.
    if (e.name == call.command) {
      Call c{app, call, bodies};
      e.handler(c);
      return true;
    }
  }
  return false;
}

}  // namespace plinkard::core
