/*
 * Puts a shell script named xdg-open first on PATH and follows its runs through files in a
 * temporary folder. A run leaves an args file when it starts and a done file when it ends, both
 * named by its process id, and the recording kind waits in between for a release file. The C++
 * side only counts, reads and creates such files, so it needs no other link to the processes. A
 * separate helper counts this process's unreaped children from /proc.
 */
#include "stand_in_opener.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// The record is written under a temporary name and then renamed, so a polling reader never finds a
// half-written args file. The loop gives up after 200 sleeps of 0.05 s, about 10 s.
constexpr std::string_view kRecords = R"(#!/bin/sh
dir=$(dirname "$0")
{ printf '%s\n' "$PPID"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$dir/record.tmp.$$"
mv "$dir/record.tmp.$$" "$dir/args.$$"
i=0
while [ ! -e "$dir/release" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done
: > "$dir/done.$$"
)";

// Records its run in the same way but does not wait for a release.
constexpr std::string_view kFails = R"(#!/bin/sh
dir=$(dirname "$0")
{ printf '%s\n' "$PPID"; for a in "$@"; do printf '%s\n' "$a"; done; } > "$dir/record.tmp.$$"
mv "$dir/record.tmp.$$" "$dir/args.$$"
echo "xdg-open: no method available for opening '$1'" >&2
echo "stand-in output"
: > "$dir/done.$$"
exit 3
)";

std::size_t count_files(const fs::path& dir, std::string_view prefix) {
  std::size_t n = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

template <class Done>
void poll_up_to_10s(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before the first sleep, so a met one costs no delay. Running out of
  // time is not reported; callers look at the result themselves.
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

StandInOpener::StandInOpener(Kind kind) : dir_("quorvel-opener-"), path_("PATH") {
  const fs::path script = dir_.path() / "xdg-open";
  write_bytes(script, kind == Kind::records ? kRecords : kFails);
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const char* old = std::getenv("PATH");
  // The rest of PATH must stay, because the scripts themselves call dirname, mv and sleep.
  path_.set(dir_.path().string() + ":" + (old != nullptr ? old : "/usr/bin:/bin"));
}

StandInOpener::~StandInOpener() {
  try {
    // Waits for as many ends as there are recorded starts, so the runs can write their done files
    // while the folder still exists.
    release(count_files(dir_.path(), "args."));
  } catch (...) {
    // The folder goes all the same.
  }
}

std::vector<StandInOpener::Run> StandInOpener::wait_for_runs(std::size_t count) const {
  poll_up_to_10s([&] { return count_files(dir_.path(), "args.") >= count; });
  std::vector<Run> runs;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
    if (e.path().filename().string().rfind("args.", 0) != 0) continue;
    std::istringstream in(read_bytes(e.path()));
    Run run;
    std::string text;
    // The first line is the parent's process id, the remaining ones are the arguments.
    if (std::getline(in, text)) run.parent = std::stol(text);
    while (std::getline(in, text)) run.args.push_back(text);
    runs.push_back(run);
  }
  return runs;
}

std::size_t StandInOpener::finished() const { return count_files(dir_.path(), "done."); }

void StandInOpener::release(std::size_t count) const {
  // The file stays in place, so a run that starts later does not wait either.
  write_bytes(dir_.path() / "release", "");
  poll_up_to_10s([&] { return finished() >= count; });
}

int zombie_children() {
  const long self = static_cast<long>(getpid());
  int zombies = 0;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    // Process folders in /proc have purely numeric names.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end while it is read: then it is no zombie of ours.
    std::string stat;
    const int fd = open((e.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n <= 0) continue;
    stat.assign(buffer, static_cast<std::size_t>(n));
    // The name in (...) may hold blanks and parentheses: read after the last ")".
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // For "77 (a) b) Z 12" the text after the last parenthesis is " Z 12", giving state Z and
    // parent 12.
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    long parent = 0;
    fields >> state >> parent;
    if (parent == self && state == 'Z') ++zombies;
  }
  return zombies;
}

}  // namespace quorvel::testing
