// TempHome: a fresh, empty HOME folder for one test, so the settings folder
// and its files start from nothing and no test touches the user's own files.
// HOME is restored and the folder removed when the object goes.
//
//   TempHome home;                       // HOME now names an empty folder
//   write_bytes(home.path() / ".quorvel" / "settings.json", "{}");
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::testing {

class TempHome {
 public:
  TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  ~TempHome();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;           // the folder HOME names
  std::optional<std::string> old_home_;  // HOME before, if it was set
};

// write_bytes(): makes `bytes` the exact content of `path`, creating missing
// folders; written without the code under test, so a fault in its writing
// cannot hide in a test's setup. Throws std::runtime_error on failure.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);

// read_bytes(): the exact content of `path`, or "" when it cannot be read.
[[nodiscard]] std::string read_bytes(const std::filesystem::path& path);

}  // namespace quorvel::testing
