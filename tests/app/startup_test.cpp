// Start-up of the counting window: the main window's frame and icon, the files
// of a first start, the start-up strategy, the program's exit on every
// start-up failure, and the start that goes on when the settings cannot be
// saved.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/blackjack_app.h"
#include "app/look.h"
#include "app_fixture.h"
#include "storage/file_io.h"
#include "storage/json.h"
#include "support/as_other_user.h"
#include "support/gui_fixture.h"
#include "support/subprocess.h"
#include "support/temp_home.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::TempDir;
using testing::run_program;
using testing::run_program_until;
using testing::write_bytes;

class StartupTest : public testing::AppTest {};

TEST_F(StartupTest, FirstStartCreatesTheFilesAndLoadsRedSeven) {
  ASSERT_FALSE(fs::exists(settings_dir()));
  BlackjackApp& a = start();

  EXPECT_TRUE(fs::is_directory(settings_dir()));
  EXPECT_TRUE(fs::is_regular_file(settings_file()));
  EXPECT_TRUE(fs::is_regular_file(settings_dir() / "strategies.txt"));
  EXPECT_EQ(stored("current_strategy"), storage::Json("Red Seven"));
  EXPECT_EQ(a._strategy_name, "Red Seven");
  EXPECT_EQ(a._sv_strategy->get(), "Red Seven (U1)");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(StartupTest, MainWindowHasItsTitleBackgroundAndFixedSize) {
  start();
  EXPECT_EQ(tk().call({"wm", "title", "."}), "Quorvel v3.1.8");
  EXPECT_EQ(cget(".", "-background"), BG);
  EXPECT_EQ(tk().call({"wm", "resizable", "."}), "0 0");
}

TEST_F(StartupTest, IconIsTheGreenSpadeOnATransparentGround) {
  BlackjackApp& a = start();
  const std::string& img = a._icon_img;
  ASSERT_FALSE(img.empty());
  EXPECT_EQ(tk().call({"image", "type", img}), "photo");
  EXPECT_EQ(tk().call({"image", "width", img}), "64");
  EXPECT_EQ(tk().call({"image", "height", img}), "64");
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
    EXPECT_EQ(tk().call({img, "transparency", "get", x, y}), "1") << x << "," << y;
  }
  EXPECT_EQ(tk().call({img, "transparency", "get", 32, 32}), "0");
  EXPECT_EQ(tk().call({img, "get", 32, 32}), "21 121 76");
}

// net_wm_icon(): the _NET_WM_ICON property (width, height, then one ARGB
// value per pixel) of the toplevel `path`, read back from the X server with
// the x11-utils tools; empty when the window carries no icon. Tk 8.6 cannot
// report a window's icon photo, so the server is asked. The property sits on
// Tk's wrapper, the parent of the window that `wm frame` names when no window
// manager runs.
std::vector<unsigned long> net_wm_icon(tk::Interp& tk, const std::string& path) {
  RunResult tree =
      run_program("/usr/bin/xwininfo", {"-tree", "-id", tk.call({"wm", "frame", path})}, {});
  const std::string marker = "Parent window id: ";
  std::size_t at = tree.out.find(marker);
  if (tree.status != 0 || at == std::string::npos) {
    ADD_FAILURE() << "xwininfo: " << tree.err;
    return {};
  }
  at += marker.size();
  const std::string wrapper = tree.out.substr(at, tree.out.find(' ', at) - at);

  RunResult prop = run_program(
      "/usr/bin/xprop", {"-id", wrapper, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"}, {});
  EXPECT_EQ(prop.status, 0) << prop.err;
  std::vector<unsigned long> values;
  const std::size_t eq = prop.out.find(" = ");
  if (eq == std::string::npos) return values;  // "not found."
  std::istringstream in(prop.out.substr(eq + 3));
  for (std::string number; std::getline(in, number, ',');) values.push_back(std::stoul(number));
  return values;
}

TEST_F(StartupTest, ToplevelsOpenedLaterCarryTheSameIcon) {
  if (!fs::exists("/usr/bin/xprop") || !fs::exists("/usr/bin/xwininfo")) {
    GTEST_SKIP() << "xprop and xwininfo (x11-utils) are not installed";
  }
  // Without the app Tk gives a toplevel no icon, so what follows comes from
  // the app's default icon. Tk keeps a display open, default icon included,
  // for later interpreters of the same process, so the control needs a
  // process of its own, which ctest gives every test.
  tk().call({"toplevel", ".before"});
  update();
  if (!net_wm_icon(tk(), ".before").empty()) {
    GTEST_SKIP() << "an earlier test of this process set a default icon; run this test alone";
  }
  tk().call({"destroy", ".before"});

  start();
  tk().call({"toplevel", ".later"});
  update();
  for (const char* window : {".", ".later"}) {
    SCOPED_TRACE(window);
    const std::vector<unsigned long> icon = net_wm_icon(tk(), window);
    ASSERT_EQ(icon.size(), 2u + 64u * 64u);
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    EXPECT_EQ(icon[2] >> 24, 0u) << "corner pixel not transparent";
    EXPECT_EQ(icon[2 + 32 * 64 + 32], 0xff15794cu) << "centre pixel not the opaque spade green";
  }
}

TEST_F(StartupTest, ClosingTheMainWindowEndsTheLoopAndWritesNothing) {
  BlackjackApp& a = start();
  // A secondary window stays open, and the Decks entry has the focus, whose
  // loss would commit it if a binding still ran during the teardown.
  tk().call({"toplevel", ".help"});
  tk().call({"focus", "-force", a._entry_decks});
  update();
  // The file is read at the last moment before the close: another program on
  // the same X server may take the focus earlier, which rightly commits.
  std::string before;
  fs::file_time_type written;
  tk().after(50, [&] {
    before = storage::read_file(settings_file());
    written = fs::last_write_time(settings_file());
    // Else the destroy would take no focus from the entry and prove nothing.
    EXPECT_EQ(tk().focus(), a._entry_decks);
    tk().call({"destroy", "."});
  });
  tk().main_loop();
  end_app();

  EXPECT_EQ(storage::read_file(settings_file()), before);
  EXPECT_EQ(fs::last_write_time(settings_file()), written);
}

// Settings that cannot be written never refuse the start: the window is
// built, reports the failed save once and counts.
TEST_F(StartupTest, SettingsThatCannotBeSavedDoNotStopTheStart) {
  fs::create_directories(settings_file());  // a folder where the file belongs
  BlackjackApp& a = start();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Settings Not Saved");
  EXPECT_EQ(boxes()[0].parent, ".");
  EXPECT_EQ(a._sv_strategy->get(), "Red Seven (U1)");
  EXPECT_EQ(a._settings->get("current_strategy"), storage::Json("Red Seven"));
  EXPECT_EQ(a._running_count, -16);
  a._card_clicked(4);
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._sv_cards->get(), "1 of 416");
  EXPECT_TRUE(fs::is_directory(settings_file()));
}

// --- The start-up strategy ------------------------------------------------

struct LoadCase {
  const char* label;
  const char* stored;         // JSON of current_strategy; nullptr: key absent
  const char* heading;        // the strategy heading afterwards
  const char* error_naming;   // the name the one error box quotes; nullptr: no box
  const char* strategies = nullptr;  // strategies.txt before the start; nullptr: none yet
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

class StartupLoadTest : public StartupTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(StartupLoadTest, LoadsTheStoredStrategyOrFallsBackToRedSeven) {
  const LoadCase& c = GetParam();
  if (c.stored != nullptr) {
    write_settings(std::string("{\"current_strategy\": ") + c.stored + "}");
  }
  if (c.strategies != nullptr) write_strategies(c.strategies);
  BlackjackApp& a = start();

  if (c.error_naming == nullptr) {
    EXPECT_TRUE(boxes().empty());
  } else {
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error");
    EXPECT_EQ(boxes()[0].icon, "error");
    EXPECT_EQ(boxes()[0].parent, ".");
    EXPECT_EQ(boxes()[0].message,
              std::string("Strategy \"") + c.error_naming + "\" could not be loaded.");
  }
  EXPECT_EQ(a._sv_strategy->get(), c.heading);
  const std::string loaded = std::string(c.heading).substr(0, std::string(c.heading).rfind(" ("));
  EXPECT_EQ(a._strategy_name, loaded);
  EXPECT_EQ(stored("current_strategy"), storage::Json(loaded));
  if (c.strategies != nullptr) {
    // The line is a good one: only the rule above kept it from loading.
    EXPECT_TRUE(a._strategy_mgr->load(c.error_naming).has_value()) << c.error_naming;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLoadTest,
    ::testing::Values(
        LoadCase{"Absent", nullptr, "Red Seven (U1)", nullptr},
        LoadCase{"EmptyText", "\"\"", "Red Seven (U1)", nullptr},
        LoadCase{"BuiltIn", "\"Uston SS\"", "Uston SS (U3)", nullptr},
        LoadCase{"CustomInTheFile", "\"Zen Count\"", "Zen Count (B2)", nullptr},
        LoadCase{"DeletedCustom", "\"My Old Count\"", "Red Seven (U1)", "My Old Count"},
        // Blanks are characters: the name is asked for and found nowhere.
        LoadCase{"Blanks", "\"  \"", "Red Seven (U1)", "  "},
        // A hand-edited file: values that test false name nothing to load...
        LoadCase{"Null", "null", "Red Seven (U1)", nullptr},
        LoadCase{"False", "false", "Red Seven (U1)", nullptr},
        LoadCase{"Zero", "0", "Red Seven (U1)", nullptr},
        LoadCase{"ZeroPointZero", "0.0", "Red Seven (U1)", nullptr},
        LoadCase{"EmptyArray", "[]", "Red Seven (U1)", nullptr},
        LoadCase{"EmptyObject", "{}", "Red Seven (U1)", nullptr},
        // ...the others fail to load, the box showing the text their entry would show...
        LoadCase{"Number", "7", "Red Seven (U1)", "7"},
        LoadCase{"True", "true", "Red Seven (U1)", "True"},
        LoadCase{"Array", "[\"Uston SS\"]", "Red Seven (U1)", "['Uston SS']"},
        // ...and name no strategy even when a line bears their entry text.
        LoadCase{"NumberNamedInTheFile", "7", "Red Seven (U1)", "7",
                 "7,B1,-1,1,1,1,1,1,0,0,0,-1\n"},
        LoadCase{"TrueNamedInTheFile", "true", "Red Seven (U1)", "True",
                 "True,B1,-1,1,1,1,1,1,0,0,0,-1\n"},
        LoadCase{"ArrayNamedInTheFile", "[\"Uston SS\"]", "Red Seven (U1)", "['Uston SS']",
                 "['Uston SS'],B1,-1,1,1,1,1,1,0,0,0,-1\n"}),
    [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.label); });

// --- Start-up failures, run as the real program ------------------------------

struct FailureCase {
  const char* label;
  // prepare(): lays out the temporary folder and returns the HOME to use.
  fs::path (*prepare)(const fs::path& dir);
  bool unset_display = false;
};

fs::path plain_home(const fs::path& dir) {
  fs::create_directory(dir / "home");
  return dir / "home";
}

const FailureCase kFailures[] = {
    {"SettingsFolderIsAPlainFile",
     [](const fs::path& dir) {
       fs::path home = plain_home(dir);
       write_bytes(home / ".quorvel", "not a folder\n");
       return home;
     }},
    {"HomeFolderMissing", [](const fs::path& dir) { return dir / "no-such-home"; }},
    // Mode bits do not stop root, but a path through a plain file stops
    // everyone: the settings folder cannot be created under it.
    {"HomeBelowAPlainFile",
     [](const fs::path& dir) {
       write_bytes(dir / "file", "");
       return dir / "file" / "home";
     }},
    {"StrategiesFileIsAFolder",
     [](const fs::path& dir) {
       fs::path home = plain_home(dir);
       fs::create_directories(home / ".quorvel" / "strategies.txt");
       return home;
     }},
    {"StrategiesFileIsNotUtf8",
     [](const fs::path& dir) {
       fs::path home = plain_home(dir);
       write_bytes(home / ".quorvel" / "strategies.txt",
                   "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n\xff\xfe\n");
       return home;
     }},
    {"NoDisplay", plain_home, true},
};

// expect_failed_start(): the program ended on its own with status 1 and one
// report line. Ending within the time limit also shows that no message box
// was waiting for an answer.
void expect_failed_start(const RunResult& r) {
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.rfind("quorvel: cannot start: ", 0), 0u) << r.err;
  EXPECT_GT(r.err.size(), std::string("quorvel: cannot start: \n").size()) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(StartupFailure, EachEndsTheProgramWithAReportAndStatus1) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.label);
    TempDir dir("quorvel-start-");
    const fs::path home = c.prepare(dir.path());
    std::map<std::string, std::optional<std::string>> env{{"HOME", home.string()}};
    if (c.unset_display) env["DISPLAY"] = std::nullopt;
    expect_failed_start(run_program(QUORVEL_BINARY, {}, env));
  }
}

// A GuiTest for its private X server, which takes connections from any local
// user: the program below runs as another user, who cannot read the outer
// server's authority file.
class StartupAsNobody : public testing::GuiTest {};

// reachable_by_others(): whether a user who is neither owner nor group can
// run the program at `path`: every folder on the way searchable by others.
bool reachable_by_others(fs::path path) {
  for (path = fs::absolute(path); path.has_relative_path(); path = path.parent_path()) {
    if ((fs::status(path).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
  }
  return true;
}

TEST_F(StartupAsNobody, ReadOnlyHomeFolderEndsTheStart) {
  if (!reachable_by_others(QUORVEL_BINARY)) {
    GTEST_SKIP() << "the built program lies in a folder other users cannot search";
  }
  TempDir dir("quorvel-start-");
  const fs::path home = plain_home(dir.path());
  // Mode bits do not stop root, so the start runs as an unprivileged user.
  const int status = testing::run_as_nobody(
      [&] {
        fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
        const RunResult r = run_program(QUORVEL_BINARY, {}, {{"HOME", home.string()}});
        expect_failed_start(r);
        // The report names the folder, so the start failed there and not at
        // the display.
        EXPECT_NE(r.err.find(".quorvel"), std::string::npos) << r.err;
        return !fs::exists(home / ".quorvel");
      },
      {dir.path()});
  EXPECT_EQ(status, 0);
}

// --- Settings that cannot be saved, run as a program ---------------------------
//
// Two programs run. The real one shows a real box, which waits for an answer:
// the test sees its windows on the X server (x11-utils' xwininfo) and then
// stops it. The start driver (tests/app/driver) starts exactly as the program
// does, but with tk_messageBox recorded, so it goes on to press a card and
// report what it saw.

// viewable_windows(): how many toplevels titled `title` are on the screen.
int viewable_windows(const std::string& title) {
  const RunResult tree = run_program("/usr/bin/xwininfo", {"-root", "-tree"}, {});
  int count = 0;
  std::istringstream lines(tree.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" \"" + title + "\": ") == std::string::npos) continue;
    std::istringstream words(line);
    std::string id;
    words >> id;
    const RunResult info = run_program("/usr/bin/xwininfo", {"-id", id}, {});
    if (info.out.find("Map State: IsViewable") != std::string::npos) ++count;
  }
  return count;
}

struct UnsavedCase {
  const char* label;
  // prepare(): lays out the settings folder in `home` (as the user the
  // program runs as).
  void (*prepare)(const fs::path& home);
  const char* reason;   // the system's reason for the failed save
  const char* decks;    // the Decks text the start reads from the settings
  const char* counts;   // the count display before and after the card press
  const char* cards;    // the cards readout after it
  bool as_nobody;       // read-only means nothing to root
};

const UnsavedCase kUnsaved[] = {
    {"SettingsFileIsAFolder",
     [](const fs::path& home) { fs::create_directories(home / ".quorvel" / "settings.json"); },
     "Is a directory", "8", "-16 -15", "1 of 416", false},
    {"SettingsFileIsReadOnly",
     [](const fs::path& home) {
       write_bytes(home / ".quorvel" / "settings.json", "{\"decks\": \"6\"}");
       fs::permissions(home / ".quorvel" / "settings.json", fs::perms::owner_read);
     },
     "Permission denied", "6", "-12 -11", "1 of 312", true},
};

class StartupUnsaved : public testing::GuiTest, public ::testing::WithParamInterface<UnsavedCase> {
 protected:
  // in_place(): runs `check` on a fresh home, as nobody when the case asks.
  void in_place(const std::function<void(const fs::path& home)>& check) {
    const UnsavedCase& c = GetParam();
    TempDir dir("quorvel-unsaved-");
    const fs::path home = plain_home(dir.path());
    if (!c.as_nobody) {
      c.prepare(home);
      check(home);
      return;
    }
    const int status = testing::run_as_nobody(
        [&] {
          c.prepare(home);
          check(home);
          return true;
        },
        {dir.path()});
    EXPECT_EQ(status, 0);
  }
};

void PrintTo(const UnsavedCase& c, std::ostream* os) { *os << c.label; }

// settings_state(): what stands at settings.json: a file's bytes, or "folder".
std::string settings_state(const fs::path& home) {
  const fs::path file = home / ".quorvel" / "settings.json";
  return fs::is_directory(file) ? "folder" : testing::read_bytes(file);
}

std::string unsaved_line(const fs::path& home, const std::string& reason) {
  return "quorvel: settings not saved: " + (home / ".quorvel" / "settings.json").string() + ": " +
         reason + "\n";
}

TEST_P(StartupUnsaved, TheProgramStartsAndShowsOneBox) {
  if (!fs::exists("/usr/bin/xwininfo")) GTEST_SKIP() << "xwininfo (x11-utils) is not installed";
  if (std::getenv("QUORVEL_SHARED_DISPLAY") != nullptr) {
    // X tells no window's program: on a shared server another test's main
    // window would count as this one's.
    GTEST_SKIP() << "needs an X server of its own";
  }
  if (GetParam().as_nobody && !reachable_by_others(QUORVEL_BINARY)) {
    GTEST_SKIP() << "the built program lies in a folder other users cannot search";
  }
  in_place([&](const fs::path& home) {
    const std::string before = settings_state(home);
    bool seen = false;
    const RunResult r = run_program_until(QUORVEL_BINARY, {}, {{"HOME", home.string()}}, [&] {
      seen = viewable_windows("Quorvel v3.1.8") == 1 && viewable_windows("Settings Not Saved") == 1;
      return seen;
    });
    EXPECT_TRUE(seen) << "the main window and its box did not both open";
    EXPECT_EQ(r.status, 128 + SIGTERM) << "the program ended on its own: " << r.err;
    EXPECT_EQ(r.err, unsaved_line(home, GetParam().reason));
    EXPECT_EQ(settings_state(home), before) << "a failed save changed what stands there";
  });
}

TEST_P(StartupUnsaved, TheStartRecordsOneBoxAndCounts) {
  const UnsavedCase& c = GetParam();
  if (c.as_nobody && !reachable_by_others(QUORVEL_START_DRIVER)) {
    GTEST_SKIP() << "the start driver lies in a folder other users cannot search";
  }
  in_place([&](const fs::path& home) {
    const std::string before = settings_state(home);
    const RunResult r = run_program(QUORVEL_START_DRIVER, {}, {{"HOME", home.string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("mapped 1\n") + "heading Red Seven (U1)\n" + "count " + c.counts +
                         "\n" + "cards " + c.cards + "\n" +
                         "box Settings Not Saved|error|.|The settings could not be saved to "
                         "settings.json: " + c.reason +
                         ".\\n\\nQuorvel goes on with the settings kept until it closes.\n");
    EXPECT_EQ(r.err, unsaved_line(home, c.reason));
    EXPECT_EQ(settings_state(home), before);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupUnsaved, ::testing::ValuesIn(kUnsaved),
                         [](const ::testing::TestParamInfo<UnsavedCase>& p) {
                           return std::string(p.param.label);
                         });

}  // namespace
}  // namespace quorvel::app
