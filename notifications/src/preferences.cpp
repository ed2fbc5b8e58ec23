// The notification preferences: their JSON forms, the stored file, and saves.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "internal.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/os/os.hpp"

namespace plinkard::notifications {

namespace {

using commands::OJson;

// The index of a name here is the case number in `read_field` and the position in the array form,
// so all three must change together.
constexpr const char* kFields[8] = {"enabled",    "desktop", "durationMs", "position",
                                    "categories", "motion",  "motionMs",   "distance"};

bool known_category(std::string_view c) { return c == "media" || c == "actions" || c == "volume" || c == "system"; }

std::string type_error(const OJson& v, const std::string& expected) {
  return "invalid type: " + commands::describe_unexpected(v) + ", expected " + expected;
}

fw::Result<bool> read_bool(const OJson& v) {
  if (!v.is_boolean()) return fw::error(type_error(v, "a boolean"));
  return v.get<bool>();
}

// Accepts non-negative integers however the parser stored them. A negative one such as -5 is an
// invalid value, while 5.0 is already an invalid type.
fw::Result<std::uint64_t> read_u64(const OJson& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    if (v.get<std::int64_t>() >= 0) return std::uint64_t(v.get<std::int64_t>());
    return fw::error("invalid value: integer `" + v.dump() + "`, expected u64");
  }
  return fw::error(type_error(v, "u64"));
}

fw::Result<std::string> read_string(const OJson& v) {
  if (!v.is_string()) return fw::error(type_error(v, "a string"));
  return v.get<std::string>();
}

fw::Result<std::vector<std::string>> read_strings(const OJson& v) {
  if (!v.is_array()) return fw::error(type_error(v, "a sequence"));
  std::vector<std::string> out;
  for (const OJson& e : v) {
    auto s = read_string(e);
    if (!s) return fw::error(s.error());
    out.push_back(std::move(*s));
  }
  return out;
}

// Integers are accepted too, so 6 reads as 6.0.
fw::Result<double> read_f64(const OJson& v) {
  if (!v.is_number()) return fw::error(type_error(v, "f64"));
  return v.get<double>();
}

// Reads field `index` of the declaration order into `p`.
fw::Status read_field(Preferences& p, int index, const OJson& v) {
  // Stores the value only on success; a failure leaves the field as it was and passes the message
  // on.
  auto take = [](auto r, auto& into) -> fw::Status {
    if (!r) return fw::error(r.error());
    into = std::move(*r);
    return {};
  };
  switch (index) {
    case 0: return take(read_bool(v), p.enabled);
    case 1: return take(read_bool(v), p.desktop);
    case 2: return take(read_u64(v), p.duration_ms);
    case 3: return take(read_string(v), p.position);
    case 4: return take(read_strings(v), p.categories);
    case 5: return take(read_bool(v), p.motion);
    case 6: return take(read_u64(v), p.motion_ms);
    default: return take(read_f64(v), p.distance);
  }
}

std::string expected_fields() {
  std::string s;
  for (int i = 0; i < 8; ++i) s += std::string(i ? ", `" : "`") + kFields[i] + "`";
  return s;
}

std::string json_string(const std::string& s) { return OJson(s).dump(); }

// Shortest decimal that reads back to `d`, never in exponent form, with a digit after the point.
std::string decimal(double d) {
  // Even the longest shortest-form doubles in plain notation need fewer than 350 characters, so
  // the buffer suffices.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  // A whole number prints without a point: 6.0 comes out as "6" and is stored as "6.0".
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

}  // namespace

Preferences default_preferences() { return Preferences{}; }

// All bounds are inclusive: 1000 and 8000 ms pass, 999 and 8001 do not.
bool validate_preferences(const Preferences& p) {
  if (p.duration_ms < 1000 || p.duration_ms > 8000) return false;
  if (p.motion_ms < 100 || p.motion_ms > 600) return false;
  // The finite check is needed because NaN compares false with both bounds and would slip through.
  if (!std::isfinite(p.distance) || p.distance < 0 || p.distance > 16) return false;
  if (p.position != "top-right" && p.position != "bottom-left" && p.position != "bottom-right") return false;
  // Limits the number of entries, not of distinct names, so a repeated category is accepted; an
  // empty list is valid too.
  if (p.categories.size() > 4) return false;
  for (const auto& c : p.categories)
    if (!known_category(c)) return false;
  return true;
}

// Stops at the first problem. Keys of an object may come in any order, but all eight are required,
// so the defaults in `p` never stand in for an absent value.
fw::Result<Preferences> read_preferences(const OJson& v) {
  Preferences p;
  if (v.is_object()) {
    bool seen[8] = {};
    for (auto it = v.begin(); it != v.end(); ++it) {
      int index = -1;
      for (int i = 0; i < 8; ++i)
        if (it.key() == kFields[i]) index = i;
      if (index < 0) return fw::error("unknown field `" + it.key() + "`, expected one of " + expected_fields());
      if (seen[index]) return fw::error("duplicate field `" + it.key() + "`");
      seen[index] = true;
      fw::Status s = read_field(p, index, it.value());
      if (!s) return fw::error(s.error());
    }
    // Missing keys are looked for in field order, so with both "motion" and "desktop" absent the
    // message names "desktop".
    for (int i = 0; i < 8; ++i)
      if (!seen[i]) return fw::error(std::string("missing field `") + kFields[i] + "`");
    return p;
  }
  if (v.is_array()) {
    if (v.size() != 8)
      return fw::error("invalid length " + std::to_string(v.size()) + ", expected struct Preferences with 8 elements");
    for (int i = 0; i < 8; ++i) {
      fw::Status s = read_field(p, i, v[std::size_t(i)]);
      if (!s) return fw::error(s.error());
    }
    return p;
  }
  return fw::error(type_error(v, "struct Preferences"));
}

fw::Result<Preferences> parse_preferences(const std::string& text) {
  commands::CheckedJson parsed = commands::parse_checked(text);
  if (parsed.syntax_error) return fw::error(*parsed.syntax_error);
  // Checked on the parse result because the parsed value alone need not show that a key occurred
  // twice.
  if (!parsed.duplicates.empty()) return fw::error("duplicate field `" + parsed.duplicates.begin()->second + "`");
  return read_preferences(parsed.value);
}

// Written by hand so that the key order and the form of `distance` stay fixed; the defaults end in
// `"motionMs":240,"distance":6.0}`. The toast payload is built from this text as well, so it must
// remain valid JSON.
std::string encode_preferences(const Preferences& p) {
  std::string out = "{";
  out += "\"enabled\":" + std::string(p.enabled ? "true" : "false");
  out += ",\"desktop\":" + std::string(p.desktop ? "true" : "false");
  out += ",\"durationMs\":" + std::to_string(p.duration_ms);
  out += ",\"position\":" + json_string(p.position);
  out += ",\"categories\":[";
  for (std::size_t i = 0; i < p.categories.size(); ++i) out += (i ? "," : "") + json_string(p.categories[i]);
  out += "]";
  out += ",\"motion\":" + std::string(p.motion ? "true" : "false");
  out += ",\"motionMs\":" + std::to_string(p.motion_ms);
  out += ",\"distance\":" + decimal(p.distance);
  out += "}";
  return out;
}

OJson preferences_json(const Preferences& p) {
  OJson j = OJson::object();
  j["enabled"] = p.enabled;
  j["desktop"] = p.desktop;
  j["durationMs"] = p.duration_ms;
  j["position"] = p.position;
  j["categories"] = p.categories;
  j["motion"] = p.motion;
  j["motionMs"] = p.motion_ms;
  j["distance"] = p.distance;
  return j;
}

// A file that is missing, too large, malformed or out of range counts as success and leaves the
// defaults in force.
fw::Status load_preferences(AppHandle& app) {
  std::filesystem::path dir = app.app_data_dir();
  if (dir.empty()) return {};
  std::filesystem::path path = dir / kPreferencesFile;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return {};  // missing or not examinable: the defaults stay
  if (size >= kPreferencesFileLimit) return {};
  // The largest accepted file has 4095 bytes. The limit is passed on again because the file may
  // have grown since its size was taken.
  auto text = os::read_file_limited(path, kPreferencesFileLimit - 1);
  if (!text) return fw::error(kCouldNotRead);
  auto p = parse_preferences(*text);
  if (!p || !validate_preferences(*p)) return {};  // the file is left as it is
  auto& n = app.state<Notifications>();
  auto st = n.state.lock();
  if (!st) return fw::error(kSetupUnavailable);
  (**st).preferences = std::move(*p);
  return {};
}

// The presenter lock is held throughout, so saves run one at a time and no toast is presented
// meanwhile. The file is written before the memory is changed, so a failed write leaves the old
// preferences in force.
fw::Status save_preferences(AppHandle& app, const Preferences& p, std::uint64_t revision) {
  auto& n = app.state<Notifications>();
  auto presenter = n.presenter.lock();
  if (!presenter) return fw::error(kSetupUnavailable);
  // Example: requests 4 and 5 are accepted before 4 gets the lock; 4 then returns success without
  // writing anything.
  if (revision != n.revision.load()) return {};  // a newer request was accepted: it wins
  {
    auto st = n.state.lock();
    if (!st) return fw::error(kSetupUnavailable);
    // Unchanged preferences cost no write and leave a toast on screen alone.
    if ((**st).preferences == p) return {};
  }
  std::filesystem::path dir = app.app_data_dir();
  if (dir.empty()) return fw::error("The application data folder could not be found.");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fw::error(ec.message());
  fw::Status written = os::replace_file(dir / kPreferencesFile, encode_preferences(p), kPreferencesTemp);
  if (!written) return written;
  {
    auto st = n.state.lock();
    if (!st) return fw::error(kSetupUnavailable);
    ToastState& s = **st;
    s.preferences = p;
    // A toast queued under the old preferences would no longer count as current, so it is dropped
    // along with its expiry.
    s.pending.reset();
    detail::cancel_slot(app, n, ToastSlot::Expiry);
  }
  // While desktop toasts stay on, the window is kept a while for reuse; otherwise it is retired
  // without delay.
  detail::hide_and_retire(app, n, p.enabled && p.desktop ? std::optional(kRetireDelay) : std::nullopt);
  return {};
}

void notification_preferences_command(AppHandle& app, const std::string& label, const OJson& settings,
                                      const fw::Answer& answer) {
  auto p = read_preferences(settings);
  // Shape errors are answered before the window and range checks, with the reader's own
  // description.
  if (!p) return void(answer.reject(commands::invalid_args_text("notification_preferences", "settings", p.error())));
  if (label != "main" || !validate_preferences(*p)) return void(answer.reject(kInvalidPreferences));
  auto& n = app.state<Notifications>();
  // Numbered only after validation, so a rejected request cannot outdate an accepted one.
  // `fetch_add` returns the old value, hence the + 1.
  std::uint64_t revision = n.revision.fetch_add(1) + 1;
  AppHandle* a = &app;
  app.spawn_blocking([a, prefs = std::move(*p), revision, answer] {
    // An exception is turned into a rejection so that the caller still gets a reply.
    try {
      fw::Status s = save_preferences(*a, prefs, revision);
      if (s) answer.resolve(nullptr);
      else answer.reject(s.error());
    } catch (const std::exception& e) {
      answer.reject(e.what());
    }
  });
}

}  // namespace plinkard::notifications
