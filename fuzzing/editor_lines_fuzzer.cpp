// The strategies editor's colouring, on any bytes: every line that is not
// blank has exactly one colour, a blank one none; the numbers name lines of
// the text, in order; a comment trims to a text that begins with "#", and a
// line is valid or faulty as validate_text judges it trimmed and alone. The
// numbers are the text widget's: for a text T, the widget's content from
// "1.0" to "end" is T and one LF, and the widget has one line more than T
// has LFs (a final LF of T opens the widget's last, empty line). The editor
// colours that content, so the closing LF may change no colour.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "strategy_library.h"
#include "storage/strategy_manager.h"
#include "text/blanks.h"
#include "windows/editor_lines.h"

namespace {

using quorvel::fuzz::check;
using quorvel::windows::EditorLines;
namespace text = quorvel::text;

const quorvel::storage::StrategyManager* manager = nullptr;

// lf_lines(): `content` cut after each LF, which belongs to no line; a last
// line without its LF counts, nothing after a final LF does.
std::vector<std::string_view> lf_lines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\n') {
      lines.push_back(content.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < content.size()) lines.push_back(content.substr(start));
  return lines;
}

std::string line_name(std::size_t number) { return "line " + std::to_string(number); }

// check_numbers(): `numbers` ascend strictly and name lines 1..count.
void check_numbers(const std::vector<std::size_t>& numbers, std::size_t count, std::string_view list) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    check(numbers[i] >= 1 && numbers[i] <= count, list, "a number names no line: " + line_name(numbers[i]));
    if (i > 0) check(numbers[i - 1] < numbers[i], list, "numbers not ascending: " + line_name(numbers[i]));
  }
}

void check_colours(std::string_view content, const EditorLines& got) {
  const std::vector<std::string_view> lines = lf_lines(content);
  check(got.count == lines.size(), "count is not the number of LF-cut lines",
        std::to_string(got.count) + " for " + std::to_string(lines.size()));
  check_numbers(got.comment, got.count, "comment");
  check_numbers(got.ok, got.count, "ok");
  check_numbers(got.error, got.count, "error");

  // The colour of each line as the three lists give it: 0 none, else one of
  // 'c', 'v', 'x'; a line in two lists fails here.
  std::vector<char> colour(lines.size(), 0);
  const auto mark = [&](const std::vector<std::size_t>& numbers, char c) {
    for (const std::size_t n : numbers) {
      check(colour[n - 1] == 0, "a line in two lists", line_name(n));
      colour[n - 1] = c;
    }
  };
  mark(got.comment, 'c');
  mark(got.ok, 'v');
  mark(got.error, 'x');

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view trimmed = text::trim_blanks(lines[i]);
    char expected = 0;
    if (!text::is_blank_text(lines[i])) {
      expected = trimmed.starts_with('#')                    ? 'c'
                 : manager->validate_text(trimmed).empty() ? 'v'
                                                           : 'x';
    }
    check(colour[i] == expected, "a line has the wrong colour (or none, or one it should not)",
          line_name(i + 1) + ": got '" + std::string(1, colour[i] ? colour[i] : '.') + "', want '" +
              std::string(1, expected ? expected : '.') + "'");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  manager = &quorvel::fuzz::strategy_library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = quorvel::fuzz::as_text(data, size);
  const EditorLines got = quorvel::windows::editor_lines(*manager, input);
  check_colours(input, got);

  // The input as the text the widget holds, and the content it gives back.
  const std::string widget_content = std::string(input) + '\n';
  const EditorLines in_widget = quorvel::windows::editor_lines(*manager, widget_content);
  const auto lfs = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n'));
  check(in_widget.count == lfs + 1, "count differs from the text widget's for the same text",
        std::to_string(in_widget.count) + " for " + std::to_string(lfs + 1));
  check(in_widget.comment == got.comment && in_widget.ok == got.ok && in_widget.error == got.error,
        "the widget's closing LF changed a colour");
  return 0;
}
