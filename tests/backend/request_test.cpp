// Which window may send what, and what the small windows are told.
#include "fixture.hpp"
#include "plinkard/backend/texts.hpp"

namespace plinkard::backend::testing {
namespace {

// The second flag can be true only where the first is, since the reduced set is checked on top of
// the allow-list.
struct MethodCase {
  const char* method;
  const char* params;
  bool any_window;  // passes the allow-list
  bool small;       // passes the reduced set of "mini" and "tray"
};

// Method names must match exactly, including case and spaces, and the parameters must be an
// object. A seek is checked strictly for every window: exactly seconds and track, with seconds
// from 0 up to 86400 and track holding three texts and a duration. Seconds 10 against a duration
// of 9.5 is refused, while 86400 against 86400 passes.
TEST(Methods, AllowListAndReducedSet) {
  // Volume calls pass the allow-list loosely but need an exact form in the reduced set. There
  // percent is an integer up to 100, so 40.0 and 101 fail. queuedAck is accepted only as true
  // together with notify false; either of them changed, or notify left out, is refused. An unknown
  // extra field also fails.
  const MethodCase cases[] = {
      {"state.get", "{}", true, true},
      {"state.get", R"({"x":1})", true, false},
      {"State.get", "{}", false, false},
      {"state.get ", "{}", false, false},
      {"state.get", "[]", false, false},
      {"state.get", "null", false, false},
      {"frames.demand", R"({"enabled":true})", false, false},
      {"app.shutdown", "{}", false, false},
      {"media.toggle", "{}", true, true},
      {"media.next", "{}", true, true},
      {"media.previous", R"({"a":1})", true, false},
      {"media.seek", R"({"seconds":10,"track":["t","a","b",100]})", true, true},
      {"media.seek", R"({"seconds":86400,"track":["t","","",86400]})", true, true},
      {"media.seek", R"({"seconds":86400.5,"track":["t","a","b",90000]})", false, false},
      {"media.seek", R"({"seconds":-1,"track":["t","a","b",100]})", false, false},
      {"media.seek", R"({"seconds":10,"track":["t","a",100]})", false, false},
      {"media.seek", R"({"seconds":10,"track":["","","",100]})", false, false},
      {"media.seek", R"({"seconds":10,"track":["t","a","b",9.5]})", false, false},
      {"media.seek", R"({"seconds":10,"track":["t","a","b",0]})", false, false},
      {"media.seek", R"({"seconds":"10","track":["t","a","b",100]})", false, false},
      {"media.seek", R"({"seconds":10,"track":["t","a","b",100],"x":1})", false, false},
      {"media.seek", R"({"seconds":10})", false, false},
      {"volume.set", R"({"percent":40})", true, true},
      {"volume.set", R"({"percent":40,"notify":true})", true, true},
      {"volume.set", R"({"percent":40,"queuedAck":true,"notify":false})", true, true},
      {"volume.set", R"({"percent":40,"queuedAck":true})", true, false},
      {"volume.set", R"({"percent":40,"queuedAck":true,"notify":true})", true, false},
      {"volume.set", R"({"percent":40,"queuedAck":false,"notify":false})", true, false},
      {"volume.set", R"({"percent":101})", true, false},
      {"volume.set", R"({"percent":40.0})", true, false},
      {"volume.set", R"({"percent":40,"extra":1})", true, false},
      {"volume.preset", R"({"index":3})", true, true},
      {"volume.preset", R"({"index":4})", true, false},
      {"volume.preset", R"({"index":1,"x":0})", true, false},
      {"volume.cycle", "{}", true, true},
      {"volume.action", R"({"action":"mute"})", true, true},
      {"volume.action", R"({"action":"unmute"})", true, false},
      {"settings.patch", "{}", true, false},
      {"behavior.patch", "{}", true, false},
      {"extras.patch", "{}", true, false},
      {"visualizer.presets", "{}", true, false},
      {"capture.configure", "{}", true, false},
      {"hotkey.capture", R"({"index":0})", true, false},
      {"hotkey.cancel", "{}", true, false},
      {"device.refresh", "{}", true, false},
      {"device.select", "{}", true, false},
      {"device.route", "{}", true, false},
  };
  for (const auto& c : cases) {
    Json p = Json::parse(c.params);
    EXPECT_EQ(is_allowed_method(c.method, p), c.any_window) << c.method << " " << c.params;
    // The && keeps the reduced check from being asked about calls that the allow-list has already
    // refused.
    EXPECT_EQ(c.any_window && check_restricted_params(c.method, p), c.small) << c.method << " " << c.params;
  }
  // One character over the limit for a track text. Dropping the first character leaves 2048, which
  // is still allowed.
  std::string long_title(2049, 't');
  EXPECT_FALSE(valid_seek_params(Json{{"seconds", 1}, {"track", {long_title, "a", "b", 10}}}));
  EXPECT_TRUE(valid_seek_params(Json{{"seconds", 1}, {"track", {long_title.substr(1), "a", "b", 10}}}));
}

TEST(SmallWindows, ReplyMapping) {
  // These texts reach the small windows word for word, so a changed wording at their source would
  // no longer match and would turn into the general text.
  for (const char* passed :
       {"Seek expired", "Spotify seek failed", "Mini player unavailable", "Spotify rejected the seek",
        "Track changed before seeking", "Track information unavailable", "Spotify cannot seek right now",
        "Spotify playback is unavailable", "Seek superseded or session closed",
        "Spotify is still processing playback requests", "Spotify does not currently support that action",
        "The mini player is turned off. Enable it in Settings.",
        "Plinkard is busy. Wait for pending commands to finish.",
        "The audio service returned incomplete playback information. Reconnect in Plinkard."}) {
    EXPECT_EQ(map_reply_for_ui(fw::error(passed), std::nullopt).error(), passed);
  }
  struct Case {
    const char* error;
    const char* shown;
  };
  // The match is on the whole text. "Seek expired" is passed on, but with a full stop or a small
  // first letter it becomes the general text. The timeout without its full stop is likewise not
  // recognised as a timeout.
  const Case mapped[] = {
      {text::kTimedOut, text::kTimedOutShort},
      {"Backend command timed out.", text::kTimedOutShort},
      {"Backend command timed out", text::kCouldNotComplete},
      {"Seek expired.", text::kCouldNotComplete},
      {"seek expired", text::kCouldNotComplete},
      {"Plinkard is closing", text::kCouldNotComplete},
      {text::kOutputEnded, text::kCouldNotComplete},
      {"", text::kCouldNotComplete},
      {"Could not launch backend: No such file or directory", text::kCouldNotComplete},
  };
  for (const auto& c : mapped)
    EXPECT_EQ(map_reply_for_ui(fw::error(c.error), std::nullopt).error(), c.shown) << c.error;
  // Pins the length of both texts in bytes, so a small slip in either constant shows up here.
  EXPECT_EQ(std::string(text::kTimedOut).size(), 105u);
  EXPECT_EQ(std::string(text::kTimedOutShort).size(), 70u);

  // percent is the volume the window asked for when it wanted a queued acknowledgement, and
  // nullopt when it did not.
  struct Ack {
    Json reply;
    std::optional<std::uint64_t> percent;
    bool ok;
  };
  // An acknowledgement must repeat the requested volume as an integer and carry nothing besides
  // the session id. So 41 for a request of 40 fails, as do 40.0 and an additional field. 140 fails
  // even though the request said the same, because it is above 100. An acknowledgement nobody
  // asked for is refused too.
  const Ack acks[] = {
      {{{"queuedVolume", 40}, {"_sessionId", "S"}}, 40, true},
      {{{"queuedVolume", 40}, {"_sessionId", "S"}}, std::nullopt, false},
      {{{"queuedVolume", 41}, {"_sessionId", "S"}}, 40, false},
      {{{"queuedVolume", 40}, {"_sessionId", "S"}, {"x", 1}}, 40, false},
      {{{"queuedVolume", 40}, {"_sessionId", ""}}, 40, false},
      {{{"queuedVolume", 40.0}, {"_sessionId", "S"}}, 40, false},
      {{{"queuedVolume", 140}, {"_sessionId", "S"}}, 140, false},
  };
  for (const auto& a : acks) {
    Reply r = map_reply_for_ui(a.reply, a.percent);
    EXPECT_EQ(r.ok(), a.ok) << a.reply;
    if (r.ok()) {
      EXPECT_EQ(*r, a.reply);
    } else {
      EXPECT_EQ(r.error(), text::kBadVolumeAck);
    }
  }
  // A plain number is not an object, so it is reported as incomplete and not passed on.
  EXPECT_EQ(map_reply_for_ui(Json(42), std::nullopt).error(), text::kIncomplete);
}

// The command's own checks, before anything reaches the service.
using Command = Shell;

TEST_F(Command, RefusalsByWindowBeforeTheServiceStarts) {
  // Raw JSON added behind the other request fields, hence the leading comma. It gives the
  // generation that the mini window must name to be accepted.
  const std::string gen = R"(,"miniGeneration":"7")";
  struct Case {
    const char* label;
    const char* method;
    const char* params;
    std::string extra;
    const char* refusal;
  };
  // The rows also fix the order of the checks. An unknown method is unsupported even from an
  // unknown window, and only then does the window count. The mini window must name its generation
  // as the exact text, so "07" does not stand for 7. A seek without an expected session is refused
  // as superseded, and so is one naming a session that is not running.
  const Case cases[] = {
      {"main", "frames.demand", R"({"enabled":false})", "", text::kUnsupported},
      {"other", "nope", "{}", "", text::kUnsupported},
      {"main", "media.seek", R"({"seconds":86400.5,"track":["t","a","b",90000]})", "", text::kUnsupported},
      {"other", "state.get", "{}", "", text::kUnavailableFromWindow},
      {"tray", "settings.patch", "{}", "", text::kUnavailableFromWindow},
      {"tray", "volume.set", R"({"percent":40,"queuedAck":true})", "", text::kUnavailableFromWindow},
      {"tray", "volume.set", R"({"percent":101})", "", text::kUnavailableFromWindow},
      {"mini", "media.toggle", "{}", "", text::kMiniChanged},
      {"mini", "media.toggle", "{}", R"(,"miniGeneration":"6")", text::kMiniChanged},
      {"mini", "media.toggle", "{}", R"(,"miniGeneration":"07")", text::kMiniChanged},
      {"mini", "hotkey.cancel", "{}", gen, text::kUnavailableFromWindow},
      {"main", "media.seek", R"({"seconds":1,"track":["t","a","b",100]})", "", text::kSeekSuperseded},
      {"mini", "media.seek", R"({"seconds":1,"track":["t","a","b",100]})", gen + R"(,"expectedSession":"x")",
       text::kSeekSuperseded},
      {"main", "state.get", "{}", R"(,"expectedSession":"stale")", text::kSessionChanged},
  };
  for (const auto& c : cases) {
    // The first part tells whether the call succeeded. On a refusal the second part is the error
    // text, compared here as a JSON string.
    auto [ok, v] = request(c.label, c.method, c.params, c.extra);
    EXPECT_FALSE(ok) << c.label << " " << c.method;
    EXPECT_EQ(v, Json(c.refusal)) << c.label << " " << c.method << " " << c.params;
  }
  EXPECT_TRUE(log_records("start").empty());  // none of these started a service
  EXPECT_EQ(backend->starts.load(), 0u);
}

TEST_F(Command, MainWindowNotReadyGetsOnlyState) {
  // Makes the main window count as not ready. A state request still gets through, and it is also
  // what starts the service here.
  backend->hooks.reset_checkpoint_if_alive = [](fw::AppHandle&) { return false; };
  auto [ok, v] = request("main", "media.toggle");
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, text::kMainUnavailable);
  auto [state_ok, state] = request("main", "state.get");
  EXPECT_TRUE(state_ok) << state;
  auto [tray_ok, tray] = request("tray", "media.toggle");  // the small windows do not wait for the main page
  EXPECT_TRUE(tray_ok) << tray;
}

TEST_F(Command, SmallWindowsGetProjectionsAndCheckedAcknowledgements) {
  const std::string gen = R"(,"miniGeneration":"7")";
  // The mini window receives a reduced state: the four hotkey places are there but blank, artwork
  // is included, and the behavior section is left out.
  auto [ok, v] = request("mini", "state.get", "{}", gen);
  ASSERT_TRUE(ok) << v;
  EXPECT_EQ(v["hotkeys"], Json::array({"", "", "", ""}));
  EXPECT_EQ(v["_sessionId"], current()->session_id);
  EXPECT_TRUE(v.contains("artwork"));
  EXPECT_FALSE(v.contains("behavior"));

  // The tray must send this exact combination to have a queued volume accepted. The reply is
  // compared as a whole, so a third field in it would fail the test.
  auto [ack_ok, ack] = request("tray", "volume.set", R"({"percent":40,"queuedAck":true,"notify":false})");
  ASSERT_TRUE(ack_ok) << ack;
  EXPECT_EQ(ack, (Json{{"queuedVolume", 40}, {"_sessionId", current()->session_id}}));
  auto [main_ok, main] = request("main", "volume.set", R"({"percent":41,"queuedAck":true})");
  ASSERT_TRUE(main_ok) << main;
  EXPECT_EQ(main["queuedVolume"], 41);

  // The mini player replaced while its request ran: the reply is dropped.
  backend->hooks.mini_current_generation = [this](fw::AppHandle&) -> fw::Result<std::uint64_t> {
    // Returns the current number and then raises it. The check before the request therefore sees
    // 7, and the check after it sees 8, as if another mini player had taken the place of the
    // first.
    return mini_generation.fetch_add(1);
  };
  auto [changed_ok, changed] = request("mini", "media.toggle", "{}", gen);
  EXPECT_FALSE(changed_ok);
  EXPECT_EQ(changed, text::kMiniUnavailable);
}

TEST_F(Command, ExpectedSessionBindsStateAndSeek) {
  auto [ok, first] = request("main", "state.get");
  ASSERT_TRUE(ok);
  // The id comes from a first, unbound request, which is the one that starts the service.
  std::string sid = first["_sessionId"];
  std::string bound = R"(,"expectedSession":")" + sid + "\"";
  auto [again_ok, again] = request("main", "state.get", "{}", bound);
  EXPECT_TRUE(again_ok) << again;
  const Json& m = first["media"];
  // A seek names its track by title, artist, album and duration, in this order. Taking them from
  // the state just read makes them match what is playing.
  Json track = {m["title"], m["artist"], m["album"], m["durationSeconds"]};
  auto [seek_ok, seek] = request("main", "media.seek", Json{{"seconds", 1}, {"track", track}}.dump(), bound);
  EXPECT_TRUE(seek_ok) << seek;
  // Ends the session while the caller still holds its id. The next bound request is then refused,
  // where an unbound one would start a new service.
  ASSERT_TRUE(shutdown_backend(*backend, nullptr).ok());
  auto [stale_ok, stale] = request("main", "state.get", "{}", bound);
  EXPECT_EQ(stale, text::kSessionChanged);
  EXPECT_EQ(backend->starts.load(), 1u);  // a bound request never starts a service
  // Closing is checked before the session: the same bound request that was just told its session
  // changed now hears that the app is closing.
  backend->hooks.quitting = [](fw::AppHandle&) { return true; };
  EXPECT_EQ(request("main", "state.get", "{}", bound).second, text::kClosing);
  EXPECT_EQ(request("main", "state.get").second, text::kClosing);
}

TEST_F(Command, ShortcutRecordingNeedsAFocusableMainWindow) {
  platform.edit_window("main", [](fw::memory::WindowState& s) { s.minimized = true; });
  auto [ok, v] = request("main", "hotkey.capture", R"({"index":0})");
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, text::kFocusForShortcut);
  platform.edit_window("main", [](fw::memory::WindowState& s) { s.minimized = false; });
  // The window is restored by now, so this refusal comes only from the failed query. A visibility
  // that cannot be read counts as not focusable.
  platform.fail("main", "is_visible", "unreadable");
  EXPECT_EQ(request("main", "hotkey.capture", R"({"index":0})").second, text::kFocusForShortcut);
  platform.clear_failures();
  auto [capture_ok, capture] = request("main", "hotkey.capture", R"({"index":0})");
  ASSERT_TRUE(capture_ok) << capture;
  // The flag is set from the service's reply, and the cancellation below depends on it.
  EXPECT_TRUE(current()->capturing->load());

  // Hiding the main window cancels the recording.
  platform.edit_window("main", [](fw::memory::WindowState& s) { s.visible = false; });
  cancel_capture_when_hidden(app());
  // The cancellation is not waited for by the caller, so the service's own request log is polled
  // until the call turns up there.
  ASSERT_TRUE(fw::memory::eventually([&] {
    for (auto& r : log_records("request"))
      if (r["method"] == "hotkey.cancel") return true;
    return false;
  }));
}

}  // namespace
}  // namespace plinkard::backend::testing
