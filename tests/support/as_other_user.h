// run_as_nobody(): runs `check` in a forked child process that, when this
// process is root, first hands the folders in `hand_over` to the unprivileged
// user nobody (uid and gid 65534) and becomes that user. Permission bits do not
// stop root, so a test of what a read-only file or folder refuses runs its
// check this way and still means something when the tests run as root.
//
//   EXPECT_EQ(run_as_nobody([&] { return save_is_refused(); }, {home.path()}), 0);
//
// The result is the child's exit status: 0 when `check` returned true and
// added no test failure, 1 when it returned false or an EXPECT_... inside it
// failed, 2 when it threw, 3 when the user could not be changed, 128 + the
// signal number when the child died of a signal. A failure's message is
// printed by the child. Each folder in `hand_over`, and everything below it,
// then belongs to nobody for the rest of the test; root can still remove it.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace quorvel::testing {

inline constexpr unsigned NOBODY_ID = 65534;

[[nodiscard]] int run_as_nobody(const std::function<bool()>& check,
                                const std::vector<std::filesystem::path>& hand_over = {});

}  // namespace quorvel::testing
