// Calls go to Tcl as separate words: data never becomes script, errors come
// back as tk::Error, and calls act at global level at any callback depth.
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

// The tests hand word lists to tk().call() and read the values back through Tcl, so a text is
// compared after a round trip. Some of the texts are bait: were a word evaluated, touch would
// leave a file named pwned, which pwned() looks for once the calls are done. Other tests check the
// Obj conversions directly, and the static_asserts settle at compile time which C++ types can
// become a word at all.
class TkCall : public testing::GuiTest {
 protected:
  bool pwned() {
    return std::filesystem::exists("pwned") || std::filesystem::exists(home() / "pwned");
  }
};

// Texts a script-building layer would run, split or choke on.
const std::vector<std::string> kHostileTexts = {
    "[exec touch pwned]", "$env(HOME)", "{unbalanced", "close}", "a; exec touch pwned",
    "\"quoted\"",         "back\\slash", "two words",   "line\nbreak", "",
};

TEST_F(TkCall, WidgetOptionsShowDataAsWritten) {
  tk().call({"menu", ".m", "-tearoff", 0});
  for (const std::string& text : kHostileTexts) {
    SCOPED_TRACE(text);
    tk().call({"label", ".l", "-text", text});
    // The menu is not rebuilt between texts, so entries pile up and the index "end" picks the one
    // just added.
    tk().call({".m", "add", "command", "-label", text});
    tk().call({"wm", "title", ".", text});
    update();
    EXPECT_EQ(cget(".l", "-text"), text);
    EXPECT_EQ(tk().call({".m", "entrycget", "end", "-label"}), text);
    EXPECT_EQ(tk().call({"wm", "title", "."}), text);
    tk().call({"set", "::data", text});
    EXPECT_EQ(var("::data"), text);
    // Tk refuses a second window with the same path, so .l has to go before the next text creates
    // it again.
    tk().call({"destroy", ".l"});
  }
  EXPECT_FALSE(pwned());
}

TEST_F(TkCall, ListsKeepTheirWords) {
  // The family name contains a space. Kept as one element, the font has three words; split again
  // as plain text it would have four.
  Obj font = Obj::list({"Helvetica Neue", 14, "bold"});
  tk().call({"label", ".l", "-font", font});
  std::vector<Obj> words = tk().call_obj({".l", "cget", "-font"}).elements();
  ASSERT_EQ(words.size(), 3U);
  EXPECT_EQ(words[0].str(), "Helvetica Neue");
  EXPECT_EQ(words[1].to_int(), 14);
  EXPECT_EQ(words[2].str(), "bold");

  // The inner list must arrive as one element of the outer one and still split into "a b" and 2.5
  // when asked for its own elements.
  std::vector<Obj> nested = Obj::list({"[exec touch pwned]", Obj::list({"a b", 2.5})}).elements();
  ASSERT_EQ(nested.size(), 2U);
  EXPECT_EQ(nested[0].str(), "[exec touch pwned]");
  EXPECT_EQ(nested[1].elements()[0].str(), "a b");
  EXPECT_DOUBLE_EQ(nested[1].elements()[1].to_double(), 2.5);
  EXPECT_FALSE(pwned());
}

TEST_F(TkCall, ValueConversions) {
  EXPECT_EQ(Obj(42).str(), "42");
  // 3000000000 lies above 2147483647, so a detour through a signed 32-bit int would change it.
  EXPECT_EQ(Obj(std::size_t{3000000000}).str(), "3000000000");
  EXPECT_EQ(Obj(-5L).to_int(), -5);
  EXPECT_EQ(Obj(true).str(), "1");
  EXPECT_DOUBLE_EQ(Obj(2.5).to_double(), 2.5);
  EXPECT_EQ(Obj(-7LL).to_int(), -7);
  // Text is read by Tcl's rules for numbers and booleans, hence hexadecimal 0x10 as 16, and yes
  // and off as truth values.
  EXPECT_EQ(Obj("0x10").to_int(), 16);
  EXPECT_TRUE(Obj("yes").to_bool());
  EXPECT_FALSE(Obj("off").to_bool());
  EXPECT_EQ(Obj().str(), "");
  // An empty value is a list of no elements, not a list holding one empty word.
  EXPECT_TRUE(Obj().elements().empty());
  EXPECT_THROW((void)Obj("twelve").to_int(), Error);
  EXPECT_THROW((void)Obj("1.5x").to_double(), Error);
  EXPECT_THROW((void)Obj("maybe").to_bool(), Error);
  // Building an Obj from any of these texts succeeds; the error comes only when the text is read
  // as a type it does not fit, here a list with an open brace.
  EXPECT_THROW((void)Obj("{a").elements(), Error);
}

// A character is no word: Obj('x') would be the text "120". Every other
// integer type is a number.
static_assert(!std::is_constructible_v<Obj, char>);
static_assert(!std::is_constructible_v<Obj, signed char>);
static_assert(!std::is_constructible_v<Obj, unsigned char>);
static_assert(!std::is_constructible_v<Obj, const char&>);
static_assert(!std::is_constructible_v<Obj, wchar_t>);
static_assert(!std::is_constructible_v<Obj, char8_t>);
static_assert(!std::is_constructible_v<Obj, char16_t>);
static_assert(!std::is_constructible_v<Obj, char32_t>);
// Implicit conversion is what a braced word list relies on, so it is checked apart from explicit
// construction.
static_assert(!std::is_convertible_v<char, Obj>);
// The refusal of characters must not take the small integer types or bool with it.
static_assert(std::is_constructible_v<Obj, short>);
static_assert(std::is_constructible_v<Obj, unsigned short>);
static_assert(std::is_constructible_v<Obj, unsigned>);
static_assert(std::is_constructible_v<Obj, std::size_t>);
static_assert(std::is_constructible_v<Obj, bool>);

TEST_F(TkCall, UnsignedValuesBeyondTclsIntegersAreRefused) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  // The largest signed value is the last one accepted; one more, 9223372036854775808, would turn
  // negative if it were simply cast to long long.
  EXPECT_EQ(Obj(static_cast<unsigned long long>(kMax)).str(), "9223372036854775807");
  EXPECT_EQ(Obj(static_cast<std::size_t>(kMax)).to_int(), kMax);
  EXPECT_EQ(Obj(std::numeric_limits<unsigned>::max()).str(), "4294967295");
  EXPECT_EQ(Obj(std::numeric_limits<long>::min()).str(), "-9223372036854775808");
  for (const unsigned long long big :
       {static_cast<unsigned long long>(kMax) + 1, std::numeric_limits<unsigned long long>::max()}) {
    SCOPED_TRACE(big);
    // unsigned long and unsigned long long are distinct types even where both have 64 bits, so
    // each needs its own check.
    EXPECT_THROW(Obj{big}, Error);
    EXPECT_THROW(Obj{static_cast<std::size_t>(big)}, Error);
    EXPECT_THROW(Obj{static_cast<unsigned long>(big)}, Error);
  }
}

TEST_F(TkCall, FailedCallThrowsTclMessage) {
  struct Case {
    std::vector<Obj> words;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"no_such_command", "x"}, "invalid command name \"no_such_command\""},
      {{"label", ".l", "-bogus", 1}, "unknown option \"-bogus\""},
      {{".nowhere", "cget", "-text"}, "invalid command name \".nowhere\""},
      {{"expr", "1 +"}, "missing operand at _@_\nin expression \"1 +_@_\""},
      {{"error", "[exec touch pwned]"}, "[exec touch pwned]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      tk().call(c.words);
      // Reached only when the call returns normally; without it a missing error would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      // errorInfo: the message, then where Tcl was when it failed.
      EXPECT_EQ(e.error_info().rfind(c.message + "\n", 0), 0U) << e.error_info();
    }
    // The failure leaves nothing behind for the next call.
    EXPECT_EQ(tk().call({"set", "::ok", "fine"}), "fine");
  }
  EXPECT_THROW(tk().call(std::vector<Obj>{}), Error);
  EXPECT_FALSE(pwned());
}

TEST_F(TkCall, CallsActAtGlobalLevelInsideProcs) {
  // Called from inside a proc with a local x, the command's call must still
  // set the global x.
  Command inner = tk().create_command([this] { tk().call({"set", "x", "global"}); });
  tk().call({"proc", "::probe", "", "set x local; " + inner.name() + "; return $x"});
  // The proc sets its own x to "local", runs the command, then returns its x. Had the call acted
  // in the proc's frame, this would give "global" and ::x would not be set.
  EXPECT_EQ(tk().call({"::probe"}), "local");
  EXPECT_EQ(var("::x"), "global");
}

TEST_F(TkCall, MessageBoxPassesItsFieldsAsWords) {
  Args seen;
  Command recorder = tk().create_command_returning([&](const Args& args) {
    seen = args;
    return std::string("no");
  });
  // The alias puts the recorder in place of Tk's dialog, so no window waits for a click and the
  // words land in seen.
  tk().call({"interp", "alias", "", "::tk_messageBox", "", recorder.name()});

  MessageBox box;
  box.icon = "warning";
  box.type = "yesno";
  box.title = "Strategy Limit";
  box.message = "[exec touch pwned] $env(HOME)";
  box.parent = ".";
  EXPECT_EQ(tk().message_box(box), "no");
  EXPECT_EQ(seen, (Args{"-icon", "warning", "-type", "yesno", "-title", "Strategy Limit",
                        "-message", "[exec touch pwned] $env(HOME)", "-parent", "."}));

  // Empty fields are left out, not passed as empty words.
  MessageBox sparse;
  sparse.message = "hello";
  // Clearing type must drop the option name together with its value. The icon is left at its
  // default, which the expected words show to be "info".
  sparse.type = "";
  tk().message_box(sparse);
  EXPECT_EQ(seen, (Args{"-icon", "info", "-message", "hello"}));
  EXPECT_FALSE(pwned());
}

}  // namespace
}  // namespace quorvel::tk
