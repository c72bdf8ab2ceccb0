// The help window: its frame, header and text widget, the text read back
// line by line against a copy kept here, the tags with their priorities and
// the spacing that wins on a heading line, a text that neither keys, pastes
// nor drags change, scrolling, and windows that leave nothing behind.
#include "windows/instructions_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/look.h"
#include "window_test_support.h"

namespace quorvel::windows {
namespace {

// Opens the help window in a live Tk interpreter and checks what Tk itself reports about it, from
// widget options to pixel positions. kSections is the model: expected_lines() flattens it into
// numbered lines and shown() adds the indent, so a test can turn a position in that vector into a
// Tk text index. HelpTest::open() must run before the path helpers, because it stores in window_
// the path they start from. The helpers ask the packer again on each call and tell the parts apart
// by pack order. Line numbers and indices written out in the tests, such as 7 or "2.2", depend on
// the item counts and the two-blank indent.
struct Line {
  const char* kind;  // the line's tag; "" for none
  const char* text;
};

// The title serves twice: as the heading's text and, after "hdr_", as the name of the section's
// own tag. The colour is the background expected on that tag.
struct Section {
  const char* title;
  const char* colour;
  std::vector<Line> items;
  // Parallel to items, with an empty inner vector for an item that has single blanks only. An item
  // added above needs an entry here too.
  std::vector<std::vector<int>> runs;  // per item: the runs of two or more blanks
};

const std::vector<Section> kSections{
    {"GETTING STARTED",
     "#1e5a8b",
     {
         {"step", "1  Set Decks to the number of decks in the shoe."},
         {"step", "2  Set Unit $ to your base bet size."},
         {"step", "3  Choose a counting strategy from the Strategy menu."},
         {"step", "4  Press Reset \u2014 the count initializes and you're ready."},
     },
     {{2}, {2}, {2}, {2}}},
    {"COUNTING CARDS",
     "#1a5c1a",
     {
         {"item", "Click a card button each time that rank is dealt."},
         {"key", "Keyboard shortcuts:  1=Ace   2-9=cards   0=Ten/Face"},
         {"item", "Use +1 / \u22121 for manual count adjustments."},
         {"item", "Undo reverses the last entry.  Reset clears the shoe."},
     },
     {{}, {2, 3, 3}, {}, {2}}},
    {"CARD BUTTON COLORS",
     "#4a3000",
     {
         {"green", "\u25cf  Green  =  Low cards (2\u20136)   \u2014 adds to count"},
         {"gray", "\u25cf  Gray   =  Neutral (7\u20139)     \u2014 no effect"},
         {"red", "\u25cf  Red    =  High cards (A, 10) \u2014 reduces count"},
     },
     {{2, 2, 2, 3}, {2, 3, 2, 5}, {2, 4, 2}}},
    {"READING THE DISPLAY",
     "#5a2d82",
     {
         {"item", "Running Count  \u2014  the current raw count (large number)"},
         {"item", "True Count     \u2014  count adjusted for decks remaining"},
         {"note", "                  N/A for unbalanced (U) strategies"},
         {"item", "Last 10 Cards  \u2014  recent entries shown below the count"},
         {"item", "Insurance      \u2014  YES when the count warrants it"},
         {"item", "16 vs 10 / 12 vs 2 / 10 vs X  \u2014  play deviation hints"},
         {"item", "Bet            \u2014  suggested bet based on the count"},
         {"item", "Cards          \u2014  cards counted vs total in the shoe"},
     },
     {{2, 2}, {5, 2}, {18}, {2, 2}, {6, 2}, {2, 2}, {12, 2}, {10, 2}}},
    {"STRATEGIES",
     "#1e5a8b",
     {
         {"item", "Red Seven and Uston SS are built-in."},
         {"item", "True Count only applies to Balanced (B) strategies."},
         {"note", "Unbalanced (U) strategies show N/A for True Count."},
         {"item", "Use Strategy \u2192 Edit Strategies to add your own."},
     },
     {{}, {}, {}, {}}},
};

// runs_of_blanks(): the lengths of the runs of two or more blanks, left to right.
std::vector<int> runs_of_blanks(const std::string& text) {
  std::vector<int> runs;
  int run = 0;
  // A run is recorded when the next non-blank arrives, so the added "x" closes a run at the very
  // end of the text. "a   b  " gives 3 and then 2. Bytes of a multi-byte UTF-8 character never
  // equal a blank, so dashes and bullets simply end a run.
  for (char c : text + "x") {
    if (c == ' ') {
      ++run;
      continue;
    }
    if (run >= 2) runs.push_back(run);
    run = 0;
  }
  return runs;
}

// kLines: the whole text as the window must show it, one entry per line.
std::vector<Line> expected_lines() {
  std::vector<Line> lines;
  for (const Section& s : kSections) {
    lines.push_back({"heading", s.title});
    for (const Line& item : s.items) lines.push_back(item);
    // The null text marks the empty line that closes a section, the last section included. shown()
    // must test for it before building a string.
    lines.push_back({"", nullptr});
  }
  return lines;
}

// The two leading blanks put an item's first character in column 2. Index "2.2" is therefore the
// "1" of the first step, and "2.2" to "2.6" covers "1  S".
std::string shown(const Line& line) {
  if (line.text == nullptr) return "";
  return std::string("  ") + line.text;
}

class HelpTest : public testing::WindowTest {
 protected:
  std::string open() {
    // The InstructionsWindow object is a temporary and is gone after this statement. The Tk window
    // stays, and the tests reach it through the saved path alone.
    window_ = InstructionsWindow(tk(), ".").path();
    update();
    return window_;
  }
  // Pack order is what identifies the parts: header, scroll bar, text. The scroll bar comes before
  // the text, so it claims its strip at the right before the text expands into the rest. at()
  // throws if a part is absent.
  std::vector<std::string> slaves() { return list(tk().call({"pack", "slaves", window_})); }
  std::string header() { return slaves().at(0); }
  std::string scrollbar() { return slaves().at(1); }
  std::string text() { return slaves().at(2); }
  // Tk keeps a newline of its own at the end of a text widget; "end-1c" leaves it out, so the
  // result holds just what was inserted.
  std::string content() { return tk().call({text(), "get", "1.0", "end-1c"}); }
  // Gives start and end indices such as "2.2 2.6", or an empty string when nothing is selected.
  std::string selection() { return tk().call({text(), "tag", "ranges", "sel"}); }
  // An option the tag doesn't set reads back as "", which differs from "0": an unset option lets a
  // lower tag or the widget decide, while "0" overrides them.
  std::string tag(const std::string& name, const char* option) {
    return tk().call({text(), "tag", "cget", name, option});
  }
  // bbox(): x, y, width, height of what Tk draws for `what`.
  std::vector<int> box(const char* what, const std::string& index) {
    // The result has four numbers for "bbox" and five for "dlineinfo", whose last is the baseline.
    // It is empty when the index isn't on screen, so callers check the size or scroll first.
    std::vector<int> numbers;
    for (const std::string& n : list(tk().call({text(), what, index}))) {
      numbers.push_back(std::stoi(n));
    }
    return numbers;
  }

  // drag(): button 1 down on `from`, moved with it held to `to`, released.
  void drag(const std::string& from, const std::string& to) {
    const std::string t = text();
    const std::vector<int> a = box("bbox", from);
    const std::vector<int> b = box("bbox", to);
    // A failed ASSERT here leaves drag() but not the test that called it. It stops the indexing
    // below when either end of the drag is out of view.
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    // One pixel in from the corner, so the pointer lies inside the character's box and not on its
    // edge.
    tk().call({"event", "generate", t, "<ButtonPress-1>", "-x", a[0] + 1, "-y", a[1] + 1});
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) {
      // Multiplying before dividing keeps the integer steps even: over a distance of 12 the
      // offsets are 2, 4, 7, 9 and 12. With i / steps taken first they would be 0 until the last
      // step.
      const int x = a[0] + (b[0] - a[0]) * i / steps + 1;
      const int y = a[1] + (b[1] - a[1]) * i / steps + 1;
      // State 256 is X's mask for button 1 held down. Without it Tk would see plain movement,
      // which doesn't extend a selection.
      tk().call({"event", "generate", t, "<Motion>", "-x", x, "-y", y, "-state", 256});
      update();
    }
    tk().call({"event", "generate", t, "<ButtonRelease-1>", "-x", b[0] + 1, "-y", b[1] + 1});
    update();
  }

  std::string window_;
};

TEST_F(HelpTest, CopyHereHasTheCountedRunsOfBlanks) {
  // Guards the copy above: each item's runs of blanks as counted aloud.
  for (const Section& s : kSections) {
    // Must stop the test on a mismatch, since the loop below indexes runs by the item's position.
    ASSERT_EQ(s.items.size(), s.runs.size());
    for (std::size_t i = 0; i < s.items.size(); ++i) {
      EXPECT_EQ(runs_of_blanks(s.items[i].text), s.runs[i]) << s.items[i].text;
    }
  }
}

TEST_F(HelpTest, ResizableWindowOf540By680OverItsParent) {
  const std::string w = open();
  EXPECT_EQ(tk().call({"winfo", "class", w}), "Toplevel");
  EXPECT_EQ(tk().call({"winfo", "parent", w}), ".");
  EXPECT_EQ(tk().call({"wm", "title", w}), "Instructions \u2014 Quorvel");
  EXPECT_EQ(cget(w, "-background"), app::BG);
  EXPECT_EQ(tk().call({"wm", "resizable", w}), "1 1");
  EXPECT_EQ(tk().call({"winfo", "width", w}), "540");
  EXPECT_EQ(tk().call({"winfo", "height", w}), "680");
  // An empty answer means the window isn't tied to a master, and the empty grab below means it
  // doesn't block the rest of the program.
  EXPECT_EQ(tk().call({"wm", "transient", w}), "");
  EXPECT_EQ(tk().call({"grab", "current"}), "");

  const std::vector<std::string> parts = slaves();
  // ASSERT, because the checks below index the three parts directly.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(tk().call({"winfo", "class", parts[0]}), "Frame");
  EXPECT_EQ(tk().call({"winfo", "class", parts[1]}), "TScrollbar");
  EXPECT_EQ(tk().call({"winfo", "class", parts[2]}), "Text");
  EXPECT_EQ(pack_info(parts[0]).at("-fill"), "x");
  EXPECT_EQ(pack_info(parts[0]).at("-side"), "top");
  EXPECT_EQ(pack_info(parts[1]).at("-side"), "right");
  EXPECT_EQ(pack_info(parts[1]).at("-fill"), "y");
  EXPECT_EQ(pack_info(parts[2]).at("-fill"), "both");
  EXPECT_EQ(pack_info(parts[2]).at("-expand"), "1");
  EXPECT_EQ(pack_info(parts[2]).at("-side"), "top");

  // Resized, the text takes the room and the header keeps the top.
  tk().call({"wm", "geometry", w, "400x500"});
  update();
  EXPECT_EQ(tk().call({"winfo", "width", w}), "400");
  EXPECT_EQ(tk().call({"winfo", "width", header()}), "400");
  EXPECT_EQ(tk().call({"winfo", "y", header()}), "0");
  // The text's right edge is its x plus its width. It must equal the scroll bar's x, so there is
  // neither a gap nor an overlap between them at the new size.
  const int text_right = std::stoi(tk().call({"winfo", "x", text()})) +
                         std::stoi(tk().call({"winfo", "width", text()}));
  EXPECT_EQ(std::to_string(text_right), tk().call({"winfo", "x", scrollbar()}));
  // With the header at y 0, its height is also the y where the scroll bar has to begin.
  EXPECT_EQ(tk().call({"winfo", "y", scrollbar()}), tk().call({"winfo", "height", header()}));
}

TEST_F(HelpTest, HeaderNamesTheProgram) {
  open();
  const std::string h = header();
  EXPECT_EQ(cget(h, "-background"), "#111111");
  EXPECT_EQ(cget(h, "-pady"), "12");
  const std::vector<std::string> labels = list(tk().call({"pack", "slaves", h}));
  ASSERT_EQ(labels.size(), 2u);
  const struct {
    const char* text;
    const char* font;
    std::string_view fg;
  } expected[] = {{"Quorvel", "{Helvetica Neue} 17 bold", app::WHITE},
                  {"How to Use", "{Helvetica Neue} 12", app::DIM}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(cget(labels[i], "-text"), expected[i].text);
    EXPECT_EQ(cget(labels[i], "-font"), expected[i].font);
    EXPECT_EQ(cget(labels[i], "-background"), "#111111");
    EXPECT_EQ(cget(labels[i], "-foreground"), expected[i].fg);
    const Options pack = pack_info(labels[i]);
    EXPECT_EQ(pack.at("-side"), "top");
    EXPECT_EQ(pack.at("-fill"), "none");
    EXPECT_EQ(pack.at("-anchor"), "center");
    EXPECT_EQ(pack.at("-padx"), "0");
    EXPECT_EQ(pack.at("-pady"), "0");
  }
}

TEST_F(HelpTest, TextWidgetOptions) {
  open();
  const std::string t = text();
  const struct {
    const char* option;
    std::string value;
  } expected[] = {
      {"-font", "{Helvetica Neue} 13"}, {"-background", std::string(app::BG)},
      {"-foreground", std::string(app::FG)}, {"-relief", "flat"},
      {"-padx", "16"}, {"-pady", "8"}, {"-wrap", "word"}, {"-state", "disabled"},
      {"-cursor", "arrow"}, {"-spacing3", "2"},
  };
  for (const auto& e : expected) EXPECT_EQ(cget(t, e.option), e.value) << e.option;
  EXPECT_EQ(cget(scrollbar(), "-orient"), "vertical");
  // Compared as lists of words, so Tk's quoting of a path doesn't matter. This command and the
  // text's -yscrollcommand form the two-way link between the widgets, and scrolling needs both.
  EXPECT_EQ(list(cget(scrollbar(), "-command")), (std::vector<std::string>{t, "yview"}));
  EXPECT_EQ(list(cget(t, "-yscrollcommand")), (std::vector<std::string>{scrollbar(), "set"}));
}

TEST_F(HelpTest, TheWholeTextLineByLine) {
  open();
  const std::vector<Line> lines = expected_lines();
  std::string all;
  // Every line ends in a newline, also the empty one that closes the last section, so the text
  // ends in two newlines.
  for (const Line& line : lines) all += shown(line) + "\n";
  EXPECT_EQ(content(), all);
  ASSERT_EQ(tk().call({text(), "index", "end-1c"}), std::to_string(lines.size() + 1) + ".0");
  // The comparison above already covers the content; going line by line names the line that
  // differs.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    EXPECT_EQ(tk().call({text(), "get", n + ".0", n + ".end"}), shown(lines[i])) << "line " << n;
  }
}

TEST_F(HelpTest, EachLineCarriesItsTagsWithItsNewline) {
  open();
  const std::vector<Line> lines = expected_lines();
  std::size_t section = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    SCOPED_TRACE("line " + n);
    std::vector<std::string> tags;
    // Converted to a string so that the characters are compared, not the pointers. The section
    // counter moves on headings only, which pairs the nth heading with the nth section.
    if (std::string(lines[i].kind) == "heading") {
      tags = {"heading", std::string("hdr_") + kSections[section++].title};
    } else if (*lines[i].kind != '\0') {
      tags = {lines[i].kind};
    }
    // From the first character to the newline, in priority order.
    EXPECT_EQ(list(tk().call({text(), "tag", "names", n + ".0"})), tags);
    // The index "n.end" is the newline itself. A background tag that includes it colours the line
    // to the right edge, not just behind the words.
    EXPECT_EQ(list(tk().call({text(), "tag", "names", n + ".end"})), tags);
  }
  // Each section tag covers its heading line and nothing else.
  std::size_t line = 1;
  for (const Section& s : kSections) {
    const std::string name = std::string("hdr_") + s.title;
    const std::vector<std::string> range{std::to_string(line) + ".0",
                                         std::to_string(line + 1) + ".0"};
    EXPECT_EQ(list(tk().call({text(), "tag", "ranges", name})), range) << name;
    // Skips the heading, the items and the closing empty line: 1 + 4 + 2 = 7, then 13, 18 and 28.
    line += s.items.size() + 2;
  }
}

TEST_F(HelpTest, TagsInTheirOrderWithTheirOptions) {
  open();
  // Tk lists tags from lowest to highest priority. Coming last, the "hdr_" tags win over "heading"
  // where both set an option. "sel" exists in every text widget from the start.
  std::vector<std::string> order = {"sel",  "heading", "step", "item", "note", "key",
                                    "green", "gray",    "red"};
  for (const Section& s : kSections) order.push_back(std::string("hdr_") + s.title);
  EXPECT_EQ(list(tk().call({text(), "tag", "names"})), order);

  struct Tag {
    std::string name, fg, font, lmargin1, lmargin2, spacing1, spacing3, bg;
  };
  const std::string white(app::WHITE);
  std::vector<Tag> expected = {
      {"heading", white, "{Helvetica Neue} 13 bold", "0", "0", "10", "4", ""},
      {"step", "#ffffff", "{Helvetica Neue} 13", "20", "20", "", "3", ""},
      {"item", "#cccccc", "{Helvetica Neue} 13", "20", "20", "", "3", ""},
      {"note", "#888888", "{Helvetica Neue} 12 italic", "20", "20", "", "3", ""},
      {"key", "#34c759", "{Courier New} 13", "20", "20", "", "3", ""},
      {"green", "#34c759", "{Helvetica Neue} 13", "20", "20", "", "3", ""},
      {"gray", "#aaaaaa", "{Helvetica Neue} 13", "20", "20", "", "3", ""},
      {"red", "#ff453a", "{Helvetica Neue} 13", "20", "20", "", "3", ""},
  };
  for (const Section& s : kSections) {
    // These spacings, 8 and 6, differ from the 10 and 4 of "heading" on purpose of the order
    // above: the heading lines as drawn show which tag won.
    expected.push_back({std::string("hdr_") + s.title, white, "{Helvetica Neue} 13 bold", "0", "",
                        "8", "6", s.colour});
  }
  for (const Tag& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(tag(e.name, "-foreground"), e.fg);
    EXPECT_EQ(tag(e.name, "-font"), e.font);
    EXPECT_EQ(tag(e.name, "-lmargin1"), e.lmargin1);
    EXPECT_EQ(tag(e.name, "-lmargin2"), e.lmargin2);
    EXPECT_EQ(tag(e.name, "-spacing1"), e.spacing1);
    EXPECT_EQ(tag(e.name, "-spacing3"), e.spacing3);
    EXPECT_EQ(tag(e.name, "-background"), e.bg);
  }
}

TEST_F(HelpTest, SectionTagIsOneWordWithItsBlanks) {
  open();
  const std::vector<std::string> names = list(tk().call({text(), "tag", "names"}));
  // Tk takes tags as a list, so a title passed without quoting would split at its blanks and
  // create "hdr_GETTING" and "STARTED" as two tags.
  const auto has = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  EXPECT_TRUE(has("hdr_GETTING STARTED"));
  EXPECT_TRUE(has("hdr_CARD BUTTON COLORS"));
  EXPECT_FALSE(has("hdr_GETTING"));
  EXPECT_FALSE(has("STARTED"));
  EXPECT_FALSE(has("hdr_CARD"));
  // Nine tags from "sel" to "red" plus one for each of the five sections.
  EXPECT_EQ(names.size(), 14u);
}

TEST_F(HelpTest, HeadingLinesDrawWithTheSectionTagsSpacingAndNoMargin) {
  open();
  // A line's spacing as drawn: above its first display line's characters
  // and below its last one's (a line that wraps has two or more).
  const auto spacing = [&](int line) {
    const std::string first = std::to_string(line) + ".0";
    // "lineend" is the newline, so one character back is the last visible one. On an empty line
    // that step lands on the line before, which the comparison below detects; the line's own start
    // is used instead.
    const std::string last = tk().call({text(), "index", first + " lineend - 1c"});
    const bool empty = tk().call({text(), "compare", last, "<", first}) == "1";
    const std::string at_end = empty ? first : last;
    const std::vector<int> d1 = box("dlineinfo", first);
    const std::vector<int> b1 = box("bbox", first);
    const std::vector<int> d2 = box("dlineinfo", at_end);
    const std::vector<int> b2 = box("bbox", at_end);
    // EXPECT, as ASSERT can't be used in a lambda that returns a value. The pair of -1 then fails
    // the caller's comparison instead of indexing an empty vector.
    EXPECT_TRUE(d1.size() == 5 && b1.size() == 4 && d2.size() == 5 && b2.size() == 4) << line;
    if (d1.size() != 5 || b1.size() != 4 || d2.size() != 5 || b2.size() != 4) {
      return std::pair{-1, -1};
    }
    // dlineinfo's box includes the spacing and bbox's covers the characters alone. A display line
    // at y 8 and 30 high, with characters at y 16 and 16 high, gives 16 - 8 = 8 above and 38 - 32
    // = 6 below.
    return std::pair{b1[1] - d1[1], d2[1] + d2[3] - (b2[1] + b2[3])};
  };
  EXPECT_EQ(spacing(1), (std::pair{8, 6}));  // GETTING STARTED
  // The step tag sets no spacing above, so the widget's 0 applies; its 3 below overrides the
  // widget's 2.
  EXPECT_EQ(spacing(2), (std::pair{0, 3}));  // a step
  EXPECT_EQ(spacing(6), (std::pair{0, 2}));  // the empty line: the widget's own
  EXPECT_EQ(spacing(7), (std::pair{8, 6}));  // COUNTING CARDS
  EXPECT_EQ(spacing(9), (std::pair{0, 3}));  // the key line, in another font
  EXPECT_EQ(spacing(13), (std::pair{8, 6}));  // CARD BUTTON COLORS
  // The heading's bar starts at the text's edge, the items 20 pixels in.
  EXPECT_EQ(box("bbox", "2.0")[0] - box("bbox", "1.0")[0], 20);
  EXPECT_EQ(box("dlineinfo", "1.0")[0], box("bbox", "1.0")[0]);
}

TEST_F(HelpTest, WrappedItemsKeepTheirMargin) {
  const std::string w = open();
  tk().call({"wm", "geometry", w, "300x680"});
  update();
  // The first step wraps; its continuation starts where its first line did.
  const std::string t = text();
  // Counts the display lines between the two indices, which is 0 for a line that fits. Without
  // this check the test could pass its setup with nothing wrapped.
  ASSERT_GT(std::stoi(tk().call({t, "count", "-displaylines", "2.0", "2.end"})), 0);
  // "display lineend" is the last character of the first display line, so one further is the first
  // character of the continuation.
  const std::string next = tk().call({t, "index", "2.0 display lineend + 1c"});
  EXPECT_EQ(box("bbox", next)[0], box("bbox", "2.0")[0]);
  // And it broke at a blank.
  EXPECT_EQ(tk().call({t, "get", next + " - 1c"}), " ");
}

TEST_F(HelpTest, KeysPastingAndDraggingChangeNothing) {
  open();
  const std::string t = text();
  const std::string before = content();
  // A selection, for the keys that would replace or cut it.
  tk().call({t, "tag", "add", "sel", "2.2", "2.6"});
  const std::string selected = selection();
  ASSERT_EQ(selected, "2.2 2.6");

  int keys = 0;
  // Counts the key events that arrive, since an unchanged text would prove nothing if they had
  // gone elsewhere. The six keys in the list below must match the count checked after them.
  tk::Command seen = tk().bind(t, "<KeyPress>", [&] { ++keys; });
  take_focus(t);
  for (const char* key : {"<KeyPress-a>", "<KeyPress-Return>", "<KeyPress-BackSpace>",
                          "<KeyPress-Delete>", "<Control-KeyPress-h>", "<KeyPress-Tab>"}) {
    tk().call({"event", "generate", t, key});
  }
  update();
  EXPECT_EQ(keys, 6) << "the keys never reached the text";
  tk().call({"clipboard", "clear"});
  tk().call({"clipboard", "append", "pasted"});
  tk().call({"event", "generate", t, "<<Paste>>"});
  tk().call({"event", "generate", t, "<<Cut>>"});
  // A disabled text widget ignores insert and delete from scripts as well, without raising an
  // error, so both calls must leave the content as it was.
  tk().call({t, "insert", "end", "by the program"});
  tk().call({t, "delete", "1.0", "end"});
  update();
  EXPECT_EQ(content(), before);
  EXPECT_EQ(selection(), selected);

  tk().call({t, "tag", "remove", "sel", "1.0", "end"});
  // BackSpace shows the insert mark, at the end of the text.
  tk().call({t, "yview", "moveto", 0});
  update();
  drag("2.2", "8.10");
  EXPECT_EQ(selection(), "");
  EXPECT_EQ(content(), before);

  // The same drag without the motion binding selects: the drag did reach Tk.
  tk().call({"bind", t, "<Motion>", ""});
  drag("2.2", "8.10");
  EXPECT_NE(selection(), "");
}

TEST_F(HelpTest, ScrollBarAndWheelStillScroll) {
  const std::string w = open();
  // At this height the text is longer than its window, so there is something to scroll.
  tk().call({"wm", "geometry", w, "540x300"});
  update();
  const std::string t = text();
  const std::string sb = scrollbar();
  ASSERT_EQ(list(tk().call({t, "yview"})).at(0), "0.0");

  // The scroll bar's command moves the text ...
  std::vector<tk::Obj> command;
  // Tk's scroll bar appends words to its command when used. Adding "moveto 0.5" to the command's
  // own words makes the same call without a mouse.
  for (const tk::Obj& word : tk::Obj(cget(sb, "-command")).elements()) command.push_back(word);
  command.emplace_back("moveto");
  command.emplace_back("0.5");
  tk().call(command);
  update();
  const std::vector<std::string> view = list(tk().call({t, "yview"}));
  // A lower bound and not 0.5 exactly: Tk doesn't scroll past the end of the text, which can hold
  // the top line at a smaller fraction.
  EXPECT_GT(std::stod(view.at(0)), 0.3);
  // ... and the text moves the scroll bar.
  EXPECT_EQ(list(tk().call({sb, "get"})), view);
  tk().call({t, "yview", "moveto", 0});
  update();
  EXPECT_EQ(list(tk().call({sb, "get"})).at(0), "0.0");

  // Button 5 is a downward wheel turn under X11.
  tk().call({"event", "generate", t, "<Button-5>", "-x", 50, "-y", 50});
  update();
  EXPECT_GT(std::stod(list(tk().call({t, "yview"})).at(0)), 0.0);
}

TEST_F(HelpTest, TwoOpenAtOnceAndClosedLeaveNothingBehind) {
  // Taken before anything opens, so what the interpreter and the fixture already hold isn't
  // counted as left behind.
  const Footprint before = footprint();
  std::string first, second;
  {
    first = InstructionsWindow(tk(), ".").path();
    second = InstructionsWindow(tk(), ".").path();
  }
  update();
  EXPECT_NE(first, second);
  EXPECT_TRUE(exists(first));
  EXPECT_TRUE(exists(second));
  EXPECT_EQ(tk().call({"grab", "current"}), "");
  // The helpers follow window_, so assigning it switches them from one open window to the other.
  window_ = second;
  const std::string full = content();
  window_ = first;
  EXPECT_EQ(content(), full);
  tk().call({"destroy", first});
  update();
  window_ = second;
  // Destroying the first window must not take away anything the second one uses.
  EXPECT_EQ(content(), full);
  tk().call({"destroy", second});
  // Lets pending idle work run before the second footprint, which would otherwise list those
  // callbacks as left behind.
  update();
  expect_same(before, footprint());
}

}  // namespace
}  // namespace quorvel::windows
