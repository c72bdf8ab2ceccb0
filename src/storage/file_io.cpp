// POSIX file access for the settings folder: whole-file reads, and
// replacement through a temporary file so a failed write never costs the old
// file.
#include "storage/file_io.h"

#include <array>
#include <cerrno>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::storage {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(int error, const std::string& step) {
  throw std::system_error(error, std::generic_category(), step);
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
      if (n < 0) fail(errno, "replace_file: read link " + path.string());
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

// open_temp(): creates a new, unique file in `folder`, named after `name`.
// Made with mode 0666 so the umask gives a new settings file its usual bits
// (mkstemp() would give 0600).
TempFile open_temp(const fs::path& folder, const std::string& name) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(8, ' ');
    for (char& c : suffix) c = kChars[pick(random)];
    fs::path path = folder / ("." + name + "." + suffix + ".tmp");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TempFile(std::move(path), fd);
    if (errno != EEXIST) fail(errno, "replace_file: create temporary file in " + folder.string());
  }
  fail(EEXIST, "replace_file: create temporary file in " + folder.string());
}

}  // namespace

std::string read_file(const fs::path& path) {
  // O_NONBLOCK changes nothing for a regular file, but a FIFO put in the
  // file's place then reads as empty instead of hanging the program.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) fail(errno, "read_file: open " + path.string());
  std::string content;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "read_file: read " + path.string());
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
  fail(errno, "file_exists: stat " + path.string());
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
    fail(errno, "replace_file: check write permission of " + target.string());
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
      fail(errno, "replace_file: set permissions of " + temp.path().string());
    }
  }
  while (!content.empty()) {
    const ssize_t n = ::write(temp.fd(), content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, "replace_file: write " + temp.path().string());
    }
    if (n == 0) fail(EIO, "replace_file: write " + temp.path().string());
    content.remove_prefix(static_cast<std::size_t>(n));
  }

  // 3. Make it durable before it takes the old file's name.
  while (::fsync(temp.fd()) != 0) {
    if (errno != EINTR) fail(errno, "replace_file: fsync " + temp.path().string());
  }
  if (temp.close() != 0) fail(errno, "replace_file: close " + temp.path().string());

  // 4. Swap it in.
  if (::rename(temp.path().c_str(), target.c_str()) != 0) {
    fail(errno, "replace_file: rename " + temp.path().string() + " to " + target.string());
  }
  temp.mark_renamed();

  // The new name reaches the disk with the folder; the file is already
  // replaced, so a failure here is not reported.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

void make_folder(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int error = errno;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  fail(error, "make_folder: create " + path.string());
}

}  // namespace quorvel::storage
