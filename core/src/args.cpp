/*
 * Reads command arguments in two stages: parse_checked turns the text into a JSON value and notes
 * repeated keys through the parser's callback, then ArgReader looks up arguments one by one and
 * checks their types. Nothing is thrown for a wrong argument. The first fault is stored as the
 * refusal text, and all later reads return empty without looking further. A caller reads what it
 * needs, tests failed() once, and only then unwraps the results.
 */
#include "plinkard/core/args.hpp"

#include <vector>

namespace plinkard::core {

namespace {

// One entry per object or array still open; the callback pushes on a start event and pops on an
// end event, so the last entry is the innermost one.
struct Frame {
  bool is_object;
  std::set<std::string> keys;
  std::string top_key;  // the argument this value belongs to
};

std::string number_text(double d) {
  OJson j = d;
  return j.dump();
}

}  // namespace

CheckedJson parse_checked(const std::string& text) {
  CheckedJson out;
  std::vector<Frame> stack;
  std::string last_top_key;
  // The JSON parser accepts repeated keys without complaint, so this callback is the one place
  // where they are noticed.
  auto cb = [&](int depth, OJson::parse_event_t ev, OJson& parsed) -> bool {
    switch (ev) {
      case OJson::parse_event_t::object_start:
        // At depth 0 the stack is still empty, so the owner must be settled without calling
        // back(). A child of the root takes the last top-level key, and deeper levels copy the
        // owner of their parent.
        stack.push_back({true, {}, depth == 0 ? "" : (stack.size() == 1 ? last_top_key : stack.back().top_key)});
        break;
      case OJson::parse_event_t::array_start:
        stack.push_back({false, {}, depth == 0 ? "" : (stack.size() == 1 ? last_top_key : stack.back().top_key)});
        break;
      case OJson::parse_event_t::object_end:
      case OJson::parse_event_t::array_end:
        if (!stack.empty()) stack.pop_back();
        break;
      case OJson::parse_event_t::key: {
        std::string k = parsed.get<std::string>();
        // Only keys of the root are arguments. The name is held until the value's own start event
        // arrives.
        if (stack.size() == 1) last_top_key = k;
        Frame& f = stack.back();
        if (!f.keys.insert(k).second) {
          // For {"params":{"x":1,"x":2}} the stack has two entries at the second "x", so the owner
          // is "params" and the reader later refuses that argument with "duplicate field `x`".
          std::string owner = stack.size() == 1 ? k : f.top_key;
          out.duplicates.emplace(owner, k);
        }
        break;
      }
      case OJson::parse_event_t::value:
        break;
    }
    // True keeps the element; false would drop it from the parsed value.
    return true;
  };
  try {
    out.value = OJson::parse(text, cb);
  } catch (const OJson::parse_error& e) {
    // The text is not reported here but on the first lookup, where the command and argument names
    // are known.
    out.syntax_error = e.what();
    out.value = nullptr;
  }
  return out;
}

std::string describe_unexpected(const OJson& v) {
  switch (v.type()) {
    case OJson::value_t::null: return "null";
    case OJson::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case OJson::value_t::number_integer: return "integer `" + v.dump() + "`";
    case OJson::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    // Printed as JSON prints it, so 3.0 stays "3.0" and is not taken for an integer in the
    // message.
    case OJson::value_t::number_float: return "floating point `" + number_text(v.get<double>()) + "`";
    // dump() adds the quotes and escapes, so the message shows the string just as JSON would write
    // it.
    case OJson::value_t::string: return "string " + v.dump();
    case OJson::value_t::array: return "sequence";
    case OJson::value_t::object: return "map";
    default: return "value";
  }
}

ArgReader::ArgReader(std::string command, const std::string& args_json)
    : command_(std::move(command)), args_(parse_checked(args_json)) {}

// A syntax error is charged to whichever argument is asked for first, since the text as a whole
// could not be read.
const OJson* ArgReader::find(const std::string& key) {
  if (args_.syntax_error) {
    invalid(key, *args_.syntax_error);
    return nullptr;
  }
  // Anything but an object holds no named arguments, so the lookup reports the key as absent and
  // leaves it to the caller whether that is a fault.
  if (!args_.value.is_object()) return nullptr;
  auto it = args_.value.find(key);
  return it == args_.value.end() ? nullptr : &*it;
}

bool ArgReader::check_duplicate(const std::string& key) {
  // Looked up by argument, so a repeat inside one argument does not refuse the others.
  auto it = args_.duplicates.find(key);
  if (it == args_.duplicates.end()) return true;
  invalid(key, "duplicate field `" + it->second + "`");
  return false;
}

void ArgReader::missing(const std::string& key) {
  // The guard keeps the earliest refusal; without it a later read could replace the fault that
  // came first.
  if (!refusal_) refusal_ = "command " + command_ + " missing required key " + key;
}

void ArgReader::invalid(const std::string& key, const std::string& description) {
  if (!refusal_) refusal_ = "invalid args `" + key + "` for command `" + command_ + "`: " + description;
}

std::optional<bool> ArgReader::boolean(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  // Tells a failed lookup from an absent key, as find() returns null for both. Without this test a
  // syntax error would go on to be treated as a missing key.
  if (failed()) return std::nullopt;
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_boolean()) return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a boolean"), std::nullopt;
  return v->get<bool>();
}

std::optional<std::optional<bool>> ArgReader::optional_boolean(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  // Absent and null are the same answer here: a filled outer value around an empty inner one. An
  // empty outer value is kept for refusals.
  if (!v || v->is_null()) return std::optional<bool>{};
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_boolean()) return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a boolean"), std::nullopt;
  return std::optional<bool>(v->get<bool>());
}

std::optional<std::uint64_t> ArgReader::unsigned_integer(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  // The parser stores integers from zero up as unsigned, which covers the whole 64-bit range
  // without passing through a signed type.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    auto i = v->get<std::int64_t>();
    if (i >= 0) return std::uint64_t(i);
    return invalid(key, "invalid value: integer `" + v->dump() + "`, expected u64"), std::nullopt;
  }
  // Floats end here even when whole, so 7.0 is refused. So is 18446744073709551616, one past the
  // largest u64, because the parser stores it as a float.
  return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected u64"), std::nullopt;
}

std::optional<std::string> ArgReader::text(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_string()) return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a string"), std::nullopt;
  return v->get<std::string>();
}

std::optional<std::optional<std::string>> ArgReader::optional_text(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  // The empty string is not null: it comes back as a present, empty text.
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_string()) return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a string"), std::nullopt;
  return std::optional<std::string>(v->get<std::string>());
}

std::optional<OJson> ArgReader::any(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  // Returns a copy, so the value stays usable after the reader is gone. Null counts as present.
  return *v;
}

}  // namespace plinkard::core
