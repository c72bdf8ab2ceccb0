/*
 * Runs the reading, existence, replacing and folder functions of storage against real files, links
 * and folders, and checks the result through plain stat, stream and directory calls. Each test
 * works in the fixture's own temporary folder and reaches its files through at(). The replace
 * tests look at more than content: mode, owner, inode and the exact list of names left in the
 * folder, since a save goes through a temporary file and a rename. Failures are provoked with size
 * limits, permission bits and odd file types. The umask, the size limit and the signal handler
 * belong to the whole process, so guard objects set them in narrow scopes.
 */
#include "storage/file_io.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/as_other_user.h"
#include "support/forked_child.h"

namespace quorvel::storage {
namespace {

namespace fs = std::filesystem;

// FileIoTest: a fresh empty folder per test, removed afterwards.
class FileIoTest : public ::testing::Test {
 protected:
  // mkdtemp() writes the chosen name over the XXXXXX in place, so it needs a mutable buffer, and
  // dir_ is taken from pattern only afterwards. On failure the assertion returns first and dir_
  // stays empty.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorvel-file-io-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // A test may leave a folder read-only.
    std::error_code ignored;
    // The top folder comes first, because it cannot be listed without read and search permission.
    // The loop then opens up each subfolder before the iterator steps into it.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      // is_directory() and permissions() both follow links, so without the symlink test a link to
      // a folder would have its target's mode changed, even outside dir_.
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(dir_, ignored);
  }

  [[nodiscard]] fs::path at(const std::string& name) const { return dir_ / name; }

  // ASSERT_TRUE returns from put() alone, which is why put() is void; the calling test carries on
  // after the reported failure.
  static void put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
  }
  // Reads through a stream and not through read_file(), so the replace tests do not depend on the
  // reading code under test. A file that cannot be opened gives an empty string.
  static std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Follows links, so for a link this is the mode of its target. The mask drops the file type
  // bits: 0100644 becomes 0644.
  static mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  // Two different inode numbers for one path, before and after a save, show that another file has
  // taken the name.
  static ino_t inode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
  }
  // names_in(): the folder's entries, sorted; shows a left-over temporary file.
  static std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting is what makes a comparison with a fixed list
    // possible. Dot files are included, which matters because the temporaries start with a dot.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;  // this test's folder
};

// Sets the umask for one test and restores it.
class UmaskGuard {
 public:
  // umask() sets the new mask and returns the previous one, so this one call both saves and
  // changes it.
  explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
  UmaskGuard(const UmaskGuard&) = delete;
  UmaskGuard& operator=(const UmaskGuard&) = delete;
  ~UmaskGuard() { ::umask(old_); }

 private:
  mode_t old_;
};

// Caps the size of files this process may write, which makes write() fail
// even for root, and restores the limit afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Ignored before the limit drops, so that a write past it returns EFBIG. The destructor goes
    // the other way round, limit first and handler second, so the low limit never meets the
    // default action.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // else the kernel ends the process
    rlimit limit = old_;
    // Lowers the soft limit alone. A process without privileges may raise it again up to the hard
    // limit, but could not raise a lowered hard limit, and the destructor would then fail.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int);
};

// --- Reading -------------------------------------------------------------------

TEST_F(FileIoTest, ReadsEveryByte) {
  std::string bytes(200'000, 'x');  // more than one read() buffer
  // A zero byte would cut the content short if it were handled as a C string, and 0xFF held in a
  // signed char equals EOF.
  bytes[0] = '\0';
  bytes[100'000] = '\xFF';
  put(at("f"), bytes);
  EXPECT_EQ(read_file(at("f")), bytes);
  // The optional must hold a value to equal a string, so this also shows that the read succeeded.
  EXPECT_EQ(try_read_file(at("f")), bytes);
  put(at("empty"), "");
  EXPECT_EQ(read_file(at("empty")), "");
}

TEST_F(FileIoTest, ReadFailureThrowsOrGivesNothing) {
  try {
    (void)read_file(at("missing"));
    ADD_FAILURE() << "no exception";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
  }
  EXPECT_EQ(try_read_file(at("missing")), std::nullopt);
  // Linux lets a folder be opened read-only and refuses at read(), so a successful open does not
  // yet mean there is something to read.
  EXPECT_THROW((void)read_file(dir_), std::system_error);
  EXPECT_EQ(try_read_file(dir_), std::nullopt);
}

// --- Existence -----------------------------------------------------------------

TEST_F(FileIoTest, FileExistsFollowsLinks) {
  put(at("file"), "x");
  fs::create_directory(at("dir"));
  // Link targets are resolved from the folder that holds the link, here dir_, not from the working
  // directory.
  fs::create_symlink("file", at("link"));
  fs::create_symlink("dir", at("dir_link"));
  fs::create_symlink("nothing", at("dangling"));
  const struct {
    const char* name;
    bool exists;
  } cases[] = {
      {"file", true},        {"dir", true},      {"link", true},       {"dir_link", true},
      {"dangling", false},   {"missing", false}, {"file/below", false}, {"missing/below", false},
  };
  // "file/below" fails with ENOTDIR and "missing/below" with ENOENT; both count as a plain no and
  // must not throw.
  for (const auto& c : cases) EXPECT_EQ(file_exists(at(c.name)), c.exists) << c.name;
}

// Each link names the other, so resolving ends in ELOOP. That says nothing about whether a file is
// there, hence an exception and not false.
TEST_F(FileIoTest, FileExistsThrowsWhenTheTestFails) {
  fs::create_symlink("loop_b", at("loop_a"));
  fs::create_symlink("loop_a", at("loop_b"));
  EXPECT_THROW((void)file_exists(at("loop_a")), std::system_error);
}

// --- Replacing -----------------------------------------------------------------

TEST_F(FileIoTest, ReplaceCreatesANewFileWithTheUmaskMode) {
  // The expected mode is 0666 without the mask's bits: for 027, 0666 & ~027 = 0640.
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {027, 0640}, {0, 0666}, {077, 0600}};
  for (const auto& c : cases) {
    // to_string() prints the mask in decimal, so 022 gives "new18". The names differ, so every
    // round creates a file and none inherits an earlier mode.
    const fs::path path = at("new" + std::to_string(c.umask));
    {
      UmaskGuard guard(c.umask);
      replace_file(path, "{}");
    }
    EXPECT_EQ(bytes_of(path), "{}");
    EXPECT_EQ(mode_of(path), c.mode) << "umask " << c.umask;
  }
}

TEST_F(FileIoTest, ReplaceSwapsInANewFileAndKeepsTheMode) {
  put(at("settings.json"), "old content that is longer");
  // An unusual mode on purpose: a new file under the common umask 022 would get 0644, so 0604 can
  // survive only if it is carried over.
  ASSERT_EQ(::chmod(at("settings.json").c_str(), 0604), 0);
  const ino_t old_inode = inode_of(at("settings.json"));

  replace_file(at("settings.json"), "new");

  EXPECT_EQ(bytes_of(at("settings.json")), "new");
  EXPECT_EQ(mode_of(at("settings.json")), 0604u);
  // The old file keeps its inode until the rename, while the new one already exists beside it, so
  // the two numbers cannot coincide.
  EXPECT_NE(inode_of(at("settings.json")), old_inode) << "the file was rewritten in place";
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"settings.json"});

  replace_file(at("settings.json"), "");
  EXPECT_EQ(bytes_of(at("settings.json")), "");
}

TEST_F(FileIoTest, ReplaceByRootKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  put(at("settings.json"), "old");
  // A file newly made by root would belong to root, so these ids remain only if the save hands the
  // new file over.
  ASSERT_EQ(::chown(at("settings.json").c_str(), 65534, 65534), 0);
  replace_file(at("settings.json"), "new");
  struct stat st {};
  ASSERT_EQ(::stat(at("settings.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

TEST_F(FileIoTest, ReadingAFifoDoesNotHang) {
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes. Opened without blocking and
  // with no writer, it reads as end of file at once, so the result is an empty string and not
  // nullopt.
  EXPECT_EQ(try_read_file(at("fifo")), "");
}

TEST_F(FileIoTest, ReplaceThroughALinkKeepsTheLink) {
  fs::create_directory(at("real"));
  fs::create_directory(at("links"));
  put(at("real/target"), "old");
  ASSERT_EQ(::chmod(at("real/target").c_str(), 0640), 0);
  fs::create_symlink("../real/target", at("links/relative"));  // read from the link's folder
  fs::create_symlink(at("real/target"), at("links/absolute"));
  // Two hops: chain leads to relative, which leads to the target. Replacing the first hop's name
  // would turn the link "relative" into a file.
  fs::create_symlink("relative", at("links/chain"));

  for (const char* link : {"links/relative", "links/absolute", "links/chain"}) {
    // The link's own name is the content, so each round writes different bytes and cannot pass on
    // what the round before left.
    replace_file(at(link), link);
    EXPECT_TRUE(fs::is_symlink(at(link))) << link;
    EXPECT_EQ(bytes_of(at("real/target")), link);
    EXPECT_EQ(mode_of(at("real/target")), 0640u) << link;
  }
  EXPECT_EQ(fs::read_symlink(at("links/relative")), "../real/target");
  EXPECT_EQ(fs::read_symlink(at("links/chain")), "relative");
  // Neither the target's folder nor the links' folder may keep a temporary.
  EXPECT_EQ(names_in(at("real")), std::vector<std::string>{"target"});
  EXPECT_EQ(names_in(at("links")), (std::vector<std::string>{"absolute", "chain", "relative"}));
}

TEST_F(FileIoTest, ReplaceThroughADanglingLinkCreatesItsTarget) {
  // "made" does not exist yet; the save has to create it beside the link and leave the link as it
  // is.
  fs::create_symlink("made", at("link"));
  replace_file(at("link"), "x");
  EXPECT_TRUE(fs::is_symlink(at("link")));
  EXPECT_EQ(bytes_of(at("made")), "x");
}

// expect_failure(): replace_file(path) throws a message naming `step` with
// the reason `reason`, and `folder` then holds exactly `names`, so no
// temporary file is left.
void expect_failure(const fs::path& path, const std::string& step, std::errc reason,
                    const fs::path& folder, const std::vector<std::string>& names) {
  try {
    // Far more than the 4096 bytes that FailedWriteLeavesTheOldFileWhole allows, so the same
    // content serves to make the write fail there.
    replace_file(path, std::string(100'000, 'n'));
    ADD_FAILURE() << "no exception for " << path;
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find(step), std::string::npos) << e.what();
    EXPECT_EQ(e.code(), reason) << e.what();
  }
  // names_in() is a protected member of the fixture and out of reach for this free function, so
  // the listing is done here. The caller's names must be in sorted order.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, names) << "a temporary file was left in " << folder;
}

TEST_F(FileIoTest, FailedWriteLeavesTheOldFileWhole) {
  put(at("settings.json"), "old");
  ASSERT_EQ(::chmod(at("settings.json").c_str(), 0640), 0);
  {
    FileSizeLimit limit(4096);  // the write stops short, then fails
    expect_failure(at("settings.json"), "write", std::errc::file_too_large, dir_, {"settings.json"});
  }
  EXPECT_EQ(bytes_of(at("settings.json")), "old");
  EXPECT_EQ(mode_of(at("settings.json")), 0640u);
}

TEST_F(FileIoTest, FailedRenameLeavesTheFolderInTheWay) {
  // A plain file cannot be renamed over a folder. The failure comes after the new content has been
  // written in full, so this covers removing a finished temporary.
  fs::create_directory(at("settings.json"));
  put(at("settings.json/inside"), "kept");
  expect_failure(at("settings.json"), "rename", std::errc::is_a_directory, dir_, {"settings.json"});
  EXPECT_EQ(bytes_of(at("settings.json/inside")), "kept");
}

TEST_F(FileIoTest, ReplaceFailsWhenTheFolderIsMissingOrAFile) {
  put(at("file"), "x");
  // The folder that should hold the temporary does not exist, so dir_ is the one listed.
  expect_failure(at("missing/settings.json"), "create temporary file",
                 std::errc::no_such_file_or_directory, dir_, {"file"});
  expect_failure(at("file/settings.json"), "create temporary file", std::errc::not_a_directory,
                 dir_, {"file"});
  EXPECT_EQ(bytes_of(at("file")), "x");
}

// Permission bits do not stop root, so these checks run as another user.
TEST_F(FileIoTest, FailedSaveIntoAReadOnlyFolderLeavesTheOldFile) {
  put(at("settings.json"), "old");
  // Without write permission on the folder no name can be added to it, so the save stops before
  // any content is written. The file's own mode still allows writing.
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  const auto refused = [&] {
    expect_failure(at("settings.json"), "create temporary file", std::errc::permission_denied,
                   dir_, {"settings.json"});
    return true;
  };
  EXPECT_EQ(testing::run_as_nobody(refused, {dir_}), 0);
  EXPECT_EQ(bytes_of(at("settings.json")), "old");
}

TEST_F(FileIoTest, ReplaceRefusesAFileThatMayNotBeWritten) {
  // The folder stays writable: only the file's own bits say no.
  const struct {
    const char* name;
    mode_t mode;
  } cases[] = {{"read_only", 0444}, {"owner_read", 0400}, {"nothing", 0000}, {"exec", 0555}};
  // rename() asks for permission on the folder, not on the file it replaces. Without a check of
  // its own, a save here would succeed and swap out a protected file.
  std::vector<std::string> names;
  for (const auto& c : cases) {
    put(at(c.name), "old");
    // The mode is set after put(), which needs to open the file for writing.
    ASSERT_EQ(::chmod(at(c.name).c_str(), c.mode), 0);
    names.emplace_back(c.name);
  }
  fs::create_symlink("read_only", at("link"));  // the file it names decides
  names.emplace_back("link");

  const auto all_refused = [&] {
    bool refused = true;
    for (const std::string& name : names) {
      try {
        replace_file(at(name), "new");
        ADD_FAILURE() << "no exception for " << name;
        refused = false;
      } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::permission_denied) << name;
        EXPECT_NE(std::string(e.what()).find("check write permission"), std::string::npos)
            << e.what();
      }
    }
    return refused;
  };
  EXPECT_EQ(testing::run_as_nobody(all_refused, {dir_}), 0);

  for (const auto& c : cases) {
    // Compared before the chmod below changes it.
    EXPECT_EQ(mode_of(at(c.name)), c.mode) << c.name;
    // Readable again for the check, also when the tests run as a plain user,
    // who may not read a file of mode 0000.
    ASSERT_EQ(::chmod(at(c.name).c_str(), 0600), 0);
    EXPECT_EQ(bytes_of(at(c.name)), "old") << c.name;
  }
  EXPECT_EQ(names_in(dir_),
            (std::vector<std::string>{"exec", "link", "nothing", "owner_read", "read_only"}))
      << "a temporary file was left";
}

TEST_F(FileIoTest, RootReplacesAReadOnlyFileAsOpenWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may write a read-only file";
  put(at("settings.json"), "old");
  ASSERT_EQ(::chmod(at("settings.json").c_str(), 0444), 0);
  // Root passes the write check whatever the bits say. The new file must still end up 0444, so the
  // mode is carried over even where it forbids writing.
  replace_file(at("settings.json"), "new");
  EXPECT_EQ(bytes_of(at("settings.json")), "new");
  EXPECT_EQ(mode_of(at("settings.json")), 0444u);
}

// --- Temporaries of killed saves --------------------------------------------

// temp_name(): a temporary file name in replace_file()'s form.
std::string temp_name(const std::string& file, pid_t pid, const std::string& random = "k3j5x0qa") {
  // For "settings.json" and PID 123 this gives ".settings.json.123.k3j5x0qa.tmp".
  return "." + file + "." + std::to_string(pid) + "." + random + ".tmp";
}

TEST_F(FileIoTest, AKilledSaveLeavesATemporaryThatTheNextSaveRemoves) {
  put(at("settings.json"), "old");
  // The kernel kills a process that writes past its file size limit, in the
  // middle of the write: a save killed at its most harmful moment.
  testing::ForkedChild saver([&] {
    // The default action of SIGXFSZ also dumps core, which could leave a stray file behind.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // With the signal at its default action, the write that starts at the limit kills the child,
    // so no cleanup code in it can run.
    replace_file(at("settings.json"), std::string(100'000, 'n'));
  });
  ASSERT_EQ(saver.wait(), 128 + SIGXFSZ);

  std::vector<std::string> names = names_in(dir_);
  ASSERT_EQ(names.size(), 2u) << "the killed save left no temporary file";
  // '.' sorts before 's', so the temporary comes first in the list.
  const std::string left = names[0];
  const std::string writer = ".settings.json." + std::to_string(saver.pid()) + ".";
  // The 12 characters after the writer's prefix are 8 random ones and the 4 of ".tmp".
  EXPECT_TRUE(left.starts_with(writer) && left.ends_with(".tmp") && left.size() == writer.size() + 12)
      << left << " is not named after the file and its writer";
  // The first 4096 bytes went through before the signal, so the temporary is half a file while the
  // real one is untouched.
  EXPECT_EQ(bytes_of(at(left)), std::string(4096, 'n'));
  EXPECT_EQ(bytes_of(at("settings.json")), "old");

  // The writer has ended, so its PID no longer stands for a running save and the leftover may go.
  replace_file(at("settings.json"), "new");
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(bytes_of(at("settings.json")), "new");
}

TEST_F(FileIoTest, ASaveRemovesOnlyWhatItProvesADeadSaveOfThatFileLeft) {
  const pid_t dead = testing::dead_pid();
  const pid_t dead_too = testing::dead_pid();
  // pause() sleeps until a signal arrives, which keeps this PID alive while replace_file() looks
  // at it.
  testing::ForkedChild living([] { ::pause(); });
  put(at("settings.json"), "old");

  const std::vector<std::string> stale = {temp_name("settings.json", dead),
                                          temp_name("settings.json", dead_too, "0123abcz")};
  for (const std::string& name : stale) put(at(name), "half");
  // A plain user cannot open this one for reading, yet it must be removed like the other.
  ASSERT_EQ(::chmod(at(stale[1]).c_str(), 0200), 0);  // as a write-only settings file gives it

  const std::string d = std::to_string(dead);
  // A test of the prefix alone would not do: the temporary of "settings.json.bak" also starts with
  // ".settings.json.", and only the "bak" where a PID should stand tells it apart.
  const std::vector<std::string> kept_files = {
      temp_name("settings.json", ::getpid()),             // this process may be saving it
      temp_name("settings.json", living.pid()),           // a live writer
      temp_name("strategies.txt", dead),                  // another file's
      temp_name("settings.json.bak", dead),               // "settings.json.bak"'s, not ours
      temp_name("settings", dead),                        // "settings"'s
      "settings.json." + d + ".k3j5x0qa.tmp",             // no leading dot
      ".settings.json.k3j5x0qa.tmp",                      // no PID: proves nothing
      temp_name("settings.json", dead, "k3j5x0q"),        // random part too short
      temp_name("settings.json", dead, "k3j5x0qab"),      // too long
      temp_name("settings.json", dead, "K3J5X0QA"),       // not the writer's characters
      ".settings.json.0" + d + ".k3j5x0qa.tmp",           // a PID is never written so
      ".settings.json.+" + d + ".k3j5x0qa.tmp",
      ".settings.json.0.k3j5x0qa.tmp",
      ".settings.json.99999999999.k3j5x0qa.tmp",          // beyond any PID
      temp_name("settings.json", dead) + "~",
      temp_name("settings.json", dead, "lockheld"),       // locked below
      "victim",
  };
  for (const std::string& name : kept_files) put(at(name), "keep");
  // A dead PID but a live lock: a writer this process cannot see, such as one
  // in another PID namespace saving into a shared folder.
  const int holder = ::open(at(temp_name("settings.json", dead, "lockheld")).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  // flock() locks belong to the open file description, so this one conflicts with a lock tried
  // through another open() even in the same process. holder must stay open until replace_file()
  // has returned.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  // Matching names that are no plain files.
  const std::string dir_name = temp_name("settings.json", dead, "folder00");
  // Both random parts have the right length and characters, so nothing but the file type protects
  // these two entries.
  const std::string link_name = temp_name("settings.json", dead, "link0000");
  fs::create_directory(at(dir_name));
  fs::create_symlink("victim", at(link_name));

  replace_file(at("settings.json"), "new");

  // The stale names are absent from this list, so the one comparison checks both what was removed
  // and what was kept.
  std::vector<std::string> expected = kept_files;
  expected.insert(expected.end(), {dir_name, link_name, "settings.json"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir_), expected);
  // The link that points here must not have been followed.
  EXPECT_EQ(bytes_of(at("victim")), "keep");
  ::close(holder);
}

TEST_F(FileIoTest, AFailedSaveRemovesNoTemporary) {
  const std::string stale = temp_name("settings.json", testing::dead_pid());
  put(at(stale), "half");
  fs::create_directory(at("settings.json"));  // the rename fails
  // The stale temporary is still listed: clearing up after dead writers has to wait until the save
  // itself has succeeded.
  expect_failure(at("settings.json"), "rename", std::errc::is_a_directory, dir_, {stale, "settings.json"});
}

// --- Folders -------------------------------------------------------------------

TEST_F(FileIoTest, MakeFolderCreatesOneLevelWithTheUmaskMode) {
  {
    UmaskGuard guard(022);
    make_folder(at("a"));
  }
  EXPECT_TRUE(fs::is_directory(at("a")));
  // 0777 without the mask's bits: 0777 & ~022 = 0755.
  EXPECT_EQ(mode_of(at("a")), 0755u);
  // The parent "b" is missing and must not be created on the way, as the next check confirms.
  EXPECT_THROW(make_folder(at("b/c")), std::system_error);
  EXPECT_FALSE(fs::exists(at("b")));
}

TEST_F(FileIoTest, MakeFolderUsesAnExistingFolderUnchanged) {
  fs::create_directory(at("a"));
  // Differs from the 0755 a new folder gets under the common umask 022, so a reset of the mode
  // would show.
  ASSERT_EQ(::chmod(at("a").c_str(), 0700), 0);
  put(at("a/settings.json"), "kept");
  fs::create_symlink("a", at("link"));

  make_folder(at("a"));
  // A link to a folder is accepted as the folder it leads to, and stays a link.
  make_folder(at("link"));

  EXPECT_EQ(mode_of(at("a")), 0700u);
  EXPECT_EQ(bytes_of(at("a/settings.json")), "kept");
  EXPECT_TRUE(fs::is_symlink(at("link")));
}

TEST_F(FileIoTest, MakeFolderRefusesWhatIsNoFolder) {
  put(at("file"), "x");
  fs::create_symlink("file", at("file_link"));
  fs::create_symlink("nothing", at("dangling"));
  // mkdir() reports EEXIST for any existing name, including a dangling link, which it does not
  // follow. The same error is therefore expected in all three cases, and "nothing" is not created
  // as a folder.
  for (const char* name : {"file", "file_link", "dangling"}) {
    try {
      make_folder(at(name));
      ADD_FAILURE() << name;
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::file_exists) << name;
    }
  }
  EXPECT_EQ(bytes_of(at("file")), "x");
}

}  // namespace
}  // namespace quorvel::storage
