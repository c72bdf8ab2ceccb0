/*
 * Both public functions go through run(), which builds the child's environment and argument list,
 * starts it with its output on two pipes, and reads both pipes in one poll loop until they reach
 * end of file or the deadline passes. Reading them side by side matters: a child that fills one
 * pipe while the parent waits on the other would block forever. The child is reaped only after the
 * loop, and its wait status is then turned into RunResult::status.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quorvel::testing {
namespace {

// Pipe: both ends closed on every way out, so a failed spawn leaks nothing.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe(fd) != 0) {
      throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  // Marks the end as -1, so closing twice is harmless and the read loop can use the sign to see
  // which streams are still open.
  void close_end(int i) {
    if (fd[i] >= 0) {
      close(fd[i]);
      fd[i] = -1;
    }
  }
};

// Every name in env_changes is left out of the copy first, then those with a value are appended. A
// changed variable thus appears once, and a nullopt one not at all.
std::vector<std::string> changed_environment(
    const std::map<std::string, std::optional<std::string>>& env_changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    if (env_changes.find(name) == env_changes.end()) {
      env.push_back(std::move(text));
    }
  }
  for (const auto& [name, value] : env_changes) {
    if (value) {
      env.push_back(name + "=" + *value);
    }
  }
  return env;
}

RunResult run(const std::string& path, const std::vector<std::string>& args,
              const std::map<std::string, std::optional<std::string>>& env_changes,
              const std::function<bool()>& done, int timeout_seconds) {
  std::vector<std::string> env = changed_environment(env_changes);
  std::vector<char*> envp;
  // By reference: envp points into the strings of env, which must stay unchanged until the spawn.
  for (std::string& entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  Pipe out;
  Pipe err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so a child that reads it gets end of file at once instead of
  // waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  posix_spawn_file_actions_addclose(&actions, out.fd[0]);
  posix_spawn_file_actions_addclose(&actions, err.fd[0]);
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  if (spawned != 0) {
    throw std::runtime_error("cannot run " + path + ": " + std::strerror(spawned));
  }
  // Only the child writes; our copies would keep the pipes from reaching EOF.
  out.close_end(1);
  err.close_end(1);

  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool timed_out = false;
  bool stopped = false;
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    if (done && !stopped && done()) {
      kill(pid, SIGTERM);
      stopped = true;  // read on until the child has gone and closed its pipes
    }
    // While done still has to be asked, poll sleeps 50 ms at most; otherwise only output or the
    // deadline ends the wait. With 20 ms left, it waits 20.
    const int wait_ms = done && !stopped ? std::min<int>(50, static_cast<int>(left.count()))
                                         : static_cast<int>(left.count());
    // poll skips negative descriptors and leaves their revents 0, so a closed stream needs no
    // special case.
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    const int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno != EINTR) {
      break;
    }
    Pipe* pipes[2] = {&out, &err};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file or a real read error finishes this stream; the outer loop ends once both are
        // closed.
        pipes[i]->close_end(0);
      }
    }
  }
  if (timed_out) {
    kill(pid, SIGKILL);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested first, because the SIGKILL sent above would otherwise be reported as 128 + 9 = 137.
  if (timed_out) {
    result.status = -1;
  } else if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.status = 128 + WTERMSIG(status);
  }
  return result;
}

}  // namespace

RunResult run_program(const std::string& path, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env_changes,
                      int timeout_seconds) {
  return run(path, args, env_changes, {}, timeout_seconds);
}

RunResult run_program_until(const std::string& path, const std::vector<std::string>& args,
                            const std::map<std::string, std::optional<std::string>>& env_changes,
                            const std::function<bool()>& done, int timeout_seconds) {
  return run(path, args, env_changes, done, timeout_seconds);
}

}  // namespace quorvel::testing
