// Windows and what lives with them: fresh child paths, and objects owned by a
// window, freed after the window goes (also when they close their own window)
// or with the interpreter.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

class TkWindow : public testing::GuiTest {};

// Tracks its own life; can destroy the window it is kept with from one of its
// own methods, as a window that closes itself does.
struct Owned {
  Owned(Interp& interp, std::shared_ptr<int> life) : tk(interp), token(std::move(life)) {}
  ~Owned() {
    // Calls from a destructor must be safe in every case: they work while the
    // interpreter stands and throw once it is gone.
    try {
      tk.call({"set", "::owned_destructor_ran", 1});
    } catch (const Error&) {
      after_interp = true;
    }
    if (flag != nullptr) *flag = after_interp ? 2 : 1;
  }
  void close_and_carry_on(const std::string& path) {
    tk.call({"destroy", path});
    // Still inside the object after its window went.
    value += 1;
  }
  Interp& tk;
  std::shared_ptr<int> token;
  int value = 41;
  bool after_interp = false;
  int* flag = nullptr;
};

TEST_F(TkWindow, NewWindowPathsAreFreshChildrenOfTheParent) {
  const std::string top = tk().new_window_path(".", "editor");
  EXPECT_EQ(top.rfind(".!editor", 0), 0u) << top;
  tk().call({"toplevel", top});
  const std::string inner = tk().new_window_path(top, "key");
  EXPECT_EQ(inner.rfind(top + ".!key", 0), 0u) << inner;
  EXPECT_NE(tk().new_window_path(".", "editor"), top);
  // A name taken by someone else is skipped.
  const std::string next = tk().new_window_path(".", "x");
  const std::string taken = ".!x" + std::to_string(std::stoull(next.substr(3)) + 1);
  tk().call({"frame", taken});
  const std::string after = tk().new_window_path(".", "x");
  EXPECT_NE(after, taken);
  EXPECT_EQ(tk().call({"winfo", "exists", after}), "0");
}

TEST_F(TkWindow, KeptObjectLivesUntilIdleAfterItsWindowIsDestroyed) {
  auto token = std::make_shared<int>();
  tk().call({"toplevel", ".t"});
  tk().call({"frame", ".t.inner"});
  Owned& owned = tk().keep_with_window(".t", std::make_unique<Owned>(tk(), token));
  EXPECT_EQ(owned.value, 41);
  EXPECT_EQ(token.use_count(), 2);

  // A child going is not the window going.
  tk().call({"destroy", ".t.inner"});
  update();
  EXPECT_EQ(token.use_count(), 2);

  // Destroyed from inside one of its own methods: the method finishes on a
  // live object, which goes at the next idle moment.
  owned.close_and_carry_on(".t");
  EXPECT_EQ(owned.value, 42);
  EXPECT_EQ(token.use_count(), 2);
  update();
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(var("::owned_destructor_ran"), "1");
}

TEST_F(TkWindow, KeepingWithAMissingWindowFreesTheObjectAndThrows) {
  auto token = std::make_shared<int>();
  EXPECT_THROW(tk().keep_with_window(".nothing", std::make_unique<Owned>(tk(), token)), Error);
  EXPECT_EQ(token.use_count(), 1);
}

TEST(TkWindowTeardown, KeptObjectsGoWithTheInterpreterAndFindCallsRefused) {
  auto token = std::make_shared<int>();
  int open_state = 0;    // the object of a window still open at teardown
  int closed_state = 0;  // one whose window closed, not yet at idle
  {
    Interp tk;
    tk.call({"toplevel", ".open"});
    tk.call({"toplevel", ".closed"});
    tk.keep_with_window(".open", std::make_unique<Owned>(tk, token)).flag = &open_state;
    tk.keep_with_window(".closed", std::make_unique<Owned>(tk, token)).flag = &closed_state;
    tk.call({"destroy", ".closed"});
    EXPECT_EQ(token.use_count(), 3);
  }
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(open_state, 2);
  EXPECT_EQ(closed_state, 2);
}

}  // namespace
}  // namespace quorvel::tk
