// StringVar / BoolVar: one uniquely named global variable each, set and read
// through the C API, unset when the C++ object goes.
#include "tk/tk.h"

#include <string>

#include "tk/state.h"

namespace quorvel::tk {
namespace {

// TCL_LEAVE_ERR_MSG makes a failed set or read leave its message in the interpreter, where
// error_from() can pick it up. unset() goes without it because it ignores failure.
constexpr int kFlags = TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG;

// The state is shared with the Interp and outlives it, so a null pointer here means the
// interpreter is gone. write() and read() pass through this check before any Tcl call.
Tcl_Interp* live(const std::shared_ptr<detail::InterpState>& state, const std::string& name) {
  if (state->interp == nullptr) {
    throw Error("variable " + name + " outlived its interpreter");
  }
  return state->interp;
}

void write(const std::shared_ptr<detail::InterpState>& state, const std::string& name,
           const Obj& value) {
  Tcl_Interp* interp = live(state, name);
  // Tcl takes its own reference to the object, so the caller's temporary Obj may die right after.
  // Null can also mean that a trace on the variable refused the value.
  if (Tcl_SetVar2Ex(interp, name.c_str(), nullptr, value.get(), kFlags) == nullptr) {
    throw detail::error_from(interp);
  }
}

Obj read(const std::shared_ptr<detail::InterpState>& state, const std::string& name) {
  Tcl_Interp* interp = live(state, name);
  Tcl_Obj* value = Tcl_GetVar2Ex(interp, name.c_str(), nullptr, kFlags);
  if (value == nullptr) {
    throw detail::error_from(interp);
  }
  // The variable owns this object; the added reference keeps it alive if the variable is later set
  // or unset.
  return Obj::adopt(value);
}

// Runs from the destructors, so a vanished interpreter is passed over quietly where live() would
// throw.
void unset(const std::shared_ptr<detail::InterpState>& state, const std::string& name) {
  if (state && state->interp != nullptr) {
    // Already unset (by a script) is fine: the name is ours alone.
    Tcl_UnsetVar2(state->interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
  }
}

}  // namespace

StringVar::StringVar(Interp& interp, std::string_view initial)
    : name_(detail::next_name("var")), state_(interp.state_) {
  write(state_, name_, Obj(initial));
}

StringVar::~StringVar() { unset(state_, name_); }

std::string StringVar::get() const { return read(state_, name_).str(); }

void StringVar::set(std::string_view value) { write(state_, name_, Obj(value)); }

BoolVar::BoolVar(Interp& interp, bool initial)
    : name_(detail::next_name("var")), state_(interp.state_) {
  set(initial);
}

BoolVar::~BoolVar() { unset(state_, name_); }

bool BoolVar::get() const { return read(state_, name_).to_bool(); }

// "1" and "0" are also a Tk checkbutton's default on and off values, so a linked one shows the
// right state.
void BoolVar::set(bool value) { write(state_, name_, Obj(value ? "1" : "0")); }

}  // namespace quorvel::tk
