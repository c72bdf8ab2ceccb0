// Texts cross the Tk layer whole: NUL, characters above U+FFFF and Tcl's
// special characters go into real widgets, variables, command arguments,
// results and error messages, and come back exactly as they went in.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "support/stderr_capture.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

using namespace std::string_literals;

// Raw UTF-8 given to Tk loses everything after a NUL in an entry or a text
// widget; a character above U+FFFF that Tcl holds raw breaks its string
// commands. Tcl's special characters must stay plain characters.
const std::vector<std::string> kTexts = {
    "a\0b"s,
    "\U0001F0A1",  // playing card ace of spades
    "\uFFFF",
    "\U0010FFFF",
    "[exec touch x]",
    "$env(HOME)",
    "{",
    "\"",
    "trailing\\",
    "\0"s,
    "\0lead and trail\0"s,
    "all \U0001F0A1\0{\"$env(HOME)[exec touch x]\\"s,
};

class TkWholeText : public testing::GuiTest {
 protected:
  bool touched() {
    return std::filesystem::exists("x") || std::filesystem::exists(home() / "x");
  }
};

TEST_F(TkWholeText, LabelEntryAndTextWidgetGiveEveryTextBack) {
  StringVar shown(tk());
  tk().call({"label", ".l"});
  tk().call({"label", ".lv", "-textvariable", shown.name()});
  tk().call({"entry", ".e", "-textvariable", shown.name()});
  tk().call({"entry", ".typed"});
  tk().call({"text", ".t"});
  tk().call({"canvas", ".c"});
  tk().call({"pack", ".l", ".lv", ".e", ".typed", ".t", ".c"});
  const std::string item = tk().call({".c", "create", "text", 10, 10});
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    tk().call({".l", "configure", "-text", text});
    shown.set(text);
    tk().call({".typed", "delete", 0, "end"});
    tk().call({".typed", "insert", 0, text});
    tk().call({".t", "delete", "1.0", "end"});
    tk().call({".t", "insert", "1.0", text});
    tk().call({".c", "itemconfigure", item, "-text", text});
    update();  // drawn too, not only stored
    EXPECT_EQ(cget(".l", "-text"), text);
    EXPECT_EQ(cget(".lv", "-text"), text);
    EXPECT_EQ(tk().call({".e", "get"}), text);
    EXPECT_EQ(tk().call({".typed", "get"}), text);
    EXPECT_EQ(tk().call({".t", "get", "1.0", "end-1c"}), text);
    EXPECT_EQ(tk().call({".c", "itemcget", item, "-text"}), text);
    EXPECT_EQ(shown.get(), text);
  }
  // What the user types into the entry reaches its variable whole.
  shown.set("");
  tk().call({".e", "insert", "end", "\0\U0001F0A1"s});
  EXPECT_EQ(shown.get(), "\0\U0001F0A1"s);
  EXPECT_FALSE(touched());
}

TEST_F(TkWholeText, TclStringCommandsWorkOnTheseTexts) {
  // On the raw four bytes Tcl 8.6.13's `string toupper` wrote past its
  // buffer; on raw UTF-8 it also stopped at the NUL.
  EXPECT_EQ(tk().call({"string", "toupper", "a\U0001F0A1b\0c"s}), "A\U0001F0A1B\0C"s);
  EXPECT_EQ(tk().call({"string", "index", "a\0b"s, 1}), "\0"s);
  EXPECT_EQ(tk().call({"string", "length", "a\0b"s}), "3");
  EXPECT_EQ(tk().call({"string", "map", Obj::list({"\0"s, "\U0010FFFF"}), "x\0y"s}),
            "x\U0010FFFFy");
  // Tcl 8.6 counts a character above U+FFFF as two halves; a half cut off
  // alone (by an index, or an entry deleting one of "its" characters) is no
  // text and reads as U+FFFD.
  EXPECT_EQ(tk().call({"string", "length", "\U0001F0A1"}), "2");
  EXPECT_EQ(tk().call({"string", "index", "\U0001F0A1", 0}), "\uFFFD");
  tk().call({"entry", ".e"});
  tk().call({".e", "insert", 0, "\U0001F0A1z"});
  tk().call({".e", "delete", 0});
  EXPECT_EQ(tk().call({".e", "get"}), "\uFFFDz");
}

TEST_F(TkWholeText, CommandArgumentsResultsAndErrorsComeBackWhole) {
  Args seen;
  Command echo = tk().create_command_returning([&](const Args& args) {
    seen = args;
    return args.empty() ? std::string() : args.front();
  });
  std::string thrown;
  // Error, since what() of any exception ends at a NUL.
  Command fails = tk().create_command([&] { throw Error(thrown); });
  Command nested = tk().create_command([&](const Args& args) { tk().call({"error", args.at(0)}); });
  tk().call({"button", ".b"});
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(tk().call({echo.name(), text, "second"}), text);
    EXPECT_EQ(seen, (Args{text, "second"}));

    // A list built in C++ runs as a command from Tk, words kept.
    tk().call({".b", "configure", "-command", Obj::list({echo.name(), text})});
    tk().call({".b", "invoke"});
    EXPECT_EQ(seen, Args{text});

    try {
      tk().call({"error", text});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), text);
      EXPECT_EQ(e.error_info().substr(0, text.size() + 1), text + "\n");
    }
    // A C++ handler's exception becomes the Tcl error, and a failed call
    // inside a handler passes its whole message on.
    thrown = "handler: " + text;
    try {
      tk().call({fails.name()});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), thrown);
    }
    try {
      tk().call({nested.name(), text});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), text);
    }
    // Caught inside Tcl: the message as a Tcl value.
    tk().call({"catch", Obj::list({fails.name()}), "::caught"});
    EXPECT_EQ(var("::caught"), thrown);
  }
  EXPECT_FALSE(touched());
}

TEST_F(TkWholeText, BackgroundErrorsReportTheWholeMessage) {
  testing::StderrCapture capture;
  for (const std::string& text : kTexts) {
    tk().call({"after", 0, Obj::list({"error", "bg<" + text + ">"})});
  }
  tk().after_idle([] { throw Error("idle<\0\U0001F0A1>"s); });
  wait_ms(50);
  const std::string err = capture.text();
  for (const std::string& text : kTexts) {
    EXPECT_NE(err.find("bg<" + text + ">"), std::string::npos) << ::testing::PrintToString(text);
  }
  EXPECT_NE(err.find("idle<\0\U0001F0A1>"s), std::string::npos) << err;
}

}  // namespace
}  // namespace quorvel::tk
