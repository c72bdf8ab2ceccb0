// One-shot idle and timer callbacks: each runs once and its closure is freed
// after running, after throwing and when cancelled.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "support/stderr_capture.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

using testing::StderrCapture;

// schedule() hides whether a callback is an idle one or a timer, so the parameterized tests state
// the same rules for both kinds. Nothing runs until the event loop does: run_due() waits 80 ms,
// enough for the idle callbacks and the 30 ms timer. A token captured by value shows by its use
// count whether the closure has been freed. The plain tests add what concerns one kind only, such
// as delay and order.
class TkPending : public testing::GuiTest {
 protected:
  // schedule(): the idle callback, or a 30 ms timer, as `idle` says.
  Pending schedule(bool idle, std::function<void()> fn) {
    return idle ? tk().after_idle(std::move(fn)) : tk().after(30, std::move(fn));
  }
  void run_due() { wait_ms(80); }
};

// The parameter is handed to schedule(): true means idle, false means timer.
class TkPendingKinds : public TkPending, public ::testing::WithParamInterface<bool> {};

TEST_P(TkPendingKinds, RunsOnceAndFreesClosure) {
  auto token = std::make_shared<int>();
  int runs = 0;
  Pending p = schedule(GetParam(), [token, &runs] { ++runs; });
  EXPECT_TRUE(p.pending());
  EXPECT_EQ(token.use_count(), 2);
  run_due();
  // The second wait would expose a callback that had been scheduled again after its first run.
  run_due();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(p.pending());
  EXPECT_EQ(token.use_count(), 1);
  p.cancel();  // after it ran: nothing happens
  EXPECT_EQ(runs, 1);
}

TEST_P(TkPendingKinds, ThrowingCallbackIsReportedAndFreed) {
  auto token = std::make_shared<int>();
  int later = 0;
  StderrCapture capture;
  Pending p = schedule(GetParam(), [token] { throw std::runtime_error("paint failed"); });
  // Scheduled after the throwing callback, so it runs only if the loop carries on past the error.
  Pending next = schedule(GetParam(), [&later] { ++later; });
  run_due();
  EXPECT_NE(capture.text().find("paint failed"), std::string::npos) << capture.text();
  EXPECT_EQ(later, 1);
  EXPECT_FALSE(p.pending());
  EXPECT_EQ(token.use_count(), 1);
}

TEST_P(TkPendingKinds, CancelStopsAndFrees) {
  auto token = std::make_shared<int>();
  int runs = 0;
  Pending p = schedule(GetParam(), [token, &runs] { ++runs; });
  p.cancel();
  EXPECT_FALSE(p.pending());
  EXPECT_EQ(token.use_count(), 1);
  p.cancel();  // twice is harmless
  run_due();
  EXPECT_EQ(runs, 0);
}

TEST_P(TkPendingKinds, DroppedHandleLeavesCallbackScheduled) {
  auto token = std::make_shared<int>();
  int runs = 0;
  // The returned handle is destroyed at once. Unlike a Command, whose end deletes the command, a
  // Pending that goes away does not cancel anything.
  schedule(GetParam(), [token, &runs] { ++runs; });
  EXPECT_EQ(token.use_count(), 2);
  run_due();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(token.use_count(), 1);
}

TEST_P(TkPendingKinds, CancelFromInsideItselfDoesNothing) {
  int runs = 0;
  // Declared before it is assigned so that the closure can refer to it; the closure runs only
  // later, in run_due(), when p already holds the handle.
  Pending p;
  p = schedule(GetParam(), [&] {
    ++runs;
    // The callback counts as no longer pending from the moment it starts, so cancelling from
    // inside finds nothing to stop.
    EXPECT_FALSE(p.pending());
    p.cancel();
  });
  run_due();
  EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(IdleAndTimer, TkPendingKinds, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           // The returned word becomes the suffix of the test name in place of a
                           // bare index.
                           return param_info.param ? "Idle" : "Timer";
                         });

TEST_F(TkPending, TimerWaitsItsTime) {
  int runs = 0;
  Pending p = tk().after(150, [&] { ++runs; });
  update();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(p.pending());
  wait_ms(250);
  EXPECT_EQ(runs, 1);
}

TEST_F(TkPending, RunInOrderAndMayScheduleMore) {
  std::vector<std::string> order;
  tk().after_idle([&] {
    order.push_back("first");
    // An idle callback added while others are running waits for the next round, so "nested" comes
    // after "second", which was already queued.
    tk().after_idle([&] { order.push_back("nested"); });
  });
  tk().after_idle([&] { order.push_back("second"); });
  update();
  update();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "nested"}));
}

TEST_F(TkPending, CancelOneOfMany) {
  std::vector<int> ran;
  Pending a = tk().after_idle([&] { ran.push_back(1); });
  Pending b = tk().after_idle([&] { ran.push_back(2); });
  Pending c = tk().after_idle([&] { ran.push_back(3); });
  // Cancelling the middle one shows that the handle finds its own callback and leaves its
  // neighbours in order.
  b.cancel();
  update();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace quorvel::tk
