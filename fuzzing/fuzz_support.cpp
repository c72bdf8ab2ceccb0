/*
 * Fuzz targets get an aborting check and file set-up built on it, so a failed mkdtemp, open or
 * write stops the run like a broken property.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel::fuzz {

namespace fs = std::filesystem;

namespace {

fs::path home_folder;  // make_home()'s folder, removed at exit

void remove_home() {
  std::error_code ignored;
  // The error_code overload reports filesystem errors without throwing; an exception leaving an
  // exit handler would call std::terminate.
  fs::remove_all(home_folder, ignored);
}

}  // namespace

void check(bool ok, std::string_view what, std::string_view detail) {
  if (ok) return;
  // A string_view need not end in NUL, so the precision bounds the read.
  std::fprintf(stderr, "property failed: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

fs::path make_home() {
  if (!home_folder.empty()) return home_folder / ".quorvel";
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      (fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "quorvel-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real folder's name.
  check(::mkdtemp(pattern.data()) != nullptr, "make_home: mkdtemp", pattern);
  home_folder = pattern;
  std::atexit(remove_home);
  check(::setenv("HOME", pattern.c_str(), 1) == 0, "make_home: setenv");
  const fs::path settings = home_folder / ".quorvel";
  fs::create_directory(settings);
  return settings;
}

void put_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  check(fd >= 0, "put_file: open", path.string());
  // One write may take only part: 10 bytes with 4 taken leave 6 for the next turn. Empty bytes
  // skip the loop, leaving an empty file.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    check(n > 0, "put_file: write", path.string());
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

}  // namespace quorvel::fuzz
