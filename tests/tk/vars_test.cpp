// StringVar / BoolVar: values both ways, links to widgets, unset at the end.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

// The variables are checked from both sides: a value set in C++ is read back through Tcl, and one
// set by a script or widget is read through get(). The Tcl variable holds the value and name() is
// the link to it, so widgets given that name follow without further calls. Its existence is tied
// to the C++ object, which the last tests check with var_exists() and with a script that unsets it
// early.
class TkVars : public testing::GuiTest {
 protected:
  bool var_exists(const std::string& name) {
    return tk().call_obj({"info", "exists", name}).to_bool();
  }
};

TEST_F(TkVars, StringVarRoundTrip) {
  StringVar v(tk(), "8");
  EXPECT_EQ(v.get(), "8");
  EXPECT_EQ(var(v.name()), "8");
  for (const std::string text : {"", "[exec touch pwned]", "$env(HOME)", "a b {c", "Red Seven"}) {
    v.set(text);
    EXPECT_EQ(var(v.name()), text);
    // The added "!" makes the Tcl value differ from the one set in C++, so a get() that returned a
    // remembered copy would fail.
    tk().call({"set", v.name(), text + "!"});
    EXPECT_EQ(v.get(), text + "!");
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(TkVars, StringVarDrivesLinkedWidgets) {
  StringVar v(tk(), "10");
  tk().call({"entry", ".e", "-textvariable", v.name()});
  tk().call({"label", ".l", "-textvariable", v.name()});
  EXPECT_EQ(tk().call({".e", "get"}), "10");
  v.set("25");
  EXPECT_EQ(tk().call({".e", "get"}), "25");
  EXPECT_EQ(cget(".l", "-text"), "25");
  // Editing the entry writes through the link: "25" with "0" at the end becomes "250" in the
  // variable.
  tk().call({".e", "insert", "end", "0"});
  EXPECT_EQ(v.get(), "250");
}

TEST_F(TkVars, BoolVarReadsTclBooleans) {
  BoolVar b(tk());
  EXPECT_FALSE(b.get());
  EXPECT_EQ(var(b.name()), "0");
  b.set(true);
  EXPECT_EQ(var(b.name()), "1");
  struct Case {
    const char* text;
    bool value;
  };
  // Any nonzero number counts as true in Tcl, hence the "2" beside the words.
  for (const Case c : {Case{"yes", true}, Case{"off", false}, Case{"true", true},
                       Case{"0", false}, Case{"2", true}, Case{"on", true}}) {
    tk().call({"set", b.name(), c.text});
    EXPECT_EQ(b.get(), c.value) << c.text;
  }
  // Tcl variables have no type, so the set itself succeeds and the error comes only when get()
  // reads the text as a boolean.
  tk().call({"set", b.name(), "maybe"});
  EXPECT_THROW((void)b.get(), Error);
}

TEST_F(TkVars, BoolVarFollowsCheckbutton) {
  BoolVar b(tk(), true);
  tk().call({"checkbutton", ".c", "-variable", b.name()});
  EXPECT_EQ(tk().call({"set", b.name()}), "1");
  // Each invoke flips the variable: it goes from 1 to 0, back to 1, and then to 0 through the menu
  // item.
  tk().call({".c", "invoke"});
  EXPECT_FALSE(b.get());
  tk().call({".c", "invoke"});
  EXPECT_TRUE(b.get());
  // A menu check item reads the same variable.
  tk().call({"menu", ".m"});
  tk().call({".m", "add", "checkbutton", "-label", "Red Seven", "-variable", b.name()});
  tk().call({".m", "invoke", "end"});
  EXPECT_FALSE(b.get());
}

TEST_F(TkVars, UnsetOnDestruction) {
  std::string string_name;
  std::string bool_name;
  {
    StringVar s(tk(), "x");
    BoolVar b(tk(), true);
    // The names are copied out because the objects are gone by the time the variables are looked
    // up.
    string_name = s.name();
    bool_name = b.name();
    EXPECT_NE(string_name, bool_name);
    EXPECT_TRUE(var_exists(string_name));
    EXPECT_TRUE(var_exists(bool_name));
  }
  EXPECT_FALSE(var_exists(string_name));
  EXPECT_FALSE(var_exists(bool_name));
}

TEST_F(TkVars, UnsetByScriptIsTolerated) {
  // Held by pointer so that the test can choose the moment of destruction.
  auto s = std::make_unique<StringVar>(tk(), "x");
  tk().call({"unset", s->name()});
  EXPECT_THROW((void)s->get(), Error);
  // Setting creates the variable anew under the same name, so the object stays usable after a
  // script removed it.
  s->set("back");
  EXPECT_EQ(s->get(), "back");
  tk().call({"unset", s->name()});
  s.reset();  // destroying an unset variable is fine
}

}  // namespace
}  // namespace quorvel::tk
