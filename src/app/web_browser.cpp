// open_in_browser(): a double fork. The middle process starts the opener and
// ends at once; this process reaps it at once, and the opener, orphaned, is
// adopted by init (or the nearest subreaper), which reaps it when it ends.
#include "app/web_browser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

extern char** environ;

namespace quorvel::app {
namespace {

// find_on_path(): the first executable regular file called `program` in the
// folders of PATH, searched as execvp searches them (an empty entry is the
// current folder, an unset PATH is the C library's default); "" when none.
std::string find_on_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/bin:/usr/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
    candidate += '/';
    candidate += program;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

// start_opener(): the opener's side of the fork, up to its exec. Only
// async-signal-safe calls: the parent has threads (Tcl's notifier), whose
// locks the copy of its memory may hold. Everything is prepared beforehand.
[[noreturn]] void start_opener(const char* path, char* const argv[], int null_fd, int max_fd) {
  // The terminal's Ctrl-C or hang-up for Quorvel is none of the browser's.
  setsid();
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  // A dup2 onto itself (Quorvel started without a standard stream) keeps
  // the close-on-exec flag of /dev/null.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) fcntl(fd, F_SETFD, 0);
  // Quorvel's own descriptors (the X connection, Tcl's pipes) stay behind.
  if (close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < max_fd; ++fd) close(fd);
  }
  // The opener starts with the signal state of a fresh program: nothing
  // blocked, nothing ignored (an exec keeps both).
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
  execve(path, argv, environ);
  _exit(127);
}

}  // namespace

void open_in_browser(std::string_view address) noexcept {
  try {
    const std::string path = find_on_path(OPENER);
    if (path.empty()) return;
    std::string name(OPENER);
    std::string argument(address);
    char* argv[] = {name.data(), argument.data(), nullptr};
    const long open_max = sysconf(_SC_OPEN_MAX);
    const int max_fd = open_max > 0 && open_max < 65536 ? static_cast<int>(open_max) : 65536;
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) return;

    // _Fork, not fork: no fork handlers run in the copies, which may only
    // make async-signal-safe calls.
    const pid_t middle = _Fork();
    if (middle == 0) {
      if (_Fork() == 0) start_opener(path.c_str(), argv, null_fd, max_fd);
      _exit(0);
    }
    close(null_fd);
    if (middle < 0) return;
    // The middle process ends as soon as it has forked: this wait is short.
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
  } catch (...) {
    // Out of memory before the fork: the address is not opened, as when no
    // browser is there.
  }
}

}  // namespace quorvel::app
