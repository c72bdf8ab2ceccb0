// StderrCapture: collects what is written to file descriptor 2 (C stdio,
// std::cerr and Tcl alike) while it lives, into a temporary file.
//
//   StderrCapture capture;
//   tk().update();                       // a binding fails
//   EXPECT_NE(capture.text().find("boom"), std::string::npos);
//
// text() may be called any number of times; standard error is restored when
// the object is destroyed.
#pragma once

#include <string>

namespace quorvel::testing {

class StderrCapture {
 public:
  StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  ~StderrCapture();

  // text(): everything written to standard error since construction.
  [[nodiscard]] std::string text() const;

 private:
  int saved_fd_ = -1;  // the real standard error, restored at the end
  int file_fd_ = -1;   // the temporary file fd 2 points to meanwhile
};

}  // namespace quorvel::testing
