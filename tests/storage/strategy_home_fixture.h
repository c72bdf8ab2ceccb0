// StrategyHomeTest: gives each strategy-library test a fresh, empty HOME, so
// the settings folder and strategies.txt start from nothing and no test sees
// the user's real files. The folder is removed and HOME restored afterwards.
//
//   TEST_F(StrategyHomeTest, Example) {
//     write_strategies("Mine,B1,1,1,1,1,1,1,1,1,1,1\n");
//     StrategyManager manager;
//   }
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace quorvel::storage {

class StrategyHomeTest : public ::testing::Test {
 protected:
  [[nodiscard]] std::filesystem::path settings_dir() const { return _home.path() / ".quorvel"; }
  [[nodiscard]] std::filesystem::path strategies_path() const {
    return settings_dir() / "strategies.txt";
  }

  // write_strategies(): puts `bytes` into strategies.txt exactly, creating
  // the settings folder; written directly so a fault in the library's own
  // writing cannot hide in the setup.
  void write_strategies(std::string_view bytes) const {
    quorvel::testing::write_bytes(strategies_path(), bytes);
  }

  [[nodiscard]] std::string read_strategies() const {
    return quorvel::testing::read_bytes(strategies_path());
  }

  // An arbitrary moment long past, so a rewrite cannot keep it by chance.
  static constexpr std::time_t OLD_MTIME = 1'000'000'000;

  void set_old_mtime() const {
    const timespec times[2] = {{OLD_MTIME, 0}, {OLD_MTIME, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, strategies_path().c_str(), times, 0), 0);
  }

  [[nodiscard]] std::time_t mtime() const {
    struct stat info {};
    if (stat(strategies_path().c_str(), &info) != 0) {
      return -1;
    }
    return info.st_mtim.tv_sec;
  }

 private:
  quorvel::testing::TempHome _home;  // this test's HOME
};

}  // namespace quorvel::storage
