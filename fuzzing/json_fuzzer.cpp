// The settings file's JSON reader on any bytes: no crash, no unbounded
// memory or recursion; and every document it accepts, once written, reads
// back as the same document and writes as the same text again.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <variant>

#include "fuzz_support.h"
#include "storage/json.h"

namespace {

using quorvel::fuzz::check;
using namespace quorvel::storage;

// same(): equal documents, doubles compared by their bits, so that a NaN
// equals a NaN and -0.0 differs from 0.0 (Json's == says the opposite).
bool same(const Json& a, const Json& b) {
  if (a.value().index() != b.value().index()) return false;
  if (a.is<double>()) {
    const double x = a.as<double>();
    const double y = b.as<double>();
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (a.is<JsonArray>()) {
    const JsonArray& x = a.as<JsonArray>();
    const JsonArray& y = b.as<JsonArray>();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!same(x[i], y[i])) return false;
    }
    return true;
  }
  if (a.is<JsonObject>()) {
    const auto& x = a.as<JsonObject>().members();
    const auto& y = b.as<JsonObject>().members();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i].first != y[i].first || !same(x[i].second, y[i].second)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = quorvel::fuzz::as_text(data, size);
  std::size_t error = 0;
  const std::optional<Json> document = parse_json(text, error);
  if (!document) {
    check(error <= text.size(), "error offset beyond the text", std::string(text));
    return 0;
  }

  const std::string written = write_json(*document);
  for (const unsigned char c : written) check(c < 0x80, "written text is not ASCII", written);
  check(written.empty() || written.back() != '\n', "written text ends with a line end", written);
  std::size_t again_error = 0;
  const std::optional<Json> again = parse_json(written, again_error);
  check(again.has_value(), "written text does not read back",
        written + "\n  fails at " + std::to_string(again_error) + ", from\n  " + std::string(text));
  check(same(*document, *again), "written text reads back as another document", written);
  check(write_json(*again) == written, "read back, the document writes another text", written);
  return 0;
}
