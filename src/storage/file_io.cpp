// POSIX file access for the settings folder: whole-file reads, and
// replacement through a temporary file so a failed write never costs the old
// file.
#include "storage/file_io.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::storage {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int error, const std::string& step) {
  throw std::system_error(error, std::generic_category(), step);
}

// fail_errno(): fail() with the reason errno holds on entry. errno is read
// before the message is built: building it allocates, and an allocation may
// change errno, so fail(errno, step + path) could report the wrong reason.
[[noreturn]] void fail_errno(const char* step, const fs::path& path) {
  const int error = errno;
  fail(error, step + path.string());
}

// Owns a file descriptor so every exit path closes it.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // close(): closes now and returns close()'s result, so that a late write
  // error reported there is not lost.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// The temporary file of replace_file(): removed unless it was renamed.
class TempFile {
 public:
  TempFile(fs::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_.get() >= 0) fd_.close();
    if (!renamed_) ::unlink(path_.c_str());
  }
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] int fd() const { return fd_.get(); }
  int close() { return fd_.close(); }
  void mark_renamed() { renamed_ = true; }

 private:
  fs::path path_;
  Fd fd_;
  bool renamed_ = false;
};

// follow_links(): the file that `path` finally names: each symbolic link is
// replaced by its target, a relative target read from the link's folder. A
// missing path is returned as it is, so that it is created there.
fs::path follow_links(fs::path path) {
  // The same bound as the kernel's, so a link loop ends as it would in open().
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) fail_errno("replace_file: read link ", path);
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      target.resize(target.size() * 2);  // the link grew since lstat()
    }
    fs::path next(target);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  fail(ELOOP, "replace_file: follow links of " + path.string());
}

// Temporary files are named ".NAME.PID.RANDOM.tmp": NAME the file they
// replace, PID the writing process, RANDOM kTempRandomLength of kTempChars.
// The PID lets a later save prove that a left-over one belongs to a save that
// was killed (see remove_stale_temps()).
constexpr std::string_view kTempChars = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempRandomLength = 8;
constexpr std::string_view kTempEnd = ".tmp";

// open_temp(): creates a new, unique file in `folder`, named after `name`,
// and locks it for as long as this process keeps it open. Made with mode
// 0666 so the umask gives a new settings file its usual bits (mkstemp()
// would give 0600).
TempFile open_temp(const fs::path& folder, const std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kTempChars.size() - 1);
  const std::string stem = "." + name + "." + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(kTempRandomLength, ' ');
    for (char& c : suffix) c = kTempChars[pick(random)];
    fs::path path = folder / (stem + suffix + std::string(kTempEnd));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The lock tells a cleaner that the writer lives, even one that cannot
      // see this process (another PID namespace on a shared folder). A
      // folder without locks still saves; its temporaries are then only
      // never taken for stale.
      [[maybe_unused]] const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
      return TempFile(std::move(path), fd);
    }
    if (errno != EEXIST) fail_errno("replace_file: create temporary file in ", folder);
  }
  fail(EEXIST, "replace_file: create temporary file in " + folder.string());
}

// temp_writer(): the PID in `entry` when it is exactly a temporary name of
// open_temp() for the file `name`; std::nullopt for every other name, those
// of other files included (".a.5.77.x.tmp" belongs to "a.5", not to "a").
std::optional<pid_t> temp_writer(std::string_view entry, std::string_view name) {
  if (entry.size() < name.size() + 2 || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[name.size() + 1] != '.' || !entry.ends_with(kTempEnd)) {
    return std::nullopt;
  }
  entry.remove_prefix(name.size() + 2);
  entry.remove_suffix(kTempEnd.size());
  // What is left: "PID.RANDOM". The PID has no dots, so the split is certain.
  if (entry.size() < kTempRandomLength + 2) return std::nullopt;
  const std::string_view random = entry.substr(entry.size() - kTempRandomLength);
  if (random.find_first_not_of(kTempChars) != std::string_view::npos) return std::nullopt;
  entry.remove_suffix(kTempRandomLength);
  if (entry.back() != '.') return std::nullopt;
  entry.remove_suffix(1);
  // A decimal PID above zero as to_string() writes it: no sign, no leading zero.
  if (entry.empty() || entry.size() > 10 || entry[0] == '0') return std::nullopt;
  long long pid = 0;
  for (const char c : entry) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// is_stale_temp(): true only when the entry `entry` of the open folder `dir`
// is proven a temporary file that a dead save of this program left: its
// writer's PID runs no process, it is a plain file, and nobody holds the
// writer's lock on it. A zombie, a PID of another user's process (EPERM), a
// file system without locks: each leaves the file alone.
bool is_stale_temp(int dir, const char* entry, pid_t writer) {
  if (writer == ::getpid()) return false;
  if (::kill(writer, 0) == 0 || errno != ESRCH) return false;
  int fd = ::openat(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // A temporary takes the mode of the file it replaces, which may be write-only.
  if (fd < 0 && errno == EACCES) fd = ::openat(dir, entry, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const Fd file(fd);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The lock falls with the writer's last descriptor, so getting it proves
  // that no live process still writes the file.
  return ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
}

// remove_stale_temps(): removes from `folder` the temporary files of `name`
// that saves killed before their rename left behind. Called after a
// successful replacement; it removes only what it can prove stale and
// reports nothing, since the file itself is already saved.
void remove_stale_temps(const fs::path& folder, std::string_view name) {
  DIR* const dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> writer = temp_writer(entry->d_name, name);
    if (writer && is_stale_temp(::dirfd(dir), entry->d_name, *writer)) stale.emplace_back(entry->d_name);
  }
  for (const std::string& entry : stale) ::unlinkat(::dirfd(dir), entry.c_str(), 0);
  ::closedir(dir);
}

}  // namespace

std::string read_file(const fs::path& path) {
  // O_NONBLOCK changes nothing for a regular file, but a FIFO put in the
  // file's place then reads as empty instead of hanging the program.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) fail_errno("read_file: open ", path);
  std::string content;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_errno("read_file: read ", path);
    }
    if (n == 0) break;
    content.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return content;
}

std::optional<std::string> try_read_file(const fs::path& path) {
  try {
    return read_file(path);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

bool file_exists(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  fail_errno("file_exists: stat ", path);
}

void replace_file(const fs::path& path, std::string_view content) {
  // 1. Find the file to replace: through links, so a linked settings file
  //    stays linked, and the temporary file lands on the target's file system
  //    where rename() is atomic.
  const fs::path target = follow_links(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  // A rename needs only the folder's write permission, so without this a
  // file the user made read-only would be replaced as if it were not.
  if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    fail_errno("replace_file: check write permission of ", target);
  }

  // 2. Write the new content into a temporary file beside it.
  TempFile temp = open_temp(folder, target.filename().string());
  if (existed) {
    // Root saving a user's file must not hand it to root; failing to keep
    // the owner is no reason to refuse the save.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(temp.fd(), old.st_uid, old.st_gid);
    }
    if (::fchmod(temp.fd(), old.st_mode & 07777) != 0) {
      fail_errno("replace_file: set permissions of ", temp.path());
    }
  }
  while (!content.empty()) {
    const ssize_t n = ::write(temp.fd(), content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_errno("replace_file: write ", temp.path());
    }
    if (n == 0) fail(EIO, "replace_file: write " + temp.path().string());
    content.remove_prefix(static_cast<std::size_t>(n));
  }

  // 3. Make it durable before it takes the old file's name.
  while (::fsync(temp.fd()) != 0) {
    if (errno != EINTR) fail_errno("replace_file: fsync ", temp.path());
  }
  if (temp.close() != 0) fail_errno("replace_file: close ", temp.path());

  // 4. Swap it in.
  if (::rename(temp.path().c_str(), target.c_str()) != 0) {
    const int error = errno;
    fail(error, "replace_file: rename " + temp.path().string() + " to " + target.string());
  }
  temp.mark_renamed();

  // The new name reaches the disk with the folder; the file is already
  // replaced, so a failure here is not reported.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());

  // 5. Clear away what earlier saves of this file left when they were killed.
  remove_stale_temps(folder, target.filename().string());
}

void make_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int error = errno;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  fail(error, "make_folder: create " + path.string());
}

}  // namespace quorvel::storage
