// ScopedEnv: changes one environment variable for a scope. What the variable
// was when the object was made, set or not, is put back when it goes, so a
// test cannot leak HOME or DISPLAY into the next one, even when it fails.
//
//   ScopedEnv display("DISPLAY");
//   display.set(std::nullopt);           // unset until `display` goes
#pragma once

#include <optional>
#include <string>

namespace quorvel::testing {

class ScopedEnv {
 public:
  explicit ScopedEnv(std::string name);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

  // set(): gives the variable `value`, or unsets it for nullopt.
  void set(const std::optional<std::string>& value) const;

 private:
  std::string name_;
  std::optional<std::string> old_;  // the value before, if it was set
};

}  // namespace quorvel::testing
