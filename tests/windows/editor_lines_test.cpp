// The editor's colouring apart from its window: the lines of each colour, and
// their numbers against the text widget's own.
#include "windows/editor_lines.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "storage/strategy_manager.h"
#include "support/gui_fixture.h"
#include "support/temp_home.h"

namespace quorvel::windows {
namespace {

using namespace std::string_literals;
using Numbers = std::vector<std::size_t>;

constexpr std::string_view HI_LO = "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1";

TEST(EditorLines, EveryLineThatIsNotBlankHasOneColourByItsTrimmedTextAlone) {
  const testing::TempHome home;
  const storage::StrategyManager mgr;
  const std::string ok(HI_LO);
  struct Case {
    const char* label;
    std::string content;
    std::size_t count;
    Numbers comment, ok, error;
  };
  const Case cases[] = {
      {"nothing", "", 0, {}, {}, {}},
      {"the empty widget's closing LF", "\n", 1, {}, {}, {}},
      {"no final LF: the last line still counts", ok, 1, {}, {1}, {}},
      {"a final LF opens no line", ok + "\n", 1, {}, {1}, {}},
      {"blank lines, of every kind of blank, have no colour",
       "\n \t\n\xC2\xA0\xE3\x80\x80\n" + ok + "\n\n", 5, {}, {4}, {}},
      {"comments after blanks, and a lone #", "  # a,b\n\xE3\x80\x80#\n#\n", 3, {1, 2, 3}, {}, {}},
      {"a # later in the line is no comment", "x # y\n", 1, {}, {}, {1}},
      {"blanks around a valid line", " \t" + ok + "\xC2\xA0\n", 1, {}, {1}, {}},
      {"faults of each form", "a,b\n ,B1,1,1,1,1,1,1,1,1,1,1\nX,Q1,1,1,1,1,1,1,1,1,1,1\n"
       "X,B6,1,1,1,1,1,1,1,1,1,1\nX,B1,x,1,1,1,1,1,1,1,1,1\n", 5, {}, {}, {1, 2, 3, 4, 5}},
      // Only LF ends a line: each of these stays inside its line, which
      // validated alone is two lines, each with too few fields.
      {"CR, VT and U+2028 inside lines", "X,B1\rY\nX,B1\vY\nX,B1\xE2\x80\xA8Y\n" + ok + "\n", 4,
       {}, {4}, {1, 2, 3}},
      {"CR LF: the CR is trimmed with the line's blanks", ok + "\r\n# c\r\n", 2, {2}, {1}, {}},
      {"a valid line with a break and # after its last field", ok + "\xE2\x80\xA8#\n", 1, {}, {1},
       {}},
      {"NUL is no blank", "\0"s + "\n# x\0\n"s, 2, {2}, {}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const EditorLines lines = editor_lines(mgr, c.content);
    EXPECT_EQ(lines.count, c.count);
    EXPECT_EQ(lines.comment, c.comment);
    EXPECT_EQ(lines.ok, c.ok);
    EXPECT_EQ(lines.error, c.error);
  }
}

// The numbers are the text widget's: the content it gives from "1.0" to
// "end" is its text and one LF, it has one line more than the text has LFs,
// and line N of the content is the widget's line N.
class EditorLinesInTheWidget : public testing::GuiTest {};

TEST_F(EditorLinesInTheWidget, CountAndNumbersAreTheTextWidgets) {
  const storage::StrategyManager mgr;
  tk().call({"text", ".t"});
  const std::string texts[] = {
      "",
      "a",
      "a\n",
      "\n\n",
      "# c\n" + std::string(HI_LO) + "\n\nbad",
      "a\r\nb\rc\n",
      "x\vy\fz\xE2\x80\xA8w\xE2\x80\xA9v\xC2\x85u\x1Ct\n",
      "a\0b\n\0"s,
      "\xF0\x9F\x82\xA1\nq\n\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    tk().call({".t", "delete", "1.0", "end"});
    tk().call({".t", "insert", "1.0", text});
    const std::string content = tk().call({".t", "get", "1.0", "end"});
    ASSERT_EQ(content, text + "\n");
    const EditorLines lines = editor_lines(mgr, content);
    const auto widget_lines = static_cast<std::size_t>(std::stoi(tk().call({".t", "index", "end"})) - 1);
    EXPECT_EQ(lines.count, widget_lines);
    EXPECT_EQ(lines.count, static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    for (std::size_t n = 1; n <= lines.count; ++n) {
      const std::size_t end = content.find('\n', start);
      const std::string index = std::to_string(n);
      EXPECT_EQ(tk().call({".t", "get", index + ".0", index + ".end"}),
                content.substr(start, end - start))
          << "line " << n;
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace quorvel::windows
