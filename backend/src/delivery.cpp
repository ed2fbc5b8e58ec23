/*
 * Checks the service's state snapshots and sends them to the windows as events. The main window
 * gets the data as it came, while the mini and tray windows get a projection built from checked
 * members only, or a disconnected status when the check fails. Running updates pass through
 * handle_state_event, and a full snapshot after a start through deliver_snapshot. Events for the
 * mini window also need the mini_allowed hook to agree. Frames take a separate road at the end,
 * which reuses storage per thread.
 */
#include "plinkard/backend/delivery.hpp"

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/page_message.hpp"
#include "plinkard/backend/texts.hpp"
#include "plinkard/framework/json_limit.hpp"

namespace plinkard::backend {

namespace {

// An integer (written without fraction or exponent) in [lo, hi].
bool integer_in(const Json& v, std::int64_t lo, std::int64_t hi) {
  // Unsigned values come first because is_number_integer is true for them too, and one above the
  // signed maximum would turn negative if read as signed. For the range -1 to 3, an unsigned 2
  // passes: it is at most 3, and a lower bound of zero or less needs no further test.
  if (v.is_number_unsigned()) {
    std::uint64_t u = v.get<std::uint64_t>();
    return hi >= 0 && u <= std::uint64_t(hi) && (lo <= 0 || u >= std::uint64_t(lo));
  }
  if (v.is_number_integer()) {
    std::int64_t x = v.get<std::int64_t>();
    return x >= lo && x <= hi;
  }
  return false;
}

bool integer_at_least(const Json& v, std::int64_t lo) {
  if (v.is_number_unsigned()) return lo <= 0 || v.get<std::uint64_t>() >= std::uint64_t(lo);
  return v.is_number_integer() && v.get<std::int64_t>() >= lo;
}

// Returns a pointer into the object, valid only while that object stays unchanged, or null when
// the key is absent.
const Json* member(const Json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// Takes the result of member() directly, so a missing key fails like a wrong type. [0, 25, 50,
// 100] passes; three entries, a 101 or a 25.0 do not.
bool four_percents(const Json* v) {
  if (!v || !v->is_array() || v->size() != 4) return false;
  for (const auto& e : *v)
    if (!integer_in(e, 0, 100)) return false;
  return true;
}

// These three tables drive both the check and the projection, so a name added here becomes
// required and is copied to the small windows in one step.
constexpr const char* kMediaTexts[] = {"title", "artist", "album"};
constexpr const char* kMediaNumbers[] = {"positionSeconds", "durationSeconds"};
constexpr const char* kMediaFlags[] = {"connected", "mediaAvailable", "canPlayPause",
                                       "canNext",   "canPrevious",    "canSeek"};

// Extra members are tolerated, since the projection copies just the names in the tables.
bool valid_media(const Json* m) {
  if (!m || !m->is_object()) return false;
  for (const char* k : kMediaTexts)
    if (auto v = member(*m, k); !v || !v->is_string()) return false;
  for (const char* k : kMediaNumbers)
    if (auto v = member(*m, k); !v || !v->is_number()) return false;
  for (const char* k : kMediaFlags)
    if (auto v = member(*m, k); !v || !v->is_boolean()) return false;
  return true;
}

Json copied(const Json& o, const char* key) {
  auto v = member(o, key);
  return v ? *v : Json();
}

// The id is a Json value rather than a string because deliver_snapshot may have none to give and
// then passes null.
Json disconnected_status(const std::string& error, Json session_id) {
  return Json{{"connection", "disconnected"}, {"error", error}, {"sessionId", std::move(session_id)}};
}

bool mini_events_on(fw::AppHandle& app) { return app.state<Backend>().hooks.mini_allowed(app); }

}  // namespace

bool valid_state_snapshot(const Json& s, bool require_session) {
  if (!s.is_object()) return false;
  const Json* available = member(s, "available");
  if (!available || !available->is_boolean()) return false;
  const Json* volume = member(s, "volume");
  // An available volume must be an integer from 0 to 100. An unavailable one must be present and
  // null; leaving the key out fails as well.
  if (available->get<bool>()) {
    if (!volume || !integer_in(*volume, 0, 100)) return false;
  } else if (!volume || !volume->is_null()) {
    return false;
  }
  const Json* revision = member(s, "_revision");
  if (!revision || !integer_at_least(*revision, 1)) return false;
  if (require_session && !has_session_id(s)) return false;
  const Json* connection = member(s, "connection");
  if (!connection || *connection != "ready") return false;
  if (!four_percents(member(s, "presets")) || !four_percents(member(s, "cycleLevels"))) return false;
  const Json* ci = member(s, "cycleIndex");
  // 0 to 3 are positions in the four cycleLevels; -1 is accepted besides.
  if (!ci || !integer_in(*ci, -1, 3)) return false;
  const Json* playing = member(s, "playing");
  if (!playing || !playing->is_boolean()) return false;
  const Json* track = member(s, "track");
  if (!track || !integer_at_least(*track, 0)) return false;
  if (!valid_media(member(s, "media"))) return false;
  const Json* artwork = member(s, "artwork");
  // When present, artwork must be a string. Its absence is accepted only without require_session,
  // so running updates may omit it but full snapshots may not.
  if (artwork ? !artwork->is_string() : require_session) return false;
  return true;
}

bool has_session_id(const Json& v) {
  if (!v.is_object()) return false;
  auto s = member(v, "_sessionId");
  return s && s->is_string() && !s->get_ref<const std::string&>().empty();
}

// Starts from an empty object and adds known members, so anything else in the snapshot stays out
// of the small windows. The error text and hotkeys are not copied but filled with blanks, which
// keeps the shape a page expects.
fw::Result<Json> project_state_for_surface(const Json& s, bool require_session) {
  if (!valid_state_snapshot(s, require_session)) return fw::error(text::kIncomplete);
  Json out = Json::object();
  out["connection"] = "ready";
  out["error"] = "";
  out["cycleMode"] = "separate";
  out["hotkeys"] = Json::array({"", "", "", ""});
  out["cycleHotkey"] = "";
  for (const char* k : {"_revision", "volume", "available", "presets", "cycleLevels", "cycleIndex", "playing", "track"})
    out[k] = copied(s, k);
  Json media = Json::object();
  media["errorMessage"] = "";
  // Reading a missing key of a const object is undefined, so this line relies on the snapshot
  // check above.
  const Json& m = s["media"];
  for (const char* k : kMediaTexts) media[k] = copied(m, k);
  for (const char* k : kMediaNumbers) media[k] = copied(m, k);
  for (const char* k : kMediaFlags) media[k] = copied(m, k);
  out["media"] = std::move(media);
  if (require_session) out["_sessionId"] = copied(s, "_sessionId");
  return out;
}

// Adds artwork to the projection, which leaves it out by itself. A missing artwork adds no key,
// not a null.
fw::Result<Json> project_reply_for_surface(const Json& value, bool require_session) {
  auto p = project_state_for_surface(value, require_session);
  if (!p) return p;
  if (auto a = member(value, "artwork")) p.value()["artwork"] = *a;
  return p;
}

// An unknown label gives null, which the senders take as "send nothing".
const char* state_event_name(const std::string& l) {
  if (l == "main") return "controller-state";
  if (l == "mini") return "controller-state-mini";
  if (l == "tray") return "controller-state-tray";
  return nullptr;
}

const char* status_event_name(const std::string& l, StatusKind kind) {
  bool r = kind == StatusKind::Restarted;
  if (l == "main") return r ? "controller-restarted" : "controller-status";
  if (l == "mini") return r ? "controller-restarted-mini" : "controller-status-mini";
  if (l == "tray") return r ? "controller-restarted-tray" : "controller-status-tray";
  return nullptr;
}

namespace {
// An unknown label, a closed window or a mini window that is not allowed events drops the event
// silently.
void emit_to(fw::AppHandle& app, const std::string& label, const char* event, const Json& payload) {
  if (!event) return;
  auto w = app.get_window(label);
  if (!w) return;
  if (label == "mini" && !mini_events_on(app)) return;
  (void)w->emit(event, payload);  // a window closing meanwhile is not an error
}
}  // namespace

void emit_state_to_surface(fw::AppHandle& app, const std::string& label, const std::string& session_id,
                           const Json& data, const Json& revision) {
  const char* event = state_event_name(label);
  auto w = event ? app.get_window(label) : nullptr;
  if (!w || (label == "mini" && !mini_events_on(app))) return;
  const auto sid = fw::CheckedJson::string(session_id);
  auto d = fw::CheckedJson::of(data);
  auto r = fw::CheckedJson::of(revision);
  // Nothing is sent unless both data and revision convert, so a page never gets half an envelope.
  auto payload = d && r ? fw::CheckedJson::object({{"sessionId", sid}, {"data", *d}, {"revision", *r}}) : std::nullopt;
  if (payload) (void)w->emit_text(event, *payload);  // a window closing meanwhile is not an error
}

void emit_status_to_surface(fw::AppHandle& app, const std::string& label, StatusKind kind, const Json& payload) {
  emit_to(app, label, status_event_name(label, kind), payload);
}

// Consumes the message: data is moved out to spare a copy, so the caller must not read it
// afterwards. A missing data or revision becomes null.
void handle_state_event(fw::AppHandle& app, const std::string& session_id, Json& message) {
  Json data, revision;
  if (auto d = message.find("data"); d != message.end()) data = std::move(*d);
  if (auto r = message.find("revision"); r != message.end()) revision = *r;

  emit_state_to_surface(app, "main", session_id, data, revision);

  std::optional<fw::Result<Json>> projection;  // computed once for both small windows
  bool mini_on = app.get_window("mini") && mini_events_on(app);
  for (const char* label : {"mini", "tray"}) {
    // The loop holds only "mini" and "tray", so the first letter is enough to tell them apart.
    if (label[0] == 'm' ? !mini_on : !app.get_window(label)) continue;
    // Made only once a small window is found open. The session id is not required inside the data
    // here, because the event carries it alongside.
    if (!projection) projection = project_reply_for_surface(data, false);
    const auto& p = *projection;
    // The revision beside the data must match the one inside it. A message with revision 7 around
    // a snapshot with _revision 6 is reported as incomplete instead of being shown.
    if (p.ok() && revision == p.value()["_revision"])
      emit_state_to_surface(app, label, session_id, p.value(), revision);
    else emit_status_to_surface(app, label, StatusKind::Status, disconnected_status(text::kIncomplete, session_id));
  }
}

void broadcast_disconnected(fw::AppHandle& app, const std::string& session_id, const std::string& reason) {
  for (const char* label : {"main", "mini", "tray"}) {
    // Two letters are needed here, because "main" and "mini" share the first one.
    const std::string error = label[0] == 'm' && label[1] == 'a' ? reason : std::string(text::kSmallDisconnected);
    emit_status_to_surface(app, label, StatusKind::Status, disconnected_status(error, session_id));
  }
}

// Sends the bare state without an envelope, so the session id must be inside it and the projection
// is made with require_session. The flag governs the main window alone; the small windows get the
// restarted event either way.
void deliver_snapshot(fw::AppHandle& app, const Json& state, bool restarted) {
  if (restarted) emit_status_to_surface(app, "main", StatusKind::Restarted, state);
  std::optional<fw::Result<Json>> projection;
  bool mini_on = app.get_window("mini") && mini_events_on(app);
  for (const char* label : {"mini", "tray"}) {
    if (label[0] == 'm' ? !mini_on : !app.get_window(label)) continue;
    if (!projection) projection = project_reply_for_surface(state, true);
    if (projection->ok()) {
      emit_status_to_surface(app, label, StatusKind::Restarted, projection->value());
    } else {
      // The state may have failed the check for being no object at all, so the id is looked up
      // with care and falls back to null.
      Json sid = state.is_object() && state.contains("_sessionId") ? state["_sessionId"] : Json();
      emit_status_to_surface(app, label, StatusKind::Status, disconnected_status(text::kIncomplete, sid));
    }
  }
}

std::optional<fw::CheckedJson> frame_payload(fw::CheckedText session_id, fw::CheckedText frame) {
  return fw::CheckedJson::object({{"sessionId", session_id}, {"frame", frame}});
}

// Same payload as the form above, but written into the caller's storage, so repeated frames can
// reuse it.
bool frame_payload(fw::CheckedText session_id, fw::CheckedText frame, fw::CheckedJson& payload) {
  return payload.assign_object({{"sessionId", session_id}, {"frame", frame}});
}

void forward_frame_payload(fw::AppHandle& app, fw::Window& window, const fw::CheckedJson& payload) {
  // A window whose label has no frame kind is skipped. The kind also serves as the index into
  // pages, so its values must stay below the size of kFrameWindows.
  auto kind = frame_message_kind(window.label());
  if (!kind) return;
  // Frames come many times a second: the message's storage is kept, and the
  // page test's answer for each frame window.
  thread_local fw::CheckedJson message;
  thread_local fw::PageMemo pages[kFrameWindows.size()];
  post_webview_message(app, window, *kind, payload, pages[static_cast<std::size_t>(*kind)], message);
}

void forward_backend_frame(fw::AppHandle& app, fw::Window& window, const std::string& session_id, const Json& frame) {
  auto text = fw::CheckedJson::of(frame);
  // A frame that cannot be turned into checked text is dropped without notice.
  auto payload = text ? frame_payload(fw::CheckedJson::string(session_id), *text) : std::nullopt;
  if (payload) forward_frame_payload(app, window, *payload);
}

}  // namespace plinkard::backend
