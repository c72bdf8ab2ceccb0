// Settings texts reach the main window's entries whole and go back into
// settings.json whole, also when they hold characters Tk's own form stores
// differently (NUL, characters above U+FFFF).
#include <string>

#include <gtest/gtest.h>

#include "app/blackjack_app.h"
#include "app_fixture.h"
#include "storage/json.h"
#include "support/temp_home.h"

namespace quorvel::app {
namespace {

using namespace std::string_literals;

class SettingsTextTest : public testing::AppTest {
 protected:
  // press(): a key press on `path` once it has the keyboard focus, which the
  // X server shares with every other program on it.
  void press(const std::string& path, const std::string& sequence) {
    take_focus(path);
    ASSERT_EQ(tk().focus(), path);
    tk().call({"event", "generate", path, sequence});
    update();
  }
};

TEST_F(SettingsTextTest, DecksTextHoldingNulShowsAndCommitsWhole) {
  BlackjackApp& a = start(R"({"decks": "6\u00002", "unit_size": "1\u0000\ud83c\udca1"})");
  const std::string decks = "6\0" "2"s;
  const std::string unit = "1\0\U0001F0A1"s;
  EXPECT_EQ(tk().call({a._entry_decks, "get"}), decks);
  EXPECT_EQ(a._decks_var->get(), decks);
  EXPECT_EQ(tk().call({a._entry_unit, "get"}), unit);

  // Text added at the end lands after the NUL, and the commit keeps it all.
  tk().call({a._entry_decks, "insert", "end", "\0"s});
  press(a._entry_decks, "<KeyPress-Return>");
  EXPECT_EQ(stored("decks"), storage::Json(decks + "\0"s));
  EXPECT_NE(testing::read_bytes(settings_file()).find(R"("6\u00002\u0000")"), std::string::npos)
      << testing::read_bytes(settings_file());
  press(a._entry_unit, "<KeyPress-Return>");
  EXPECT_EQ(stored("unit_size"), storage::Json(unit));
}

}  // namespace
}  // namespace quorvel::app
