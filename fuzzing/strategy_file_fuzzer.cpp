// The strategies file's listing and lookup with any bytes as the file's
// content: no crash, at most the limit of names, every name found as a
// trimmed field, a lookup that answers with a record of the name it was asked
// for, and a bad byte that ends the reading where it stands.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "strategy_library.h"
#include "storage/strategy_manager.h"
#include "text/blanks.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace {

using quorvel::fuzz::check;
using namespace quorvel::storage;
namespace text = quorvel::text;

std::filesystem::path strategies_file;
const StrategyManager* manager = nullptr;

void check_record(const std::string& name, const std::optional<StrategyRecord>& record) {
  for (const auto& [built_in_name, line] : BUILT_IN_LINES) {
    if (name == built_in_name) {
      check(record.has_value() && record->name == built_in_name, "a built-in name gives another record",
            name);
      return;
    }
  }
  if (!record) return;
  check(text::to_lower_full(record->name) == text::to_lower_full(name),
        "lookup gave a record of another name", name + " gave " + record->name);
  check(text::trim_blanks(record->name) == record->name &&
            text::trim_blanks(record->cc_type) == record->cc_type,
        "record fields are not trimmed", record->name + "," + record->cc_type);
  for (const double value : record->values) check(std::isfinite(value), "record value not finite", name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  strategies_file = quorvel::fuzz::make_home() / "strategies.txt";
  manager = &quorvel::fuzz::strategy_library();  // writes the default file; keeps nothing
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = quorvel::fuzz::as_text(data, size);
  quorvel::fuzz::put_file(strategies_file, bytes);

  const std::vector<std::string> names = manager->list_custom();
  check(names.size() <= CUSTOM_STRATEGY_LIMIT, "more names than the limit");
  for (const std::string& name : names) {
    check(text::is_valid_utf8(name) && text::trim_blanks(name) == name &&
              name.find(',') == std::string::npos && name.find('\n') == std::string::npos,
          "a listed name is no trimmed first field", name);
  }

  // Lookups read the file again each, so only a few are made per input: the
  // first and last names listed, and the first line's name, listed or not.
  std::vector<std::string> wanted;
  if (!names.empty()) {
    wanted.push_back(names.front());
    wanted.push_back(names.back());
  }
  wanted.emplace_back(bytes.substr(0, std::min(bytes.find(','), bytes.find('\n'))));
  for (const std::string& name : wanted) check_record(name, manager->load(name));

  const std::string got = manager->get_text();
  if (text::is_valid_utf8(bytes)) {
    check(got == text::normalize_line_ends(bytes), "get_text is not the file's text");
  } else {
    check(got == detail::DEFAULT_STRATEGIES_TXT,
          "get_text of a file that is not UTF-8 is not the default text");
    // Reading stops at the first line that is not UTF-8: the file cut just
    // before that line lists the same names.
    const std::string normalized = text::normalize_line_ends(bytes);
    std::size_t cut = 0;
    for (const std::string_view line : text::split_file_lines(normalized)) {
      if (!text::is_valid_utf8(line)) break;
      cut += line.size();
    }
    quorvel::fuzz::put_file(strategies_file, std::string_view(normalized).substr(0, cut));
    check(manager->list_custom() == names, "a bad byte changed the names listed before it");
  }
  return 0;
}
