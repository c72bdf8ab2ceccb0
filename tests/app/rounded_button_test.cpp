/*
 * Checks the rounded key from its colour arithmetic up to its behaviour under Tk events. The
 * shading tests call _shade directly; the others build keys in the fixture's interpreter and read
 * back the canvas items, which look() condenses into three colours and a lip height. The base,
 * hover and pressed looks are the expected states after events, flashes and timers. Later tests
 * destroy or replace a key while a paint is pending, then wait long enough for a stray paint to
 * show. The reading depends on the order in which a paint creates its items: shadow, face, rim,
 * label.
 */
#include "app/rounded_button.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "support/stderr_capture.h"
#include "tk/tk.h"

namespace quorvel::app {
namespace {

// --- shading needs no window -------------------------------------------------

TEST(RoundedButtonShade, AddsClampsAndLowerCases) {
  struct Case {
    const char* color;
    int amount;
    const char* shaded;
  };
  // The amount is added to each channel separately. In #7a3232 with -50, 0x7a is 122 and becomes
  // 72, or 0x48, while 0x32 is 50 and lands exactly on 0. The amounts of a million check that the
  // clamp holds far outside the range of a channel.
  const Case cases[] = {
      {"#3a3a3c", 30, "#58585a"},   {"#3a3a3c", 55, "#717173"},
      {"#3a3a3c", -50, "#08080a"},  {"#7a3232", -50, "#480000"},  // clamped at 0
      {"#f0f0f0", 30, "#ffffff"},                                 // clamped at 255
      {"#FFA000", 30, "#ffbe1e"},   {"#ABCDEF", 0, "#abcdef"},    // always lower case
      {"#000000", 5, "#050505"},                                  // leading zeros kept
      {"#102030", 1000000, "#ffffff"}, {"#102030", -1000000, "#000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundedButton::_shade(c.color, c.amount), c.shaded) << c.color << " " << c.amount;
  }
}

TEST(RoundedButtonShade, RejectsAnythingButHashAndSixHexDigits) {
  // A lenient number parser such as strtol would take a leading blank, a minus sign or an 0x
  // prefix, so these strings show that the characters themselves are checked and not just whether
  // a number can be read.
  for (const char* bad : {"#12345", "123456", "#12345g", "", "#1234567", "##12345", " #123456",
                          "#12 456", "#-12345", "0x123456"}) {
    EXPECT_THROW((void)RoundedButton::_shade(bad, 30), std::invalid_argument) << '"' << bad << '"';
  }
}

// --- the key on a real canvas ------------------------------------------------

class RoundedButtonTest : public quorvel::testing::GuiTest {
 protected:
  // Look: what the last paint drew, read from the canvas items.
  struct Look {
    std::string face, shadow, rim;
    double lip = 0;
    // Lets a test compare a whole look in one EXPECT_EQ; PrintTo below gives GoogleTest readable
    // text when the two differ.
    bool operator==(const Look&) const = default;
    friend void PrintTo(const Look& l, std::ostream* os) {
      *os << "{face " << l.face << ", shadow " << l.shadow << ", rim " << l.rim << ", lip "
          << l.lip << "}";
    }
  };

  // ExpectedItem: one canvas item as the key must draw it. `color` is the fill
  // and outline of a shape item, the outline of a rim arc and the fill of the
  // rim line.
  struct ExpectedItem {
    std::string type;
    std::vector<double> coords;
    std::string color;
    // Selects which options expect_item() reads: a rim item is a stroke of width 2, any other item
    // is a filled shape whose outline has the fill's colour.
    bool rim = false;
    double start = 0, extent = 0;
  };

  // The face colour of a key built without a colour option. The hex values in the three looks
  // below are worked out from it, so they must change together.
  static constexpr const char* BASE = "#3a3a3c";

  // Options built field by field: GCC 12 warns on designated initializers
  // that leave fields to their defaults.
  static RoundedButtonOptions sized(int width, int height, int radius = 14) {
    RoundedButtonOptions options;
    options.width = width;
    options.height = height;
    options.radius = radius;
    return options;
  }

  // show(): maps the key, so pointer events reach it as they would on screen.
  void show(const RoundedButton& key) {
    // The key does not place itself, so the test packs it; the update then also runs the first
    // paint, which waits for idle.
    tk().call({"pack", key.path()});
    update();
  }

  // Reads by position: items 0 to 5 are the shadow, 6 to 11 the face, and the rim starts at 12.
  // The face begins at y 0, so the top of the first shadow arc is the height of the lip.
  Look look(const RoundedButton& key) {
    const auto items = canvas_items(key.path());
    // The smallest complete drawing has 14 items: twelve for shadow and face, one rim arc and the
    // label. An unpainted canvas gives an empty look, which differs from the three expected looks,
    // so the comparison fails without an index past the end.
    if (items.size() < 14) return {};
    return {items[6].options.at("-fill"), items[0].options.at("-fill"),
            items[12].options.at(items[12].type == "line" ? "-fill" : "-outline"),
            items[0].coords.at(1)};
  }

  // The shadow is the face shaded by -50 and the rim is the face shaded by 55: 0x3a is 58, which
  // gives 8 (0x08) and 113 (0x71).
  static Look base_look() { return {BASE, "#08080a", "#717173", 3}; }
  // The face is the base shaded by 30, and shadow and rim follow from the new face: 0x58 is 88,
  // which gives 38 (0x26) and 143 (0x8f).
  static Look hover_look() { return {"#58585a", "#262628", "#8f8f91", 3}; }
  // The face is the base shaded by 55, and shadow and rim again follow from it. The lip shrinks
  // from 3 to 1 because the shadow moves up while the face stays in place.
  static Look pressed_look() { return {"#717173", "#3f3f41", "#a8a8aa", 1}; }

  // Compares options as numbers, so that the way Tk writes them, such as 90.0 for 90, does not
  // matter. A missing option throws from at().
  static double number(const CanvasItem& item, const char* option) {
    return std::stod(item.options.at(option));
  }

  static void expect_item(const CanvasItem& item, const ExpectedItem& expected) {
    EXPECT_EQ(item.type, expected.type);
    EXPECT_EQ(item.coords, expected.coords);
    // A shape corner is a pie slice, filled to its centre, while a rim corner is the bare curve
    // and so carries its colour in the outline.
    if (expected.type == "arc") {
      EXPECT_EQ(number(item, "-start"), expected.start);
      EXPECT_EQ(number(item, "-extent"), expected.extent);
      EXPECT_EQ(item.options.at("-style"), expected.rim ? "arc" : "pieslice");
    }
    if (expected.rim) {
      EXPECT_EQ(item.options.at(expected.type == "line" ? "-fill" : "-outline"), expected.color);
      EXPECT_EQ(number(item, "-width"), 2.0);
    } else {
      EXPECT_EQ(item.options.at("-fill"), expected.color);
      EXPECT_EQ(item.options.at("-outline"), expected.color);
    }
  }

  // The event words follow the path, so callers give the sequence first and then options such as
  // -x and -y. The update afterwards lets idle work finish before the test looks at the canvas.
  void generate(const RoundedButton& key, const std::vector<tk::Obj>& event) {
    std::vector<tk::Obj> words{"event", "generate", key.path()};
    words.insert(words.end(), event.begin(), event.end());
    tk().call(words);
    update();
  }
};

TEST_F(RoundedButtonTest, DefaultKeyDrawsShadowFaceRimAndLabel) {
  RoundedButton key(tk(), ".", "A", nullptr);
  update();
  const std::string s = "#08080a";
  const std::string f = BASE;
  const std::string hi = "#717173";
  // Follows from a face of 66 by 54 with radius 14. A corner arc's box is 28 wide, so the right
  // column starts at 66 - 28 = 38 and the lower face row at 54 - 28 = 26. The shadow is the same
  // shape 3 lower. The rim lies 2 inside the face, so its radius is 12 and its boxes run from 2 to
  // 26.
  const std::vector<ExpectedItem> raised = {
      {"arc", {0, 3, 28, 31}, s, false, 90, 90},
      {"arc", {38, 3, 66, 31}, s, false, 0, 90},
      {"arc", {0, 29, 28, 57}, s, false, 180, 90},
      {"arc", {38, 29, 66, 57}, s, false, 270, 90},
      {"rectangle", {14, 3, 52, 57}, s},
      {"rectangle", {0, 17, 66, 43}, s},
      {"arc", {0, 0, 28, 28}, f, false, 90, 90},
      {"arc", {38, 0, 66, 28}, f, false, 0, 90},
      {"arc", {0, 26, 28, 54}, f, false, 180, 90},
      {"arc", {38, 26, 66, 54}, f, false, 270, 90},
      {"rectangle", {14, 0, 52, 54}, f},
      {"rectangle", {0, 14, 66, 40}, f},
      {"arc", {2, 2, 26, 26}, hi, true, 90, 90},
      {"arc", {40, 2, 64, 26}, hi, true, 0, 90},
      {"line", {14, 2, 52, 2}, hi, true},
  };
  const auto items = canvas_items(key.path());
  // Must be fatal, since the lines below index up to item 15.
  ASSERT_EQ(items.size(), 16u);
  for (std::size_t i = 0; i < raised.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    expect_item(items[i], raised[i]);
  }
  const CanvasItem& label = items[15];
  EXPECT_EQ(label.type, "text");
  // The centre of the face, 66 / 2 and 54 / 2; the lip below it does not count, or y would be 28.
  EXPECT_EQ(label.coords, (std::vector<double>{33, 27}));
  EXPECT_EQ(label.options.at("-text"), "A");
  EXPECT_EQ(label.options.at("-fill"), "#ffffff");
  EXPECT_EQ(label.options.at("-anchor"), "center");

  // Pressed, the shadow rises to row 1 and leaves rows 55 and 56 to the
  // canvas background; face, rim and label stay where they were.
  key._draw("#3a3a3c", true);
  const auto pressed = canvas_items(key.path());
  ASSERT_EQ(pressed.size(), 16u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("shadow item " + std::to_string(i));
    ExpectedItem lifted = raised[i];
    // Odd positions in the coordinates are y values, so this lifts the item by 2 and leaves its x
    // values alone.
    for (std::size_t k = 1; k < lifted.coords.size(); k += 2) lifted.coords[k] -= 2;
    expect_item(pressed[i], lifted);
    EXPECT_LE(pressed[i].coords[3], 55);
  }
  // Only positions are compared here: everything above the shadow stays in place when the key goes
  // down.
  for (std::size_t i = 6; i < 16; ++i) EXPECT_EQ(pressed[i].coords, items[i].coords) << i;
}

TEST_F(RoundedButtonTest, RimAndLabelFollowTheKeyShape) {
  struct Case {
    const char* name;
    int width, height, radius;
    // A full circle needs one rim arc, so it has 14 items in place of 16, where two corner arcs
    // and a line form the rim.
    std::size_t items;
    std::vector<ExpectedItem> rim;
    std::vector<double> label;
  };
  const std::string hi = "#717173";
  // The single arc from 35 over 110 degrees appears only when twice the radius equals both width
  // and height; the neighbouring cases miss that by one side or by one pixel of radius. With 72 by
  // 80 the joining line has no length but is still drawn. With radius 3 the rim radius is 2, not 3
  // - 2 = 1, so the boxes are 4 wide. Odd sizes round the label down: 67 / 2 gives 33.
  const Case cases[] = {
      {"circle", 72, 72, 36, 14, {{"arc", {2, 2, 70, 70}, hi, true, 35, 110}}, {36, 36}},
      {"radius short of a circle",
       72, 72, 35, 16,
       {{"arc", {2, 2, 68, 68}, hi, true, 90, 90},
        {"arc", {4, 2, 70, 68}, hi, true, 0, 90},
        {"line", {35, 2, 37, 2}, hi, true}},
       {36, 36}},
      {"2r == width but taller",
       72, 80, 36, 16,
       {{"arc", {2, 2, 70, 70}, hi, true, 90, 90},
        {"arc", {2, 2, 70, 70}, hi, true, 0, 90},
        {"line", {36, 2, 36, 2}, hi, true}},
       {36, 40}},
      {"2r == height but wider",
       236, 56, 28, 16,
       {{"arc", {2, 2, 54, 54}, hi, true, 90, 90},
        {"arc", {182, 2, 234, 54}, hi, true, 0, 90},
        {"line", {28, 2, 208, 2}, hi, true}},
       {118, 28}},
      {"small radius, odd size",
       67, 55, 3, 16,
       {{"arc", {2, 2, 6, 6}, hi, true, 90, 90},
        {"arc", {61, 2, 65, 6}, hi, true, 0, 90},
        {"line", {4, 2, 63, 2}, hi, true}},
       {33, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoundedButton key(tk(), ".", "K", nullptr, sized(c.width, c.height, c.radius));
    update();
    const auto items = canvas_items(key.path());
    ASSERT_EQ(items.size(), c.items);
    // The rim follows the twelve shadow and face items, whatever the shape of the key.
    for (std::size_t i = 0; i < c.rim.size(); ++i) expect_item(items[12 + i], c.rim[i]);
    EXPECT_EQ(items.back().type, "text");
    EXPECT_EQ(items.back().coords, c.label);
  }
}

TEST_F(RoundedButtonTest, CanvasTakesSizeAndParentBackgroundAndWaitsForIdle) {
  tk().call({"frame", ".f", "-bg", "#2b2d31"});
  RoundedButton key(tk(), ".f", "A", nullptr);
  RoundedButton other(tk(), ".", "B", nullptr, sized(100, 40));

  // Only the start of the path is compared, so the rest of the generated name is free to differ
  // between keys.
  EXPECT_EQ(key.path().rfind(".f.!roundedbutton", 0), 0u) << key.path();
  EXPECT_EQ(other.path().rfind(".!roundedbutton", 0), 0u) << other.path();
  EXPECT_EQ(tk().call({"winfo", "parent", key.path()}), ".f");
  EXPECT_EQ(tk().call({"winfo", "class", key.path()}), "Canvas");
  EXPECT_EQ(tk().call({"winfo", "manager", key.path()}), "") << "the caller places the key";
  EXPECT_TRUE(canvas_items(key.path()).empty()) << "the first paint waits for idle";

  EXPECT_EQ(cget(key.path(), "-width"), "66");
  EXPECT_EQ(cget(key.path(), "-height"), "57");
  EXPECT_EQ(cget(key.path(), "-background"), "#2b2d31");
  EXPECT_EQ(cget(key.path(), "-highlightthickness"), "0");
  EXPECT_EQ(cget(key.path(), "-borderwidth"), "0");
  EXPECT_EQ(cget(key.path(), "-cursor"), "hand2");
  EXPECT_EQ(cget(key.path(), "-takefocus"), "0");
  EXPECT_EQ(cget(other.path(), "-width"), "100");
  // The height option is that of the face; the canvas adds 3 for the lip, so 40 becomes 43.
  EXPECT_EQ(cget(other.path(), "-height"), "43");
  EXPECT_EQ(cget(other.path(), "-background"), cget(".", "-bg"));

  update();
  EXPECT_EQ(look(key), base_look());
}

TEST_F(RoundedButtonTest, BadBaseColourMakesNoKey) {
  tk().call({"frame", ".f"});
  for (const char* bad : {"#12345g", "3a3a3c"}) {
    RoundedButtonOptions options;
    options.color = bad;
    EXPECT_THROW(RoundedButton(tk(), ".f", "A", nullptr, options), std::invalid_argument) << bad;
    // The constructor has thrown, so no key object exists whose destructor could remove a canvas.
    // None may be left under the parent.
    EXPECT_TRUE(children(".f").empty()) << bad;
  }
}

TEST_F(RoundedButtonTest, LabelUsesTextColourAndFont) {
  struct Case {
    std::optional<Font> font;
    const char* fg;
    std::vector<std::string> font_words;
  };
  // With no font given, the label falls back to the three-word default.
  const Case cases[] = {
      {std::nullopt, "#ffffff", {"Helvetica Neue", "14", "bold"}},
      {Font{.family = "", .size = 0, .style = ""}, "#ffffff", {"Helvetica Neue", "14", "bold"}},
      {Font{.family = "Courier", .size = 10, .style = ""}, "red", {"Courier", "10"}},
      {Font{.family = "Times New Roman", .size = 12, .style = "italic"}, "#102030",
       {"Times New Roman", "12", "italic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font_words.front() + " " + c.fg);
    // Label text goes to Tk as one word, never as script.
    RoundedButton key(tk(), ".", "[exit 3] $x", nullptr, {.fg = c.fg, .font = c.font});
    update();
    const CanvasItem label = canvas_items(key.path()).back();
    EXPECT_EQ(label.options.at("-text"), "[exit 3] $x");
    EXPECT_EQ(label.options.at("-fill"), c.fg);
    // The font option is a Tcl list, so it is split into words before the comparison; a family
    // name with blanks must remain one word.
    EXPECT_EQ(list(label.options.at("-font")), c.font_words);
  }
}

TEST_F(RoundedButtonTest, MouseEventsPaintTheirLookAndOnlyPressesRunTheCommand) {
  int runs = 0;
  RoundedButton key(tk(), ".", "A", [&] { ++runs; });
  show(key);
  struct Step {
    const char* event;
    Look look;
    int runs;
  };
  // Includes dragging off a pressed key and releasing elsewhere: the release
  // still shows the hover look, and nothing runs the command a second time.
  const Step steps[] = {
      {"<Enter>", hover_look(), 0},          {"<ButtonPress-1>", pressed_look(), 1},
      {"<Leave>", base_look(), 1},           {"<Enter>", hover_look(), 1},
      {"<Leave>", base_look(), 1},           {"<ButtonRelease-1>", hover_look(), 1},
      {"<Leave>", base_look(), 1},           {"<ButtonPress-1>", pressed_look(), 2},
      {"<ButtonRelease-1>", hover_look(), 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.event);
    // The coordinates lie inside the face.
    generate(key, {step.event, "-x", 20, "-y", 20});
    EXPECT_EQ(look(key), step.look);
    EXPECT_EQ(runs, step.runs);
    const auto items = canvas_items(key.path());
    // A paint that added to the old items without deleting them would give 32 here.
    ASSERT_EQ(items.size(), 16u) << "nothing survives from one paint to the next";
    EXPECT_EQ(items.back().coords, (std::vector<double>{33, 27}));
  }
}

TEST_F(RoundedButtonTest, EveryPressAnywhereOnTheCanvasRunsTheCommandOnce) {
  int runs = 0;
  RoundedButton key(tk(), ".", "A", [&] { ++runs; });
  show(key);
  struct Point {
    const char* where;
    int x, y;
  };
  // The canvas is 66 by 57, so x 65 and y 56 are its last pixels. The corners lie outside the
  // rounded face and the lip below it, yet they count as part of the key.
  const Point points[] = {
      {"top-left corner outside the face", 0, 0}, {"top-right corner", 65, 0},
      {"lip band", 33, 55},                      {"bottom-right of the lip", 65, 56},
      {"same spot again, as a double click", 65, 56},
  };
  int expected = 0;
  for (const Point& p : points) {
    SCOPED_TRACE(p.where);
    generate(key, {"<ButtonPress-1>", "-x", p.x, "-y", p.y});
    // Checked before the release, which shows that the press itself runs the command; the check
    // after the release shows that it does not run again.
    EXPECT_EQ(runs, ++expected);
    generate(key, {"<ButtonRelease-1>", "-x", p.x, "-y", p.y});
    EXPECT_EQ(runs, expected);
  }
}

TEST_F(RoundedButtonTest, PressLeavesTheKeyboardFocusWhereItWas) {
  tk().call({"entry", ".e"});
  tk().call({"pack", ".e"});
  RoundedButton key(tk(), ".", "A", nullptr);
  show(key);
  tk().call({"focus", "-force", ".e"});
  update();
  // Without this the final comparison could hold or fail for reasons unrelated to the press.
  ASSERT_EQ(tk().focus(), ".e");
  generate(key, {"<ButtonPress-1>", "-x", 5, "-y", 5});
  generate(key, {"<ButtonRelease-1>", "-x", 5, "-y", 5});
  EXPECT_EQ(tk().focus(), ".e");
}

TEST_F(RoundedButtonTest, FlashRestoresTheBaseLookOnlyAfterTheCommandReturned) {
  bool box_seen = false;
  RoundedButton key(tk(), ".", "A", [&] {
    tk::MessageBox box;
    box.title = "Shoe Complete";
    box.message = "The shoe is complete.";
    tk().message_box(box);
  });
  show(key);
  // Runs while the command's message box is open, which is inside flash() and before the command
  // has returned.
  on_box = [&](const Box&) {
    box_seen = true;
    EXPECT_EQ(look(key), pressed_look());
    // A modal box runs the event loop: a restore scheduled before the
    // command would fire in here.
    wait_ms(200);
    EXPECT_EQ(look(key), pressed_look()) << "restored while the box was open";
  };
  key.flash();
  ASSERT_TRUE(box_seen);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes().back().title, "Shoe Complete");
  // Runs idle work and whatever is already due. The restore timer started only when the command
  // returned, so the pressed look must still stand.
  update();
  EXPECT_EQ(look(key), pressed_look()) << "the restore is a timer, not an idle paint";
  wait_ms(200);
  EXPECT_EQ(look(key), base_look());
}

TEST_F(RoundedButtonTest, FlashRestoresEvenWhenHoveredAndForEachFlash) {
  int runs = 0;
  RoundedButton key(tk(), ".", "A", [&] { ++runs; });
  show(key);
  generate(key, {"<Enter>"});
  key.flash();
  key.flash();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(look(key), pressed_look());
  wait_ms(200);
  // The pointer entered the key and never left it, yet the restore paints the base look and not
  // the hover look.
  EXPECT_EQ(look(key), base_look());
}

TEST_F(RoundedButtonTest, KeyWithoutCommandStillPressesAndRestores) {
  RoundedButton key(tk(), ".", "A", nullptr);
  show(key);
  generate(key, {"<ButtonPress-1>", "-x", 5, "-y", 5});
  EXPECT_EQ(look(key), pressed_look());
  generate(key, {"<ButtonRelease-1>", "-x", 5, "-y", 5});
  key.flash();
  EXPECT_EQ(look(key), pressed_look());
  wait_ms(200);
  EXPECT_EQ(look(key), base_look());
}

TEST_F(RoundedButtonTest, CommandErrorEndsThePressInThePressedLook) {
  RoundedButton key(tk(), ".", "A", [] { throw std::runtime_error("boom"); });
  show(key);

  // The exception passes through flash() to its caller, and it does so before a restore is
  // scheduled.
  EXPECT_THROW(key.flash(), std::runtime_error);
  wait_ms(200);
  EXPECT_EQ(look(key), pressed_look()) << "no restore after a failed command";

  // Paints the hover look, so the pressed look checked at the end comes from the next press and is
  // not left over from the flash.
  generate(key, {"<ButtonRelease-1>"});
  const quorvel::testing::StderrCapture capture;
  generate(key, {"<ButtonPress-1>", "-x", 5, "-y", 5});
  update();
  // From an event binding the error cannot reach the test as an exception; its text is expected on
  // the error stream.
  EXPECT_NE(capture.text().find("boom"), std::string::npos) << capture.text();
  EXPECT_EQ(look(key), pressed_look());
}

// A new canvas under the dead key's path shows whether any paint of the old
// key still runs: it would draw into the newcomer.
TEST_F(RoundedButtonTest, DestroyedCanvasGetsNoFurtherPaints) {
  struct Case {
    const char* name;
    bool flash;             // else the first paint is still pending
    bool destroy_parent;    // else the canvas alone is destroyed
  };
  const Case cases[] = {
      {"first paint pending, canvas destroyed", false, false},
      {"restore pending, canvas destroyed", true, false},
      {"restore pending, parent destroyed", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk().call({"frame", ".f"});
    tk().call({"pack", ".f"});
    std::string path;
    // Opened before the key exists and read after it is gone, so an error reported by a late paint
    // or by the destructor is caught too.
    const quorvel::testing::StderrCapture capture;
    {
      RoundedButton key(tk(), ".f", "A", nullptr);
      path = key.path();
      if (c.flash) {
        update();
        key.flash();
      }
      tk().call({"destroy", c.destroy_parent ? ".f" : path});
      // Destroying the parent took the canvas with it; the parent must exist again before a canvas
      // can be made under the same path.
      if (c.destroy_parent) tk().call({"frame", ".f"});
      tk().call({"canvas", path});
      wait_ms(200);
      EXPECT_TRUE(canvas_items(path).empty());

      // The dead key stays harmless to use.
      EXPECT_NO_THROW(key._draw("#123456", true));
      EXPECT_NO_THROW(key.flash());
      EXPECT_NO_THROW(key._on_press());
      EXPECT_NO_THROW(key._on_release());
      wait_ms(200);
      EXPECT_TRUE(canvas_items(path).empty());
    }
    EXPECT_TRUE(exists(path)) << "the dead key's destructor left the newcomer alone";
    EXPECT_EQ(capture.text(), "");
    // Frees the name .f for the next case.
    tk().call({"destroy", ".f"});
  }
}

TEST_F(RoundedButtonTest, DestructorRemovesTheCanvasAndCancelsItsPaints) {
  std::string path;
  {
    RoundedButton key(tk(), ".", "A", nullptr);
    path = key.path();
    key.flash();  // restore pending, first paint pending
  }
  EXPECT_FALSE(exists(path));
  // A paint that outlived the key would look up this path and find a canvas to draw on.
  tk().call({"canvas", path});
  wait_ms(200);
  EXPECT_TRUE(canvas_items(path).empty());
}

// A key built in the storage of a destroyed one would catch a paint that the
// destructor left scheduled: that paint still points at this address.
TEST_F(RoundedButtonTest, DestroyedKeysRestoreNeverReachesItsSuccessor) {
  std::optional<RoundedButton> key;
  key.emplace(tk(), ".", "A", nullptr);
  show(*key);
  key->flash();
  key.reset();
  // The optional reuses its own storage, so the second key has the address of the first.
  key.emplace(tk(), ".", "B", nullptr);
  show(*key);
  // The hover look differs from the base look, so a restore left over from the first key would be
  // visible.
  generate(*key, {"<Enter>"});
  wait_ms(200);
  EXPECT_EQ(look(*key), hover_look());
}

TEST_F(RoundedButtonTest, FlashWhoseCommandReplacesTheKeySchedulesNothing) {
  std::optional<RoundedButton> key;
  tk::Interp& interp = tk();
  // The command destroys the key whose flash() is still running, then builds another at the same
  // address. Once it returns, flash() must not schedule a restore through that address, or the new
  // key would receive it.
  const auto replace = [&key, &interp] {
    // The closure dies with the key, so everything it needs is on the stack.
    std::optional<RoundedButton>& slot = key;
    tk::Interp& t = interp;
    slot.reset();
    slot.emplace(t, ".", "B", nullptr);
  };
  key.emplace(tk(), ".", "A", replace);
  show(*key);
  key->flash();
  show(*key);
  generate(*key, {"<Enter>"});
  wait_ms(200);
  EXPECT_EQ(look(*key), hover_look());
}

TEST_F(RoundedButtonTest, PaintThatCannotClearTheCanvasIsRepeatedAtIdle) {
  RoundedButton key(tk(), ".", "A", nullptr);
  show(key);
  const std::string hidden = key.path() + "_hidden";
  // With its command renamed the canvas still stands but cannot be cleared.
  tk().call({"rename", key.path(), hidden});
  // The paint fails at its first step and must keep the failure to itself, along with the colour
  // and pressed state it needs for the repeat.
  EXPECT_NO_THROW(key._draw("#123456", true));
  tk().call({"rename", hidden, key.path()});
  EXPECT_EQ(look(key), base_look()) << "the failed paint drew nothing";
  update();
  // The repeat uses the arguments of the failed call. For #123456 the shadow channels are 18 - 50,
  // held at 0, then 52 - 50 = 2 and 86 - 50 = 36, or 0x24; the lip of 1 shows that the pressed
  // state was kept.
  EXPECT_EQ(look(key), (Look{"#123456", "#000224", "#496b8d", 1}));
}

}  // namespace
}  // namespace quorvel::app
