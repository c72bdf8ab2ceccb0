/*
 * Runs SettingsManager against a real settings file below a temporary HOME. Construction makes the
 * folder and reads the file once, get() and set() then work in memory, and save() writes that
 * memory back whole. The tests plant and read raw bytes with helpers that bypass the manager, so
 * its reading and writing are checked separately. HOME, the file-size limit and a signal handler
 * belong to the whole process, so these tests must not run side by side in one process.
 */
#include "storage/settings_manager.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/as_other_user.h"
#include "support/temp_home.h"

namespace quorvel::storage {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// SettingsTest: a fresh empty HOME per test; HOME is restored and the folder
// removed afterwards.
class SettingsTest : public ::testing::Test {
 protected:
  // Built from home_ and not from SETTINGS_DIR() or the environment, so it stays valid when a test
  // changes HOME and can serve as the expected value for those functions.
  [[nodiscard]] fs::path folder() const { return home_.path() / ".quorvel"; }
  [[nodiscard]] fs::path file() const { return folder() / "settings.json"; }

  // put_file(): the settings file's exact bytes, written without the code
  // under test.
  void put_file(std::string_view bytes) const { quorvel::testing::write_bytes(file(), bytes); }
  [[nodiscard]] std::string file_bytes() const { return quorvel::testing::read_bytes(file()); }

  // The framework builds a new fixture object for each test, so this member is set up before the
  // body runs and torn down after it.
  quorvel::testing::TempHome home_;  // this test's HOME
};

TEST_F(SettingsTest, FolderAndFileFollowHome) {
  EXPECT_EQ(SETTINGS_DIR(), home_.path() / ".quorvel");
  EXPECT_EQ(SETTINGS_FILE(), home_.path() / ".quorvel" / "settings.json");
  EXPECT_FALSE(fs::exists(folder())) << "computing the path must create nothing";

  // An empty HOME still counts as set: "" followed by "/.quorvel" gives a path at the root. No
  // manager is built here, so that folder is not created.
  ASSERT_EQ(::setenv("HOME", "", 1), 0);
  EXPECT_EQ(SETTINGS_DIR(), fs::path("/.quorvel"));

  ::unsetenv("HOME");
  // With HOME unset, the path comes from the user's entry in the password database.
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(SETTINGS_DIR(), fs::path(user->pw_dir) / ".quorvel");
}

// Construction creates the folder but no file. A missing key yields the caller's default, or null
// when none is given.
TEST_F(SettingsTest, WithoutAFileDefaultsServeAndNothingIsWritten) {
  SettingsManager settings;
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_EQ(settings.get("decks", 8), Json(8));
  EXPECT_EQ(settings.get("decks"), Json(nullptr));
  EXPECT_FALSE(fs::exists(file()));

  settings.set("decks", "6");
  EXPECT_FALSE(fs::exists(file())) << "set() must write nothing";
  EXPECT_EQ(settings.get("decks", 8), Json("6"));
}

TEST_F(SettingsTest, EmptySettingsSaveAsBraces) {
  SettingsManager settings;
  settings.save();
  EXPECT_EQ(file_bytes(), "{}");
}

// The repeated unit_size keeps its first place with its last value, "50". Keys the test does not
// touch survive with their types, the long integer keeps its digits, and 2.5e300 comes out as
// 2.5e+300. A changed key stays where it was, and a new one goes to the end.
TEST_F(SettingsTest, SaveKeepsFileOrderAndUnknownKeys) {
  put_file(R"({"unit_size": "25", "window": {"x": [1, 2.5e300, NaN]}, "big": -123456789012345678901,
              "flag": false, "decks": "8", "unit_size": "50"})");
  SettingsManager settings;
  EXPECT_EQ(settings.get("unit_size", 10), Json("50"));
  settings.set("decks", "6");
  settings.set("current_strategy", "Hi-Lo");
  settings.save();
  EXPECT_EQ(file_bytes(),
            "{\n"
            "  \"unit_size\": \"50\",\n"
            "  \"window\": {\n"
            "    \"x\": [\n"
            "      1,\n"
            "      2.5e+300,\n"
            "      NaN\n"
            "    ]\n"
            "  },\n"
            "  \"big\": -123456789012345678901,\n"
            "  \"flag\": false,\n"
            "  \"decks\": \"6\",\n"
            "  \"current_strategy\": \"Hi-Lo\"\n"
            "}");
}

TEST_F(SettingsTest, UnusableFileGivesEmptySettingsUntilReplaced) {
  // The first five are valid JSON but no object; the rest are not valid JSON. The sv suffix on the
  // last keeps its trailing NUL, without which it would be a usable file.
  const std::string_view files[] = {
      "[1]",
      R"("decks")",
      "null",
      "8",
      "true",
      "",
      " \n",
      "\xEF\xBB\xBF{\"decks\": \"6\"}",
      "{\"decks\": \"6\"} x",
      "{\"decks\": \"6\"}{}",
      "{\"decks\": \"6\"",
      "{\"decks\": \"6\xFF\"}",
      "{\"decks\": \"6\"}\0"sv,
  };
  for (const std::string_view bytes : files) {
    put_file(bytes);
    SettingsManager settings;
    // A default here shows that nothing is salvaged, even where "decks" was readable before the
    // error.
    EXPECT_EQ(settings.get("decks", 8), Json(8)) << bytes;
    EXPECT_EQ(file_bytes(), bytes) << "reading must leave the file alone";
    settings.set("unit_size", "25");
    // The saved file holds the new key alone, so nothing of the unusable content is carried over.
    settings.save();
    EXPECT_EQ(file_bytes(), "{\n  \"unit_size\": \"25\"\n}") << bytes;
  }
}

TEST_F(SettingsTest, UnreadableOrDanglingFileGivesEmptySettings) {
  fs::create_directories(file());  // a folder where the file should be
  EXPECT_EQ(SettingsManager().get("decks", 8), Json(8));

  fs::remove(file());
  // The link's target does not exist, so reading finds no file. Saving has to write through the
  // link: it remains a link, and reading through it gives the new content.
  fs::create_symlink("nowhere.json", file());
  SettingsManager settings;
  EXPECT_EQ(settings.get("decks", 8), Json(8));
  settings.set("decks", "6");
  settings.save();
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(file_bytes(), "{\n  \"decks\": \"6\"\n}");
}

// The default stands in for a missing key, not for a key whose value is null.
TEST_F(SettingsTest, StoredNullIsNotTheDefault) {
  put_file(R"({"decks": null})");
  EXPECT_EQ(SettingsManager().get("decks", 8), Json(nullptr));
}

TEST_F(SettingsTest, NonAsciiTextIsEscapedAndReadsBack) {
  const std::string name = "Caf\xC3\xA9 \xF0\x9F\x83\x8F \xE2\x80\x94 /";
  {
    SettingsManager settings;
    settings.set("current_strategy", name);
    settings.save();
  }
  // U+1F0CF lies beyond U+FFFF and is written as a pair: 0x1F0CF - 0x10000 = 0xF0CF, whose upper
  // bits 0x3C give d83c and whose lower ten bits 0xCF give dccf. The slash is not escaped.
  EXPECT_EQ(file_bytes(), "{\n  \"current_strategy\": \"Caf\\u00e9 \\ud83c\\udccf \\u2014 /\"\n}");
  EXPECT_EQ(SettingsManager().get("current_strategy", ""), Json(name));
}

TEST_F(SettingsTest, FileIsReadOnceAndSaveWritesMemoryWhole) {
  put_file(R"({"decks": "6"})");
  SettingsManager settings;
  // Changes the file behind the manager's back. Its save() then drops both the "2" and the key
  // "other", since it does not merge with what is on disk.
  put_file(R"({"decks": "2", "other": "1"})");
  EXPECT_EQ(settings.get("decks", 8), Json("6"));
  settings.save();
  EXPECT_EQ(file_bytes(), "{\n  \"decks\": \"6\"\n}");
}

TEST_F(SettingsTest, ExistingFolderIsUsedUnchanged) {
  fs::create_directory(folder());
  ASSERT_EQ(::chmod(folder().c_str(), 0700), 0);
  std::ofstream(folder() / "strategies.txt") << "kept\n";
  SettingsManager settings;
  settings.save();
  struct stat st {};
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  // The mask drops the file-type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_TRUE(fs::exists(folder() / "strategies.txt"));
}

TEST_F(SettingsTest, ConstructionFailsWhenTheFolderCannotBeMade) {
  std::ofstream(folder()) << "a plain file";
  EXPECT_THROW(SettingsManager(), std::system_error);

  // A missing parent is an error too: the manager makes the last folder but not the path leading
  // to it.
  ASSERT_EQ(::setenv("HOME", (home_.path() / "no such home").c_str(), 1), 0);
  EXPECT_THROW(SettingsManager(), std::system_error);
}

TEST_F(SettingsTest, FailedSaveThrowsAndKeepsTheOldFileAndTheNewValues) {
  put_file("{\n  \"decks\": \"6\"\n}");
  SettingsManager settings;
  settings.set("current_strategy", std::string(100'000, 'x'));
  {
    // Caps the size of files this process may write, so that even root fails.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Lowers the soft limit alone; the hard limit stays, so the old value can be put back without
    // privileges.
    rlimit cap = old;
    cap.rlim_cur = 4096;
    // Must come before the cap. By default SIGXFSZ ends the process; when it is ignored, the write
    // fails with an error that save() can report.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &cap);
    // The 100,000 characters exceed the 4096-byte cap. EXPECT, unlike ASSERT, lets the test go on
    // to restore the limit and the handler.
    EXPECT_THROW(settings.save(), std::system_error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
  }
  EXPECT_EQ(file_bytes(), "{\n  \"decks\": \"6\"\n}");
  // One entry means settings.json alone is in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
      << "a temporary file was left";

  // The same manager succeeds once the cap is gone, which shows that the failed save lost none of
  // its values.
  settings.save();
  EXPECT_EQ(SettingsManager().get("current_strategy"), Json(std::string(100'000, 'x')));
}

// Permission bits do not stop root, so the save runs as another user.
TEST_F(SettingsTest, SaveOverAReadOnlyFileThrowsAndLeavesItUnchanged) {
  const std::string old = "{\n  \"decks\": \"6\",\n  \"other\": [1, 2]\n}";
  put_file(old);
  ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
  // Returns true when save() was refused and false when it went through. The new value "2" must
  // still be in memory after the refusal.
  const auto save_refused = [] {
    SettingsManager settings;
    EXPECT_EQ(settings.get("decks", 8), Json("6"));
    settings.set("decks", "2");
    try {
      settings.save();
      ADD_FAILURE() << "save() replaced a read-only file";
      return false;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::permission_denied) << e.what();
    }
    EXPECT_EQ(settings.get("decks", 8), Json("2"));
    return true;
  };
  EXPECT_EQ(quorvel::testing::run_as_nobody(save_refused, {home_.path()}), 0);
  EXPECT_EQ(file_bytes(), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
      << "a temporary file was left";
}

TEST_F(SettingsTest, SaveFailsWhenAFolderIsInTheWay) {
  SettingsManager settings;
  // Created after construction, so the manager started normally and the obstacle is met by save().
  fs::create_directories(file());
  settings.set("decks", "6");
  EXPECT_THROW(settings.save(), std::system_error);
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(settings.get("decks"), Json("6"));
}

}  // namespace
}  // namespace quorvel::storage
