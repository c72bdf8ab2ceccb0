// The basic-strategy chart: title and heading per deck count, the legend,
// every cell of the three tabs against a copy of the chart kept here, the
// application-wide theme switch and the tab styles, and windows that leave
// nothing behind.
#include "windows/basic_strategy_window.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "app/look.h"
#include "windows/instructions_window.h"
#include "window_test_support.h"

namespace quorvel::windows {
namespace {

// The chart as a player reads it, one text per hand: label, then the ten
// plays against 2, 3, ..., 10, A.
struct Table {
  // Compared character for character with the tab's -text, so the two spaces at each end are part
  // of the expected value.
  const char* title;
  // Each string is split at blanks into eleven words, so a label may not hold a space: "A,2" and
  // "5–8" each count as one word.
  std::vector<const char*> rows;
};

// The order matters: expect_chart() pairs table t with tab t and row r with grid row r + 1,
// because grid row 0 holds the dealer headings.
const std::array<Table, 3> kChart{{
    {"  Hard Totals  ",
     {
         "5\u20138 H H H H H H H H H H",
         "9 H D D D D H H H H H",
         "10 D D D D D D D D H H",
         "11 D D D D D D D D D H",
         "12 H H S S S H H H H H",
         "13 S S S S S H H H H H",
         "14 S S S S S H H H H H",
         "15 S S S S S H H H H H",
         "16 S S S S S H H H H H",
         "17+ S S S S S S S S S S",
     }},
    {"  Soft Totals  ",
     {
         "A,2 H H H D D H H H H H",
         "A,3 H H H D D H H H H H",
         "A,4 H H D D D H H H H H",
         "A,5 H H D D D H H H H H",
         "A,6 H D D D D H H H H H",
         "A,7 S D D D D S S H H H",
         "A,8 S S S S S S S S S S",
         "A,9 S S S S S S S S S S",
     }},
    {"  Pairs  ",
     {
         "2,2 SP SP SP SP SP SP H H H H",
         "3,3 SP SP SP SP SP SP H H H H",
         "4,4 H H H SP SP H H H H H",
         "5,5 D D D D D D D D H H",
         "6,6 SP SP SP SP SP H H H H H",
         "7,7 SP SP SP SP SP SP H H H H",
         "8,8 SP SP SP SP SP SP SP SP SP SP",
         "9,9 SP SP SP SP SP S SP SP S S",
         "10,10 S S S S S S S S S S",
         "A,A SP SP SP SP SP SP SP SP SP SP",
     }},
}};

// Entry c heads grid column c + 1, since column 0 holds the hand labels; "2" is at index 0 and
// stands in column 1.
const std::array<const char*, 10> kDealers{"2", "3", "4", "5", "6", "7", "8", "9", "10", "A"};

// Both are compared as text with what cget returns, so the spelling counts, lower-case hex digits
// included.
struct Colours {
  std::string bg, fg;
};
// The match is exact. A play in another case or with a trailing blank, such as "h" or "SP ", falls
// through to the grey pair at the end.
Colours colours_of(const std::string& play) {
  if (play == "S") return {"#1b5e20", "#ffffff"};
  if (play == "H") return {"#7f0000", "#ffffff"};
  if (play == "D") return {"#bf360c", "#ffffff"};
  if (play == "SP") return {"#0d47a1", "#ffffff"};
  return {"#333333", "#ffffff"};
}

// Splits at runs of whitespace. With the label at index 0, the index of a play is also its grid
// column: in "9 H D D D D H H H H H" word 2 is "D", the play against a dealer's 3.
std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

// Reads the window back through Tk by its path, so the checks see what Tk holds. The parts have no
// fixed names here; they are found by their place in the packing order.
class ChartTest : public testing::WindowTest {
 protected:
  // Most tests take path() from the returned temporary and let the object go at the end of the
  // statement. The Tk window stays open until it is destroyed by path.
  BasicStrategyWindow open(int decks) { return BasicStrategyWindow(tk(), ".", decks); }

  // at() throws when fewer parts are packed, so a missing heading, legend or notebook fails the
  // test at once.
  std::string heading(const std::string& window) { return slaves(window).at(0); }
  std::string legend(const std::string& window) { return slaves(window).at(1); }
  std::string notebook(const std::string& window) { return slaves(window).at(2); }
  // "pack slaves" lists the children in packing order, which is what makes fixed indexes
  // meaningful. It serves for the window's three parts and for the keys inside the legend.
  std::vector<std::string> slaves(const std::string& window) {
    return list(tk().call({"pack", "slaves", window}));
  }
  // The notebook names its tabs by the paths of the frames they show, in tab order, so each result
  // can go straight to grid_cell() and cget().
  std::vector<std::string> tabs(const std::string& window) {
    return list(tk().call({notebook(window), "tabs"}));
  }

  // expect_cell(): a cell's text, font, colours, width and placement.
  void expect_cell(const std::string& frame, std::size_t row, std::size_t column,
                   const std::string& text, const std::string& font, const std::string& bg,
                   const std::string& fg, const std::string& width) {
    SCOPED_TRACE(frame + " row " + std::to_string(row) + " column " + std::to_string(column));
    const std::string cell = grid_cell(frame, row, column);
    // grid_cell() gives an empty string for a place with no widget. The assertion leaves this
    // helper, not its caller, so the loops in expect_chart() go on with the next cell.
    ASSERT_FALSE(cell.empty());
    EXPECT_EQ(tk().call({"winfo", "class", cell}), "Label");
    EXPECT_EQ(cget(cell, "-text"), text);
    EXPECT_EQ(cget(cell, "-font"), font);
    EXPECT_EQ(cget(cell, "-background"), bg);
    EXPECT_EQ(cget(cell, "-foreground"), fg);
    EXPECT_EQ(cget(cell, "-width"), width);
    EXPECT_EQ(cget(cell, "-anchor"), "center");
    const Options grid = grid_info(cell);
    EXPECT_EQ(grid.at("-padx"), "1");
    EXPECT_EQ(grid.at("-pady"), "1");
    // An empty -sticky means the label is centred in its grid place and not stretched to fill it.
    EXPECT_EQ(grid.at("-sticky"), "");
    EXPECT_EQ(grid.at("-rowspan"), "1");
    EXPECT_EQ(grid.at("-columnspan"), "1");
  }

  // expect_chart(): every cell of every tab of `window` as kChart has it.
  void expect_chart(const std::string& window) {
    const std::vector<std::string> frames = tabs(window);
    // Guards frames[t] below; with a tab missing the loop would read past the end.
    ASSERT_EQ(frames.size(), kChart.size());
    for (std::size_t t = 0; t < kChart.size(); ++t) {
      const Table& table = kChart[t];
      const std::string& frame = frames[t];
      SCOPED_TRACE(table.title);
      EXPECT_EQ(tk().call({notebook(window), "tab", frame, "-text"}), table.title);
      // Every row has a label and ten plays, and there is one heading row: ten hands give 11 * 11
      // = 121 widgets, the eight soft hands 9 * 11 = 99. A surplus widget that the cell-by-cell
      // checks do not visit shows up here.
      EXPECT_EQ(list(tk().call({"grid", "slaves", frame})).size(), (table.rows.size() + 1) * 11);
      // "grid size" answers columns first, then rows: "11 9" for the soft hands.
      EXPECT_EQ(tk().call({"grid", "size", frame}), "11 " + std::to_string(table.rows.size() + 1));

      // The text holds a single backslash. The braces in the font keep the two-word family name as
      // one element of a Tcl list.
      expect_cell(frame, 0, 0, "Player \\ Dealer", "{Helvetica Neue} 9", "#111111", "#aaaaaa",
                  "11");
      for (std::size_t c = 0; c < kDealers.size(); ++c) {
        expect_cell(frame, 0, c + 1, kDealers[c], "{Helvetica Neue} 13 bold", "#111111",
                    "#cccccc", "4");
      }
      for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<std::string> row = words(table.rows[r]);
        // Guards row[1] to row[10] and catches a miscounted line in kChart itself, printing that
        // line.
        ASSERT_EQ(row.size(), 11u) << table.rows[r];
        expect_cell(frame, r + 1, 0, row[0], "{Helvetica Neue} 12 bold", "#111111", "#eeeeee",
                    "8");
        for (std::size_t c = 1; c <= 10; ++c) {
          const Colours colours = colours_of(row[c]);
          expect_cell(frame, r + 1, c, row[c], "{Helvetica Neue} 13 bold", colours.bg, colours.fg,
                      "4");
          // Relief is checked for the plays alone; the headings and hand labels go through
          // expect_cell(), which does not look at it.
          EXPECT_EQ(cget(grid_cell(frame, r + 1, c), "-relief"), "flat");
        }
      }
    }
  }
};

// Only 1 and 2 have labels of their own. The values 0, 3, 9 and 10 pin down that every other count
// tried here gets the multi-deck label, even outside the 4 to 8 that it names.
TEST_F(ChartTest, TitleAndHeadingNameTheShoe) {
  const struct {
    int decks;
    const char* label;
  } cases[] = {
      {1, "Single Deck"},
      {2, "Double Deck"},
      {3, "Multi-Deck (4\u20138 decks)"},
      {6, "Multi-Deck (4\u20138 decks)"},
      {8, "Multi-Deck (4\u20138 decks)"},
      {9, "Multi-Deck (4\u20138 decks)"},
      {10, "Multi-Deck (4\u20138 decks)"},
      {0, "Multi-Deck (4\u20138 decks)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decks);
    const std::string window = open(c.decks).path();
    // The title has an em dash with single spaces, the heading below a middle dot with two spaces
    // on each side.
    EXPECT_EQ(tk().call({"wm", "title", window}), std::string("Basic Strategy \u2014 ") + c.label);
    const std::string h = heading(window);
    EXPECT_EQ(cget(h, "-text"), std::string("Basic Strategy  \u00b7  ") + c.label);
    EXPECT_EQ(cget(h, "-font"), "{Helvetica Neue} 17 bold");
    EXPECT_EQ(cget(h, "-background"), app::BG);
    EXPECT_EQ(cget(h, "-foreground"), app::GOLD);
    // Two numbers give the space above and below separately: 12 pixels above, 6 below.
    EXPECT_EQ(pack_info(h).at("-pady"), "12 6");
    tk().call({"destroy", window});
  }
}

TEST_F(ChartTest, FixedSizeWindowOverItsParentWithThreePartsCentred) {
  const std::string window = open(8).path();
  // A new toplevel is mapped only when Tk gets to its pending work; without this call the ismapped
  // check below would be too early.
  update();
  EXPECT_EQ(tk().call({"winfo", "class", window}), "Toplevel");
  EXPECT_EQ(tk().call({"winfo", "parent", window}), ".");
  EXPECT_EQ(cget(window, "-background"), app::BG);
  EXPECT_EQ(tk().call({"wm", "resizable", window}), "0 0");
  EXPECT_EQ(tk().call({"winfo", "ismapped", window}), "1");
  // Not tied to the main window and grabbing nothing.
  EXPECT_EQ(tk().call({"wm", "transient", window}), "");
  EXPECT_EQ(tk().call({"grab", "current"}), "");

  const std::vector<std::string> parts = slaves(window);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(tk().call({"winfo", "class", parts[0]}), "Label");
  EXPECT_EQ(tk().call({"winfo", "class", parts[1]}), "Frame");
  EXPECT_EQ(tk().call({"winfo", "class", parts[2]}), "TNotebook");
  for (const std::string& part : parts) {
    const Options pack = pack_info(part);
    EXPECT_EQ(pack.at("-side"), "top") << part;
    EXPECT_EQ(pack.at("-anchor"), "center") << part;
    EXPECT_EQ(pack.at("-fill"), "none") << part;
  }
  EXPECT_EQ(pack_info(parts[1]).at("-pady"), "0 8");
  EXPECT_EQ(cget(parts[1], "-background"), app::BG);
  EXPECT_EQ(pack_info(parts[2]).at("-padx"), "10");
  EXPECT_EQ(pack_info(parts[2]).at("-pady"), "0 12");
}

TEST_F(ChartTest, LegendNamesThePlaysInTheirCellColours) {
  const std::string window = open(2).path();
  const std::vector<std::string> keys = slaves(legend(window));
  const struct {
    const char* text;
    const char* play;
  } expected[] = {{"  Stand  ", "S"}, {"  Hit  ", "H"}, {"  Double  ", "D"}, {"  Split  ", "SP"}};
  // The loop indexes both lists by i, so their sizes must match first.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    const Colours colours = colours_of(expected[i].play);
    EXPECT_EQ(cget(keys[i], "-text"), expected[i].text);
    EXPECT_EQ(cget(keys[i], "-background"), colours.bg);
    EXPECT_EQ(cget(keys[i], "-foreground"), colours.fg);
    EXPECT_EQ(cget(keys[i], "-font"), "{Helvetica Neue} 12 bold");
    // This is the space inside the coloured label; the pack option of the same name below is the
    // gap outside it.
    EXPECT_EQ(cget(keys[i], "-padx"), "4");
    const Options pack = pack_info(keys[i]);
    EXPECT_EQ(pack.at("-side"), "left");
    EXPECT_EQ(pack.at("-padx"), "3");
  }
}

TEST_F(ChartTest, EveryCellOfEveryTabForEveryShoe) {
  // One deck count for each of the three headings; all are held to the same kChart, so the plays
  // must not vary with the shoe.
  for (int decks : {1, 2, 8}) {
    SCOPED_TRACE(decks);
    const std::string window = open(decks).path();
    expect_chart(window);
    tk().call({"destroy", window});
  }
}

TEST_F(ChartTest, PairsEndWithTheAcesAndNinesStandAgainstSevenTenAndAce) {
  const std::string frame = tabs(open(6).path()).at(2);
  EXPECT_EQ(cget(grid_cell(frame, 9, 0), "-text"), "10,10");
  EXPECT_EQ(cget(grid_cell(frame, 10, 0), "-text"), "A,A");
  // Ten hands fill rows 1 to 10 under the heading, so row 11 must be empty and the aces are the
  // last.
  EXPECT_EQ(grid_cell(frame, 11, 0), "");
  ASSERT_EQ(cget(grid_cell(frame, 8, 0), "-text"), "9,9");
  for (std::size_t c = 1; c <= 10; ++c) {
    // Column c stands for kDealers[c - 1]: 6 is the 7, 9 is the 10 and 10 is the ace. Columns 7
    // and 8, the 8 and 9, still split.
    const bool stand = c == 6 || c == 9 || c == 10;
    EXPECT_EQ(cget(grid_cell(frame, 8, c), "-text"), stand ? "S" : "SP") << kDealers[c - 1];
  }
}

TEST_F(ChartTest, TabsOpenOnHardTotalsInDarkFrames) {
  const std::string window = open(1).path();
  const std::string nb = notebook(window);
  EXPECT_EQ(cget(nb, "-style"), "Dark.TNotebook");
  const std::vector<std::string> frames = tabs(window);
  ASSERT_EQ(frames.size(), 3u);
  // "select" without a tab returns the current one.
  EXPECT_EQ(tk().call({nb, "select"}), frames[0]);
  for (const std::string& frame : frames) {
    EXPECT_EQ(tk().call({"winfo", "class", frame}), "Frame");
    EXPECT_EQ(cget(frame, "-background"), "#111111");
    EXPECT_EQ(cget(frame, "-padx"), "6");
    EXPECT_EQ(cget(frame, "-pady"), "6");
  }
}

TEST_F(ChartTest, AnActionWithoutColoursIsGrey) {
  BasicStrategyWindow chart = open(8);
  // A child of the chart's window, outside the notebook, so the extra grid does not mix with the
  // real tabs.
  const std::string frame = chart.path() + ".extra";
  tk().call({"frame", frame});
  const BasicStrategyWindow::Row rows[] = {
      {"odd", {"S", "X", "", "h", "SP ", "H", "D", "SP", "R", "H"}}};
  // The hand lands in grid row 1, as in the real tabs, which is where the loop reads it.
  chart._build_grid(frame, rows);
  for (std::size_t c = 1; c <= 10; ++c) {
    const std::string cell = grid_cell(frame, 1, c);
    const Colours colours = colours_of(std::string(rows[0].actions[c - 1]));
    EXPECT_EQ(cget(cell, "-text"), rows[0].actions[c - 1]);
    EXPECT_EQ(cget(cell, "-background"), colours.bg) << c;
    EXPECT_EQ(cget(cell, "-foreground"), colours.fg) << c;
  }
  // Literal colours, so the result does not rest on colours_of() alone: column 2 is "X" and column
  // 5 is "SP " with its trailing blank.
  EXPECT_EQ(cget(grid_cell(frame, 1, 2), "-background"), "#333333");
  EXPECT_EQ(cget(grid_cell(frame, 1, 5), "-background"), "#333333");
  EXPECT_EQ(cget(grid_cell(frame, 1, 1), "-background"), "#1b5e20");
}

TEST_F(ChartTest, ThemeTurnsDefaultForEveryThemedWidgetAndStays) {
  // Another theme first, and a help window opened under it: its themed
  // scroll bar was made before the chart.
  tk().call({"ttk::style", "theme", "use", "clam"});
  const std::string help = InstructionsWindow(tk(), ".").path();
  const std::string early = help + ".scrollbar";
  ASSERT_EQ(tk().call({"winfo", "class", early}), "TScrollbar");
  update();
  // Must be read before the first chart opens, since opening one changes the theme and with it
  // this width.
  const std::string clam_width = tk().call({"winfo", "reqwidth", early});

  const std::string first = open(3).path();
  const std::string second = open(3).path();
  update();
  EXPECT_EQ(tk().call({"ttk::style", "theme", "use"}), "default");
  // Made after the switch, this scroll bar supplies the width that the early one must have taken
  // on.
  tk().call({"ttk::scrollbar", ".late", "-orient", "vertical"});
  update();
  const std::string default_width = tk().call({"winfo", "reqwidth", ".late"});
  // If both themes gave the same width, the comparison below would pass without showing that the
  // early scroll bar was restyled.
  ASSERT_NE(default_width, clam_width) << "the two themes draw scroll bars alike";
  EXPECT_EQ(tk().call({"winfo", "reqwidth", early}), default_width);

  tk().call({"destroy", first, second});
  update();
  EXPECT_EQ(tk().call({"ttk::style", "theme", "use"}), "default");
  EXPECT_EQ(tk().call({"winfo", "reqwidth", early}), default_width);

  // Each opening switches again.
  tk().call({"ttk::style", "theme", "use", "clam"});
  open(3);
  EXPECT_EQ(tk().call({"ttk::style", "theme", "use"}), "default");
}

TEST_F(ChartTest, TabStylesAndTheSelectedTabColours) {
  // Opened for its effect on the styles, which belong to the interpreter and can be looked up
  // without the window's path.
  open(8);
  const auto style = [&](const char* name, const char* option, const char* state = "") {
    return tk().call({"ttk::style", "lookup", name, option, state});
  };
  EXPECT_EQ(style("Dark.TNotebook", "-background"), app::BG);
  EXPECT_EQ(style("Dark.TNotebook", "-borderwidth"), "0");
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-padding"), "10 4");
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-font"), "{Helvetica Neue} 12");
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-background"), "#3a3a3c");
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-foreground"), app::FG);
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-background", "selected"), app::INFO_BG);
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-foreground", "selected"), app::WHITE);
  // The map names just the selected state, so any other state falls back to the plain colours
  // checked above.
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-background", "!selected"), "#3a3a3c");
  EXPECT_EQ(style("Dark.TNotebook.Tab", "-foreground", "!selected"), app::FG);
  // Without an option "map" returns all mappings of the style, so one added for another state or
  // option would fail here too.
  EXPECT_EQ(tk().call({"ttk::style", "map", "Dark.TNotebook.Tab"}),
            std::string("-foreground {selected ") + std::string(app::WHITE) +
                "} -background {selected " + std::string(app::INFO_BG) + "}");
}

TEST_F(ChartTest, TwoOpenAtOnceAndClosedLeaveNothingBehind) {
  // Taken before anything opens, as the baseline for the comparison at the end.
  const Footprint before = footprint();
  std::string first, second;
  {
    // The objects go at once; the windows stay.
    first = BasicStrategyWindow(tk(), ".", 1).path();
    second = BasicStrategyWindow(tk(), ".", 2).path();
  }
  update();
  EXPECT_NE(first, second);
  EXPECT_TRUE(exists(first));
  EXPECT_TRUE(exists(second));
  EXPECT_EQ(tk().call({"wm", "title", first}), "Basic Strategy \u2014 Single Deck");
  EXPECT_EQ(tk().call({"wm", "title", second}), "Basic Strategy \u2014 Double Deck");
  EXPECT_EQ(tk().call({"grab", "current"}), "");
  expect_chart(second);
  tk().call({"destroy", first});
  update();
  EXPECT_TRUE(exists(second));
  // Checked again after the first window is gone, to show that closing one chart leaves the
  // other's cells and styles intact.
  expect_chart(second);
  tk().call({"destroy", second});
  // Lets work that waits for an idle moment finish, so that what is merely due to be cleaned up is
  // not counted as left behind.
  update();
  expect_same(before, footprint());
}

}  // namespace
}  // namespace quorvel::windows
