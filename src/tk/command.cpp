// Command: C++ callbacks registered as Tcl commands. The closure lives on the
// heap as the command's client data and only the command's delete proc frees
// it; deleting the handle, destroying the owner window and deleting the
// interpreter all lead there.
#include "tk/tk.h"

#include <exception>
#include <string>

#include "tk/state.h"
#include "tk/tcl_text.h"

namespace quorvel::tk {

struct Command::State : detail::CommandCore {};

namespace {

using Handler = std::function<std::string(const Args&)>;

struct Closure {
  // Shared, so a call in progress keeps the function alive when the command
  // deletes itself (a button whose -command destroys the button's window).
  std::shared_ptr<const Handler> fn;
  std::shared_ptr<detail::CommandCore> core;
};

int run_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::shared_ptr<const Handler> fn = static_cast<Closure*>(data)->fn;
  try {
    Args args;
    args.reserve(static_cast<std::size_t>(objc > 1 ? objc - 1 : 0));
    for (int i = 1; i < objc; ++i) {
      args.push_back(Obj::adopt(objv[i]).str());
    }
    const std::string result = (*fn)(args);
    Tcl_SetObjResult(interp, Obj(result).get());
    return TCL_OK;
  } catch (const Error& e) {
    // A failed call inside the handler: its whole message, NULs and all.
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Obj(e.message()).get());
  } catch (const std::exception& e) {
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Obj(e.what()).get());
  } catch (...) {
    Tcl_ResetResult(interp);
    Tcl_SetObjResult(interp, Obj("unknown C++ exception in a command").get());
  }
  return TCL_ERROR;
}

void owner_event(ClientData data, XEvent* event) {
  if (event->type != DestroyNotify) {
    return;
  }
  auto& core = *static_cast<detail::CommandCore*>(data);
  // The window is going: forget it first, so the delete proc does not touch
  // its event handlers.
  core.owner = nullptr;
  if (core.token != nullptr) {
    Tcl_DeleteCommandFromToken(core.interp, core.token);
  }
}

void delete_command(ClientData data) {
  auto* closure = static_cast<Closure*>(data);
  detail::CommandCore& core = *closure->core;
  core.token = nullptr;
  if (core.owner != nullptr) {
    Tk_DeleteEventHandler(core.owner, StructureNotifyMask, owner_event, &core);
    core.owner = nullptr;
  }
  delete closure;  // the one place a command's closure is freed
}

}  // namespace

Command::Command(Command&& other) noexcept
    : state_(std::move(other.state_)), name_(std::move(other.name_)) {
  other.name_.clear();
}

Command& Command::operator=(Command&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    name_ = std::move(other.name_);
    other.name_.clear();
  }
  return *this;
}

Command::~Command() { reset(); }

bool Command::alive() const { return state_ && state_->token != nullptr; }

void Command::reset() {
  std::shared_ptr<State> core = std::move(state_);
  name_.clear();
  // After the Interp is gone every delete proc has run, or will run when a
  // deferred deletion completes; either way there is nothing left to do here.
  if (core && core->token != nullptr && core->state->interp != nullptr) {
    Tcl_DeleteCommandFromToken(core->interp, core->token);
  }
}

Command Interp::create_command(std::function<void()> fn, std::string_view owner_window) {
  return create_command_returning(
      [fn = std::move(fn)](const Args& /*unused*/) {
        fn();
        return std::string();
      },
      owner_window);
}

Command Interp::create_command(std::function<void(const Args&)> fn,
                               std::string_view owner_window) {
  return create_command_returning(
      [fn = std::move(fn)](const Args& args) {
        fn(args);
        return std::string();
      },
      owner_window);
}

Command Interp::bind(std::string_view window, std::string_view sequence,
                     std::function<void()> fn) {
  Command command = create_command(std::move(fn), window);
  call({"bind", window, sequence, command.name()});
  return command;
}

Command Interp::create_command_returning(std::function<std::string(const Args&)> fn,
                                         std::string_view owner_window) {
  if (state_->interp == nullptr) {
    throw Error("the interpreter is gone");
  }
  Tk_Window owner = nullptr;
  if (!owner_window.empty()) {
    const std::string path = to_tcl_text(owner_window);
    Tk_Window main = Tk_MainWindow(interp_);  // null once "." is destroyed
    owner = main != nullptr ? Tk_NameToWindow(interp_, path.c_str(), main) : nullptr;
    if (owner == nullptr) {
      throw detail::error_from(interp_);
    }
  }
  auto core = std::make_shared<Command::State>();
  core->interp = interp_;
  core->state = state_;
  auto closure = std::make_unique<Closure>();
  closure->fn = std::make_shared<const Handler>(std::move(fn));
  closure->core = core;

  Command command;
  command.name_ = detail::next_name("cb");
  core->token = Tcl_CreateObjCommand(interp_, command.name_.c_str(), run_command,
                                     closure.get(), delete_command);
  closure.release();  // the command owns it now; delete_command frees it
  if (owner != nullptr) {
    core->owner = owner;
    Tk_CreateEventHandler(owner, StructureNotifyMask, owner_event,
                          static_cast<detail::CommandCore*>(core.get()));
  }
  command.state_ = std::move(core);
  return command;
}

}  // namespace quorvel::tk
