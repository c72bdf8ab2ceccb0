#include "support/forked_child.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <system_error>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::testing {

ForkedChild::ForkedChild(const std::function<void()>& body) {
  const pid_t parent = ::getpid();
  std::fflush(nullptr);  // else buffered output is written by both processes
  pid_ = ::fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ != 0) return;
  // The parent may have died before the request took hold.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(3);
  int status = 0;
  try {
    body();
  } catch (...) {
    status = 2;
  }
  // _exit: the parent's copies of the test objects must not be torn down
  // twice, nor its atexit work run in the child.
  std::fflush(nullptr);
  ::_exit(status);
}

ForkedChild::~ForkedChild() {
  try {
    if (pid_ > 0 && status_ < 0) kill_and_wait();
  } catch (const std::system_error&) {
    // Nothing left to reap.
  }
}

int ForkedChild::wait() {
  if (status_ >= 0) return status_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

int ForkedChild::kill_and_wait() {
  if (status_ < 0) ::kill(pid_, SIGKILL);
  return wait();
}

pid_t dead_pid() {
  ForkedChild child([] {});
  child.wait();
  return child.pid();
}

}  // namespace quorvel::testing
