#include "windows/editor_lines.h"

#include "text/blanks.h"

namespace quorvel::windows {

EditorLines editor_lines(const storage::StrategyManager& mgr, std::string_view content) {
  // The shared text rules also break lines at VT, U+2028 and others; the
  // text widget does not, and numbering by those would put the colours of
  // every later line on the wrong line.
  EditorLines lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = text::trim_blanks(content.substr(start, end - start));
    start = end + 1;
    const std::size_t number = ++lines.count;
    if (line.empty()) continue;
    if (line.front() == '#') {
      lines.comment.push_back(number);
    } else if (mgr.validate_text(line).empty()) {
      lines.ok.push_back(number);
    } else {
      lines.error.push_back(number);
    }
  }
  return lines;
}

}  // namespace quorvel::windows
