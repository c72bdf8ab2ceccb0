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
struct InterpState;

// One object handed to a window by Interp::keep_with_window.
struct Kept {
  std::shared_ptr<void> object;  // what the window keeps alive
  InterpState* owner = nullptr;  // whose `kept` list holds this
};

struct InterpState {
  Tcl_Interp* interp = nullptr;  // null once the Interp is being destroyed
  // Every idle or timer callback not yet run or cancelled. Tcl's timer and
  // idle queues belong to the thread, not to the interpreter, so the Interp
  // must cancel these itself when it goes.
  std::unordered_map<Scheduled*, std::shared_ptr<Scheduled>> pending;
  // Objects that live as long as a window; see Interp::keep_with_window.
  std::unordered_map<Kept*, std::unique_ptr<Kept>> kept;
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

// schedule_idle(): queues `fn` to run once at the next idle moment, kept in
// `state`'s list until it runs or is cancelled.
std::shared_ptr<Scheduled> schedule_idle(InterpState& state, std::function<void()> fn);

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
