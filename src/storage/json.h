// The small JSON reader and writer of settings.json. It differs from a general
// JSON library where the settings file needs it: objects keep member order,
// the words NaN, Infinity and -Infinity are numbers, integers keep all their
// digits, and the writer's layout is fixed byte for byte.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel::storage {

class Json;

// JsonInteger: an integer as its decimal text ("-12", "123456789012345678901"),
// so that no digit is lost.
struct JsonInteger {
  std::string digits;  // an optional "-" and at least one digit, no leading zeros
  friend bool operator==(const JsonInteger&, const JsonInteger&) = default;
};

using JsonArray = std::vector<Json>;

// JsonObject: members in insertion order. set() of a present key replaces its
// value and keeps its place.
class JsonObject {
 public:
  [[nodiscard]] const Json* find(std::string_view key) const;
  void set(std::string key, Json value);
  [[nodiscard]] bool empty() const;
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] const std::vector<std::pair<std::string, Json>>& members() const { return members_; }
  // Equal when both hold the same members in the same order.
  friend bool operator==(const JsonObject&, const JsonObject&);

 private:
  std::vector<std::pair<std::string, Json>> members_;  // file order, then order of first set
  // Key -> position in members_, so that a file of many keys, each possibly
  // repeated, reads in n log n and not in n squared.
  std::map<std::string, std::size_t, std::less<>> index_;
};

// Json: null, true/false, an integer, a double (a number written with a
// fraction or an exponent, or NaN/Infinity), a text (UTF-8), an array or an
// object.
class Json {
 public:
  using Value = std::variant<std::nullptr_t, bool, JsonInteger, double, std::string, JsonArray, JsonObject>;

  Json() : value_(nullptr) {}
  Json(std::nullptr_t) : value_(nullptr) {}
  Json(bool b) : value_(b) {}
  Json(JsonInteger i) : value_(std::move(i)) {}
  Json(long long i) : value_(JsonInteger{std::to_string(i)}) {}
  Json(int i) : Json(static_cast<long long>(i)) {}
  Json(double d) : value_(d) {}
  Json(std::string s) : value_(std::move(s)) {}
  Json(std::string_view s) : value_(std::string(s)) {}
  Json(const char* s) : value_(std::string(s)) {}
  Json(JsonArray a) : value_(std::move(a)) {}
  Json(JsonObject o) : value_(std::move(o)) {}

  [[nodiscard]] const Value& value() const { return value_; }
  template <class T> [[nodiscard]] bool is() const { return std::holds_alternative<T>(value_); }
  template <class T> [[nodiscard]] const T& as() const { return std::get<T>(value_); }
  // Equality compares values as stored (a NaN double equals no double).
  friend bool operator==(const Json&, const Json&) = default;

 private:
  Value value_;
};

// Defined here, where Json is complete: the member vector's functions need it.
inline bool JsonObject::empty() const { return members_.empty(); }
inline std::size_t JsonObject::size() const { return members_.size(); }

// parse_json(): the one JSON document of `text`, with white space around it,
// or std::nullopt when `text` is not exactly one document: invalid UTF-8, a
// byte-order mark, text after the document, nesting deeper than
// kMaxJsonDepth. In an object a repeated key keeps its first place and its
// last value. Numbers with a fraction or exponent become doubles (correctly
// rounded, overflow to an infinity), NaN/Infinity/-Infinity doubles, others
// JsonInteger ("-0" as "0").
[[nodiscard]] std::optional<Json> parse_json(std::string_view text);

// parse_json(text, error_offset): as above; on failure also sets
// `error_offset` to the byte offset of the first error (the first ill-formed
// UTF-8 byte, the unexpected character, or text.size() when the text ends too
// soon). parse_json("[1,]", at) == std::nullopt, at == 3
[[nodiscard]] std::optional<Json> parse_json(std::string_view text, std::size_t& error_offset);

// Arrays and objects nested deeper than this are refused, so the recursive
// parser cannot overflow the stack.
inline constexpr int kMaxJsonDepth = 512;

// write_json(): `value` in the settings file's layout: two-space indent, one
// member or element per line, ", " never, ": " after keys, "{}" and "[]" for
// empty ones, ASCII only (\u escapes in lower-case hex, surrogate pairs beyond
// U+FFFF), shortest round-trip doubles, NaN/Infinity/-Infinity, no final line
// end.
[[nodiscard]] std::string write_json(const Json& value);

}  // namespace quorvel::storage
