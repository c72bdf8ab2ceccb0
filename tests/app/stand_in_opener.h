// StandInOpener: an "xdg-open" of the test's own, put first on PATH while it
// lives. Each run records its parent's process id and its arguments, one per
// line, then stays until released (10 s at most), so a test sees that nobody
// waited for it; the failing kind also writes to both its output streams
// and exits with status 3.
//
//   StandInOpener opener;
//   open_in_browser("https://quorvel.example");
//   const auto runs = opener.wait_for_runs(1);
//   EXPECT_EQ(runs[0].args, std::vector<std::string>{"https://quorvel.example"});
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace quorvel::testing {

class StandInOpener {
 public:
  enum class Kind { records, fails };
  explicit StandInOpener(Kind kind = Kind::records);
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;
  // Releases every run and gives them a moment to end.
  ~StandInOpener();

  struct Run {
    long parent = 0;                // the run's parent process id when it started
    std::vector<std::string> args;  // its arguments after its own name
  };
  // wait_for_runs(): the records of the first `count` runs, waiting up to
  // 10 s for them; fewer when fewer came.
  std::vector<Run> wait_for_runs(std::size_t count) const;
  // finished(): how many runs have ended.
  [[nodiscard]] std::size_t finished() const;
  // release(): lets every run end, and waits up to 10 s until `count` have.
  void release(std::size_t count) const;

 private:
  TempDir dir_;
  ScopedEnv path_;  // PATH as before, once the object goes
};

// zombie_children(): how many children of this process have ended and not
// been reaped.
[[nodiscard]] int zombie_children();

}  // namespace quorvel::testing
