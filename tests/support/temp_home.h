// TempDir: a fresh, empty folder of its own, removed with everything in it
// when the object goes.
//
// TempHome: a TempDir that HOME names while it lives, so the settings folder
// and its files start from nothing and no test touches the user's own files.
// HOME is restored and the folder removed when the object goes.
//
//   TempHome home;                       // HOME now names an empty folder
//   write_bytes(home.path() / ".quorvel" / "settings.json", "{}");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/scoped_env.h"

namespace quorvel::testing {

class TempDir {
 public:
  // `stem` starts the folder's name, so a folder left by a crash tells whose.
  explicit TempDir(std::string_view stem);
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TempHome {
 public:
  TempHome();

  [[nodiscard]] const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;         // the folder HOME names
  ScopedEnv home_env_;  // declared last: HOME is restored before the folder goes
};

// write_bytes(): makes `bytes` the exact content of `path`, creating missing
// folders; written without the code under test, so a fault in its writing
// cannot hide in a test's setup. Throws std::runtime_error on failure.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

// read_bytes(): the exact content of `path`, or "" when it cannot be read.
[[nodiscard]] std::string read_bytes(const std::filesystem::path& path);

}  // namespace quorvel::testing
