// run_program(): runs a program as a child process with a changed environment
// and captures its exit status, standard output and standard error.
//
//   RunResult r = run_program(QUORVEL_BINARY, {}, {{"DISPLAY", std::nullopt}});
//   EXPECT_EQ(r.status, 1);
//
// `args` are the words after the program name. Each env_changes entry sets
// that variable, or with nullopt unsets it; the rest of the environment is
// inherited. A child still running after timeout_seconds is killed (SIGKILL)
// and status is then -1. status is the exit code, or 128 + the signal number
// when the child died of a signal. Throws std::runtime_error when the program
// cannot be started.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

struct RunResult {
  int status = -1;  // exit code; 128 + signal; -1 after a timeout
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

RunResult run_program(const std::string& path, const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env_changes,
                      int timeout_seconds = 20);

// run_program_until(): as run_program(), for a program that runs until it is
// stopped: `done` is asked about every 50 ms while the child runs, and once it
// answers true the child gets SIGTERM (status 128 + 15 unless it ended first).
//
//   RunResult r = run_program_until(QUORVEL_BINARY, {}, {}, [] { return window_open(); });
RunResult run_program_until(const std::string& path, const std::vector<std::string>& args,
                            const std::map<std::string, std::optional<std::string>>& env_changes,
                            const std::function<bool()>& done, int timeout_seconds = 20);

}  // namespace quorvel::testing
