// GuiTest: the fixture of every GUI test. Each test gets a fresh temporary
// HOME (created before the interpreter, removed after it) and a fresh
// tk::Interp on the X display, with tk_messageBox replaced by a recorder that
// answers every box at once, so no test ever blocks on a dialog.
//
// The display: when Xvfb is installed each test process starts a private X
// server of its own and points DISPLAY at it (restored after each test), so
// tests that CTest runs in parallel cannot take the keyboard focus from one
// another. Set
// QUORVEL_SHARED_DISPLAY=1 (or lack Xvfb) to use $DISPLAY as it is.
//
//   TEST_F(GuiTest, SavesOnReturn) {
//     box_answer = "yes";
//     tk().call({"event", "generate", ".e", "<Return>"});
//     update();
//     EXPECT_EQ(boxes().back().title, "Saved");
//   }
//
// Run the test programs under `xvfb-run -a`.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "tk/tk.h"

namespace quorvel::testing {

class GuiTest : public ::testing::Test {
 protected:
  GuiTest();
  ~GuiTest() override;

  void SetUp() override;
  void TearDown() override;

  // tk(): this test's interpreter (valid between SetUp and TearDown).
  tk::Interp& tk();
  // home(): this test's HOME folder; it exists, empty, when the test starts.
  [[nodiscard]] const std::filesystem::path& home() const;

  // Box: the words of one tk_messageBox call (an option not given is "").
  struct Box {
    std::string icon, type, title, message, parent;
  };
  // boxes(): every box shown so far, in order.
  [[nodiscard]] const std::vector<Box>& boxes() const;
  std::string box_answer = "ok";           // what the recorder answers
  std::function<void(const Box&)> on_box;  // runs while a box is "open"

  // cget(): a widget option, e.g. cget(".l", "-text").
  std::string cget(const std::string& path, const std::string& option);
  // var(): a global variable's value; throws tk::Error when it is not set.
  std::string var(const std::string& name);

  // CanvasItem: one canvas item; options holds every option reported by
  // itemconfigure (name with its leading "-", current value).
  struct CanvasItem {
    std::string type;
    std::vector<double> coords;
    std::map<std::string, std::string> options;
  };
  // canvas_items(): every item of `canvas`, in stacking order (lowest first).
  std::vector<CanvasItem> canvas_items(const std::string& canvas);

  // update(): processes all pending events and idle callbacks.
  void update();
  // wait_ms(): runs the event loop for `ms` milliseconds (timers fire).
  void wait_ms(int ms);
  // take_focus(): gives `path` the keyboard focus and waits until Tk reports
  // it there (the X server's focus is shared by every program on it); a test
  // failure when it never arrives.
  void take_focus(const std::string& path);

  // Extensions.
  // exists(): whether a window of that path exists (`winfo exists`).
  bool exists(const std::string& path);
  // children(): the child paths of a window (`winfo children`).
  std::vector<std::string> children(const std::string& path);
  // list(): splits a Tcl list into its elements.
  std::vector<std::string> list(const std::string& tcl_list);

 private:
  class PrivateDisplay;
  std::unique_ptr<TempHome> home_;          // this test's HOME
  std::unique_ptr<ScopedEnv> display_env_;  // DISPLAY as before, after the test
  std::unique_ptr<tk::Interp> interp_;
  tk::Command recorder_;
  std::vector<Box> boxes_;
};

}  // namespace quorvel::testing
