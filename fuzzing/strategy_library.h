// The strategy library of the targets that read or write strategy text: one
// StrategyManager in a HOME of the target's own, made on the first call
// (which also creates the default strategies file).
#pragma once

#include "fuzz_support.h"
#include "storage/strategy_manager.h"

namespace quorvel::fuzz {

// strategy_library(): the same library at every call.
[[nodiscard]] inline const storage::StrategyManager& strategy_library() {
  static const storage::StrategyManager* const library = [] {
    make_home();
    return new storage::StrategyManager();  // kept to the end of the run
  }();
  return *library;
}

}  // namespace quorvel::fuzz
