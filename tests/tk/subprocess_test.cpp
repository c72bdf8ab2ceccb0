// run_program(): exit status, both output streams, environment changes and
// the timeout, driven through /bin/sh.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/subprocess.h"

namespace quorvel::testing {
namespace {

TEST(RunProgram, CapturesStatusAndStreams) {
  RunResult r = run_program("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, {});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");

  // More than a pipe holds on both streams at once must not dead-lock.
  r = run_program("/bin/sh", {"-c", "head -c 200000 /dev/zero; head -c 200000 /dev/zero >&2"}, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), 200000U);
  EXPECT_EQ(r.err.size(), 200000U);
}

TEST(RunProgram, SetsAndUnsetsEnvironment) {
  setenv("QUORVEL_TEST_GONE", "present", 1);
  RunResult r = run_program(
      "/bin/sh", {"-c", "echo \"${QUORVEL_TEST_SET}|${QUORVEL_TEST_GONE-unset}|${PATH:+path}\""},
      {{"QUORVEL_TEST_SET", "a b"}, {"QUORVEL_TEST_GONE", std::nullopt}});
  unsetenv("QUORVEL_TEST_GONE");
  EXPECT_EQ(r.out, "a b|unset|path\n");
}

TEST(RunProgram, SignalsTimeoutAndMissingProgram) {
  EXPECT_EQ(run_program("/bin/sh", {"-c", "kill -TERM $$"}, {}).status, 128 + 15);
  EXPECT_EQ(run_program("/bin/sh", {"-c", "sleep 10"}, {}, 1).status, -1);
  EXPECT_THROW(run_program("/no/such/program", {}, {}), std::runtime_error);
}

}  // namespace
}  // namespace quorvel::testing
