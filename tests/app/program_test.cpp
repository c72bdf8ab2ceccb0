// The program as a whole, run as a process of its own: File -> Exit with an
// editor holding unsaved text ends it with status 0 and writes nothing, and
// its main window carries the class Quorvel.
#include "app/program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "support/subprocess.h"
#include "support/temp_home.h"

extern char** environ;

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::run_program;

// A GuiTest for its private X server: the programs below run on it, so the
// focus they take cannot disturb tests running beside them.
class ProgramTest : public testing::GuiTest {};

long long mtime_ns(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return -1;
  return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

TEST_F(ProgramTest, ExitWithAnUnsavedEditorEndsWithStatus0AndWritesNothing) {
  const fs::path dir = home() / ".quorvel";
  testing::write_bytes(dir / "settings.json", "{\"decks\": \"6\", \"current_strategy\": \"Hi-Lo\"}");
  testing::write_bytes(dir / "strategies.txt", "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n");
  testing::TempDir at_exit("quorvel-exit-");

  const RunResult r =
      run_program(QUORVEL_DRIVER, {"exit-with-editor", at_exit.path().string()}, {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::istringstream out(r.out);
  std::map<std::string, long long> mtimes;
  for (std::string word, file; out >> word;) {
    if (word == "class") {
      out >> word;
      EXPECT_EQ(word, "Quorvel");
    } else if (word == "mtime") {
      long long ns = 0;
      out >> file >> ns;
      mtimes[file] = ns;
    }
  }
  ASSERT_EQ(mtimes.size(), 2u) << r.out;
  for (const auto& [file, ns] : mtimes) {
    SCOPED_TRACE(file);
    EXPECT_EQ(mtime_ns(dir / file), ns);
    EXPECT_EQ(testing::read_bytes(dir / file), testing::read_bytes(at_exit.path() / file));
  }
  EXPECT_EQ(testing::read_bytes(dir / "strategies.txt"), "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n");
}

TEST_F(ProgramTest, TheMainWindowHasTheClassQuorvel) {
  if (!fs::exists("/usr/bin/xprop")) GTEST_SKIP() << "xprop (x11-utils) is not installed";
  std::string path = QUORVEL_BINARY;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);

  RunResult prop;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    prop = run_program("/usr/bin/xprop", {"-name", "Quorvel v3.1.8", "WM_CLASS"}, {});
  } while (prop.status != 0 && std::chrono::steady_clock::now() < deadline);
  kill(pid, SIGTERM);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_EQ(prop.status, 0) << prop.err;
  EXPECT_EQ(prop.out, "WM_CLASS(STRING) = \"quorvel\", \"Quorvel\"\n");
}

}  // namespace
}  // namespace quorvel::app
