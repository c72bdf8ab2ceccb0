// AppTest: the fixture of the tests that drive the real main window. On top
// of GuiTest it owns the BlackjackApp (gone before the interpreter) and reads
// and writes the settings folder's files with plain file I/O, so a fault in
// the app's own file code cannot hide in a test's setup or checks.
//
//   TEST_F(AppTest, Example) {
//     write_strategies("Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n");  // before the build
//     app()._load_strategy("Hi-Lo");
//     EXPECT_EQ(stored("current_strategy"), storage::Json("Hi-Lo"));
//   }
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/blackjack_app.h"
#include "storage/json.h"
#include "support/gui_fixture.h"

namespace quorvel::testing {

// The Red Seven card values, A, 2..9, 10; doubles hold each one exactly.
inline constexpr std::array<double, 10> kRedSevenValues{-1, 1, 1, 1, 1, 1, 0.5, 0, 0, -1};

class AppTest : public GuiTest {
 protected:
  void TearDown() override;

  // app(): the main window, built on first use so a test can prepare HOME.
  app::BlackjackApp& app();
  // start(): the first build, on a settings file holding `settings_json`
  // when given, with its pending events processed.
  app::BlackjackApp& start(std::optional<std::string_view> settings_json = std::nullopt);
  // end_app(): the app object goes now rather than at TearDown.
  void end_app();

  [[nodiscard]] std::filesystem::path settings_dir() const;
  [[nodiscard]] std::filesystem::path settings_file() const;
  // stored(): a key of settings.json as it is on disk now; nullopt when the
  // file is missing, is no JSON object, or lacks the key.
  [[nodiscard]] std::optional<storage::Json> stored(std::string_view key) const;
  void write_settings(std::string_view text) const;
  void write_strategies(std::string_view text) const;

  // use_strategy(): makes a strategy of that count type code the loaded one.
  void use_strategy(std::string cc_type, const std::array<double, 10>& values = kRedSevenValues);
  // strip(): the texts of the LAST 10 strip, left to right.
  std::vector<std::string> strip();
  // packed(): the windows `pack` manages in `path`, in packing order.
  std::vector<std::string> packed(const std::string& path);
  // options(): a Tcl option list ("-row 0 -column 1 ...") as a map.
  std::map<std::string, std::string> options(const std::string& tcl_list);

 private:
  std::unique_ptr<app::BlackjackApp> app_;
};

}  // namespace quorvel::testing
