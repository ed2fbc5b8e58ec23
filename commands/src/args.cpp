/*
 * Parses a command's argument text once and then hands out single arguments by name and type. The
 * parse never throws a syntax error at the caller; it records the error, any repeated keys and the
 * argument in which nesting went too deep. ArgReader consults those notes as each argument is
 * asked for and keeps the first refusal it meets. After that every reader returns an empty result
 * at once, so a caller can read all its arguments in a row and test for failure a single time.
 */
#include "plinkard/commands/args.hpp"

#include <vector>

namespace plinkard::commands {

namespace {

// One frame per open object or array, the root's at the bottom. A stack of size 1 therefore means
// the parser is directly inside the root.
struct Frame {
  std::set<std::string> keys;  // empty for arrays
  std::string top_key;         // the argument this value belongs to
};

// The limited builder that also notes repeated keys and where the nesting
// limit was met.
class CheckedBuilder : public fw::LimitedJsonBuilder<OJson> {
  using Base = fw::LimitedJsonBuilder<OJson>;

 public:
  CheckedBuilder(OJson& root, CheckedJson& out) : Base(root), out_(out) {}

  // When open() refuses, the base never sees the start, so no level is opened in one and not in
  // the other.
  bool start_object(std::size_t n) { return open() && Base::start_object(n); }
  bool start_array(std::size_t n) { return open() && Base::start_array(n); }
  bool end_object() { return stack_.pop_back(), Base::end_object(); }
  bool end_array() { return stack_.pop_back(), Base::end_array(); }
  bool key(std::string& k) {
    // Remembered because the value that follows may be an object or array, whose frame needs this
    // name as its owner.
    if (stack_.size() == 1) last_top_key_ = k;
    Frame& f = stack_.back();
    // Repeats are filed under the top-level argument, not the inner key: {"a":{"b":1,"b":2}}
    // records "b" under "a", while {"id":1,"id":2} records "id" under "id".
    if (!f.keys.insert(k).second) out_.duplicates.emplace(stack_.size() == 1 ? k : f.top_key, k);
    return Base::key(k);
  }

 private:
  bool open() {
    // The root has no owner, its direct children take the last top-level key, and anything deeper
    // inherits its parent's owner.
    std::string owner = stack_.empty() ? "" : stack_.size() == 1 ? last_top_key_ : stack_.back().top_key;
    if (depth() >= fw::kJsonNestingLimit) {
      // Set even when the owner is empty, as for the root, so having a value at all already means
      // the limit was met.
      out_.too_deep_key = owner;
      return false;
    }
    stack_.push_back({{}, std::move(owner)});
    return true;
  }

  CheckedJson& out_;
  std::vector<Frame> stack_;
  std::string last_top_key_;
};

// Goes through the JSON writer so that a whole float keeps its point: 2.0 gives "2.0", which tells
// it apart from the integer 2.
std::string number_text(double d) {
  OJson j = d;
  return j.dump();
}

}  // namespace

CheckedJson parse_checked(const std::string& text) {
  CheckedJson out;
  CheckedBuilder builder(out.value, out);
  if (!fw::parse_json_with(std::string_view(text), out.value, builder)) {
    // Either sign of excess depth selects the fixed text; otherwise the builder's own message is
    // kept.
    out.syntax_error = builder.too_deep() || out.too_deep_key ? std::string(fw::kJsonTooDeep) : builder.error();
  }
  return out;
}

std::string describe_unexpected(const OJson& v) {
  switch (v.type()) {
    case OJson::value_t::null: return "null";
    case OJson::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case OJson::value_t::number_integer:
    case OJson::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case OJson::value_t::number_float: return "floating point `" + number_text(v.get<double>()) + "`";
    case OJson::value_t::string: return "string " + v.dump();
    case OJson::value_t::array: return "sequence";
    case OJson::value_t::object: return "map";
    default: return "value";
  }
}

ArgReader::ArgReader(std::string command, const std::string& args_json)
    : command_(std::move(command)), args_(parse_checked(args_json)) {}

// Null means either absent or refused, which is why each caller asks failed() again straight
// after. The pointer leads into args_ and is good only while the reader lives.
const OJson* ArgReader::find(const std::string& key) {
  if (args_.syntax_error) {
    // A value nested too deep is refused under the argument that holds it.
    invalid(args_.too_deep_key && !args_.too_deep_key->empty() ? *args_.too_deep_key : key, *args_.syntax_error);
    return nullptr;
  }
  // With arguments that are no object, such as null or a list, every key counts as absent:
  // required ones are refused and optional ones come out empty.
  if (!args_.value.is_object()) return nullptr;
  auto it = args_.value.find(key);
  return it == args_.value.end() ? nullptr : &*it;
}

bool ArgReader::check_duplicate(const std::string& key) {
  auto it = args_.duplicates.find(key);
  if (it == args_.duplicates.end()) return true;
  // The message names the repeated key, which may lie inside the argument named by `key`.
  invalid(key, "duplicate field `" + it->second + "`");
  return false;
}

void ArgReader::missing(const std::string& key) {
  if (!refusal_) refusal_ = "command " + command_ + " missing required key " + key;
}

void ArgReader::invalid(const std::string& key, const std::string& description) {
  // An earlier refusal is never overwritten, so the order in which a caller reads its arguments
  // decides which fault is reported.
  if (!refusal_) refusal_ = invalid_args_text(command_, key, description);
}

std::optional<bool> ArgReader::boolean(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  // Only an absent key is missing; an explicit null goes on to the type check and is refused
  // there.
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_boolean())
    return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a boolean"), std::nullopt;
  return v->get<bool>();
}

// Two layers: an empty outer value means refused, an empty inner one means absent or null. Callers
// must test failed() before they unwrap the outer layer.
std::optional<std::optional<bool>> ArgReader::optional_boolean(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v || v->is_null()) return std::optional<bool>{};
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_boolean())
    return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a boolean"), std::nullopt;
  return std::optional<bool>(v->get<bool>());
}

std::optional<std::uint64_t> ArgReader::unsigned_integer(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    auto i = v->get<std::int64_t>();
    if (i >= 0) return std::uint64_t(i);
    // A negative integer has the right type but a bad value, so -5 gets "invalid value" while "5"
    // or 5.0 gets "invalid type".
    return invalid(key, "invalid value: integer `" + v->dump() + "`, expected u64"), std::nullopt;
  }
  return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected u64"), std::nullopt;
}

std::optional<std::string> ArgReader::text(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_string())
    return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a string"), std::nullopt;
  return v->get<std::string>();
}

std::optional<std::optional<std::string>> ArgReader::optional_text(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!check_duplicate(key)) return std::nullopt;
  if (!v->is_string())
    return invalid(key, "invalid type: " + describe_unexpected(*v) + ", expected a string"), std::nullopt;
  return std::optional<std::string>(v->get<std::string>());
}

// Makes no type check, so a null that was sent comes back as a JSON null and the caller must deal
// with it.
std::optional<OJson> ArgReader::any(const std::string& key) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v) return missing(key), std::nullopt;
  if (!check_duplicate(key)) return std::nullopt;
  return *v;
}

// Kept outside the class so that a handler which rejects a value itself can use the same wording
// as the reader.
std::string invalid_args_text(const std::string& command, const std::string& key, const std::string& description) {
  return "invalid args `" + key + "` for command `" + command + "`: " + description;
}

}  // namespace plinkard::commands
