// Saving any text and reading it back: the saved text's non-blank lines come
// back, in order and unchanged, and nothing else; and whatever validation
// accepted, the library lists and loads.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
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

const StrategyManager* manager = nullptr;

std::vector<std::string_view> non_blank_lines(std::string_view t) {
  std::vector<std::string_view> lines = text::split_text_lines(t);
  std::erase_if(lines, [](std::string_view line) { return text::is_blank_text(line); });
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  manager = &quorvel::fuzz::strategy_library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = quorvel::fuzz::as_text(data, size);
  manager->save_text(input);
  const std::string got = manager->get_text();
  if (!text::is_valid_utf8(input)) {
    // Its bad bytes went into the file, which then reads as the default.
    check(got == detail::DEFAULT_STRATEGIES_TXT, "a file that is not UTF-8 did not read as the default");
    return 0;
  }

  const std::vector<std::string_view> saved = non_blank_lines(input);
  check(!got.empty() && got.back() == '\n', "the saved text does not end with a line end", got);
  if (saved.empty()) {
    check(got == "\n", "a text without lines did not save as one line end", got);
    return 0;
  }
  check(text::split_text_lines(got) == saved, "the saved lines do not come back as they were", got);

  // A text that validates is one the counting window can use at once.
  if (!manager->validate_text(input).empty()) return 0;
  std::vector<std::string> strategies;
  for (const std::string_view line : saved) {
    const std::string_view trimmed = text::trim_blanks(line);
    if (text::is_comment_line(trimmed)) continue;
    if (strategies.size() < CUSTOM_STRATEGY_LIMIT) {
      strategies.emplace_back(text::trim_blanks(trimmed.substr(0, trimmed.find(','))));
    }
  }
  check(manager->list_custom() == strategies, "a valid text does not list its strategies");
  for (std::size_t i = 0; i < strategies.size() && i < 5; ++i) {
    check(manager->load(strategies[i]).has_value(), "a valid strategy does not load", strategies[i]);
  }
  return 0;
}
