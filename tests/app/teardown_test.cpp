// The key widget and the main window may be destroyed before or after their
// interpreter: before, they take their windows and images down; after, they
// touch nothing of it (the interpreter's memory is junk by then).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/blackjack_app.h"
#include "app/rounded_button.h"
#include "support/short_lived_interp.h"
#include "support/temp_home.h"
#include "tk/tk.h"

namespace quorvel::app {
namespace {

using testing::ShortLivedInterp;

TEST(Teardown, KeyGoesBeforeOrAfterItsInterpreter) {
  for (const bool key_first : {true, false}) {
    SCOPED_TRACE(key_first ? "key first" : "interpreter first");
    int presses = 0;
    ShortLivedInterp tk;
    auto key = std::make_unique<RoundedButton>(*tk, ".", "A", [&] { ++presses; });
    auto idle_key = std::make_unique<RoundedButton>(*tk, ".", "B", nullptr);
    tk->call({"pack", key->path(), idle_key->path()});
    tk->update();
    // Left pending at the end: the restore of a flash, and a first paint.
    key->flash();
    auto fresh = std::make_unique<RoundedButton>(*tk, ".", "C", nullptr);
    const std::string path = key->path();
    if (key_first) {
      key.reset();
      idle_key.reset();
      fresh.reset();
      EXPECT_EQ(tk->call({"winfo", "children", "."}), "");
      tk->call({"after", 150});
      tk->update();  // nothing pending may reach a destroyed key
      tk.end();
    } else {
      tk.end();
      key.reset();
      idle_key.reset();
      fresh.reset();
    }
    EXPECT_EQ(presses, 1);
  }
}

TEST(Teardown, MainWindowGoesBeforeOrAfterItsInterpreter) {
  for (const bool app_first : {true, false}) {
    SCOPED_TRACE(app_first ? "app first" : "interpreter first");
    testing::TempHome home;
    ShortLivedInterp tk;
    auto app = std::make_unique<BlackjackApp>(*tk);
    tk->update();
    app->_card_clicked(4);
    app->_card_buttons.at(9)->flash();  // its restore still pending
    const std::string icon = app->_icon_img;
    if (app_first) {
      app.reset();
      EXPECT_EQ(tk->call({"winfo", "children", "."}), "");
      EXPECT_EQ(tk->call({"lsearch", "-exact", tk->call_obj({"image", "names"}), icon}), "-1");
      tk->call({"after", 150});
      tk->update();
      tk.end();
    } else {
      tk.end();
      app.reset();
    }
  }
}

}  // namespace
}  // namespace quorvel::app
