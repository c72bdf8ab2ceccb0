// open_in_browser(): the opener gets the address as its one argument, with no
// shell between, is not waited for, leaves no zombie, and a missing or
// failing opener goes unnoticed.
#include "app/web_browser.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stand_in_opener.h"
#include "support/scoped_env.h"
#include "support/stderr_capture.h"
#include "support/temp_home.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;
using testing::StandInOpener;

TEST(OpenInBrowser, StartsTheOpenerWithTheAddressAsItsOneArgument) {
  testing::TempDir scratch("quorvel-web-");
  const fs::path planted = scratch.path() / "planted";
  const std::vector<std::string> addresses{
      "https://quorvel.example/faq/",
      // Shell syntax stays text: no shell ever reads it.
      "https://quorvel.example/?q=a;b&c=$(touch " + planted.string() + ")|`id` *",
      "",
      "-h"};
  StandInOpener opener;
  for (const std::string& address : addresses) open_in_browser(address);

  const std::vector<StandInOpener::Run> runs = opener.wait_for_runs(addresses.size());
  ASSERT_EQ(runs.size(), addresses.size());
  std::vector<std::string> got;
  for (const StandInOpener::Run& run : runs) {
    ASSERT_EQ(run.args.size(), 1u);
    got.push_back(run.args[0]);
    // Not our child: the middle process had started it and is gone.
    EXPECT_NE(run.parent, static_cast<long>(getpid()));
  }
  std::sort(got.begin(), got.end());
  std::vector<std::string> want = addresses;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  EXPECT_FALSE(fs::exists(planted));

  // Every run still waits for its release: open_in_browser did not.
  EXPECT_EQ(opener.finished(), 0u);
  opener.release(addresses.size());
  EXPECT_EQ(opener.finished(), addresses.size());
  EXPECT_EQ(testing::zombie_children(), 0);
}

TEST(OpenInBrowser, AFailingOpenerReportsNothing) {
  testing::StderrCapture capture;
  {
    StandInOpener opener(StandInOpener::Kind::fails);
    open_in_browser("https://quorvel.example");
    ASSERT_EQ(opener.wait_for_runs(1).size(), 1u);
    opener.release(1);
    ASSERT_EQ(opener.finished(), 1u);
  }
  EXPECT_EQ(capture.text(), "");
  EXPECT_EQ(testing::zombie_children(), 0);
}

TEST(OpenInBrowser, NoOpenerOnPathDoesNothing) {
  testing::TempDir empty("quorvel-path-");
  testing::TempDir not_executable("quorvel-path-");
  testing::write_bytes(not_executable.path() / "xdg-open", "#!/bin/sh\n: > \"$0.ran\"\n");
  fs::permissions(not_executable.path() / "xdg-open", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory(empty.path() / "xdg-open");  // a folder of the name is no program
  testing::ScopedEnv path("PATH");
  testing::StderrCapture capture;
  for (const std::string& value : {empty.path().string(), not_executable.path().string(),
                                   empty.path().string() + ":" + not_executable.path().string()}) {
    path.set(value);
    open_in_browser("https://quorvel.example");
  }
  EXPECT_FALSE(fs::exists(not_executable.path() / "xdg-open.ran"));
  EXPECT_EQ(capture.text(), "");
  EXPECT_EQ(testing::zombie_children(), 0);
}

TEST(OpenInBrowser, FindsTheOpenerInALaterPathFolder) {
  testing::TempDir empty("quorvel-path-");
  StandInOpener opener;
  testing::ScopedEnv path("PATH");
  path.set(empty.path().string() + "::" + std::string(std::getenv("PATH")));
  open_in_browser("https://quorvel.example");
  ASSERT_EQ(opener.wait_for_runs(1).size(), 1u);
}

}  // namespace
}  // namespace quorvel::app
