// Commands: arguments and results, C++ exceptions turned into Tcl errors and
// background errors, and the lifetime of the command and its closure.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "support/stderr_capture.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

using testing::StderrCapture;

// The tests register C++ closures as Tcl commands and reach them by direct call, button, event
// binding and after script, checking what comes back. Lifetime is measured with a shared_ptr token
// captured by value: use_count() is one for the test's own copy plus one for each closure still
// held, so a return to 1 proves the closures were freed. alive() gives the handle's view of the
// command, command_exists() that of Tcl.
class TkCommand : public testing::GuiTest {
 protected:
  bool command_exists(const std::string& name) {
    // For an unknown name, info commands returns an empty list instead of an error. It takes a
    // glob pattern, so the name must hold no pattern characters.
    return !tk().call({"info", "commands", name}).empty();
  }
};

TEST_F(TkCommand, PassesArgumentsAndReturnsResult) {
  Command join = tk().create_command_returning([](const Args& args) {
    std::string out;
    for (const std::string& a : args) out += "<" + a + ">";
    return out;
  });
  // The angle brackets make word borders visible: "a b" stays within one pair, and the empty word
  // still shows up as "<>".
  EXPECT_EQ(tk().call({join.name(), "a b", "[exec touch pwned]", ""}),
            "<a b><[exec touch pwned]><>");

  Args seen;
  Command record = tk().create_command([&](const Args& args) { seen = args; });
  // A closure without a result gives Tcl the empty string, and numbers reach it as text.
  EXPECT_EQ(tk().call({record.name(), 1, 2.5}), "");
  EXPECT_EQ(seen, (Args{"1", "2.5"}));

  int clicks = 0;
  Command click = tk().create_command([&] { ++clicks; });
  tk().call({"button", ".b", "-command", click.name()});
  tk().call({".b", "invoke"});
  tk().call({".b", "invoke"});
  EXPECT_EQ(clicks, 2);
}

TEST_F(TkCommand, NamesAreUniqueAndQualified) {
  Command a = tk().create_command([] {});
  Command b = tk().create_command([] {});
  EXPECT_NE(a.name(), b.name());
  // rfind with position 0 matches only at the start. The leading :: makes the name resolve the
  // same way from any namespace.
  EXPECT_EQ(a.name().rfind("::quorvel::", 0), 0U) << a.name();
  EXPECT_TRUE(command_exists(a.name()));
}

TEST_F(TkCommand, ExceptionBecomesTclError) {
  Command fails = tk().create_command([] { throw std::runtime_error("no strategy"); });
  // An int has no what() to take a message from, so for this one only the type of the resulting
  // error is checked.
  Command odd = tk().create_command([] { throw 42; });
  tk().call({"button", ".b", "-command", fails.name()});
  try {
    // The exception crosses Tcl on its way: the closure throws, the button's invoke fails with a
    // Tcl error, and call() throws that as Error.
    tk().call({".b", "invoke"});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "no strategy");
    EXPECT_NE(e.error_info().find(fails.name()), std::string::npos) << e.error_info();
  }
  EXPECT_THROW(tk().call({odd.name()}), Error);
  // Still registered and usable after failing.
  EXPECT_TRUE(fails.alive());
  // A second throw is the wanted outcome here: it shows that the closure ran again.
  EXPECT_THROW(tk().call({fails.name()}), Error);
}

TEST_F(TkCommand, ErrorInBindingGoesToStderrAndLoopGoesOn) {
  int next = 0;
  Command fails = tk().create_command([] { throw std::runtime_error("binding blew up"); });
  Command counts = tk().create_command([&] { ++next; });
  tk().call({"bind", ".", "<<Fail>>", fails.name()});
  tk().call({"bind", ".", "<<TclFail>>", "no_such_command_here"});
  tk().call({"bind", ".", "<<Next>>", counts.name()});
  update();

  StderrCapture capture;
  // Failing and working events alternate, so a count of 2 for <<Next>> means the queue went on
  // after each kind of failure.
  for (const char* event : {"<<Fail>>", "<<TclFail>>", "<<Next>>", "<<Fail>>", "<<Next>>"}) {
    // With -when tail the event is only queued. It is handled in the update() below, where no
    // caller is left to receive the error.
    tk().call({"event", "generate", ".", event, "-when", "tail"});
  }
  update();
  const std::string err = capture.text();
  EXPECT_EQ(next, 2);
  EXPECT_NE(err.find("binding blew up"), std::string::npos) << err;
  EXPECT_NE(err.find("invalid command name \"no_such_command_here\""), std::string::npos) << err;
  // errorInfo comes along: it names the failing command.
  EXPECT_NE(err.find(fails.name()), std::string::npos) << err;
  // Tk's own bgerror dialog never opened.
  EXPECT_EQ(children("."), std::vector<std::string>{});
}

TEST_F(TkCommand, ErrorInAfterScriptGoesToStderr) {
  Command fails = tk().create_command([] { throw std::runtime_error("timer script failed"); });
  StderrCapture capture;
  // An idle script has no caller either, so its error can only be reported in the background.
  tk().call({"after", "idle", fails.name()});
  update();
  EXPECT_NE(capture.text().find("timer script failed"), std::string::npos) << capture.text();
}

TEST_F(TkCommand, HandleDeletesCommandAndClosure) {
  auto token = std::make_shared<int>();
  Command cmd = tk().create_command([token] {});
  const std::string name = cmd.name();
  EXPECT_EQ(token.use_count(), 2);

  // Moving hands over the same command under the same name, so scripts that already hold the name
  // keep working.
  Command moved = std::move(cmd);
  EXPECT_FALSE(cmd.alive());  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_TRUE(moved.alive());
  EXPECT_EQ(moved.name(), name);

  moved.reset();
  EXPECT_FALSE(moved.alive());
  EXPECT_FALSE(command_exists(name));
  EXPECT_EQ(token.use_count(), 1);
  moved.reset();  // twice is harmless

  {
    // Leaving the scope must free the closure just as reset() does.
    Command scoped = tk().create_command([token] {});
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);

  // Move assignment drops the command the target held.
  Command target = tk().create_command([token] {});
  const std::string old_name = target.name();
  // The new closure holds no token, so the count falls from 2 to 1 as soon as the old command is
  // gone.
  target = tk().create_command([] {});
  EXPECT_FALSE(command_exists(old_name));
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TkCommand, DeletedByTclFreesClosure) {
  auto token = std::make_shared<int>();
  Command cmd = tk().create_command([token] {});
  // Renaming a command to the empty string is how Tcl deletes it. The handle has to notice a
  // deletion it did not start.
  tk().call({"rename", cmd.name(), ""});
  EXPECT_FALSE(cmd.alive());
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TkCommand, OwnerWindowDestructionDeletesCommand) {
  auto token = std::make_shared<int>();
  tk().call({"toplevel", ".top"});
  tk().call({"frame", ".top.f"});
  Command on_top = tk().create_command([token] {}, ".top");
  Command on_child = tk().create_command([token] {}, ".top.f");
  Command unowned = tk().create_command([token] {});
  // One for the test and one for each of the three closures. Destroying .top frees two of them,
  // which leaves 2: the test and the unowned command.
  EXPECT_EQ(token.use_count(), 4);

  tk().call({"destroy", ".top"});  // the child goes with it
  EXPECT_FALSE(on_top.alive());
  EXPECT_FALSE(on_child.alive());
  EXPECT_TRUE(unowned.alive());
  EXPECT_EQ(token.use_count(), 2);
  on_top.reset();  // after the window took the command: nothing left to do
}

TEST_F(TkCommand, BindRunsOnTheEventAndGoesWithTheWindow) {
  auto token = std::make_shared<int>();
  int runs = 0;
  tk().call({"frame", ".f", "-width", 10, "-height", 10});
  tk().call({"pack", ".f"});
  update();
  // The steps 1 and 10 tell the outcomes apart: 11 would mean both bindings ran, 1 only the first.
  Command first = tk().bind(".f", "<<Ping>>", [&runs, token] { runs += 1; });
  Command second = tk().bind(".f", "<<Ping>>", [&runs, token] { runs += 10; });
  tk().call({"event", "generate", ".f", "<<Ping>>"});
  update();
  EXPECT_EQ(runs, 10);  // the later binding replaced the earlier one

  tk().call({"destroy", ".f"});
  EXPECT_FALSE(first.alive());
  EXPECT_FALSE(second.alive());
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TkCommand, HandleGoingFirstLeavesOwnerWindowAlone) {
  auto token = std::make_shared<int>();
  int runs = 0;
  tk().call({"frame", ".f"});
  Command early = tk().create_command([token] {}, ".f");
  Command later = tk().create_command([&runs] { ++runs; }, ".f");
  // Once early is gone, .f must still own later: that command keeps working and is deleted with
  // the window.
  early.reset();
  EXPECT_EQ(token.use_count(), 1);
  tk().call({later.name()});
  EXPECT_EQ(runs, 1);
  tk().call({"destroy", ".f"});
  EXPECT_FALSE(later.alive());
}

TEST_F(TkCommand, CommandMayDestroyItsOwnWindow) {
  auto token = std::make_shared<int>();
  tk().call({"toplevel", ".w"});
  tk().call({"button", ".w.b"});
  std::string after;
  Command close = tk().create_command(
      [this, token, &after] {
        // Destroying .w takes .w.b with it, the owner of this command, so the command is deleted
        // while its closure is still running.
        tk().call({"destroy", ".w"});
        // The closure must survive its own deletion until it returns.
        after = "ran on, token shared by " + std::to_string(token.use_count());
      },
      ".w.b");
  tk().call({".w.b", "configure", "-command", close.name()});
  tk().call({".w.b", "invoke"});
  // Two owners are the test and the running closure; 1 would mean the captures were freed too
  // early. After the return the count does drop to 1.
  EXPECT_EQ(after, "ran on, token shared by 2");
  EXPECT_FALSE(close.alive());
  EXPECT_FALSE(exists(".w"));
  EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TkCommand, UnknownOwnerWindowThrows) {
  auto token = std::make_shared<int>();
  // The closure already exists when the owner turns out to be missing, so the failed creation must
  // free it as well.
  EXPECT_THROW((void)tk().create_command([token] {}, ".missing"), Error);
  EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace quorvel::tk
