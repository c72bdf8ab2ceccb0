// Torn-file torture: a child process saves one settings file over and over,
// with two contents in turn, and is killed with SIGKILL at a random moment,
// again and again. After every kill the file must hold exactly one of the two
// contents and read back as valid, and the temporary files of killed saves
// must not pile up.
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "storage/settings_manager.h"
#include "storage/strategy_manager.h"
#include "support/forked_child.h"
#include "support/temp_home.h"

namespace quorvel::storage {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int KILLS = 200;

// Torture: one file and the two contents it is saved with in turn.
struct Torture {
  fs::path file;                              // the file saved
  std::array<std::string, 2> contents;        // its exact bytes after each save
  std::function<void(int which)> save;        // saves contents[which]
  std::function<void(int which)> check_read;  // the file, read back, holds contents[which]
};

// Pipe: both ends closed when it goes.
class Pipe {
 public:
  Pipe() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  [[nodiscard]] int read_end() const { return fds_[0]; }
  [[nodiscard]] int write_end() const { return fds_[1]; }
  // close_write_end(): once the child holds the only write end, a read
  // ends when the child does.
  void close_write_end() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// temporaries(): the names in the file's folder that are temporary files of it.
std::vector<std::string> temporaries(const fs::path& file) {
  const std::string stem = "." + file.filename().string() + ".";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(stem) && name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

// shown(): enough of a file's bytes to see what went wrong.
std::string shown(const std::string& bytes) {
  return bytes.size() <= 200 ? bytes
                             : bytes.substr(0, 200) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

void torture(const Torture& t) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  // Kills spread over the first few saves of each child, whatever a save
  // costs on this machine's disk.
  t.save(1);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 10; ++i) t.save(i % 2);
  const auto save_time = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) / 10;
  std::uniform_int_distribution<long> moment(0, 4 * std::max<long>(save_time.count(), 50));

  int on_file = 1;       // the content the file holds
  int unsaved_run = 0;   // children in a row that reported no finished save
  int after_a_save = 0;  // kills that came after at least one finished save
  int mid_save = 0;      // kills that left their own temporary file
  int changes = 0;       // kills after which the content had changed
  std::size_t most_temporaries = 0;
  for (int kill = 0; kill < KILLS; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill + 1));
    Pipe pipe;
    const int first = 1 - on_file;  // the first save changes the file
    testing::ForkedChild saver([&] {
      const char ready = 'r';
      const char saved = 's';
      if (::write(pipe.write_end(), &ready, 1) != 1) ::_exit(4);
      for (int round = 0;; ++round) {
        t.save((first + round) % 2);
        if (round == 0 && ::write(pipe.write_end(), &saved, 1) != 1) ::_exit(4);
      }
    });
    pipe.close_write_end();
    char ready = 0;
    ASSERT_EQ(::read(pipe.read_end(), &ready, 1), 1) << "the saving child did not start";
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ASSERT_EQ(saver.kill_and_wait(), 128 + SIGKILL);
    char saved = 0;
    const bool finished_a_save = ::read(pipe.read_end(), &saved, 1) == 1;

    const std::string bytes = testing::read_bytes(t.file);
    const auto found = std::find(t.contents.begin(), t.contents.end(), bytes);
    ASSERT_TRUE(found != t.contents.end()) << t.file << " is neither content: " << shown(bytes);
    const int which = static_cast<int>(found - t.contents.begin());
    t.check_read(which);
    if (::testing::Test::HasFatalFailure()) return;
    changes += which != on_file;
    on_file = which;

    // Each finished save has removed the temporaries of the children killed
    // before it; the children since can have left one each.
    unsaved_run = finished_a_save ? 0 : unsaved_run + 1;
    after_a_save += finished_a_save;
    const std::vector<std::string> left = temporaries(t.file);
    most_temporaries = std::max(most_temporaries, left.size());
    EXPECT_LE(left.size(), static_cast<std::size_t>(unsaved_run + 1));
    const std::string own = "." + t.file.filename().string() + "." + std::to_string(saver.pid()) + ".";
    mid_save +=
        std::any_of(left.begin(), left.end(), [&](const std::string& n) { return n.starts_with(own); });
  }

  // The next save clears what the last kills left.
  t.save(0);
  EXPECT_EQ(testing::read_bytes(t.file), t.contents[0]);
  EXPECT_EQ(temporaries(t.file), std::vector<std::string>{});

  // Without kills inside saves and after them the test would prove nothing.
  EXPECT_GT(mid_save, 0);
  EXPECT_GT(changes, 0);
  std::printf(
      "%s: %d kills (one save takes about %lld us): %d after a finished save, %d inside a save, "
      "%d changed the content; at most %zu temporary files at once\n",
      t.file.filename().c_str(), KILLS, static_cast<long long>(save_time.count()), after_a_save, mid_save,
      changes, most_temporaries);
}

TEST(TornFileTest, SettingsFileIsOldOrNewAfterEveryKill) {
  testing::TempHome home;
  // The second content is large, so that writing it takes a while.
  const std::array<std::string, 2> decks = {"8", "6"};
  const std::array<std::string, 2> notes = {"short", std::string(60'000, 'x')};
  Torture t;
  t.file = home.path() / ".quorvel" / "settings.json";
  for (int which = 0; which < 2; ++which) {
    t.contents[which] = "{\n  \"decks\": \"" + decks[which] + "\",\n  \"note\": \"" + notes[which] + "\"\n}";
  }
  t.save = [&](int which) {
    SettingsManager settings;
    settings.set("decks", decks[which]);
    settings.set("note", notes[which]);
    settings.save();
  };
  t.check_read = [&](int which) {
    const SettingsManager settings;
    EXPECT_EQ(settings.get("decks"), Json(decks[which]));
    EXPECT_EQ(settings.get("note"), Json(notes[which]));
  };
  torture(t);
}

TEST(TornFileTest, StrategiesFileIsOldOrNewAfterEveryKill) {
  testing::TempHome home;
  // The editor's texts; the file gets their non-blank lines with LF ends.
  std::array<std::string, 2> texts = {"# mine\r\n\r\nHi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\r\n", ""};
  std::array<std::vector<std::string>, 2> names = {std::vector<std::string>{"Hi-Lo"}, {}};
  std::string long_file;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "S" + std::to_string(1000 + i);
    const std::string line = name + ",U2,-2,1,2,2,2,2,1,0,0,-1.5";
    texts[1] += line + (i % 3 == 0 ? "\n\n" : "\n");
    long_file += line + "\n";
    if (names[1].size() < CUSTOM_STRATEGY_LIMIT) names[1].push_back(name);
  }
  Torture t;
  t.file = home.path() / ".quorvel" / "strategies.txt";
  t.contents = {"# mine\nHi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n", long_file};
  testing::write_bytes(t.file, t.contents[0]);
  const StrategyManager manager;  // made once the file is there, so it writes nothing
  t.save = [&](int which) { manager.save_text(texts[which]); };
  t.check_read = [&](int which) {
    EXPECT_EQ(manager.list_custom(), names[which]);
    EXPECT_EQ(manager.get_text(), t.contents[which]);
    const std::optional<StrategyRecord> record = manager.load(names[which][0]);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->name, names[which][0]);
  };
  torture(t);
}

}  // namespace
}  // namespace quorvel::storage
