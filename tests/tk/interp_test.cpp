// The interpreter as a whole: start-up without a display, the main loop,
// focus, and teardown releasing every closure, also with handles that outlive
// the interpreter.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "support/scoped_env.h"
#include "support/stderr_capture.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

TEST(TkInterp, NoDisplayThrowsError) {
  struct Case {
    std::optional<std::string> display;
    std::string reason;  // part of Tk's message
  };
  for (const Case& c : {Case{std::nullopt, "no display name"},
                        Case{":9876", "couldn't connect to display"}}) {
    SCOPED_TRACE(c.reason);
    testing::ScopedEnv display("DISPLAY");
    display.set(c.display);
    try {
      Interp tk;
      ADD_FAILURE() << "Tk started without a display";
    } catch (const Error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("cannot start Tk"), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
  }
  // With the display back, Tk starts again in the same process.
  EXPECT_NO_THROW(Interp());
}

TEST(TkInterp, TeardownReleasesEveryClosure) {
  auto token = std::make_shared<int>();
  // Declared before the Interp so they outlive it, as members of an object
  // destroyed after the interpreter would.
  Command plain;
  Command owned;
  Command bound;
  Pending idle;
  Pending timer;
  std::unique_ptr<StringVar> text;
  std::unique_ptr<BoolVar> flag;
  {
    Interp tk;
    tk.call({"toplevel", ".t"});
    tk.call({"button", ".t.b"});
    plain = tk.create_command([token] {});
    owned = tk.create_command([token] {}, ".t.b");
    bound = tk.create_command([token] {}, ".");
    tk.call({"bind", ".t.b", "<Destroy>", bound.name()});
    idle = tk.after_idle([token] {});
    timer = tk.after(60000, [token] {});
    tk.after_idle([token] {});  // handle dropped: only the Interp can free it
    text = std::make_unique<StringVar>(tk, "x");
    flag = std::make_unique<BoolVar>(tk, true);
    tk.call({"checkbutton", ".t.c", "-variable", flag->name()});
    EXPECT_EQ(token.use_count(), 7);
  }
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_FALSE(plain.alive());
  EXPECT_FALSE(owned.alive());
  EXPECT_FALSE(bound.alive());
  EXPECT_FALSE(idle.pending());
  EXPECT_FALSE(timer.pending());
  EXPECT_THROW((void)text->get(), Error);
  EXPECT_THROW(flag->set(false), Error);
  // Handles of a gone interpreter do nothing harmful.
  plain.reset();
  idle.cancel();
  text.reset();
  flag.reset();
}

TEST(TkInterp, LifelineTellsWhetherTheInterpreterStands) {
  // What an object kept with a window sees when the teardown frees it.
  struct Probe {
    Lifeline life;
    int* seen;
    ~Probe() { *seen = life.alive() ? 1 : 0; }
  };
  EXPECT_FALSE(Lifeline().alive());
  Lifeline kept;
  int seen_by_probe = -1;
  {
    Interp tk;
    const Lifeline life = tk.lifeline();
    EXPECT_TRUE(life.alive());
    kept = life;
    tk.call({"toplevel", ".t"});
    tk.keep_with_window(".t", std::unique_ptr<Probe>(new Probe{tk.lifeline(), &seen_by_probe}));
    EXPECT_TRUE(kept.alive());
  }
  EXPECT_FALSE(kept.alive());
  EXPECT_EQ(seen_by_probe, 0);
  // Another interpreter is another life.
  Interp next;
  EXPECT_FALSE(kept.alive());
  EXPECT_TRUE(next.lifeline().alive());
}

TEST(TkInterp, CancelledCallbacksNeverRunAfterTeardown) {
  int runs = 0;
  {
    Interp tk;
    tk.after_idle([&runs] { ++runs; });
    tk.after(1, [&runs] { ++runs; });
  }
  // A new interpreter's event loop would run what the old one left queued.
  Interp next;
  next.after(20, [] {});
  next.call({"after", 40});
  next.update();
  EXPECT_EQ(runs, 0);
}

TEST(TkInterp, MainLoopEndsWhenMainWindowIsDestroyed) {
  Interp tk;
  int ticks = 0;
  tk.after(20, [&] { ++ticks; });
  tk.after(60, [&] { tk.call({"destroy", "."}); });
  tk.main_loop();
  EXPECT_EQ(ticks, 1);
}

TEST(TkInterp, QuitEndsTheMainLoopWithTheWindowsStanding) {
  Interp tk;
  tk.call({"toplevel", ".t"});
  int late = 0;
  tk.after(20, [&] {
    tk.quit();
    // Queued before the loop looks again: the loop must not run it.
    tk.after_idle([&] { ++late; });
  });
  tk.main_loop();
  EXPECT_EQ(late, 0);
  EXPECT_EQ(tk.call({"winfo", "exists", "."}), "1");
  EXPECT_EQ(tk.call({"winfo", "exists", ".t"}), "1");

  // The request is spent: the next loop runs until it is ended again.
  tk.after(20, [&] { tk.call({"destroy", "."}); });
  tk.main_loop();
  EXPECT_EQ(late, 1);
}

TEST(TkInterp, QuitBeforeTheLoopEndsItAtOnce) {
  Interp tk;
  bool ran = false;
  tk.after_idle([&] { ran = true; });
  tk.quit();
  tk.main_loop();
  EXPECT_FALSE(ran);
}

TEST(TkInterp, AppNameGivesTheMainWindowItsClass) {
  struct Case {
    std::string name, app_name, window_class;
  };
  for (const Case& c : {Case{"", "tk", "Tk"}, Case{"quorvel", "quorvel", "Quorvel"},
                        Case{"two words [x]", "two words [x]", "Two words [x]"}}) {
    SCOPED_TRACE(c.name);
    Interp tk(c.name);
    EXPECT_EQ(tk.call({"winfo", "class", "."}), c.window_class);
    // Another program on the display may hold the name: Tk then adds " #2".
    EXPECT_EQ(tk.call({"tk", "appname"}).rfind(c.app_name, 0), 0u);
    // Tk takes its options out of argv; none is left for anyone else.
    if (!c.name.empty()) {
      EXPECT_EQ(tk.call({"set", "argv"}), "");
    }
  }
}

TEST(TkInterp, BackgroundErrorDuringMainLoopDoesNotEndIt) {
  Interp tk;
  bool later = false;
  Command fails = tk.create_command([] { throw std::runtime_error("handler failed"); });
  tk.call({"after", 10, fails.name()});
  tk.after(10, [] { throw std::runtime_error("callback failed"); });
  // Tcl reports background errors at idle time: the end comes well after
  // them, also on a loaded machine.
  tk.after(300, [&] {
    later = true;
    tk.call({"destroy", "."});
  });
  testing::StderrCapture capture;
  tk.main_loop();
  const std::string err = capture.text();
  EXPECT_TRUE(later);
  EXPECT_NE(err.find("handler failed"), std::string::npos) << err;
  EXPECT_NE(err.find("callback failed"), std::string::npos) << err;
}

class TkFocus : public testing::GuiTest {};

TEST_F(TkFocus, ReportsFocusWindowOrEmpty) {
  EXPECT_EQ(tk().focus(), "");
  tk().call({"entry", ".e"});
  tk().call({"pack", ".e"});
  update();
  tk().call({"focus", "-force", ".e"});
  update();
  EXPECT_EQ(tk().focus(), ".e");
}

}  // namespace
}  // namespace quorvel::tk
