#include "support/as_other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// Exit statuses of the child, as run_as_nobody() documents them.
constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kThrew = 2;
constexpr int kNoUserChange = 3;

void give_to_nobody(const fs::path& path) {
  // lchown: a link inside the tree is handed over itself, never what it names.
  if (::lchown(path.c_str(), NOBODY_ID, NOBODY_ID) != 0) {
    throw std::system_error(errno, std::generic_category(), "lchown " + path.string());
  }
}

void hand_over_tree(const fs::path& root) {
  give_to_nobody(root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) give_to_nobody(entry.path());
}

// become_nobody(): drops every group first, since a kept supplementary group
// of root would still open group-writable files.
bool become_nobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(NOBODY_ID) == 0 && ::setuid(NOBODY_ID) == 0 &&
         ::geteuid() == NOBODY_ID;
}

[[noreturn]] void child(const std::function<bool()>& check,
                        const std::vector<fs::path>& hand_over) {
  int status = kPassed;
  try {
    if (::geteuid() == 0) {
      for (const fs::path& path : hand_over) hand_over_tree(path);
      if (!become_nobody()) {
        std::fprintf(stderr, "run_as_nobody: cannot become uid %u: %s\n", NOBODY_ID,
                     std::strerror(errno));
        std::fflush(nullptr);
        ::_exit(kNoUserChange);
      }
    }
    // A failure recorded before the fork belongs to the parent's report.
    const bool failed_before = ::testing::Test::HasFailure();
    const bool passed = check();
    if (!passed || (!failed_before && ::testing::Test::HasFailure())) status = kFailed;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "run_as_nobody: check threw: %s\n", e.what());
    status = kThrew;
  } catch (...) {
    std::fprintf(stderr, "run_as_nobody: check threw\n");
    status = kThrew;
  }
  // _exit: the parent's copies of the test objects must not be torn down
  // twice, nor its atexit work run in the child.
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace

int run_as_nobody(const std::function<bool()>& check, const std::vector<fs::path>& hand_over) {
  std::fflush(nullptr);  // else buffered output is written by both processes
  const pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) child(check, hand_over);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace quorvel::testing
