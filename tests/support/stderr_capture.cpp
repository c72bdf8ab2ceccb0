/*
 * Redirects descriptor 2 itself, not a stream object, so output from every layer of the process
 * lands in an unlinked temporary file until the destructor puts the saved descriptor back.
 */
#include "support/stderr_capture.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace quorvel::testing {

StderrCapture::StderrCapture() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-stderr-XXXXXX").string();
  file_fd_ = mkstemp(pattern.data());
  if (file_fd_ < 0) {
    throw std::runtime_error(std::string("mkstemp: ") + std::strerror(errno));
  }
  unlink(pattern.c_str());  // the descriptor keeps the file; nothing to clean up
  // Text still buffered from before would otherwise land in the capture.
  std::fflush(stderr);
  saved_fd_ = dup(2);
  dup2(file_fd_, 2);
}

StderrCapture::~StderrCapture() {
  std::fflush(stderr);
  dup2(saved_fd_, 2);
  close(saved_fd_);
  close(file_fd_);
}

std::string StderrCapture::text() const {
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  ssize_t n = 0;
  // pread leaves the offset shared with descriptor 2 alone, so reading never moves where the next
  // write lands.
  while ((n = pread(file_fd_, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
  return text;
}

}  // namespace quorvel::testing
