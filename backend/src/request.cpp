/*
 * Takes a window's request for the audio service from first check to settled answer.
 * controller_request_command applies the checks that need no session, then queues a PageRequest;
 * run_page_request picks the session and dispatch_controller_request sends the call and checks
 * what comes back. The "main" window gets replies as they are, while "mini" and "tray" pass a
 * stricter parameter check on the way in and have replies and errors mapped on the way out. Hotkey
 * capture and its cancellation share the session's shortcut lock, so they run one at a time.
 */
#include "plinkard/backend/request.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "plinkard/backend/delivery.hpp"
#include "plinkard/backend/texts.hpp"

namespace plinkard::backend {

namespace {

// The array size is written out, so a new method needs a higher count as well. A count that is too
// high would leave empty entries, and an empty method name would then match one.
constexpr std::array<std::string_view, 19> kAllowed = {
    "state.get",      "media.toggle",   "media.next",         "media.previous",    "media.seek",
    "volume.set",     "volume.preset",  "volume.cycle",       "volume.action",     "settings.patch",
    "behavior.patch", "extras.patch",   "visualizer.presets", "capture.configure", "hotkey.capture",
    "hotkey.cancel",  "device.refresh", "device.select",      "device.route",
};

// Unsigned values are compared with hi before the cast to signed, so a number such as 2^63 fails
// against hi = 100 and is never converted. The hi >= 0 test keeps a negative bound from turning
// into a huge unsigned one. Floating-point numbers fail even when whole, as 50.0 does.
bool integer_in(const Json& v, std::int64_t lo, std::int64_t hi) {
  if (v.is_number_unsigned())
    return hi >= 0 && v.get<std::uint64_t>() <= std::uint64_t(hi) && lo <= std::int64_t(v.get<std::uint64_t>());
  if (v.is_number_integer()) return v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
  return false;
}

// The pointer refers into o, so it is good only while o lives and is not modified; an absent key
// gives nullptr.
const Json* member(const Json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// Expects an object, which check_restricted_params has made sure of. {"percent":40} passes, and so
// does {"percent":40,"notify":false,"queuedAck":true}; any other key fails the whole request.
bool valid_percent_params(const Json& p) {
  for (auto it = p.begin(); it != p.end(); ++it)
    if (it.key() != "percent" && it.key() != "notify" && it.key() != "queuedAck") return false;
  const Json* percent = member(p, "percent");
  if (!percent || !integer_in(*percent, 0, 100)) return false;
  const Json* notify = member(p, "notify");
  if (notify && !notify->is_boolean()) return false;
  // queuedAck may be absent or true, but not false, and it needs an explicit "notify": false
  // beside it. Leaving notify out is refused here.
  if (const Json* ack = member(p, "queuedAck")) {
    if (!ack->is_boolean() || !ack->get<bool>()) return false;
    if (!notify || notify->get<bool>()) return false;
  }
  return true;
}

// Error texts that map_reply_for_ui lets through unchanged. The whole string is compared, so an
// error that differs by one character becomes kCouldNotComplete instead.
constexpr std::array<std::string_view, 14> kPassedTexts = {
    "Seek expired",
    "Spotify seek failed",
    "Mini player unavailable",
    "Spotify rejected the seek",
    "Track changed before seeking",
    "Track information unavailable",
    "Spotify cannot seek right now",
    "Spotify playback is unavailable",
    "Seek superseded or session closed",
    "Spotify is still processing playback requests",
    "Spotify does not currently support that action",
    "The mini player is turned off. Enable it in Settings.",
    "Plinkard is busy. Wait for pending commands to finish.",
    "The audio service returned incomplete playback information. Reconnect in Plinkard.",
};

// Compared as a prefix, so whatever detail follows this sentence is dropped in favour of the short
// text.
std::string_view kTimedOutPrefix = "Backend command timed out.";

}  // namespace

// Wants exactly "seconds" and a four-element "track": three texts and a duration.
// {"seconds":30,"track":["a","","",200]} passes; with a duration of 20 it fails, because the
// target lies past the end.
bool valid_seek_params(const Json& p) {
  if (!p.is_object() || p.size() != 2) return false;
  const Json* seconds = member(p, "seconds");
  const Json* track = member(p, "track");
  if (!seconds || !track || !seconds->is_number()) return false;
  double s = seconds->get<double>();
  // Written as a negated range so that NaN is refused too: both comparisons are false for it, and
  // testing s < 0 || s > 86400 would let it through.
  if (!(s >= 0 && s <= 86400)) return false;
  if (!track->is_array() || track->size() != 4) return false;
  bool any_text = false;
  // Each text may be empty and holds at most 2048 bytes, but three empty ones identify no track
  // and are refused below.
  for (std::size_t i = 0; i < 3; ++i) {
    const Json& t = (*track)[i];
    if (!t.is_string() || t.get_ref<const std::string&>().size() > 2048) return false;
    any_text = any_text || !t.get_ref<const std::string&>().empty();
  }
  if (!any_text) return false;
  const Json& duration = (*track)[3];
  if (!duration.is_number()) return false;
  double d = duration.get<double>();
  return std::isfinite(d) && d > 0 && d >= s;
}

// Only media.seek has its parameters examined here; for the other listed methods an object is
// enough. The command calls this before any session work, and dispatch_controller_request calls it
// again for callers that come by another way.
bool is_allowed_method(const std::string& method, const Json& params) {
  if (!params.is_object()) return false;
  bool listed = false;
  for (auto m : kAllowed) listed = listed || m == method;
  if (!listed) return false;
  if (method == "media.seek") return valid_seek_params(params);
  return true;
}

// The stricter check for windows other than "main". A method not named here is refused even if
// kAllowed lists it, as with "device.select", so a method added there stays closed to those
// windows until it gets a branch here.
bool check_restricted_params(const std::string& method, const Json& params) {
  if (!params.is_object()) return false;
  if (method == "state.get" || method == "media.toggle" || method == "media.next" || method == "media.previous" ||
      method == "volume.cycle")
    return params.empty();
  if (method == "media.seek") return valid_seek_params(params);
  if (method == "volume.set") return valid_percent_params(params);
  // A size of 1 together with a found "index" rules out extra keys.
  if (method == "volume.preset") {
    const Json* index = member(params, "index");
    return params.size() == 1 && index && integer_in(*index, 0, 3);
  }
  if (method == "volume.action") {
    const Json* action = member(params, "action");
    return params.size() == 1 && action && *action == "mute";
  }
  return false;
}

// An error reply passes through untouched. A successful state.get must also hold a valid snapshot,
// or the caller gets kIncomplete instead of partial state.
Reply dispatch_controller_request(ServiceSession& session, const std::string& method, const Json& params) {
  if (!is_allowed_method(method, params)) return fw::error(text::kUnsupported);
  Reply r = send_controller_request(session, method, params);
  if (r && method == "state.get" && !valid_state_snapshot(*r, true)) return fw::error(text::kIncomplete);
  return r;
}

// percent is the volume the window asked for with queuedAck, or empty if it did not ask that way.
Reply map_reply_for_ui(Reply reply, std::optional<std::uint64_t> percent) {
  if (reply) {
    const Json& v = *reply;
    if (v.is_object() && v.contains("queuedVolume")) {
      const Json& q = v["queuedVolume"];
      // The acknowledgement must echo the requested volume and hold nothing but that and the
      // session id. After a request for 40, a queuedVolume of 41 gives kBadVolumeAck, as does any
      // queuedVolume when percent is empty. The range test comes before the unsigned read, so a
      // negative number never reaches it.
      bool ok = percent && q.is_number_integer() && integer_in(q, 0, 100) && q.get<std::uint64_t>() == *percent &&
                has_session_id(v) && v.size() == 2;
      if (!ok) return fw::error(text::kBadVolumeAck);
      return reply;
    }
    auto projected = project_reply_for_surface(v, true);
    if (!projected) return fw::error(text::kIncomplete);
    return std::move(projected.value());
  }
  const std::string& e = reply.error();
  for (auto t : kPassedTexts)
    if (e == t) return reply;
  if (std::string_view(e).substr(0, kTimedOutPrefix.size()) == kTimedOutPrefix) return fw::error(text::kTimedOutShort);
  return fw::error(text::kCouldNotComplete);
}

Reply run_page_request(AppHandle& app, const PageRequest& req) {
  Backend& backend = app.state<Backend>();
  // Does nothing for requests without a mini generation. It is asked again after each step that
  // can take time, since the mini window may have changed meanwhile.
  auto generation_still = [&]() -> fw::Status {
    if (!req.mini_generation) return {};
    auto now = backend.hooks.mini_current_generation(app);
    if (!now) return fw::error(now.error());
    if (*now != *req.mini_generation) return fw::error(text::kMiniUnavailable);
    return {};
  };

  if (auto g = generation_still(); !g) return fw::error(g.error());

  SessionPtr session;
  bool seek = req.method == "media.seek";
  // These requests are tied to a session that already exists, so they never go through
  // ensure_backend. A seek without expected_session finds no session and ends as superseded.
  if (seek || (req.method == "state.get" && req.expected_session)) {
    if (backend.hooks.quitting(app)) return fw::error(text::kClosing);
    if (req.expected_session) session = session_if_current(backend, *req.expected_session);
    if (!session) return fw::error(seek ? text::kSeekSuperseded : text::kSessionChanged);
  } else {
    auto ensured = ensure_backend(backend, app);
    if (!ensured) return fw::error(ensured.error());
    session = std::move(ensured.value());
  }

  if (auto g = generation_still(); !g) return fw::error(g.error());

  if (req.method == "hotkey.capture" || req.method == "hotkey.cancel") {
    // Held until the request has returned, so a cancel from cancel_capture_when_hidden waits for a
    // capture request in progress.
    auto guard = session->shortcut.lock();
    if (!guard) return fw::error(text::kShortcutUnavailable);
    if (req.method == "hotkey.capture") {
      auto w = app.get_window(req.label);
      if (!w) return fw::error(text::kFocusForShortcut);
      auto visible = w->is_visible();
      auto minimized = w->is_minimized();
      // A visibility query that fails counts as not visible. Cancelling skips this test, so it
      // still works from a hidden window.
      if (!visible.ok() || !minimized.ok() || !*visible || *minimized) return fw::error(text::kFocusForShortcut);
    }
    return dispatch_controller_request(*session, req.method, req.params);
  }

  Reply r = dispatch_controller_request(*session, req.method, req.params);
  // The service has already handled the request by now; only its reply is withheld from a mini
  // window that has changed.
  if (auto g = generation_still(); !g) return fw::error(g.error());
  return r;
}

void cancel_capture_when_hidden(AppHandle& app) {
  Backend& backend = app.state<Backend>();
  // Read before the task is queued. If the counter has moved when the task runs, the capture may
  // belong to a later start and is left alone.
  std::uint64_t starts = backend.starts.load();
  AppHandle* a = &app;
  app.spawn_blocking([a, &backend, starts] {
    SessionPtr session;
    {
      auto current = backend.current.lock();
      if (!current) return;
      session = **current;
    }
    // The main lock is released before the request goes out: a reply that
    // takes its time must not hold up every other start or lookup.
    if (!session) return;
    auto guard = session->shortcut.lock();
    if (!guard) return;
    // Tested after taking the shortcut lock, because a capture request holds that lock until it
    // returns and the flag could be out of date before then.
    if (backend.starts.load() != starts || !session->capturing->load()) return;
    auto main = a->get_window("main");
    if (!main) return;
    auto visible = main->is_visible();
    // The window may have been shown again since the task was queued; then, or if the query fails,
    // the capture goes on.
    if (!visible.ok() || *visible) return;
    (void)dispatch_controller_request(*session, "hotkey.cancel", Json::object());
  });
}

namespace {

void answer_reply(const fw::Answer& answer, Reply r) {
  if (r) answer.resolve(r.value());
  else answer.reject(r.error());
}

const char* kAbnormalEnd = "The controller request ended abnormally.";

}  // namespace

void controller_request_command(AppHandle& app, commands::ControllerRequestArgs args, const fw::Answer& answer) {
  Backend& backend = app.state<Backend>();
  Json params = to_sorted_json(args.params);
  if (!is_allowed_method(args.method, params)) return void(answer.reject(text::kUnsupported));
  const std::string& label = args.label;
  bool reduced = label != "main";
  // A label other than "main", "mini" or "tray" is refused whatever the method.
  if (reduced && ((label != "mini" && label != "tray") || !check_restricted_params(args.method, params)))
    return void(answer.reject(text::kUnavailableFromWindow));

  std::optional<std::uint64_t> generation;
  if (label == "mini") {
    auto current = backend.hooks.mini_current_generation(app);
    if (!current) return void(answer.reject(current.error()));
    // The page sends its generation as decimal text and it must match exactly: for 7, "7" passes
    // and "07" does not.
    if (!args.mini_generation || *args.mini_generation != std::to_string(*current))
      return void(answer.reject(text::kMiniChanged));
    generation = *current;
  }
  // The order of the tests matters: the hook is not called for the reduced windows or for
  // state.get.
  if (!reduced && args.method != "state.get" && !backend.hooks.reset_checkpoint_if_alive(app))
    return void(answer.reject(text::kMainUnavailable));

  std::optional<std::uint64_t> acknowledged;
  if (args.method == "volume.set") {
    auto ack = params.find("queuedAck");
    auto percent = params.find("percent");
    // The sign test keeps -1 from being read as a huge unsigned volume. The value is taken here
    // because params is moved into the request below.
    if (ack != params.end() && *ack == true && percent != params.end() && percent->is_number_integer() &&
        (percent->is_number_unsigned() || percent->get<std::int64_t>() >= 0))
      acknowledged = percent->get<std::uint64_t>();
  }

  PageRequest request{label, args.method, std::move(params), std::move(args.expected_session), generation};
  AppHandle* a = &app;
  app.spawn_blocking([a, request = std::move(request), reduced, acknowledged, answer]() {
    // Each exception is turned into a rejection, so the page's call does not stay pending.
    try {
      Reply r = run_page_request(*a, request);
      answer_reply(answer, reduced ? map_reply_for_ui(std::move(r), acknowledged) : std::move(r));
    } catch (const std::exception& e) {
      answer.reject(e.what());
    } catch (...) {
      answer.reject(kAbnormalEnd);
    }
  });
}

void controller_restart_command(AppHandle& app, const fw::Answer& answer) {
  AppHandle* a = &app;
  app.spawn_blocking([a, answer]() {
    try {
      Result<Json> state = restart_backend(a->state<Backend>(), *a);
      // The snapshot is delivered before the caller is answered; a failed restart delivers none.
      if (state) deliver_snapshot(*a, *state, false);
      answer_reply(answer, std::move(state));
    } catch (const std::exception& e) {
      answer.reject(e.what());
    } catch (...) {
      answer.reject(kAbnormalEnd);
    }
  });
}

void install_backend_commands(commands::CommandBodies& bodies) {
  bodies.controller_request = controller_request_command;
  bodies.controller_restart = controller_restart_command;
}

}  // namespace plinkard::backend
