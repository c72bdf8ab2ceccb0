// ShortLivedInterp: a tk::Interp that a test can end before the objects that
// hold a reference to it. Its memory is filled with junk the moment it is
// destroyed, so an object that still calls it afterwards crashes at once
// (in any build) instead of reading a stale but plausible state.
//
//   ShortLivedInterp tk;
//   auto key = std::make_unique<app::RoundedButton>(*tk, ".", "A", [] {});
//   tk.end();     // the interpreter goes first
//   key.reset();  // must touch nothing of it
#pragma once

#include <cstring>
#include <new>

#include "tk/tk.h"

namespace quorvel::testing {

class ShortLivedInterp {
 public:
  ShortLivedInterp() : interp_(new (storage_) tk::Interp()) {}
  ShortLivedInterp(const ShortLivedInterp&) = delete;
  ShortLivedInterp& operator=(const ShortLivedInterp&) = delete;
  ~ShortLivedInterp() { end(); }

  tk::Interp& operator*() { return *interp_; }
  tk::Interp* operator->() { return interp_; }

  // end(): destroys the interpreter now and poisons its memory.
  void end() {
    if (interp_ == nullptr) return;
    interp_->~Interp();
    interp_ = nullptr;
    std::memset(storage_, 0xA5, sizeof storage_);
  }

 private:
  alignas(tk::Interp) unsigned char storage_[sizeof(tk::Interp)];
  tk::Interp* interp_;
};

}  // namespace quorvel::testing
