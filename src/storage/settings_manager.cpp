// The settings store: one JSON object in ~/.quorvel/settings.json, read once
// and rewritten whole at each save.
#include "storage/settings_manager.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <pwd.h>
#include <unistd.h>

#include "storage/file_io.h"

namespace quorvel::storage {

namespace fs = std::filesystem;

namespace {

fs::path home_folder() {
  if (const char* home = std::getenv("HOME")) {
    // An empty HOME names the root folder, as it does for the shell's "~".
    return *home != '\0' ? fs::path(home) : fs::path("/");
  }
  const passwd* user = ::getpwuid(::getuid());
  if (user == nullptr || user->pw_dir == nullptr || *user->pw_dir == '\0') {
    throw std::runtime_error("no home folder: HOME is not set and the user database has no entry");
  }
  return fs::path(user->pw_dir);
}

}  // namespace

fs::path SETTINGS_DIR() { return home_folder() / ".quorvel"; }

fs::path SETTINGS_FILE() { return SETTINGS_DIR() / "settings.json"; }

void ensure_settings_dir() { make_folder(SETTINGS_DIR()); }

SettingsManager::SettingsManager() {
  ensure_settings_dir();
  _load();
}

Json SettingsManager::get(std::string_view key, Json fallback) const {
  if (const Json* value = _data.find(key)) return *value;
  return fallback;
}

void SettingsManager::set(std::string_view key, Json value) { _data.set(std::string(key), std::move(value)); }

void SettingsManager::save() const { replace_file(SETTINGS_FILE(), write_json(Json(_data))); }

void SettingsManager::_load() {
  // Any file that cannot give an object leaves the settings empty without a
  // message; the next save() replaces it.
  const fs::path path = SETTINGS_FILE();
  try {
    if (!file_exists(path)) return;
  } catch (const std::system_error&) {
    return;
  }
  const std::optional<std::string> text = try_read_file(path);
  if (!text) return;
  std::optional<Json> document = parse_json(*text);
  if (document && document->is<JsonObject>()) _data = document->as<JsonObject>();
}

}  // namespace quorvel::storage
