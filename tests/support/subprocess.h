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

}  // namespace quorvel::testing
