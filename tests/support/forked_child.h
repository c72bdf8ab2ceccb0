// ForkedChild: runs a function in a forked child process that the test can
// kill at any moment, for tests of what a process that dies mid-way leaves
// behind. The child dies with the test process, so a failed test leaves no
// child running.
//
//   ForkedChild saver([] { for (;;) replace_file(path, "x"); });
//   EXPECT_EQ(saver.kill_and_wait(), 128 + SIGKILL);
#pragma once

#include <functional>

#include <sys/types.h>

namespace quorvel::testing {

class ForkedChild {
 public:
  // Forks; the child runs `body` and ends with status 0, or 2 when it threw.
  // Throws std::system_error when the fork fails.
  explicit ForkedChild(const std::function<void()>& body);
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;
  // Kills and reaps the child unless that was done.
  ~ForkedChild();

  [[nodiscard]] pid_t pid() const { return pid_; }

  // wait(): waits for the child to end and reaps it; its exit code, or 128 +
  // the signal number when it died of a signal. Once reaped, its PID names no
  // process of its own any more.
  int wait();

  // kill_and_wait(): SIGKILL, then wait().
  int kill_and_wait();

 private:
  pid_t pid_ = -1;
  int status_ = -1;  // wait()'s result once reaped
};

// dead_pid(): the PID of a process that has ended and been reaped.
[[nodiscard]] pid_t dead_pid();

}  // namespace quorvel::testing
