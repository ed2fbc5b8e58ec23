// Fuzzes what a page can send: a call's argument text, read by the dispatcher
// for each command and calling window, then taken apart the way the command
// bodies take it (records read, controller parameters sorted and sized).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "plinkard/backend/pipe.hpp"
#include "plinkard/backend/request.hpp"
#include "plinkard/core/commands.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/notifications/notifications.hpp"

using namespace plinkard;
using fw::Json;

namespace {

// The fuzzer picks an entry by its index, so reordering or inserting names changes which command a
// stored input calls. With 5 labels there are 85 pairs, few enough for one byte to reach them all.
constexpr std::array<const char*, 17> kCommands = {"main_ready",
                                                   "main_opened",
                                                   "main_checkpoint",
                                                   "mini_memory_saver",
                                                   "launch_card",
                                                   "controller_exit",
                                                   "desktop_startup",
                                                   "remember_monitor",
                                                   "notification_test",
                                                   "notification_ready",
                                                   "mini_policy",
                                                   "surface_window",
                                                   "player_fullscreen",
                                                   "launch_reveal",
                                                   "controller_request",
                                                   "controller_restart",
                                                   "notification_preferences"};
// Shell opens a window for each of these, so a call always comes from a window that exists.
constexpr std::array<const char*, 5> kLabels = {"main", "mini", "tray", "toast", "other"};

std::shared_ptr<commands::CommandBodies> bodies() {
  auto b = std::make_shared<commands::CommandBodies>();
  b->main_ready = [](fw::AppHandle&) -> fw::Result<Json> { return Json(nullptr); };
  b->main_opened = [](fw::AppHandle&, std::uint64_t) -> fw::Status { return {}; };
  b->main_checkpoint = [](fw::AppHandle&, std::uint64_t, std::optional<commands::Workspace> w) -> fw::Status {
    // A workspace that was read must also survive being written.
    if (w) (void)commands::write_workspace(*w);
    return {};
  };
  b->mini_memory_saver = [](fw::AppHandle&, std::optional<bool> e) -> fw::Result<bool> { return e.value_or(false); };
  b->launch_card = [](fw::AppHandle&, bool a) { return a; };
  b->controller_exit = [](fw::AppHandle&, bool) {};
  b->desktop_startup = [](fw::AppHandle&, std::optional<bool>) -> fw::Result<Json> { return Json::object(); };
  b->remember_monitor = [](fw::AppHandle&, std::optional<bool> e) -> fw::Result<bool> { return e.value_or(true); };
  b->notification_test = [](fw::AppHandle&, bool) -> fw::Status { return {}; };
  b->notification_ready = [](fw::AppHandle&) { return Json(nullptr); };
  // Neither check's result stops the call, so build_request_line also meets methods and parameters
  // the checks refuse. Both outcomes answer: the line's size, or the error's text.
  b->controller_request = [](fw::AppHandle&, commands::ControllerRequestArgs a, fw::Answer answer) {
    // What the request path does with the page's parameters before the service sees them.
    Json params = backend::to_sorted_json(a.params);
    (void)backend::is_allowed_method(a.method, params);
    (void)backend::check_restricted_params(a.method, params);
    auto line = backend::build_request_line("id", a.method, params, "token");
    if (line) answer.resolve(line->size());
    else answer.reject(line.error());
  };
  b->controller_restart = [](fw::AppHandle&, fw::Answer a) { a.resolve(nullptr); };
  b->mini_policy = [](fw::AppHandle&, std::string, std::optional<bool>, std::optional<bool>, fw::Answer a) {
    a.resolve(nullptr);
  };
  b->surface_window = [](fw::AppHandle&, commands::SurfaceWindowArgs a, fw::Answer answer) {
    // With a shape, its numbers are read back into the answer; without one, the action is returned
    // instead.
    answer.resolve(a.shape ? Json::array({a.shape->width, a.shape->height, a.shape->radii[0][0]}) : Json(a.action));
  };
  b->player_fullscreen = [](fw::AppHandle&, bool, fw::Answer a) { a.resolve(nullptr); };
  b->launch_reveal = [](fw::AppHandle&, bool, fw::Answer a) { a.resolve(nullptr); };
  b->notification_preferences = [](fw::AppHandle&, std::string, const commands::OJson& settings, fw::Answer a) {
    auto p = notifications::read_preferences(settings);
    // Json::parse throws on malformed text, so this also checks that the encoder writes valid
    // JSON.
    if (p) a.resolve(Json::parse(notifications::encode_preferences(*p)));
    else a.reject(p.error());
  };
  return b;
}

// One application with every label open, kept for all inputs. As members are destroyed in reverse
// order, the app would go before the platform it runs on.
struct Shell {
  Shell() {
    fw::Builder builder(platform);
    std::shared_ptr<const commands::CommandBodies> b = bodies();
    // The handler holds its own share of the bodies, which keeps them alive after the constructor
    // returns.
    builder.invoke_handler([b](fw::AppHandle& app, fw::Invocation& c) { return core::dispatch_command(app, c, b); });
    fw::Context ctx;
    ctx.identifier = "fuzz.page-calls";
    for (const char* l : kLabels) ctx.windows.push_back(fw::WindowOptions{l});
    app = std::move(builder.build(ctx, {}, "/").value());
    // Without a started platform no input would test anything, so a failure here stops the run at
    // once.
    if (!platform.start(nullptr)) __builtin_trap();
  }
  fw::memory::MemoryPlatform platform;
  std::unique_ptr<fw::App> app;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Shell* shell = new Shell();  // lives for the whole run
  // The first byte selects the window and command, so an empty input has nothing to select with.
  if (size < 1) return 0;
  const char* label = kLabels[data[0] % kLabels.size()];
  // The remainder picks the label and the quotient the command: byte 7 gives 7 % 5 = 2, "tray",
  // and 7 / 5 = 1, "main_opened". Byte 255 gives quotient 51, which wraps to the first command.
  const char* command = kCommands[(data[0] / kLabels.size()) % kCommands.size()];
  // Built from pointer and length, so NUL bytes inside the input reach the dispatcher too.
  const std::string args(reinterpret_cast<const char*>(data + 1), size - 1);
  // The shell outlives each input, so its log would otherwise keep growing through the run.
  shell->platform.clear_log();
  auto [ok, answer] = shell->platform.invoke(label, command, args);
  // Every call is answered, with a value that can be written out again; a
  // refusal is a sentence.
  (void)answer.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The type is tested first because get_ref throws when the answer is not a string.
  if (!ok && (!answer.is_string() || answer.get_ref<const std::string&>().empty())) __builtin_trap();
  return 0;
}
