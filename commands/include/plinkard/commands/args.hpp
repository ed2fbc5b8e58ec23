#pragma once
// Reading command arguments the way the command channel promises: required
// and optional keys, exact unsigned integers, records, duplicate keys refused.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/result.hpp"

namespace plinkard::commands {

using OJson = nlohmann::ordered_json;  // keeps the page's member order

// JSON text parsed within the nesting limit, with a check that no object
// repeats a key.
struct CheckedJson {
  OJson value;
  std::optional<std::string> syntax_error;
  // Top-level keys of the argument object under which a repeated key was found,
  // with the repeated key's name ("" for the top level itself).
  std::map<std::string, std::string> duplicates;
  // Set when a value nests deeper than the limit: the top-level key that holds
  // it ("" when the top level itself is too deep).
  std::optional<std::string> too_deep_key;
};

CheckedJson parse_checked(const std::string& text);

// serde-like descriptions of a JSON value's kind, used in refusal texts.
std::string describe_unexpected(const OJson& v);

class ArgReader {
 public:
  ArgReader(std::string command, const std::string& args_json);

  // Each read either yields the value or records the refusal; once one read
  // has failed every later read fails too, so the first refusal is the answer.
  std::optional<bool> boolean(const std::string& key);
  std::optional<std::optional<bool>> optional_boolean(const std::string& key);
  std::optional<std::uint64_t> unsigned_integer(const std::string& key);
  std::optional<std::string> text(const std::string& key);
  std::optional<std::optional<std::string>> optional_text(const std::string& key);
  std::optional<OJson> any(const std::string& key);
  // A record: `read` converts the value or gives the JSON reader's description.
  template <class T, class F>
  std::optional<T> record(const std::string& key, F read);
  template <class T, class F>
  std::optional<std::optional<T>> optional_record(const std::string& key, F read);

  bool failed() const { return refusal_.has_value(); }
  const std::string& refusal() const { return *refusal_; }
  const std::string& command() const { return command_; }

 private:
  const OJson* find(const std::string& key);
  bool check_duplicate(const std::string& key);
  void missing(const std::string& key);
  void invalid(const std::string& key, const std::string& description);

  std::string command_;
  CheckedJson args_;
  std::optional<std::string> refusal_;
};

template <class T, class F>
std::optional<T> ArgReader::record(const std::string& key, F read) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v) {
    missing(key);
    return std::nullopt;
  }
  if (!check_duplicate(key)) return std::nullopt;
  fw::Result<T> r = read(*v);
  if (!r) {
    invalid(key, r.error());
    return std::nullopt;
  }
  return std::move(r.value());
}

template <class T, class F>
std::optional<std::optional<T>> ArgReader::optional_record(const std::string& key, F read) {
  if (failed()) return std::nullopt;
  const OJson* v = find(key);
  if (failed()) return std::nullopt;
  if (!v || v->is_null()) return std::optional<T>{};
  if (!check_duplicate(key)) return std::nullopt;
  fw::Result<T> r = read(*v);
  if (!r) {
    invalid(key, r.error());
    return std::nullopt;
  }
  return std::optional<T>(std::move(r.value()));
}

// The refusal text of an argument that cannot be read.
std::string invalid_args_text(const std::string& command, const std::string& key, const std::string& description);

}  // namespace plinkard::commands
