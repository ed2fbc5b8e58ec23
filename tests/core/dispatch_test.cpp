/*
 * Checks how a command called by a window is matched by name, has its arguments read, is admitted
 * by window and is answered. The fixture builds an app on an in-memory platform with five windows
 * and passes their calls to `core::dispatch_command`, with bodies that return fixed values. Tables
 * then list the expected answer per window and the exact refusal per malformed argument. The last
 * tests take `fw::Answer` by itself and a body that throws, where the caller must still get one
 * answer.
 */
#include <gtest/gtest.h>

#include <map>

#include "plinkard/core/commands.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/memory.hpp"

using namespace plinkard;
using commands::CommandBodies;
using fw::Json;

namespace {

// Bodies that only say that they ran.
std::shared_ptr<CommandBodies> fake_bodies() {
  // There are two kinds of body. Some return their result, which becomes the answer; others are
  // handed an `fw::Answer` and must resolve it themselves. The fixed values let a test tell an
  // answer made by a body from one made by the dispatcher.
  auto b = std::make_shared<CommandBodies>();
  b->main_ready = [](fw::AppHandle&) -> fw::Result<Json> { return Json("ready"); };
  // An empty status means success and reaches the caller as null.
  b->main_opened = [](fw::AppHandle&, std::uint64_t) -> fw::Status { return {}; };
  b->main_checkpoint = [](fw::AppHandle&, std::uint64_t, std::optional<commands::Workspace>) -> fw::Status {
    return {};
  };
  b->mini_memory_saver = [](fw::AppHandle&, std::optional<bool>) -> fw::Result<bool> { return true; };
  b->launch_card = [](fw::AppHandle&, bool) { return true; };
  b->controller_exit = [](fw::AppHandle&, bool) {};
  b->desktop_startup = [](fw::AppHandle&, std::optional<bool>) -> fw::Result<Json> { return Json{{"enabled", false}}; };
  b->remember_monitor = [](fw::AppHandle&, std::optional<bool>) -> fw::Result<bool> { return true; };
  b->notification_test = [](fw::AppHandle&, bool) -> fw::Status { return {}; };
  // A text instead of null, so the table can tell the window that gets the body's value from those
  // that get a bare null.
  b->notification_ready = [](fw::AppHandle&) { return Json("pending toast"); };
  b->controller_request = [](fw::AppHandle&, commands::ControllerRequestArgs, fw::Answer a) { a.resolve("ran"); };
  b->controller_restart = [](fw::AppHandle&, fw::Answer a) { a.resolve("ran"); };
  b->mini_policy = [](fw::AppHandle&, std::string, std::optional<bool>, std::optional<bool>, fw::Answer a) {
    a.resolve("ran");
  };
  b->surface_window = [](fw::AppHandle&, commands::SurfaceWindowArgs, fw::Answer a) { a.resolve("ran"); };
  b->player_fullscreen = [](fw::AppHandle&, bool, fw::Answer a) { a.resolve("ran"); };
  b->launch_reveal = [](fw::AppHandle&, bool, fw::Answer a) { a.resolve("ran"); };
  b->notification_preferences = [](fw::AppHandle&, std::string, const commands::OJson&, fw::Answer a) {
    a.resolve("ran");
  };
  return b;
}

class Dispatch : public testing::Test {
 protected:
  void SetUp() override {
    fw::Builder builder(platform);
    std::shared_ptr<const CommandBodies> bodies = fake_bodies();
    // The handler keeps its own share of the bodies, which therefore outlive this function.
    builder.invoke_handler(
        [bodies](fw::AppHandle& app, fw::Invocation& c) { return core::dispatch_command(app, c, bodies); });
    fw::Context ctx;
    ctx.identifier = "test.dispatch";
    // "other" is a window without a part of its own; it shows what an unlisted label gets.
    for (const char* l : {"main", "mini", "tray", "toast", "other"}) ctx.windows.push_back(fw::WindowOptions{l});
    auto app = builder.build(ctx, {}, "/");
    ASSERT_TRUE(app.ok());
    app_ = std::move(app.value());
    ASSERT_TRUE(platform.start(nullptr));
  }
  // The first value says whether the call succeeded, the second holds the result or the refusal
  // text.
  std::pair<bool, Json> call(const std::string& label, const std::string& cmd, const std::string& args) {
    return platform.invoke(label, cmd, args);
  }
  // Declared before `app_`, so it is destroyed after the app that was built on it.
  fw::memory::MemoryPlatform platform;
  std::unique_ptr<fw::App> app_;
};

// The answer of commands that succeed without a value, and of some calls from windows they are not
// meant for.
const Json kNull = nullptr;
// The usual refusal. `remember_monitor` and `notification_test` have texts of their own, spelled
// out in their rows.
const Json UFW = "Unavailable from this window";

struct AccessRow {
  const char* command;
  const char* args;
  // expected answer per label: main, mini, tray, toast, other; `ok` false means refused with that text
  std::array<std::pair<bool, Json>, 5> answers;
};

// A window can be refused, served by the body, or given a harmless success without the body's
// value. For example, the `launch_card` body returns true, so the false that "mini" gets cannot
// have come from it; `launch_reveal` likewise gives "mini" null where "main" gets "ran".
TEST_F(Dispatch, AccessTableByCallingWindow) {
  auto ok = [](Json v) { return std::pair<bool, Json>{true, v}; };
  auto no = [](Json v) { return std::pair<bool, Json>{false, v}; };
  const Json ran = "ran";
  std::vector<AccessRow> rows = {
      {"main_ready", "{}", {ok("ready"), no(UFW), no(UFW), no(UFW), no(UFW)}},
      {"main_opened", R"({"id":1})", {ok(kNull), no(UFW), no(UFW), no(UFW), no(UFW)}},
      {"main_checkpoint", R"({"id":1})", {ok(kNull), no(UFW), no(UFW), no(UFW), no(UFW)}},
      {"mini_memory_saver", "{}", {ok(true), no(UFW), no(UFW), no(UFW), no(UFW)}},
      {"launch_card", R"({"animate":true})", {ok(true), ok(false), ok(false), ok(false), ok(false)}},
      {"controller_exit", R"({"animated":false})", {ok(kNull), ok(kNull), ok(kNull), ok(kNull), ok(kNull)}},
      {"desktop_startup", "{}", {ok(Json{{"enabled", false}}), no(UFW), no(UFW), no(UFW), no(UFW)}},
      {"remember_monitor",
       "{}",
       {ok(true), no("Main window only"), no("Main window only"), no("Main window only"), no("Main window only")}},
      {"notification_test",
       R"({"desktop":false})",
       {ok(kNull), no("Unavailable"), no("Unavailable"), no("Unavailable"), no("Unavailable")}},
      {"notification_ready", "{}", {ok(kNull), ok(kNull), ok(kNull), ok("pending toast"), ok(kNull)}},
      {"mini_policy", "{}", {ok(ran), ok(ran), ok(ran), no(UFW), no(UFW)}},
      {"surface_window", R"({"action":"hide"})", {ok(ran), ok(ran), ok(ran), no(UFW), no(UFW)}},
      {"player_fullscreen", R"({"enabled":true})", {ok(ran), no(UFW), no(UFW), no(UFW), no(UFW)}},
      {"launch_reveal", R"({"skip":false})", {ok(ran), ok(kNull), ok(kNull), ok(kNull), ok(kNull)}},
      {"controller_request", R"({"method":"state.get","params":{}})", {ok(ran), ok(ran), ok(ran), ok(ran), ok(ran)}},
      {"controller_restart", "{}", {ok(ran), no(UFW), no(UFW), no(UFW), no(UFW)}},
      {"notification_preferences", R"({"settings":{}})", {ok(ran), ok(ran), ok(ran), ok(ran), ok(ran)}},
  };
  // Guards against a row being lost or added without thought; a new command needs its row and a
  // new count.
  ASSERT_EQ(rows.size(), 17u);
  // Must stay in the order of the answers in each row, since the two are matched by index.
  const char* labels[] = {"main", "mini", "tray", "toast", "other"};
  for (const auto& row : rows)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(call(labels[i], row.command, row.args), row.answers[i]) << row.command << " from " << labels[i];
}

TEST_F(Dispatch, NamesMatchWholeAndExactly) {
  // Wrong case, a trailing space, one letter short, a leading space, one letter too many, and
  // nothing at all.
  for (const char* name : {"Main_ready", "main_ready ", "main_read", " main_ready", "main_readyy", ""}) {
    auto [ok, v] = call("main", name, "{}");
    EXPECT_FALSE(ok);
    // The name is repeated as it came, without trimming, so the empty name gives two spaces
    // between "Command" and "not".
    EXPECT_EQ(v, Json(std::string("Command ") + name + " not found"));
  }
}

// One call from the main window. `refusal` is compared only when `ok` is false.
struct ArgCase {
  std::string command;
  std::string args;
  bool ok;
  std::string refusal;
};

// Lists nested `depth` deep.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The calls come from "main", which the access table shows is admitted to these commands, so a
// refusal here can only be about the arguments.
TEST_F(Dispatch, ArgumentReading) {
  const std::size_t limit = fw::kJsonNestingLimit;
  // 18446744073709551615 is the largest u64 and passes; one more is read as a floating point
  // number and refused, as is 1.0 although it is whole. Null counts as absent for an optional
  // argument and is a valid value for `params`, but leaving `params` out is refused. With `id`
  // missing and the workspace bad, the missing `id` is reported, so it is read first. The lists
  // 100000 deep must end in a refusal, not in an exhausted stack.
  const ArgCase cases[] = {
      {"main_opened", R"({"id":18446744073709551615})", true, ""},
      {"main_opened", R"({"id":0})", true, ""},
      {"main_opened", R"({"id":-1})", false,
       "invalid args `id` for command `main_opened`: invalid value: integer `-1`, expected u64"},
      {"main_opened", R"({"id":1.5})", false,
       "invalid args `id` for command `main_opened`: invalid type: floating point `1.5`, expected u64"},
      {"main_opened", R"({"id":1.0})", false,
       "invalid args `id` for command `main_opened`: invalid type: floating point `1.0`, expected u64"},
      {"main_opened", R"({"id":"1"})", false,
       "invalid args `id` for command `main_opened`: invalid type: string \"1\", expected u64"},
      {"main_opened", R"({"id":18446744073709551616})", false,
       "invalid args `id` for command `main_opened`: invalid type: floating point `1.8446744073709552e+19`, expected "
       "u64"},
      {"main_opened", R"({"id":null})", false,
       "invalid args `id` for command `main_opened`: invalid type: null, expected u64"},
      {"main_opened", "{}", false, "command main_opened missing required key id"},
      {"main_opened", R"({"id":1,"id":2})", false, "invalid args `id` for command `main_opened`: duplicate field `id`"},
      {"launch_card", R"({"animate":null})", false,
       "invalid args `animate` for command `launch_card`: invalid type: null, expected a boolean"},
      {"launch_card", R"({"animate":"true"})", false,
       "invalid args `animate` for command `launch_card`: invalid type: string \"true\", expected a boolean"},
      {"launch_card", R"({})", false, "command launch_card missing required key animate"},
      {"mini_memory_saver", R"({"enabled":null})", true, ""},
      {"mini_memory_saver", R"({"enabled":1})", false,
       "invalid args `enabled` for command `mini_memory_saver`: invalid type: integer `1`, expected a boolean"},
      {"main_checkpoint", R"({"id":1,"workspace":null})", true, ""},
      {"main_checkpoint", R"({"id":1,"workspace":["home",3]})", true, ""},
      {"main_checkpoint", R"({"id":1,"workspace":{"page":"home","scrollTop":0,"x":1}})", false,
       "invalid args `workspace` for command `main_checkpoint`: unknown field `x`, expected `page` or `scrollTop`"},
      {"main_checkpoint", R"({"id":1,"workspace":{"page":"home","page":"studio","scrollTop":0}})", false,
       "invalid args `workspace` for command `main_checkpoint`: duplicate field `page`"},
      {"main_checkpoint", R"({"workspace":{"page":"nope","scrollTop":0}})", false,
       "command main_checkpoint missing required key id"},
      {"controller_request", R"({"method":"state.get"})", false,
       "command controller_request missing required key params"},
      {"controller_request", R"({"method":"state.get","params":null})", true, ""},
      {"controller_request", R"({"method":"state.get","params":{"a":1,"a":2}})", false,
       "invalid args `params` for command `controller_request`: duplicate field `a`"},
      {"controller_request", R"({"params":{},"method":7})", false,
       "invalid args `method` for command `controller_request`: invalid type: integer `7`, expected a string"},
      {"surface_window", R"({"action":"mini","shape":[1,2]})", false,
       "invalid args `shape` for command `surface_window`: invalid length 2, expected struct MiniShape with 3 "
       "elements"},
      {"surface_window", R"({"action":"mini","ticket":null,"miniGeneration":null,"enabled":null,"shape":null})", true,
       ""},
      {"notification_preferences", R"({"settings":null})", false,
       "invalid args `settings` for command `notification_preferences`: invalid type: null, expected struct "
       "Preferences"},
      {"notification_preferences", R"({})", false, "command notification_preferences missing required key settings"},
      // Nesting: the argument object is one level, so "params" may hold one fewer.
      {"controller_request", R"({"method":"state.get","params":)" + nested(limit - 1) + "}", true, ""},
      {"controller_request", R"({"method":"state.get","params":)" + nested(limit) + "}", false,
       "invalid args `params` for command `controller_request`: recursion limit exceeded"},
      {"controller_request", R"({"method":"state.get","params":)" + nested(100000) + "}", false,
       "invalid args `params` for command `controller_request`: recursion limit exceeded"},
      {"main_checkpoint", R"({"id":1,"workspace":)" + nested(100000) + "}", false,
       "invalid args `workspace` for command `main_checkpoint`: recursion limit exceeded"},
      {"main_opened", nested(100000), false, "invalid args `id` for command `main_opened`: recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    auto [ok, v] = call("main", c.command, c.args);
    // The arguments are cut for the message because the deepest cases run to 200000 characters.
    EXPECT_EQ(ok, c.ok) << c.command << " " << c.args.substr(0, 120) << " -> " << v.dump();
    if (!c.ok) {
      // The whole text is compared, so a change in the wording of a refusal fails here.
      EXPECT_EQ(v, Json(c.refusal)) << c.command << " " << c.args.substr(0, 120);
    }
  }
}

TEST_F(Dispatch, ArgumentsAreReadBeforeTheWindowIsLookedAt) {
  // A refused window still gets the argument refusal first.
  EXPECT_EQ(call("mini", "main_opened", "{}"),
            (std::pair<bool, Json>{false, "command main_opened missing required key id"}));
  // With good arguments this window gets a null success from `launch_reveal`, as the access table
  // shows, yet the missing key still makes the call fail.
  EXPECT_EQ(call("toast", "launch_reveal", "{}"),
            (std::pair<bool, Json>{false, "command launch_reveal missing required key skip"}));
}

// Copies of an answer share one state: the first to resolve or reject wins, and later tries return
// false and reach nobody.
TEST(Answer, AnswersOnceAndFailsWhenDropped) {
  std::vector<std::pair<bool, Json>> got;
  {
    fw::Answer a([&](bool ok, const Json& v) { got.push_back({ok, v}); });
    // Resolving through the copy must also close the original.
    fw::Answer copy = a;
    EXPECT_TRUE(copy.resolve(1));
    EXPECT_FALSE(a.resolve(2));
    EXPECT_FALSE(a.reject("late"));
  }
  // Counted after both copies are gone, so their destruction is shown not to add a second answer.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<bool, Json>{true, 1}));
  got.clear();
  {
    // Destroyed without being used, so the destructor has to answer in its place; otherwise the
    // caller would wait for good.
    fw::Answer dropped([&](bool ok, const Json& v) { got.push_back({ok, v}); });
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<bool, Json>{false, fw::Answer::kDroppedText}));
}

TEST_F(Dispatch, ATaskThatThrowsStillAnswers) {
  // Dispatched directly and not through the fixture's handler, which holds its own set of bodies.
  auto bodies = fake_bodies();
  // Throws before touching its answer, so the refusal must come from whoever runs the body.
  bodies->controller_restart = [](fw::AppHandle&, fw::Answer) { throw std::runtime_error("broken"); };
  std::shared_ptr<const CommandBodies> cb = bodies;
  fw::Invocation inv{"controller_restart", "{}", "main", {}};
  // Carries the answer back even if it is given on another thread. A promise takes one value, so a
  // second answer would throw.
  std::promise<std::pair<bool, Json>> p;
  inv.answer = fw::Answer([&](bool ok, const Json& v) { p.set_value({ok, v}); });
  // True says that the command was found and taken on; the failure of its body arrives through the
  // answer.
  ASSERT_TRUE(core::dispatch_command(app_->handle(), inv, cb));
  auto f = p.get_future();
  // A bounded wait, so an answer that never comes fails the test instead of hanging it.
  ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The text of the exception becomes the refusal.
  EXPECT_EQ(f.get(), (std::pair<bool, Json>{false, "broken"}));
}

}  // namespace
