/*
 * Builds the main window on demand over the fixture's interpreter, and lets tests prepare files
 * before it and inspect files and widgets after it. The first app() call constructs the window, so
 * whatever the app should start on must be written earlier; start() enforces that order for
 * settings. The window is held in one pointer, which end_app() and TearDown() clear.
 */
#include "app_fixture.h"

#include <stdexcept>
#include <utility>

#include "support/temp_home.h"

namespace quorvel::testing {

void AppTest::TearDown() {
  app_.reset();  // the window goes before the interpreter
  GuiTest::TearDown();
}

app::BlackjackApp& AppTest::app() {
  if (!app_) app_ = std::make_unique<app::BlackjackApp>(tk());
  return *app_;
}

app::BlackjackApp& AppTest::start(std::optional<std::string_view> settings_json) {
  // Settings written after the build would not be what the app started on.
  if (app_) throw std::logic_error("AppTest::start() after the app was built");
  // An empty text still counts as given and writes an empty file; only nullopt leaves the file
  // untouched.
  if (settings_json) write_settings(*settings_json);
  app();
  update();
  return *app_;
}

// With the pointer null again, a later app() or start() builds a new window.
void AppTest::end_app() { app_.reset(); }

std::filesystem::path AppTest::settings_dir() const { return home() / ".quorvel"; }

std::filesystem::path AppTest::settings_file() const { return settings_dir() / "settings.json"; }

std::optional<storage::Json> AppTest::stored(std::string_view key) const {
  std::optional<storage::Json> doc = storage::parse_json(read_bytes(settings_file()));
  if (!doc || !doc->is<storage::JsonObject>()) return std::nullopt;
  const storage::Json* value = doc->as<storage::JsonObject>().find(key);
  if (value == nullptr) return std::nullopt;
  // Returned as a copy, because the pointer leads into the local document.
  return *value;
}

void AppTest::write_settings(std::string_view text) const { write_bytes(settings_file(), text); }

void AppTest::write_strategies(std::string_view text) const {
  write_bytes(settings_dir() / "strategies.txt", text);
}

// Only the loaded record changes: counts stay as they were until a reset, and no file is written.
void AppTest::use_strategy(std::string cc_type, const std::array<double, 10>& values) {
  app()._strategy = storage::StrategyRecord{"Test", std::move(cc_type), values};
}

std::vector<std::string> AppTest::strip() {
  std::vector<std::string> texts;
  for (const std::string& label : packed(app()._actions_frame)) texts.push_back(cget(label, "-text"));
  return texts;
}

std::vector<std::string> AppTest::packed(const std::string& path) {
  return list(tk().call({"pack", "slaves", path}));
}

std::map<std::string, std::string> AppTest::options(const std::string& tcl_list) {
  const std::vector<std::string> words = list(tcl_list);
  std::map<std::string, std::string> result;
  // A last word without a partner is dropped: "-row 0 -column" yields just -row. A repeated option
  // keeps its last value.
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) result[words[i]] = words[i + 1];
  return result;
}

}  // namespace quorvel::testing
