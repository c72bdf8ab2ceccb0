// The GUI fixture itself: other test programs rely on its HOME, its message
// box recorder and its read-back helpers.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "tk/tk.h"

namespace quorvel::testing {
namespace {

// The tests use the fixture as other suites do and check what it reports against values they set
// up themselves. For message boxes, box_answer and on_box are set before a box opens, and boxes()
// holds the record afterwards, in opening order. The canvas and widget helpers are compared with
// widgets built by plain Tcl calls.
class Fixture : public GuiTest {};

TEST_F(Fixture, HomeIsFreshAndEmpty) {
  ASSERT_TRUE(std::filesystem::is_directory(home()));
  EXPECT_TRUE(std::filesystem::is_empty(home()));
  EXPECT_EQ(std::string(std::getenv("HOME")), home().string());
  // Tcl sees the same HOME (its env array was read after the change).
  EXPECT_EQ(tk().call({"set", "::env(HOME)"}), home().string());
}

TEST_F(Fixture, RecorderAnswersAndRecordsEveryBox) {
  // The answer has to be in place before the box opens, because message_box() returns it straight
  // away.
  box_answer = "yes";
  std::vector<std::string> open_titles;
  on_box = [&](const Box& box) { open_titles.push_back(box.title); };
  tk::MessageBox first;
  first.icon = "warning";
  first.type = "yesno";
  first.title = "Strategy Limit";
  first.message = "Only 50";
  first.parent = ".";
  EXPECT_EQ(tk().message_box(first), "yes");
  box_answer = "ok";
  // This call bypasses message_box(), so it shows that the recorder sits in Tcl itself and also
  // catches boxes opened by scripts.
  tk().call({"tk_messageBox", "-message", "raw call", "-title", "Saved"});

  ASSERT_EQ(boxes().size(), 2U);
  EXPECT_EQ(boxes()[0].icon, "warning");
  EXPECT_EQ(boxes()[0].type, "yesno");
  EXPECT_EQ(boxes()[0].title, "Strategy Limit");
  EXPECT_EQ(boxes()[0].message, "Only 50");
  EXPECT_EQ(boxes()[0].parent, ".");
  EXPECT_EQ(boxes()[1].message, "raw call");
  // The raw call gave no -icon, and the record keeps that as an empty field rather than filling in
  // Tk's default.
  EXPECT_EQ(boxes()[1].icon, "");
  EXPECT_EQ(open_titles, (std::vector<std::string>{"Strategy Limit", "Saved"}));
}

TEST_F(Fixture, CanvasItemsInStackingOrder) {
  tk().call({"canvas", ".c", "-width", 100, "-height", 80});
  tk().call({".c", "create", "rectangle", 1, 2, 30, 40, "-fill", "#3a3a3c", "-tags", "face"});
  tk().call({".c", "create", "text", 15, 20, "-text", "A", "-fill", "#ffffff"});
  tk().call({".c", "create", "line", 0, 0, 5.5, 5, 10, 0});
  // The rectangle was created first and is already lowest, so the order stays rectangle, text,
  // line.
  tk().call({".c", "lower", "face"});

  std::vector<CanvasItem> items = canvas_items(".c");
  ASSERT_EQ(items.size(), 3U);
  EXPECT_EQ(items[0].type, "rectangle");
  // Coordinates come back as numbers, so the comparison does not depend on whether Tk writes 1 or
  // 1.0.
  EXPECT_EQ(items[0].coords, (std::vector<double>{1, 2, 30, 40}));
  EXPECT_EQ(items[0].options["-fill"], "#3a3a3c");
  EXPECT_EQ(items[0].options["-tags"], "face");
  EXPECT_EQ(items[1].type, "text");
  EXPECT_EQ(items[1].options["-text"], "A");
  EXPECT_EQ(items[2].coords, (std::vector<double>{0, 0, 5.5, 5, 10, 0}));

  tk().call({"canvas", ".empty"});
  EXPECT_TRUE(canvas_items(".empty").empty());
}

TEST_F(Fixture, ReadBackHelpers) {
  tk().call({"frame", ".f"});
  tk().call({"label", ".f.l", "-text", "two words"});
  EXPECT_EQ(cget(".f.l", "-text"), "two words");
  EXPECT_TRUE(exists(".f.l"));
  EXPECT_FALSE(exists(".nothing"));
  EXPECT_EQ(children(".f"), (std::vector<std::string>{".f.l"}));
  tk().call({"set", "::answer", "{odd} text"});
  // The braces are part of the value: var() returns the text as it is and does not unwrap it as a
  // list.
  EXPECT_EQ(var("::answer"), "{odd} text");
  // A variable that was never set is an error, which keeps it apart from one that holds an empty
  // string.
  EXPECT_THROW(var("::never_set"), tk::Error);
  // Splitting follows Tcl's list rules: braces group "b c" into one element and are dropped.
  EXPECT_EQ(list("a {b c} d"), (std::vector<std::string>{"a", "b c", "d"}));
}

TEST_F(Fixture, WaitRunsTimers) {
  int runs = 0;
  // Wide margins: the suite runs in parallel on a loaded machine.
  tk().after(300, [&] { ++runs; });
  update();
  EXPECT_EQ(runs, 0);
  // 600 ms is twice the timer's delay, while the update() above runs right after scheduling and
  // must find it not yet due.
  wait_ms(600);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace quorvel::testing
