// The settings store: settings.json in the per-user folder ~/.quorvel.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "storage/json.h"

namespace quorvel::storage {

// SETTINGS_DIR(): the settings folder, the home folder joined with ".quorvel".
// The home folder is $HOME when set, else the user database's entry for the
// current user. Creates nothing. Throws std::runtime_error when no home folder
// can be determined.
[[nodiscard]] std::filesystem::path SETTINGS_DIR();

// SETTINGS_FILE(): SETTINGS_DIR() / "settings.json".
[[nodiscard]] std::filesystem::path SETTINGS_FILE();

// ensure_settings_dir(): creates SETTINGS_DIR() (one level; an existing folder
// is fine); throws std::system_error otherwise. Both stores call it.
void ensure_settings_dir();

// SettingsManager: reads settings.json once, serves get/set from memory and
// rewrites the whole file at each save().
//   SettingsManager settings;
//   settings.set("decks", "6"); settings.save();
class SettingsManager {
 public:
  // Creates the settings folder (throws when it cannot) and reads the file;
  // a missing or unusable file gives empty settings.
  SettingsManager();

  // get(): the value stored under `key`, or `fallback` when the key is absent.
  // A key stored as null gives null.
  [[nodiscard]] Json get(std::string_view key, Json fallback = nullptr) const;

  // set(): stores `value` under `key` in memory; writes nothing.
  void set(std::string_view key, Json value);

  // save(): writes every setting to SETTINGS_FILE(), replacing the file safely.
  // Throws std::system_error; the settings in memory keep their values.
  void save() const;

 private:
  void _load();

  JsonObject _data;  // the settings, in file order, then in order of first set
};

}  // namespace quorvel::storage
