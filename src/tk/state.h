// Internal to the Tk layer: the bookkeeping shared between an Interp and the
// handles it gives out (Command, Pending, StringVar, BoolVar). A handle may
// outlive its Interp, so it reaches the interpreter only through a
// shared_ptr<InterpState>, whose `interp` the Interp clears when it goes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <tcl.h>
#include <tk.h>

#include "tk/tk.h"

namespace quorvel::tk::detail {

struct Scheduled;

struct InterpState {
  Tcl_Interp* interp = nullptr;  // null once the Interp is destroyed
  // Every idle or timer callback not yet run or cancelled. Tcl's timer and
  // idle queues belong to the thread, not to the interpreter, so the Interp
  // must cancel these itself when it goes.
  std::unordered_map<Scheduled*, std::shared_ptr<Scheduled>> pending;
};

// The part of a Command shared by the handle and the Tcl command.
struct CommandCore {
  Tcl_Interp* interp = nullptr;   // the interpreter the command lives in
  Tcl_Command token = nullptr;    // null once the command is deleted
  Tk_Window owner = nullptr;      // window whose destruction deletes it
  std::shared_ptr<InterpState> state;
};

// One idle or timer callback; shared by the Pending handle and the
// InterpState's list while it is scheduled.
struct Scheduled {
  std::function<void()> fn;         // the closure; empty once run or cancelled
  Tcl_TimerToken timer = nullptr;   // null for an idle callback
  bool scheduled = false;           // false once run or cancelled
  InterpState* owner = nullptr;     // valid while scheduled
};

// cancel_scheduled(): takes `item` off Tcl's queue and the owner's list and
// frees its closure; does nothing once it ran or was cancelled.
void cancel_scheduled(Scheduled& item);

// next_name(): a process-wide unique name "::quorvel::<kind><n>".
std::string next_name(std::string_view kind);

// error_from(): the Error for the interpreter's current error result.
Error error_from(Tcl_Interp* interp);

// write_background_error(): how every background error reaches stderr.
void write_background_error(std::string_view message, std::string_view error_info);

}  // namespace quorvel::tk::detail
