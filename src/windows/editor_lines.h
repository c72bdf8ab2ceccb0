// The strategies editor's colouring of its text, apart from the text widget:
// which of its lines are comments, valid strategy lines and faulty ones, by
// the numbers the text widget gives them.
//
//   const EditorLines lines = editor_lines(mgr, "# mine\n\nHi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\nx\n");
//   // lines.count == 4, lines.comment == {1}, lines.ok == {3}, lines.error == {4}
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "storage/strategy_manager.h"

namespace quorvel::windows {

// EditorLines: the line numbers (from 1, ascending) of each colour; a blank
// line is in none of the three, every other line in exactly one.
struct EditorLines {
  std::size_t count = 0;              // how many lines the content holds
  std::vector<std::size_t> comment;   // trimmed, they begin with "#"
  std::vector<std::size_t> ok;        // validate_text accepts them, trimmed, alone
  std::vector<std::size_t> error;     // validate_text faults them, trimmed, alone
};

// editor_lines(): the lines of `content` cut at LF only, as the text widget
// ends its lines; a final LF opens no further line. So for the text widget's
// content from "1.0" to "end", which ends in the widget's closing LF, `count`
// is the number of LFs in it, one more than in the text the user sees, and
// the line numbers are the widget's own.
[[nodiscard]] EditorLines editor_lines(const storage::StrategyManager& mgr,
                                       std::string_view content);

}  // namespace quorvel::windows
