// The snapshot check, the projection for the small windows, and the four flows.
#include <gtest/gtest.h>

#include <set>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/delivery.hpp"
#include "plinkard/backend/reader.hpp"
#include "plinkard/backend/texts.hpp"
#include "plinkard/framework/memory.hpp"

namespace plinkard::backend {
namespace {

// The baseline passes the check both with and without the session demand, so a table case fails
// only through its own edit. Every call parses a new object, which leaves callers free to change
// theirs. The media error text is filled in so that the projection test can see it blanked.
Json snapshot() {
  return Json::parse(R"({
    "available": true, "volume": 40, "_revision": 8, "_sessionId": "S", "connection": "ready", "error": "",
    "presets": [10, 25, 50, 100], "cycleLevels": [10, 25, 50, 100], "cycleIndex": -1, "playing": true, "track": 0,
    "hotkeys": ["ctrl+alt+1", "ctrl+alt+2", "ctrl+alt+3", "ctrl+alt+4"], "cycleHotkey": "ctrl+alt+c",
    "media": {"title": "Tidal Lanterns", "artist": "A", "album": "B", "positionSeconds": 1.5, "durationSeconds": 482,
              "connected": true, "mediaAvailable": true, "canPlayPause": true, "canNext": true, "canPrevious": true,
              "canSeek": true, "errorMessage": "secret service text"},
    "artwork": "data:image/png;base64,AA=="})");
}

// One row of the schema table: an edit to a fresh baseline and the verdict expected for each value
// of the check's second argument.
struct SnapshotCase {
  const char* what;
  std::function<void(Json&)> edit;
  // The two verdicts part where the session id is missing or empty, or the artwork is missing:
  // that fails only when the session is demanded. Artwork of the wrong type fails both ways, so
  // optional does not mean unchecked.
  bool with_session, without_session;
};

TEST(Snapshot, SchemaRules) {
  const SnapshotCase cases[] = {
      {"as sent", [](Json&) {}, true, true},
      {"no artwork", [](Json& s) { s.erase("artwork"); }, false, true},
      {"artwork not text", [](Json& s) { s["artwork"] = 1; }, false, false},
      {"no session", [](Json& s) { s.erase("_sessionId"); }, false, true},
      {"empty session", [](Json& s) { s["_sessionId"] = ""; }, false, true},
      {"volume null while unavailable",
       [](Json& s) {
         // Availability and volume are judged together: with available false, null passes while
         // the baseline's 40 does not.
         s["available"] = false;
         s["volume"] = nullptr;
       },
       true, true},
      {"volume 40 while unavailable", [](Json& s) { s["available"] = false; }, false, false},
      {"volume missing while unavailable",
       [](Json& s) {
         // Erasing the key is not the same as null: an unavailable state must still carry a volume
         // member.
         s["available"] = false;
         s.erase("volume");
       },
       false, false},
      {"volume 101", [](Json& s) { s["volume"] = 101; }, false, false},
      {"volume 40.0", [](Json& s) { s["volume"] = 40.0; }, false, false},
      {"revision 0", [](Json& s) { s["_revision"] = 0; }, false, false},
      {"revision 5.0", [](Json& s) { s["_revision"] = Json::parse("5.0"); }, false, false},
      {"connection other", [](Json& s) { s["connection"] = "connecting"; }, false, false},
      {"cycleIndex 4", [](Json& s) { s["cycleIndex"] = 4; }, false, false},
      {"cycleIndex -2", [](Json& s) { s["cycleIndex"] = -2; }, false, false},
      {"cycleIndex 3", [](Json& s) { s["cycleIndex"] = 3; }, true, true},
      {"preset 101", [](Json& s) { s["presets"][1] = 101; }, false, false},
      {"five presets", [](Json& s) { s["presets"].push_back(1); }, false, false},
      {"cycle levels of 3", [](Json& s) { s["cycleLevels"].erase(0); }, false, false},
      {"track -1", [](Json& s) { s["track"] = -1; }, false, false},
      {"playing text", [](Json& s) { s["playing"] = "yes"; }, false, false},
      {"media without canSeek", [](Json& s) { s["media"].erase("canSeek"); }, false, false},
      {"duration as text", [](Json& s) { s["media"]["durationSeconds"] = "482"; }, false, false},
      {"not an object", [](Json& s) { s = Json::array(); }, false, false},
  };
  for (const auto& c : cases) {
    // A new baseline per row keeps edits from adding up; both verdicts are then taken on the same
    // edited object.
    Json s = snapshot();
    c.edit(s);
    EXPECT_EQ(valid_state_snapshot(s, true), c.with_session) << c.what;
    EXPECT_EQ(valid_state_snapshot(s, false), c.without_session) << c.what;
  }
}

TEST(Snapshot, ProjectionCarriesNoShortcutsOrServiceErrors) {
  // The true argument asks for the form with session id and artwork, both checked below. Stopping
  // here on failure keeps the later lines from dereferencing a result that holds no value.
  auto p = project_reply_for_surface(snapshot(), true);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ((*p)["hotkeys"], Json::array({"", "", "", ""}));
  EXPECT_EQ((*p)["cycleHotkey"], "");
  // The baseline has no cycleMode, so this value is supplied by the projection.
  EXPECT_EQ((*p)["cycleMode"], "separate");
  EXPECT_EQ((*p)["error"], "");
  EXPECT_EQ((*p)["media"]["errorMessage"], "");
  EXPECT_EQ((*p)["media"]["title"], "Tidal Lanterns");
  // The baseline's media object also has 12 members: the error text is emptied, not removed, and
  // no member is added or lost.
  EXPECT_EQ((*p)["media"].size(), 12u);
  EXPECT_EQ((*p)["_sessionId"], "S");
  EXPECT_EQ((*p)["artwork"], "data:image/png;base64,AA==");
  EXPECT_EQ((*p)["volume"], 40);
  // With false, the session id and artwork are left out even though the input has both.
  EXPECT_FALSE(project_state_for_surface(snapshot(), false)->contains("_sessionId"));
  EXPECT_FALSE(project_state_for_surface(snapshot(), false)->contains("artwork"));
  Json bad = snapshot();
  // Index 4 lies just past the four cycle levels, whose accepted indexes run up to 3, with -1 also
  // accepted. The projection refuses such input with an error and returns no partly filled object.
  bad["cycleIndex"] = 4;
  EXPECT_EQ(project_reply_for_surface(bad, true).error(), text::kIncomplete);
}

// Runs the delivery functions against an in-memory platform whose logs show what each window
// received. The window labelled other is there to show that state events do not spread to
// unrelated windows.
class Delivery : public testing::Test {
 protected:
  void SetUp() override {
    backend = new_backend({});
    // Both hooks read the flag through the fixture each time they are called, so a test can switch
    // the mini window's policy halfway without building the app again.
    backend->hooks.mini_allowed = [this](fw::AppHandle&) { return mini_on; };
    backend->hooks.mini_wants_frames = [this](fw::AppHandle&) { return mini_on; };
    fw::Builder builder(platform);
    // The app and the fixture share this one backend, so a test can read or set the flags that the
    // delivery code uses.
    builder.manage(backend);
    fw::Context ctx;
    for (const char* l : {"main", "mini", "tray", "other"}) ctx.windows.push_back(fw::WindowOptions{l});
    app_ = std::move(builder.build(ctx, {}, "/").value());
    ASSERT_TRUE(platform.start(nullptr));
  }
  fw::AppHandle& app() { return app_->handle(); }
  // Returns event names in logged order, with repeats kept, so comparing against a one-element
  // list also proves that nothing else was emitted to that window.
  std::vector<std::string> names(const std::string& label) {
    std::vector<std::string> out;
    for (auto& e : platform.emitted(label)) out.push_back(e.event);
    return out;
  }
  // The outer revision is passed apart from the data's own _revision, which lets a test make the
  // two disagree.
  Json state_event(Json data, Json revision) {
    return Json{{"event", "state"}, {"data", data}, {"revision", revision}, {"v", 1}};
  }

  // Members are destroyed in reverse order, so the app goes before the platform it was built on.
  // Keep the platform declared ahead of it.
  fw::memory::MemoryPlatform platform;
  std::shared_ptr<Backend> backend;
  std::unique_ptr<fw::App> app_;
  bool mini_on = true;
};

TEST_F(Delivery, StateEventsByWindowAndPolicy) {
  Json data = snapshot();
  data.erase("artwork");  // state events need no artwork
  data.erase("_sessionId");
  // The outer 8 equals the _revision inside the data, so this event is consistent and reaches the
  // small windows as a state.
  Json m = state_event(data, 8);
  handle_state_event(app(), "S", m);
  EXPECT_EQ(names("main"), std::vector<std::string>{"controller-state"});
  EXPECT_EQ(names("mini"), std::vector<std::string>{"controller-state-mini"});
  EXPECT_EQ(names("tray"), std::vector<std::string>{"controller-state-tray"});
  EXPECT_TRUE(names("other").empty());
  // Compared as text, not as parsed JSON, so member order counts too: session id, then the data
  // exactly as dumped, then the revision.
  EXPECT_EQ(platform.emitted("main")[0].text, R"({"sessionId":"S","data":)" + data.dump() + R"(,"revision":8})");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(platform.emitted("tray")[0].text.rfind(R"({"sessionId":"S","data":{)", 0), 0u);
  // The tray gets the projected data, with the shortcuts blanked, while main received the data
  // unreduced.
  EXPECT_EQ(platform.emitted("tray")[0].payload["data"]["hotkeys"], Json::array({"", "", "", ""}));

  platform.clear_log();
  mini_on = false;
  // The outer 7 now contradicts the 8 inside the data. Main still gets the event as it came, but
  // the tray gets a status in place of a state it could not rely on.
  Json mismatch = state_event(data, 7);
  handle_state_event(app(), "S", mismatch);
  EXPECT_EQ(platform.emitted("main")[0].payload["revision"], 7);  // unchanged for the main window
  EXPECT_TRUE(names("mini").empty());                             // policy off: not even a status
  ASSERT_EQ(names("tray"), std::vector<std::string>{"controller-status-tray"});
  // Equality covers the whole object, so the status may hold these three members and no others.
  EXPECT_EQ(platform.emitted("tray")[0].payload,
            (Json{{"connection", "disconnected"}, {"error", text::kIncomplete}, {"sessionId", "S"}}));
}

TEST_F(Delivery, DisconnectAndRestartFlows) {
  // The given reason reaches main only; the mini window gets a fixed text instead, in line with
  // the projection that strips service errors.
  broadcast_disconnected(app(), "S", "the reason");
  EXPECT_EQ(platform.emitted("main")[0].payload["error"], "the reason");
  EXPECT_EQ(platform.emitted("mini")[0].payload["error"], text::kSmallDisconnected);
  EXPECT_EQ(platform.emitted("tray")[0].event, "controller-status-tray");

  platform.clear_log();
  // With a complete snapshot and the last argument true, main gets it unreduced and the small
  // windows get their own event names. The tray's copy keeps the artwork, unlike a state event.
  deliver_snapshot(app(), snapshot(), true);
  EXPECT_EQ(platform.emitted("main")[0].event, "controller-restarted");
  EXPECT_EQ(platform.emitted("main")[0].payload, snapshot());
  EXPECT_EQ(platform.emitted("mini")[0].event, "controller-restarted-mini");
  EXPECT_EQ(platform.emitted("tray")[0].payload["artwork"], snapshot()["artwork"]);

  platform.clear_log();
  Json no_art = snapshot();
  no_art.erase("artwork");
  // Without artwork the snapshot fails the stricter check, so the tray is sent a status instead.
  // The call passes no separate session id, so the S in that status is the one inside the
  // snapshot.
  deliver_snapshot(app(), no_art, false);
  EXPECT_TRUE(platform.emitted("main").empty());
  EXPECT_EQ(platform.emitted("tray")[0].event, "controller-status-tray");
  EXPECT_EQ(platform.emitted("tray")[0].payload["sessionId"], "S");
}

TEST_F(Delivery, FramesArePageMessagesWithTheEventAsFallback) {
  Json frame = {{"bands", Json::array({0.5, 0.25})}};
  // The page message wraps the payload in an envelope naming the event, since a posted message has
  // no event name of its own.
  forward_backend_frame(app(), *app().get_window("main"), "S", frame);
  ASSERT_EQ(platform.posted().size(), 1u);
  EXPECT_EQ(platform.posted()[0].text,
            R"({"plinkard":"controller-frame","payload":{"sessionId":"S","frame":{"bands":[0.5,0.25]}}})");

  // When the page refuses messages, the same payload goes out as an event. The envelope is dropped
  // there because the event already carries the name.
  platform.edit_window("mini", [](fw::memory::WindowState& s) { s.page_accepts_messages = false; });
  forward_backend_frame(app(), *app().get_window("mini"), "S", frame);
  ASSERT_EQ(names("mini"), std::vector<std::string>{"controller-frame-mini"});
  EXPECT_EQ(platform.emitted("mini")[0].text, R"({"sessionId":"S","frame":{"bands":[0.5,0.25]}})");

  forward_backend_frame(app(), *app().get_window("tray"), "S", frame);  // the tray shows no frames
  // The log was not cleared in between, so the one message is still the first one to main; neither
  // the fallback nor the tray call added another.
  EXPECT_EQ(platform.posted().size(), 1u);
  EXPECT_TRUE(names("tray").empty());
}

// The cases form a sequence: each arrange step works on the windows as the previous one left them.
// Reordering or removing a row changes what the later rows test.
TEST_F(Delivery, ReaderRoutesFramesOnlyToWindowsThatShowThem) {
  auto pipe = std::make_shared<CommandPipe>(platform.clock());
  ReaderContext ctx{
      &app(), backend.get(), pipe, "S", std::make_shared<std::atomic<bool>>(false), std::make_shared<LastErrorLine>()};
  const std::string line = R"({"v":1,"event":"frame","data":{"bands":[1]}})";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // Labels in the order posted, main before mini; an empty list means that the line is still
    // accepted but no window gets the frame.
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"both shown", [] {}, {"main", "mini"}},
      {"main minimized", [&] { platform.edit_window("main", [](auto& s) { s.minimized = true; }); }, {"mini"}},
      {"mini hidden too", [&] { platform.edit_window("mini", [](auto& s) { s.visible = false; }); }, {}},
      {"main back, mini unreadable",
       [&] {
         platform.edit_window("main", [](auto& s) { s.minimized = false; });
         platform.edit_window("mini", [](auto& s) { s.visible = true; });
         // The window is visible again, but whether it is minimized cannot be read. An unanswered
         // question counts as not shown, so mini is passed over and main is unaffected.
         platform.fail("mini", "is_minimized", "no answer");
       },
       {"main"}},
      {"mini on another site, main's address unreadable",
       [&] {
         // Clears the mini failure first, so that only the address decides here. A foreign address
         // and an unreadable one both keep the frame back.
         platform.clear_failures();
         platform.edit_window("mini", [](auto& s) { s.url = "https://example.com/index.html"; });
         platform.fail("main", "url", "no answer");
       },
       {}},
      {"mini policy off",
       [&] {
         platform.clear_failures();
         mini_on = false;
       },
       {"main"}},
      {"mini made again under its label",
       [&] {
         mini_on = true;
         // The new window starts with fresh state, so the foreign address set two rows earlier is
         // gone. An assertion that fails in here leaves only this lambda, and the loop carries on.
         ASSERT_TRUE(app().get_window("mini")->destroy());
         ASSERT_TRUE(app().create_window(fw::WindowOptions{"mini"}));
       },
       {"main", "mini"}},
  };
  for (const auto& c : cases) {
    // The log is cleared for each row, so the labels gathered below belong to that row's single
    // frame.
    platform.clear_log();
    c.arrange();
    EXPECT_TRUE(handle_service_line(ctx, line));
    std::vector<std::string> got;
    for (auto& p : platform.posted()) got.push_back(p.label);
    EXPECT_EQ(got, c.labels) << c.what;
  }
}

// Follows the same reader context through windows being destroyed and made again, checking after
// each step who got the frame and in how many posts.
TEST_F(Delivery, OneFrameIsOnePostToTheMainThreadForBothWindows) {
  auto pipe = std::make_shared<CommandPipe>(platform.clock());
  ReaderContext ctx{
      &app(), backend.get(), pipe, "S", std::make_shared<std::atomic<bool>>(false), std::make_shared<LastErrorLine>()};
  const std::string line = R"({"v":1,"event":"frame","data":{"bands":[1]}})";
  // The windows each message reached, and how many posts carried them.
  auto frame = [&] {
    platform.clear_log();
    EXPECT_TRUE(handle_service_line(ctx, line));
    std::vector<std::string> labels;
    std::set<std::uint64_t> posts;
    // Messages carried together share a post number, so the size of the set is the number of
    // posts: two labels with one number give 1, with two numbers give 2.
    for (auto& p : platform.posted()) labels.push_back(p.label), posts.insert(p.post);
    return std::pair(labels, posts.size());
  };
  using Seen = std::pair<std::vector<std::string>, std::size_t>;
  EXPECT_EQ(frame(), Seen({"main", "mini"}, 1));
  // Taken before the next call, which clears the log this number is read from.
  const std::uint64_t first = platform.posted()[0].post;
  EXPECT_EQ(frame(), Seen({"main", "mini"}, 1));
  EXPECT_NE(platform.posted()[0].post, first);  // each frame its own post

  // A window that went away: the other still gets the frame.
  ASSERT_TRUE(app().get_window("mini")->destroy());
  EXPECT_EQ(frame(), Seen({"main"}, 1));
  // Made again under its label: found again at once, then in the one post.
  ASSERT_TRUE(app().create_window(fw::WindowOptions{"mini"}));
  EXPECT_EQ(frame(), Seen({"main", "mini"}, 1));
  ASSERT_TRUE(app().get_window("main")->destroy());
  // This frame runs while main is gone, so its absence is noticed before it is made again. That is
  // why the next frame after that reaches both windows in one post.
  EXPECT_EQ(frame(), Seen({"mini"}, 1));
  ASSERT_TRUE(app().create_window(fw::WindowOptions{"main"}));
  EXPECT_EQ(frame(), Seen({"main", "mini"}, 1));
  // Gone and made again between two frames: the new one is found when the
  // old one answers that it is gone, and gets its message after the other.
  ASSERT_TRUE(app().get_window("main")->destroy());
  ASSERT_TRUE(app().create_window(fw::WindowOptions{"main"}));
  // Unlike the earlier rounds, no frame ran between destroying and remaking main. Mini is served
  // in the first post and the new main in a second, giving the reversed order and the count 2; the
  // following frame is back to one post.
  EXPECT_EQ(frame(), Seen({"mini", "main"}, 2));
  EXPECT_EQ(frame(), Seen({"main", "mini"}, 1));

  // A page that cannot take the message gets the event instead; the other its message.
  platform.edit_window("main", [](fw::memory::WindowState& s) { s.page_accepts_messages = false; });
  // The helper counts page messages only, so main is missing here and shows up in the event log
  // checked next.
  EXPECT_EQ(frame(), Seen({"mini"}, 1));
  EXPECT_EQ(names("main"), std::vector<std::string>{"controller-frame"});
}

// Separates lines that end the reading from lines that are merely of no use. Bad JSON or a version
// that is not the integer 1 ends it; an unknown event, a missing event name or a reply to no known
// request does not.
TEST_F(Delivery, ReaderEndsOnBrokenFramingAndIgnoresTheRest) {
  auto pipe = std::make_shared<CommandPipe>(platform.clock());
  ReaderContext ctx{
      &app(), backend.get(), pipe, "S", std::make_shared<std::atomic<bool>>(false), std::make_shared<LastErrorLine>()};
  struct Case {
    // A std::string rather than a C string, because the last case has a zero byte inside. Its
    // length 28 is 23 for the object, 1 for the zero byte and 4 for the text after it; without the
    // count the string would stop at 23 and look valid.
    std::string line;
    bool goes_on;
  };
  const Case cases[] = {
      {"\n", false},
      {"  \t \n", false},
      {"not json\n", false},
      {R"({"v":"1","event":"state"})", false},
      {R"({"v":1.0,"event":"state"})", false},
      {R"({"event":"state"})", false},
      {R"([1])", false},
      {R"({"v":1,"event":"mystery","data":{}})", true},
      {R"({"v":1,"data":{"no":"event"}})", true},
      {R"({"v":1,"id":"never-issued","ok":true,"result":{}})", true},
      {R"({"v":1,"id":7,"ok":true,"result":{}})", true},
      // the last of a repeated name counts, as in the parsed form
      {R"({"v":1,"v":2,"event":"frame","data":{}})", false},
      {R"({"v":2,"v":1,"event":"mystery"})", true},
      {R"({"\u0076":2,"event":"frame","data":{}})", false},
      {R"({"v":1,"event":"frame","data":{"bands":[1e400]}})", false},
      {R"({"v":1,"event":"frame","data":{"bands":[0.5]})", false},
      {"{\"v\":1,\"event\":\"frame\",\"data\":" + std::string(200, '[') + std::string(200, ']') + "}", false},
      {std::string("{\"v\":1,\"event\":\"frame\"}\0more", 28), false},
  };
  for (const auto& c : cases) EXPECT_EQ(handle_service_line(ctx, c.line), c.goes_on) << c.line;
  // Checked once after the whole table: none of these lines led to an event in any window.
  EXPECT_TRUE(platform.emitted().empty());
}

// The frame's JSON is passed on as written, not parsed and printed again: 1e-3 stays 1e-3 and the
// blanks in [ 1 , 2 ] survive. Only the top-level data member counts, the last one if repeated,
// and a missing one becomes null.
TEST_F(Delivery, FramePayloadIsTheServicesOwnTextWhateverTheSpelling) {
  auto pipe = std::make_shared<CommandPipe>(platform.clock());
  ReaderContext ctx{
      &app(), backend.get(), pipe, "S", std::make_shared<std::atomic<bool>>(false), std::make_shared<LastErrorLine>()};
  struct Case {
    const char* line;
    const char* frame;  // the payload's "frame" text; null: nothing posted
  };
  const Case cases[] = {
      {R"({"v":1,"event":"frame","data":{"bands":[0.5,1e-3],"s":"a}\"]"}})", R"({"bands":[0.5,1e-3],"s":"a}\"]"})"},
      {R"( { "data" : [ 1 , 2 ] , "event" : "frame" , "v" : 1 } )", "[ 1 , 2 ]"},
      {R"({"v":1,"event":"frame","data":1,"data":"two"})", R"("two")"},
      {R"({"v":1,"event":"frame"})", "null"},
      {R"({"v":1,"event":"frame","data":null,"x":{"data":1}})", "null"},
      // names written with escapes: only the parsed form knows what they spell
      {R"({"v":1,"event":"frame","d\u0061ta":{"b":[2,1]}})", R"({"b":[2,1]})"},
      {R"({"v":1,"event":"fr\u0061me","data":[3]})", "[3]"},
      {R"({"v":1,"event":"frame","id":"a","data":[3]})", nullptr},  // a reply, to no request
      {R"({"v":1,"event":"frames","data":[3]})", nullptr},
  };
  for (const auto& c : cases) {
    platform.clear_log();
    EXPECT_TRUE(handle_service_line(ctx, c.line)) << c.line;
    // Lines that bring no frame are still accepted above; they must simply post nothing.
    if (!c.frame) {
      EXPECT_TRUE(platform.posted().empty()) << c.line;
      continue;
    }
    std::string payload = std::string(R"({"sessionId":"S","frame":)") + c.frame + "}";
    // Two messages, one for each window that shows frames, main first. They differ only in the
    // event name in the envelope.
    ASSERT_EQ(platform.posted().size(), 2u) << c.line;
    EXPECT_EQ(platform.posted()[0].text, R"({"plinkard":"controller-frame","payload":)" + payload + "}");
    EXPECT_EQ(platform.posted()[1].text, R"({"plinkard":"controller-frame-mini","payload":)" + payload + "}");
  }
}

TEST_F(Delivery, AFrameTooDeepForAPageMessageGoesAsTheEvent) {
  auto pipe = std::make_shared<CommandPipe>(platform.clock());
  ReaderContext ctx{
      &app(), backend.get(), pipe, "S", std::make_shared<std::atomic<bool>>(false), std::make_shared<LastErrorLine>()};
  // The line and the payload stay within the limit; the message around the payload would not.
  const std::size_t depth = fw::kJsonNestingLimit - 1;
  const std::string frame = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_TRUE(handle_service_line(ctx, R"({"v":1,"event":"frame","data":)" + frame + "}"));
  EXPECT_TRUE(platform.posted().empty());
  const std::string payload = R"({"sessionId":"S","frame":)" + frame + "}";
  ASSERT_EQ(names("main"), std::vector<std::string>{"controller-frame"});
  EXPECT_EQ(platform.emitted("main")[0].text, payload);
  ASSERT_EQ(names("mini"), std::vector<std::string>{"controller-frame-mini"});
  EXPECT_EQ(platform.emitted("mini")[0].text, payload);
  EXPECT_EQ(platform.emitted("main")[0].post, platform.emitted("mini")[0].post);  // in one post
  // The event takes the message's look at each window: only shown windows of our page get it.
  platform.clear_log();
  platform.edit_window("main", [](fw::memory::WindowState& s) { s.minimized = true; });
  platform.edit_window("mini", [](fw::memory::WindowState& s) { s.url = "https://example.com/index.html"; });
  EXPECT_TRUE(handle_service_line(ctx, R"({"v":1,"event":"frame","data":)" + frame + "}"));
  // Main is minimized and mini is at a foreign address, so the fallback gives neither of them the
  // event.
  EXPECT_TRUE(platform.emitted().empty());
}

// The same state line is handled twice; only the first may hide the main window, since the flag is
// cleared once it has been used.
TEST_F(Delivery, FirstStateOfALogonStartHidesMainOnceWhenAsked) {
  backend->startup_launch = true;
  auto pipe = std::make_shared<CommandPipe>(platform.clock());
  ReaderContext ctx{
      &app(), backend.get(), pipe, "S", std::make_shared<std::atomic<bool>>(false), std::make_shared<LastErrorLine>()};
  Json data = snapshot();
  data["behavior"] = {{"startMinimized", true}, {"closeToTray", true}};
  std::string line = state_event(data, 8).dump();
  EXPECT_TRUE(handle_service_line(ctx, line));
  // Runs the work queued for the main thread; the window's visibility is read only after that.
  platform.pump();
  EXPECT_FALSE(platform.window_state("main")->visible);
  EXPECT_FALSE(backend->startup_launch.load());
  EXPECT_TRUE(backend->close_to_tray.load());
  // Shown again by hand, as a user would do it. The second state still asks for a minimized start,
  // yet the window has to stay visible.
  ASSERT_TRUE(app().get_window("main")->show().ok());
  EXPECT_TRUE(handle_service_line(ctx, line));
  platform.pump();
  EXPECT_TRUE(platform.window_state("main")->visible);
}

}  // namespace
}  // namespace plinkard::backend
