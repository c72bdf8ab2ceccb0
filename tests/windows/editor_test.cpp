#include "windows/strategies_editor_window.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "storage/strategy_manager.h"
#include "support/as_other_user.h"
#include "support/gui_fixture.h"
#include "support/stderr_capture.h"
#include "support/temp_home.h"

namespace quorvel::windows {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using storage::StrategyManager;

// Texts outside ASCII, spelt as bytes.
constexpr std::string_view CHECK = "\xE2\x9C\x93";     // CHECK MARK
constexpr std::string_view CROSS = "\xE2\x9C\x97";     // BALLOT X
constexpr std::string_view EM = "\xE2\x80\x94";        // EM DASH
constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";  // HORIZONTAL ELLIPSIS

constexpr std::string_view HI_LO = "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1";

std::string valid_status(int lines) {
  return "  " + std::string(CHECK) + "  " + std::to_string(lines) + " strategy line(s) " +
         std::string(EM) + " all valid";
}
std::string error_status(int errors) {
  return "  " + std::string(CROSS) + "  " + std::to_string(errors) + " error(s) found " +
         std::string(EM) + " fix before saving";
}

class EditorTest : public testing::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Creates the settings folder and the default strategies file.
    mgr_ = std::make_unique<StrategyManager>();
  }
  void TearDown() override {
    GuiTest::TearDown();  // the editors go with the interpreter
    mgr_.reset();
  }

  [[nodiscard]] fs::path settings_dir() const { return home() / ".quorvel"; }
  [[nodiscard]] fs::path strategies_path() const { return settings_dir() / "strategies.txt"; }
  void write_strategies(std::string_view bytes) const {
    testing::write_bytes(strategies_path(), bytes);
  }
  [[nodiscard]] std::string read_strategies() const {
    return testing::read_bytes(strategies_path());
  }

  StrategiesEditorWindow& open_editor() {
    StrategiesEditorWindow& editor = StrategiesEditorWindow::open(tk(), ".", *mgr_, [this] {
      ++saved_calls;
      saved_while_open = exists(last_path);
      boxes_at_save = boxes().size();
    });
    last_path = editor.path();
    update();
    return editor;
  }

  // text(): what the editor shows, without the text widget's closing LF.
  std::string text(StrategiesEditorWindow& editor) {
    return tk().call({editor._ta, "get", "1.0", "end-1c"});
  }
  // set_text(): replaces the whole text, then runs the key-release handler.
  void set_text(StrategiesEditorWindow& editor, std::string_view content) {
    tk().call({editor._ta, "delete", "1.0", "end"});
    tk().call({editor._ta, "insert", "1.0", content});
    editor._on_edit();
  }

  // classes(): one character per line of the text widget, the last (empty)
  // line included: 'c' comment, 'v' ok_line, 'x' error_line, '.' no tag.
  // Fails the test when a range is anything but one whole line's characters.
  std::string classes(StrategiesEditorWindow& editor) {
    const int lines = std::stoi(tk().call({editor._ta, "index", "end"})) - 1;
    std::string result(static_cast<std::size_t>(lines), '.');
    const std::pair<const char*, char> tags[] = {
        {"comment", 'c'}, {"ok_line", 'v'}, {"error_line", 'x'}};
    for (const auto& [tag, mark] : tags) {
      const std::vector<std::string> ranges =
          list(tk().call({editor._ta, "tag", "ranges", tag}));
      for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
        const int line = std::stoi(ranges[i]);
        EXPECT_EQ(ranges[i], std::to_string(line) + ".0") << tag;
        EXPECT_EQ(ranges[i + 1],
                  tk().call({editor._ta, "index", std::to_string(line) + ".0 lineend"}))
            << tag << " on line " << line;
        if (line >= 1 && line <= lines) {
          char& slot = result[static_cast<std::size_t>(line - 1)];
          EXPECT_EQ(slot, '.') << "line " << line << " carries two tags";
          slot = mark;
        }
      }
    }
    return result;
  }

  std::string status(StrategiesEditorWindow& editor) { return editor._status_var->get(); }
  std::string status_colour(StrategiesEditorWindow& editor) {
    return cget(editor._status_lbl, "-foreground");
  }

  // options(): a Tcl option list ("-side left -padx 6 ...") as a map.
  std::map<std::string, std::string> options(const std::string& tcl_list) {
    const std::vector<std::string> words = list(tcl_list);
    std::map<std::string, std::string> result;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) result[words[i]] = words[i + 1];
    return result;
  }

  // presses(): a key typed into the text as the user types it: press, then
  // release, each through the event loop.
  void press(const std::string& widget, const std::string& keysym) {
    tk().call({"event", "generate", widget, "<KeyPress>", "-keysym", keysym});
    update();
  }
  void release(const std::string& widget, const std::string& keysym) {
    tk().call({"event", "generate", widget, "<KeyRelease>", "-keysym", keysym});
    update();
  }
  void give_focus(const std::string& widget) {
    tk().call({"focus", "-force", widget});
    update();
  }

  std::unique_ptr<StrategyManager> mgr_;
  int saved_calls = 0;              // how often on_saved ran
  bool saved_while_open = false;    // whether the editor stood when it last ran
  std::size_t boxes_at_save = 0;    // boxes shown before it last ran
  std::string last_path;            // the editor last opened
};

// The default text as the library writes it: 5 comments, 21 strategies.
constexpr std::size_t kDefaultComments = 5;
constexpr std::size_t kDefaultStrategies = 21;

// --- opening -------------------------------------------------------------------

TEST_F(EditorTest, OpensOnTheFileColouredWithTheStatusFilledIn) {
  StrategiesEditorWindow& editor = open_editor();
  EXPECT_EQ(text(editor), storage::detail::DEFAULT_STRATEGIES_TXT);
  EXPECT_EQ(classes(editor),
            std::string(kDefaultComments, 'c') + std::string(kDefaultStrategies, 'v') + ".");
  EXPECT_EQ(status(editor), valid_status(21));
  EXPECT_EQ(status_colour(editor), "#34c759");
}

TEST_F(EditorTest, OpensOnTheFileAsItIsNowOrOnTheDefaultWhenUnreadable) {
  write_strategies("# mine\r\nMine,U2,1,1,1,1,1,1,1,1,1,1\r\n");
  StrategiesEditorWindow& first = open_editor();
  EXPECT_EQ(text(first), "# mine\nMine,U2,1,1,1,1,1,1,1,1,1,1\n");
  EXPECT_EQ(classes(first), "cv.");
  EXPECT_EQ(status(first), valid_status(1));

  write_strategies("Bad \xFF byte,B1,1,1,1,1,1,1,1,1,1,1\n");
  StrategiesEditorWindow& second = open_editor();
  EXPECT_EQ(text(second), storage::detail::DEFAULT_STRATEGIES_TXT);
  EXPECT_EQ(text(first), "# mine\nMine,U2,1,1,1,1,1,1,1,1,1,1\n") << "the first editor changed";
}

TEST_F(EditorTest, BuildsTheWindowAsLaidOut) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string& w = editor.path();
  EXPECT_EQ(tk().call({"winfo", "parent", w}), ".");
  EXPECT_EQ(tk().call({"winfo", "class", w}), "Toplevel");
  EXPECT_EQ(tk().call({"wm", "title", w}), "Edit Custom Strategies");
  EXPECT_EQ(cget(w, "-background"), "#2b2d31");
  EXPECT_EQ(tk().call({"wm", "resizable", w}), "1 1");
  // 760 wide, and 560 high unless the content asks for more.
  const std::string geometry = tk().call({"wm", "geometry", w});
  EXPECT_EQ(geometry.substr(0, 4), "760x") << geometry;
  const long long asked = std::stoll(tk().call({"winfo", "reqheight", w}));
  const long long screen = std::stoll(tk().call({"winfo", "screenheight", w}));
  EXPECT_EQ(std::stoll(geometry.substr(4)), std::max(560LL, std::min(asked, screen))) << geometry;
  // Not modal and tied to nothing.
  EXPECT_EQ(tk().call({"grab", "current"}), "");
  EXPECT_EQ(tk().call({"wm", "transient", w}), "");
  EXPECT_EQ(tk().call({"wm", "protocol", w, "WM_DELETE_WINDOW"}), "");

  const std::vector<std::string> rows = list(tk().call({"pack", "slaves", w}));
  ASSERT_EQ(rows.size(), 5u);
  const std::string &title = rows[0], &format = rows[1], &frame = rows[2], &status_row = rows[3],
                    &btn_row = rows[4];
  EXPECT_EQ(status_row, editor._status_lbl);

  struct Option {
    std::string widget, option, value;
  };
  const std::string& ta = editor._ta;
  const std::vector<std::string> in_frame = list(tk().call({"pack", "slaves", frame}));
  ASSERT_EQ(in_frame.size(), 3u);
  const std::string &sb_v = in_frame[0], &sb_h = in_frame[1];
  EXPECT_EQ(in_frame[2], ta);
  const Option expected[] = {
      {title, "-text", "Edit Custom Strategies"},
      {title, "-font", "{Helvetica Neue} 16 bold"},
      {title, "-background", "#2b2d31"},
      {title, "-foreground", "#e07a4a"},
      {format, "-text",
       "Format:  Name , Type , A , 2 , 3 , 4 , 5 , 6 , 7 , 8 , 9 , 10      (Type = B1\xE2\x80\x93U5)"},
      {format, "-font", "{Courier New} 11"},
      {format, "-background", "#2b2d31"},
      {format, "-foreground", "#85878c"},
      {frame, "-background", "#2b2d31"},
      {sb_v, "-orient", "vertical"},
      {sb_v, "-command", ta + " yview"},
      {sb_h, "-orient", "horizontal"},
      {sb_h, "-command", ta + " xview"},
      {ta, "-font", "{Courier New} 13"},
      {ta, "-background", "#0d0d0d"},
      {ta, "-foreground", "#cccccc"},
      {ta, "-insertbackground", "#f0f0f0"},
      {ta, "-relief", "flat"},
      {ta, "-width", "64"},
      {ta, "-height", "18"},
      {ta, "-wrap", "none"},
      {ta, "-selectbackground", "#3a3a3c"},
      {ta, "-yscrollcommand", sb_v + " set"},
      {ta, "-xscrollcommand", sb_h + " set"},
      {editor._status_lbl, "-textvariable", editor._status_var->name()},
      {editor._status_lbl, "-font", "{Helvetica Neue} 12"},
      {editor._status_lbl, "-background", "#2b2d31"},
      {editor._status_lbl, "-anchor", "w"},
      {btn_row, "-background", "#2b2d31"},
  };
  for (const Option& o : expected) {
    EXPECT_EQ(cget(o.widget, o.option), o.value) << o.widget << " " << o.option;
  }
  EXPECT_EQ(tk().call({"winfo", "class", sb_v}), "TScrollbar");
  EXPECT_EQ(tk().call({"winfo", "class", sb_h}), "TScrollbar");
  EXPECT_EQ(tk().call({"winfo", "class", ta}), "Text");

  const std::pair<std::string, std::map<std::string, std::string>> packing[] = {
      {title, {{"-pady", "12 2"}, {"-padx", "0"}, {"-fill", "none"}, {"-expand", "0"}}},
      {format, {{"-pady", "0"}, {"-padx", "0"}, {"-fill", "none"}, {"-expand", "0"}}},
      {frame, {{"-padx", "10"}, {"-pady", "6"}, {"-fill", "both"}, {"-expand", "1"}}},
      {sb_v, {{"-side", "right"}, {"-fill", "y"}, {"-expand", "0"}}},
      {sb_h, {{"-side", "bottom"}, {"-fill", "x"}, {"-expand", "0"}}},
      {ta, {{"-side", "top"}, {"-fill", "both"}, {"-expand", "1"}}},
      {editor._status_lbl, {{"-fill", "x"}, {"-padx", "12"}, {"-pady", "0 4"}}},
      {btn_row, {{"-pady", "0 12"}, {"-fill", "none"}}},
  };
  for (const auto& [widget, wanted] : packing) {
    const std::map<std::string, std::string> info = options(tk().call({"pack", "info", widget}));
    for (const auto& [option, value] : wanted) {
      EXPECT_EQ(info.at(option), value) << widget << " " << option;
    }
  }

  // The three tags in their configured order, which is their priority.
  std::vector<std::string> tags = list(tk().call({ta, "tag", "names"}));
  std::erase(tags, "sel");
  EXPECT_EQ(tags, (std::vector<std::string>{"error_line", "ok_line", "comment"}));
  const Option tag_options[] = {
      {"error_line", "-background", "#3d0000"}, {"error_line", "-foreground", "#ff8080"},
      {"ok_line", "-background", "#001a00"},    {"ok_line", "-foreground", "#88cc88"},
      {"comment", "-background", ""},           {"comment", "-foreground", "#555555"},
  };
  for (const Option& o : tag_options) {
    EXPECT_EQ(tk().call({ta, "tag", "cget", o.widget, o.option}), o.value) << o.widget;
  }
  EXPECT_NE(tk().call({"bind", ta, "<KeyRelease>"}), "");

  // The two keys, left to right.
  const std::vector<std::string> keys = list(tk().call({"pack", "slaves", btn_row}));
  ASSERT_EQ(keys.size(), 2u);
  const std::pair<std::string, std::string> faces[] = {{"Validate", "#1a3d6b"},
                                                       {"Save", "#1a5c1a"}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(faces[i].first);
    EXPECT_EQ(tk().call({"winfo", "class", keys[i]}), "Canvas");
    EXPECT_EQ(cget(keys[i], "-width"), "120");
    EXPECT_EQ(cget(keys[i], "-height"), "47");  // 44 and the key's lip
    const std::map<std::string, std::string> info = options(tk().call({"pack", "info", keys[i]}));
    EXPECT_EQ(info.at("-side"), "left");
    EXPECT_EQ(info.at("-padx"), "6");
    bool label_found = false;
    bool face_found = false;
    for (const CanvasItem& item : canvas_items(keys[i])) {
      if (item.type == "text") {
        label_found = true;
        EXPECT_EQ(item.options.at("-text"), faces[i].first);
        EXPECT_EQ(item.options.at("-fill"), "#f0f0f0");
        EXPECT_EQ(item.options.at("-font"), "{Helvetica Neue} 14 bold");
      }
      if (item.type == "rectangle" && item.options.at("-fill") == faces[i].second) {
        face_found = true;
      }
    }
    EXPECT_TRUE(label_found);
    EXPECT_TRUE(face_found);
  }
}

// --- colours and status at the key release -------------------------------------

TEST_F(EditorTest, OpensTallEnoughToShowTheStatusAndBothKeys) {
  // Fonts are sized in points: at a large scale the 18 text lines alone ask
  // for more than 560 pixels; at a small one everything fits in 560.
  for (const char* scaling : {"2.5", "0.5"}) {
    SCOPED_TRACE(scaling);
    tk().call({"tk", "scaling", scaling});
    StrategiesEditorWindow& editor = open_editor();
    const std::string& w = editor.path();
    const long long bottom = std::stoll(tk().call({"winfo", "rooty", w})) +
                             std::stoll(tk().call({"winfo", "height", w}));
    std::vector<std::string> shown{editor._status_lbl};
    const std::vector<std::string> rows = list(tk().call({"pack", "slaves", w}));
    for (const std::string& key : list(tk().call({"pack", "slaves", rows.back()}))) {
      shown.push_back(key);
    }
    ASSERT_EQ(shown.size(), 3u);
    for (const std::string& widget : shown) {
      const long long widget_bottom = std::stoll(tk().call({"winfo", "rooty", widget})) +
                                      std::stoll(tk().call({"winfo", "reqheight", widget}));
      EXPECT_LE(widget_bottom, bottom) << widget;
    }
    const std::string geometry = tk().call({"wm", "geometry", w});
    if (std::string_view(scaling) == "0.5") {
      EXPECT_EQ(geometry.substr(0, 8), "760x560+");
    } else {
      EXPECT_GT(std::stoll(geometry.substr(4)), 560) << geometry;
    }
    tk().call({"destroy", w});
    update();
  }
}

TEST_F(EditorTest, AThirteenthFieldTypedTurnsTheLineRedAtTheKeyRelease) {
  StrategiesEditorWindow& editor = open_editor();
  give_focus(editor._ta);
  ASSERT_EQ(tk().focus(), editor._ta);
  tk().call({editor._ta, "mark", "set", "insert", "6.end"});
  press(editor._ta, "comma");
  press(editor._ta, "1");
  ASSERT_EQ(tk().call({editor._ta, "get", "6.0", "6.end"}),
            "Canfield Expert,B1,0,0,1,1,1,1,1,0,-1,-1,1");
  // Key presses alone colour nothing: the release does.
  EXPECT_EQ(tk().call({editor._ta, "tag", "names", "6.0"}), "ok_line");
  EXPECT_EQ(status(editor), valid_status(21));
  release(editor._ta, "1");
  EXPECT_EQ(classes(editor),
            "ccccc" "x" + std::string(kDefaultStrategies - 1, 'v') + ".");
  EXPECT_EQ(status(editor), error_status(1));
  EXPECT_EQ(status_colour(editor), "#ff6060");

  // Any key's release, a modifier's too, colours again.
  tk().call({editor._ta, "delete", "6.end-2c", "6.end"});
  release(editor._ta, "Shift_L");
  EXPECT_EQ(classes(editor)[5], 'v');
  EXPECT_EQ(status(editor), valid_status(21));
  EXPECT_EQ(status_colour(editor), "#34c759");
}

TEST_F(EditorTest, ColoursEachLineAndCountsErrorsFromTheEditorsFirstLine) {
  struct Case {
    const char* label;
    std::string text;
    std::string classes;  // the widget's last, empty line included
    std::string status;
  };
  const Case cases[] = {
      {"three bad values on one line", "Mine,B1,x,1,1,y,1,1,1,1,z,1\n", "x.", error_status(3)},
      {"a blank line and a line of blanks: no colour, not counted",
       std::string(HI_LO) + "\n\n \t \xC2\xA0\n" + std::string(HI_LO) + "\n", "v..v.",
       valid_status(2)},
      {"blanks, then #: a comment, not validated", "   # not,a,strategy\n\t#x\n", "cc.",
       valid_status(0)},
      {"blanks around a valid line", "  " + std::string(HI_LO) + " \t\n", "v.",
       valid_status(1)},
      {"two blank lines, then a faulty fifth line",
       "\n\n# c\n" + std::string(HI_LO) + "\nBad,B9,1,1,1,1,1,1,1,1,1,1\n", "..cvx.",
       error_status(1)},
      {"the empty editor", "", ".", valid_status(0)},
      {"no final line feed", std::string(HI_LO), "v", valid_status(1)},
      {"field count, blank name, type and level", "a,b\n ,B1,1,1,1,1,1,1,1,1,1,1\n"
       "X,Q1,1,1,1,1,1,1,1,1,1,1\nX,B6,1,1,1,1,1,1,1,1,1,1\n", "xxxx.", error_status(4)},
  };
  StrategiesEditorWindow& editor = open_editor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    set_text(editor, c.text);
    EXPECT_EQ(classes(editor), c.classes);
    EXPECT_EQ(status(editor), c.status);
  }
}

// The text widget ends lines only at LF; the shared text rules also break at
// these. A line holding one must keep every later line's colour in place.
TEST_F(EditorTest, OtherLineBreaksInsideALineLeaveLaterColoursInPlace) {
  const std::pair<const char*, std::string> breaks[] = {
      {"VT", "\v"},           {"FF", "\f"},           {"CR", "\r"},
      {"U+001C", "\x1C"},     {"U+001D", "\x1D"},     {"U+001E", "\x1E"},
      {"U+0085", "\xC2\x85"}, {"U+2028", "\xE2\x80\xA8"}, {"U+2029", "\xE2\x80\xA9"},
  };
  StrategiesEditorWindow& editor = open_editor();
  for (const auto& [name, brk] : breaks) {
    SCOPED_TRACE(name);
    // Line 2 is faulty as a whole (validated alone it is two text lines of
    // the wrong field count); line 3 is valid, line 4 a comment.
    set_text(editor, "# one\nX,B1" + brk + "Y\n" + std::string(HI_LO) + "\n# four\n");
    EXPECT_EQ(classes(editor), "cxvc.");
    // The status keeps the shared rules: "X,B1" and "Y" are two messages
    // there, and the strategy lines are counted as text lines.
    EXPECT_EQ(status(editor), error_status(2));
  }
  // A break inside an otherwise valid line, after its last field: the whole
  // line is still one of the widget's lines, and valid.
  set_text(editor, std::string(HI_LO) + "\xE2\x80\xA8#\n# c\n");
  EXPECT_EQ(classes(editor), "vc.");
}

// --- Validate and Save: texts of the boxes -------------------------------------

// lines_with_errors(): `n` lines of one field each, each one message.
std::string lines_with_errors(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "bad" + std::to_string(i) + "\n";
  return text;
}
std::string field_count_message(int line) {
  return "Line " + std::to_string(line) + ": expected 12 fields, got 1";
}
std::string joined_messages(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += (i > first ? "\n" : "") + field_count_message(i);
  return text;
}

TEST_F(EditorTest, ValidateAndSaveListTheFirstMessagesAndSayHowManyMore) {
  struct Case {
    int errors;
    std::string validate, save;
  };
  const std::string save_head = " error(s) must be fixed before saving:\n\n";
  const Case cases[] = {
      {1, joined_messages(1, 1), "1" + save_head + joined_messages(1, 1)},
      {10, joined_messages(1, 10), "10" + save_head + joined_messages(1, 10)},
      {11, joined_messages(1, 11), "11" + save_head + joined_messages(1, 10) + "\n" + std::string(ELLIPSIS)},
      {20, joined_messages(1, 20), "20" + save_head + joined_messages(1, 10) + "\n" + std::string(ELLIPSIS)},
      {21, joined_messages(1, 20) + "\n" + std::string(ELLIPSIS) + " and 1 more",
       "21" + save_head + joined_messages(1, 10) + "\n" + std::string(ELLIPSIS)},
      {25, joined_messages(1, 20) + "\n" + std::string(ELLIPSIS) + " and 5 more",
       "25" + save_head + joined_messages(1, 10) + "\n" + std::string(ELLIPSIS)},
  };
  StrategiesEditorWindow& editor = open_editor();
  const std::string before = read_strategies();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    set_text(editor, lines_with_errors(c.errors));
    EXPECT_EQ(status(editor), error_status(c.errors));
    const std::size_t shown = boxes().size();
    editor._validate_only();
    editor._save();
    ASSERT_EQ(boxes().size(), shown + 2);
    const Box& validate = boxes()[shown];
    const Box& save = boxes()[shown + 1];
    EXPECT_EQ(validate.title, "Validation Errors");
    EXPECT_EQ(validate.icon, "error");
    EXPECT_EQ(validate.parent, editor.path());
    EXPECT_EQ(validate.message, c.validate);
    EXPECT_EQ(save.title, "Cannot Save \xE2\x80\x94 Errors Found");
    EXPECT_EQ(save.icon, "error");
    EXPECT_EQ(save.parent, editor.path());
    EXPECT_EQ(save.message, c.save);
  }
  // A refused save writes nothing, calls nothing and closes nothing.
  EXPECT_EQ(read_strategies(), before);
  EXPECT_EQ(saved_calls, 0);
  EXPECT_TRUE(exists(editor.path()));
  EXPECT_EQ(text(editor), lines_with_errors(25));
}

TEST_F(EditorTest, ValidateAndSaveNumberLinesFromTheTrimmedText) {
  StrategiesEditorWindow& editor = open_editor();
  set_text(editor, "\n \n# c\n" + std::string(HI_LO) + "\nBad,B9,1,1,1,1,1,1,1,1,1,1\n");
  EXPECT_EQ(classes(editor)[4], 'x') << "the editor's fifth line is the faulty one";
  editor._validate_only();
  editor._save();
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].message, "Line 3: level must be 1\xE2\x80\x93" "5");
  EXPECT_EQ(boxes()[1].message,
            "1 error(s) must be fixed before saving:\n\nLine 3: level must be 1\xE2\x80\x93" "5");
}

// --- Save ----------------------------------------------------------------------

TEST_F(EditorTest, SaveWritesTheTrimmedTextConfirmsCallsOnSavedThenCloses) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string path = editor.path();
  set_text(editor, "\n\n  # first  \n\n \nMine,B1, 1,1,1,1,1,1,1,1,1,1  \n\n  " +
                       std::string(HI_LO) + "\t \n \n");
  editor._validate_only();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Validation Passed");
  EXPECT_EQ(boxes()[0].icon, "info");
  EXPECT_EQ(boxes()[0].message, "All strategy lines are correctly formatted.");
  EXPECT_EQ(boxes()[0].parent, path);

  int calls_while_box_open = -1;
  on_box = [&](const Box&) { calls_while_box_open = saved_calls; };
  editor._save();  // `editor` may be gone from here on
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].title, "Saved");
  EXPECT_EQ(boxes()[1].icon, "info");
  EXPECT_EQ(boxes()[1].message, "Strategies saved successfully!");
  EXPECT_EQ(boxes()[1].parent, path);
  EXPECT_EQ(calls_while_box_open, 0) << "on_saved ran before the box was closed";
  EXPECT_EQ(saved_calls, 1);
  EXPECT_TRUE(saved_while_open) << "on_saved ran after the window was destroyed";
  EXPECT_EQ(boxes_at_save, 2u);
  EXPECT_FALSE(exists(path));
  // The first line loses its leading blanks, the last its trailing ones;
  // the lines between keep theirs; blank lines go.
  EXPECT_EQ(read_strategies(),
            "# first  \nMine,B1, 1,1,1,1,1,1,1,1,1,1  \n  " + std::string(HI_LO) + "\n");
  update();  // the object is freed at the next idle moment
  EXPECT_EQ(saved_calls, 1);
}

TEST_F(EditorTest, TheEmptyEditorIsValidAndSavesOneLineFeed) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string path = editor.path();
  set_text(editor, "");
  EXPECT_EQ(status(editor), valid_status(0));
  EXPECT_EQ(status_colour(editor), "#34c759");
  editor._validate_only();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Validation Passed");
  editor._save();
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].title, "Saved");
  EXPECT_EQ(read_strategies(), "\n");
  EXPECT_EQ(saved_calls, 1);
  EXPECT_FALSE(exists(path));
}

TEST_F(EditorTest, TheSaveKeyPressedWithTheMouseSavesAndCloses) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string path = editor.path();
  set_text(editor, std::string(HI_LO));
  const std::vector<std::string> keys =
      list(tk().call({"pack", "slaves", path + ".btn_row"}));
  ASSERT_EQ(keys.size(), 2u);
  tk().call({"event", "generate", keys[0], "<ButtonPress-1>", "-x", 10, "-y", 10});
  update();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Validation Passed");
  // The key's command destroys the window that holds the key.
  tk().call({"event", "generate", keys[1], "<ButtonPress-1>", "-x", 10, "-y", 10});
  update();
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].title, "Saved");
  EXPECT_EQ(saved_calls, 1);
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(read_strategies(), std::string(HI_LO) + "\n");
}

TEST_F(EditorTest, ClosingAfterEditsWritesNothingAndCallsNothing) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string path = editor.path();
  const std::string before = read_strategies();
  struct stat info {};
  ASSERT_EQ(::stat(strategies_path().c_str(), &info), 0);
  const auto mtime = info.st_mtim;
  set_text(editor, "Mine,B1,1,1,1,1,1,1,1,1,1,1\n");
  // What the window manager's close does to a window without a handler.
  tk().call({"destroy", path});
  update();
  EXPECT_EQ(read_strategies(), before);
  ASSERT_EQ(::stat(strategies_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, mtime.tv_sec);
  EXPECT_EQ(info.st_mtim.tv_nsec, mtime.tv_nsec);
  EXPECT_EQ(saved_calls, 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EditorTest, AnEditorClosedWhileItsSavedBoxIsOpenStillReportsTheSave) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string path = editor.path();
  set_text(editor, std::string(HI_LO));
  // The user closes the editor while the box waits; the box's own event loop
  // then frees the editor object before _save goes on.
  on_box = [&](const Box&) {
    tk().call({"destroy", path});
    update();
  };
  editor._save();
  EXPECT_EQ(saved_calls, 1) << "the file was written, so the counting window must hear of it";
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(read_strategies(), std::string(HI_LO) + "\n");
}

// --- a save that fails ---------------------------------------------------------

class EditorSaveFailureTest : public EditorTest {
 protected:
  // save_fails_visibly(): Save of the valid text `typed` fails: the "Save
  // Failed" box names the file and `reason`, standard error has the report,
  // and the editor is as it was. False when any of it is not so.
  bool save_fails_visibly(StrategiesEditorWindow& editor, const std::string& typed,
                          const std::string& reason) {
    const std::size_t shown = boxes().size();
    const testing::StderrCapture capture;
    editor._save();
    const std::string file = strategies_path().string();
    EXPECT_EQ(boxes().size(), shown + 1);
    if (boxes().size() != shown + 1) return false;
    const Box& box = boxes().back();
    EXPECT_EQ(box.title, "Save Failed");
    EXPECT_EQ(box.icon, "error");
    EXPECT_EQ(box.parent, editor.path());
    EXPECT_NE(box.message.find(file), std::string::npos) << box.message;
    EXPECT_NE(box.message.find(reason), std::string::npos) << box.message;
    EXPECT_NE(capture.text().find(file), std::string::npos) << capture.text();
    EXPECT_NE(capture.text().find(reason), std::string::npos) << capture.text();
    EXPECT_TRUE(exists(editor.path()));
    EXPECT_EQ(saved_calls, 0);
    EXPECT_EQ(text(editor), typed);
    EXPECT_EQ(status(editor), valid_status(1));
    return !::testing::Test::HasFailure();
  }
};

TEST_F(EditorSaveFailureTest, AReadOnlySettingsFolderShowsSaveFailedAndKeepsTheOldFile) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string typed = "Mine,B1,1,1,1,1,1,1,1,1,1,1\n";
  set_text(editor, typed);
  const std::string before = read_strategies();
  fs::permissions(settings_dir(), fs::perms::owner_read | fs::perms::owner_exec);
  // Mode bits do not stop root, so the save runs as an unprivileged user. The
  // child makes no X request: the text is read from Tcl, the box is the
  // fixture's recorder.
  const int status = testing::run_as_nobody(
      [&] { return save_fails_visibly(editor, typed, "Permission denied"); }, {home()});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_strategies(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(settings_dir()), fs::directory_iterator()), 1)
      << "something was left in the settings folder";
  fs::permissions(settings_dir(), fs::perms::owner_all);
}

TEST_F(EditorSaveFailureTest, AMissingSettingsFolderShowsSaveFailed) {
  StrategiesEditorWindow& editor = open_editor();
  const std::string typed = "Mine,B1,1,1,1,1,1,1,1,1,1,1\n";
  set_text(editor, typed);
  // Root cannot write into a folder that is not there either.
  fs::remove_all(settings_dir());
  EXPECT_TRUE(save_fails_visibly(editor, typed, "No such file or directory"));
  EXPECT_FALSE(fs::exists(settings_dir()));
  // Once the folder is back, the same editor saves.
  fs::create_directory(settings_dir());
  editor._save();
  EXPECT_EQ(boxes().back().title, "Saved");
  EXPECT_EQ(read_strategies(), typed);
  EXPECT_EQ(saved_calls, 1);
}

// --- several editors; nothing left behind --------------------------------------

TEST_F(EditorTest, TwoEditorsLiveSideBySideAndLeaveNothingBehind) {
  const auto commands = [&] {
    std::vector<std::string> names = list(tk().call({"info", "commands", "::quorvel::*"}));
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto variables = [&] {
    std::vector<std::string> names = list(tk().call({"info", "vars"}));
    for (const std::string& name : list(tk().call({"info", "vars", "::quorvel::*"}))) {
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> commands_before = commands();
  const std::vector<std::string> variables_before = variables();

  StrategiesEditorWindow& first = open_editor();
  StrategiesEditorWindow& second = open_editor();
  const std::string first_path = first.path();
  const std::string second_path = second.path();
  EXPECT_NE(first_path, second_path);
  EXPECT_NE(first._status_var->name(), second._status_var->name());
  EXPECT_EQ(tk().call({"grab", "current"}), "");

  set_text(first, "bad\n");
  EXPECT_EQ(status(first), error_status(1));
  EXPECT_EQ(status(second), valid_status(21));
  EXPECT_EQ(classes(second)[5], 'v');

  // A save in one touches neither the other's text nor its window.
  set_text(second, std::string(HI_LO));
  second._save();
  EXPECT_FALSE(exists(second_path));
  EXPECT_TRUE(exists(first_path));
  EXPECT_EQ(text(first), "bad\n");
  update();

  tk().call({"destroy", first_path});
  update();
  EXPECT_EQ(commands(), commands_before);
  EXPECT_EQ(variables(), variables_before);
}

// --- text crosses the Tk boundary whole ----------------------------------------

TEST_F(EditorTest, AnyCharactersOpenShowAndSaveByteForByte) {
  // In the form Save writes: LF ends, no blank line, nothing blank at either
  // end. NUL, a character above U+FFFF, U+FFFF, U+10FFFF and Tcl's own
  // special characters, in comments and names.
  const std::string file =
      "# NUL:\0:" "here\n"s
      "# cards \xF0\x9F\x82\xA1 \xEF\xBF\xBF \xF4\x8F\xBF\xBF\n"
      "# [exec touch x] $env(HOME) { \" ends in a backslash \\\n"
      "Ace\0of\xF0\x9F\x82\xA1" "Spades,B1,-1,1,1,1,1,1,0,0,0,-1\n"s
      "[exec touch x],B1,-1,1,1,1,1,1,0,0,0,-1\n"
      "$env(HOME) { \",U1,-1,1,1,1,1,1,0,0,0,-1\n"
      "\xEF\xBF\xBF\xF4\x8F\xBF\xBF,B2,0,1,1,2,2,1,1,0,0,-2\n"
      "Back\\,B1,-1,1,1,1,1,1,0,0,0,-1\n"
      "# last line ends in a backslash \\\n";
  write_strategies(file);
  const fs::path cwd = fs::current_path();
  StrategiesEditorWindow& editor = open_editor();
  EXPECT_EQ(text(editor), file);
  EXPECT_EQ(tk().call({editor._ta, "get", "4.0", "4.end"}),
            "Ace\0of\xF0\x9F\x82\xA1" "Spades,B1,-1,1,1,1,1,1,0,0,0,-1"s);
  EXPECT_EQ(classes(editor), "cccvvvvvc.");
  EXPECT_EQ(status(editor), valid_status(5));
  editor._save();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Saved");
  EXPECT_EQ(read_strategies(), file);
  EXPECT_FALSE(fs::exists(cwd / "x"));
  EXPECT_FALSE(fs::exists(home() / "x"));
}

}  // namespace
}  // namespace quorvel::windows
