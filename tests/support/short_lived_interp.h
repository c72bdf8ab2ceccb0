// ShortLivedInterp: a tk::Interp that a test can end before the objects that
// hold a reference to it. Its memory is filled with junk the moment it is
// destroyed, so an object that still calls it afterwards crashes at once
// (in any build) instead of reading a stale but plausible state; under
// AddressSanitizer the memory is also poisoned, which names the access.
//
//   ShortLivedInterp tk;
//   auto key = std::make_unique<app::RoundedButton>(*tk, ".", "A", [] {});
//   tk.end();     // the interpreter goes first
//   key.reset();  // must touch nothing of it
#pragma once

#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_TEST_ASAN 1
#endif
#endif
#ifdef QUORVEL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include "tk/tk.h"

namespace quorvel::testing {

class ShortLivedInterp {
 public:
  ShortLivedInterp() : interp_(new (storage_) tk::Interp()) {}
  ShortLivedInterp(const ShortLivedInterp&) = delete;
  ShortLivedInterp& operator=(const ShortLivedInterp&) = delete;
  ~ShortLivedInterp() {
    end();
#ifdef QUORVEL_TEST_ASAN
    ASAN_UNPOISON_MEMORY_REGION(storage_, sizeof storage_);  // the frame is reused
#endif
  }

  tk::Interp& operator*() { return *interp_; }
  tk::Interp* operator->() { return interp_; }

  // end(): destroys the interpreter now and poisons its memory.
  void end() {
    if (interp_ == nullptr) return;
    interp_->~Interp();
    interp_ = nullptr;
    std::memset(storage_, 0xA5, sizeof storage_);
#ifdef QUORVEL_TEST_ASAN
    ASAN_POISON_MEMORY_REGION(storage_, sizeof storage_);
#endif
  }

 private:
  alignas(tk::Interp) unsigned char storage_[sizeof(tk::Interp)];
  tk::Interp* interp_;
};

}  // namespace quorvel::testing
