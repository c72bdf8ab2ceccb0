/*
 * Copies the value out of getenv's storage at construction, since a later setenv may overwrite it,
 * and replays that copy through set() at destruction.
 */
#include "support/scoped_env.h"

#include <cstdlib>
#include <utility>

namespace quorvel::testing {

ScopedEnv::ScopedEnv(std::string name) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
}

ScopedEnv::~ScopedEnv() { set(old_); }

void ScopedEnv::set(const std::optional<std::string>& value) const {
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace quorvel::testing
