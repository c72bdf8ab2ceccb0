// The settings file's JSON reader and writer. The reader is a recursive
// descent over bytes with a depth bound; the writer has one fixed layout.
#include "storage/json.h"

#include <cmath>
#include <limits>

#include "text/number.h"
#include "text/utf8.h"

namespace quorvel::storage {

const Json* JsonObject::find(std::string_view key) const {
  const auto at = index_.find(key);
  return at == index_.end() ? nullptr : &members_[at->second].second;
}

void JsonObject::set(std::string key, Json value) {
  if (const auto at = index_.find(key); at != index_.end()) {
    members_[at->second].second = std::move(value);
    return;
  }
  index_.emplace(key, members_.size());
  members_.emplace_back(std::move(key), std::move(value));
}

bool operator==(const JsonObject& a, const JsonObject& b) { return a.members_ == b.members_; }

namespace {

constexpr char32_t kBad = 0xFFFFFFFF;

// decode_utf8(): the code point starting at `pos`, moving `pos` past it, or
// kBad (moving `pos` by one byte) for an ill-formed sequence. The three-byte
// forms of U+D800..U+DFFF are read too: the reader stores lone surrogate
// escapes that way, and the writer must give them back as the escapes they
// came from.
char32_t decode_utf8(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07u, min = 0x10000;
  } else {
    ++pos;
    return kBad;
  }
  if (s.size() - pos < len) {
    ++pos;
    return kBad;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kBad;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF) {
    ++pos;
    return kBad;
  }
  pos += len;
  return cp;
}

// append_code_point(): UTF-8 of `cp`, surrogates included (see decode_utf8).
void append_code_point(std::string& out, char32_t cp) {
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // document(): the one value of the whole text, or nullopt with error_ set.
  std::optional<Json> document() {
    // 1. The whole input must be UTF-8, also inside strings the grammar
    //    would otherwise copy blindly.
    if (const std::size_t bad = text::invalid_utf8_offset(s_); bad != std::string_view::npos) {
      return fail(bad);
    }
    // 2. A byte-order mark is no JSON white space, so it falls out of the
    //    grammar as an unexpected character.
    skip_space();
    Json value;
    if (!parse_value(value, 0)) return std::nullopt;
    // 3. Nothing but white space may follow.
    skip_space();
    if (pos_ != s_.size()) return fail(pos_);
    return value;
  }

  [[nodiscard]] std::size_t error() const { return error_; }

 private:
  std::nullopt_t fail(std::size_t at) {
    error_ = at;
    return std::nullopt;
  }
  bool fail_at(std::size_t at) {
    error_ = at;
    return false;
  }

  [[nodiscard]] bool at_end() const { return pos_ >= s_.size(); }
  [[nodiscard]] char peek() const { return at_end() ? '\0' : s_[pos_]; }

  void skip_space() {
    while (!at_end()) {
      const char c = s_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool take_word(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return fail_at(pos_);
    pos_ += word.size();
    return true;
  }

  bool parse_value(Json& out, int depth) {
    switch (peek()) {
      case '{': return parse_object(out, depth + 1);
      case '[': return parse_array(out, depth + 1);
      case '"': {
        std::string text;
        if (!parse_string(text)) return false;
        out = Json(std::move(text));
        return true;
      }
      case 't': out = Json(true); return take_word("true");
      case 'f': out = Json(false); return take_word("false");
      case 'n': out = Json(nullptr); return take_word("null");
      case 'N': out = Json(std::numeric_limits<double>::quiet_NaN()); return take_word("NaN");
      case 'I': out = Json(std::numeric_limits<double>::infinity()); return take_word("Infinity");
      default: return parse_number(out);
    }
  }

  bool parse_object(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return fail_at(pos_);
    ++pos_;  // {
    JsonObject object;
    skip_space();
    if (peek() == '}') {
      ++pos_;
      out = Json(std::move(object));
      return true;
    }
    for (;;) {
      skip_space();
      if (peek() != '"') return fail_at(pos_);
      std::string key;
      if (!parse_string(key)) return false;
      skip_space();
      if (peek() != ':') return fail_at(pos_);
      ++pos_;
      skip_space();
      Json value;
      if (!parse_value(value, depth)) return false;
      object.set(std::move(key), std::move(value));
      skip_space();
      if (peek() == ',') {
        ++pos_;
      } else if (peek() == '}') {
        ++pos_;
        out = Json(std::move(object));
        return true;
      } else {
        return fail_at(pos_);
      }
    }
  }

  bool parse_array(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return fail_at(pos_);
    ++pos_;  // [
    JsonArray array;
    skip_space();
    if (peek() == ']') {
      ++pos_;
      out = Json(std::move(array));
      return true;
    }
    for (;;) {
      skip_space();
      Json value;
      if (!parse_value(value, depth)) return false;
      array.push_back(std::move(value));
      skip_space();
      if (peek() == ',') {
        ++pos_;
      } else if (peek() == ']') {
        ++pos_;
        out = Json(std::move(array));
        return true;
      } else {
        return fail_at(pos_);
      }
    }
  }

  // read_hex4(): the four hex digits at `at`, or -1.
  [[nodiscard]] long read_hex4(std::size_t at) const {
    if (at > s_.size() || s_.size() - at < 4) return -1;
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int digit = hex_value(s_[at + i]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  }

  bool parse_string(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      if (at_end()) return fail_at(pos_);
      const char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return fail_at(pos_);
      if (c != '\\') {
        out.push_back(c);  // the input is known to be UTF-8
        ++pos_;
        continue;
      }
      const std::size_t escape = pos_;
      if (pos_ + 1 >= s_.size()) return fail_at(pos_ + 1);
      const char e = s_[pos_ + 1];
      pos_ += 2;
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          const long unit = read_hex4(pos_);
          if (unit < 0) return fail_at(escape);
          pos_ += 4;
          auto cp = static_cast<char32_t>(unit);
          // A high surrogate joins a directly following low one; any other
          // surrogate is kept alone so that writing gives back its escape.
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
            const long low = read_hex4(pos_ + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
              pos_ += 6;
            }
          }
          append_code_point(out, cp);
          break;
        }
        default: return fail_at(escape);
      }
    }
  }

  bool parse_number(Json& out) {
    const std::size_t start = pos_;
    if (peek() == '-') {
      ++pos_;
      if (peek() == 'I') {
        out = Json(-std::numeric_limits<double>::infinity());
        return take_word("Infinity");
      }
    }
    // The JSON grammar: no leading zeros, digits on both sides of the point.
    if (peek() == '0') {
      ++pos_;
    } else if (is_digit(peek())) {
      while (is_digit(peek())) ++pos_;
    } else {
      return fail_at(pos_);
    }
    bool fraction = false;
    if (peek() == '.') {
      ++pos_;
      if (!is_digit(peek())) return fail_at(pos_);
      while (is_digit(peek())) ++pos_;
      fraction = true;
    }
    bool exponent = false;
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!is_digit(peek())) return fail_at(pos_);
      while (is_digit(peek())) ++pos_;
      exponent = true;
    }
    const std::string_view numeral = s_.substr(start, pos_ - start);
    if (!fraction && !exponent) {
      // Negative zero is the integer zero.
      out = Json(JsonInteger{std::string(numeral == "-0" ? "0" : numeral)});
      return true;
    }
    // Every JSON numeral is a numeral of the number-text rule, which rounds
    // it the same way and decides overflow and underflow.
    const std::optional<double> value = text::parse_number(numeral);
    if (!value) return fail_at(start);
    out = Json(*value);
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;    // next byte to read
  std::size_t error_ = 0;  // offset of the first error once parsing failed
};

class Writer {
 public:
  std::string take() { return std::move(out_); }

  void value(const Json& json, int indent) {
    std::visit([&](const auto& v) { write(v, indent); }, json.value());
  }

 private:
  void write(std::nullptr_t, int) { out_ += "null"; }
  void write(bool b, int) { out_ += b ? "true" : "false"; }
  void write(const JsonInteger& i, int) { out_ += i.digits; }
  void write(double d, int) {
    if (std::isnan(d)) {
      out_ += "NaN";
    } else if (std::isinf(d)) {
      out_ += d < 0 ? "-Infinity" : "Infinity";
    } else {
      out_ += text::format_shortest(d);
    }
  }
  void write(const std::string& s, int) { string(s); }

  void write(const JsonArray& array, int indent) {
    if (array.empty()) {
      out_ += "[]";
      return;
    }
    out_ += "[\n";
    for (std::size_t i = 0; i < array.size(); ++i) {
      pad(indent + 1);
      value(array[i], indent + 1);
      out_ += i + 1 < array.size() ? ",\n" : "\n";
    }
    pad(indent);
    out_ += ']';
  }

  void write(const JsonObject& object, int indent) {
    if (object.empty()) {
      out_ += "{}";
      return;
    }
    out_ += "{\n";
    const auto& members = object.members();
    for (std::size_t i = 0; i < members.size(); ++i) {
      pad(indent + 1);
      string(members[i].first);
      out_ += ": ";
      value(members[i].second, indent + 1);
      out_ += i + 1 < members.size() ? ",\n" : "\n";
    }
    pad(indent);
    out_ += '}';
  }

  void pad(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

  void unit(char32_t u) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out_ += kHex[(u >> shift) & 0xF];
  }

  // string(): a JSON text in ASCII. Bytes that are not UTF-8 (only a caller
  // can store such) are written as U+FFFD, so the file stays readable.
  void string(std::string_view s) {
    out_ += '"';
    std::size_t pos = 0;
    while (pos < s.size()) {
      char32_t cp = decode_utf8(s, pos);
      if (cp == kBad) cp = 0xFFFD;
      switch (cp) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (cp < 0x20 || (cp >= 0x7F && cp < 0x10000)) {
            unit(cp);
          } else if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
          } else {
            out_ += static_cast<char>(cp);
          }
      }
    }
    out_ += '"';
  }

  std::string out_;
};

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
  std::size_t ignored = 0;
  return parse_json(text, ignored);
}

std::optional<Json> parse_json(std::string_view text, std::size_t& error_offset) {
  Parser parser(text);
  std::optional<Json> result = parser.document();
  if (!result) error_offset = parser.error();
  return result;
}

std::string write_json(const Json& value) {
  Writer writer;
  writer.value(value, 0);
  return writer.take();
}

}  // namespace quorvel::storage
