// Interp: start-up and teardown of Tcl and Tk, calls as words, background
// errors on standard error.
#include "tk/tk.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tk/state.h"

namespace quorvel::tk {
namespace detail {

std::string next_name(std::string_view kind) {
  // Process-wide, so names never repeat even across interpreters. ASCII, so
  // the name is the same in Tcl's form and goes to the C API as it is.
  static std::atomic<unsigned long long> counter{0};
  return "::quorvel::" + std::string(kind) + std::to_string(++counter);
}

Error error_from(Tcl_Interp* interp) {
  // Copy both at once: the next Tcl call may overwrite them.
  std::string message = Obj::adopt(Tcl_GetObjResult(interp)).str();
  std::string info;
  Obj options = Obj::adopt(Tcl_GetReturnOptions(interp, TCL_ERROR));
  Obj key("-errorinfo");
  Tcl_Obj* value = nullptr;
  if (Tcl_DictObjGet(nullptr, options.get(), key.get(), &value) == TCL_OK && value != nullptr) {
    info = Obj::adopt(value).str();
  }
  return Error(message, std::move(info));
}

void write_background_error(std::string_view message, std::string_view error_info) {
  std::string text = "background error: ";
  // errorInfo normally opens with the message; print that only once.
  if (!error_info.empty() && error_info.substr(0, message.size()) == message) {
    text.append(error_info);
  } else {
    text.append(message);
    if (!error_info.empty()) {
      text += '\n';
      text.append(error_info);
    }
  }
  text += '\n';
  // One write, so the report is not interleaved with other output.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace detail

namespace {

// The handler of `interp bgerror`: called with the message and the return
// options of an error that reached the event loop (a binding, an after
// script, a -command). It reports and returns TCL_OK, so the loop goes on and
// Tk's error dialog never appears.
int background_error_proc(ClientData /*unused*/, Tcl_Interp* interp, int objc,
                          Tcl_Obj* const objv[]) {
  try {
    std::string message = objc > 1 ? Obj::adopt(objv[1]).str() : std::string();
    std::string info;
    if (objc > 2) {
      Obj key("-errorinfo");
      Tcl_Obj* value = nullptr;
      if (Tcl_DictObjGet(nullptr, objv[2], key.get(), &value) == TCL_OK && value != nullptr) {
        info = Obj::adopt(value).str();
      }
    }
    detail::write_background_error(message, info);
  } catch (...) {
    std::fputs("background error (could not be reported)\n", stderr);
  }
  Tcl_ResetResult(interp);
  return TCL_OK;
}

void start_tcl_library() {
  // Tcl finds its encodings and init.tcl through this; once per process.
  static const bool started = [] {
    Tcl_FindExecutable(nullptr);
    return true;
  }();
  (void)started;
}

}  // namespace

Interp::Interp(std::string_view app_name) {
  start_tcl_library();
  interp_ = Tcl_CreateInterp();
  try {
    if (!app_name.empty()) {
      // Tk_Init reads its options from argv, as wish does, and names the
      // main window's class after -name when it creates the window.
      const Obj argv = Obj::list({"-name", app_name});
      if (Tcl_SetVar2Ex(interp_, "argv", nullptr, argv.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) ==
          nullptr) {
        throw detail::error_from(interp_);
      }
    }
    if (Tcl_Init(interp_) != TCL_OK) {
      throw Error("cannot start Tcl (is its script library, init.tcl, installed? "
                  "TCL_LIBRARY can point to it): " +
                  Obj::adopt(Tcl_GetObjResult(interp_)).str());
    }
    if (Tk_Init(interp_) != TCL_OK) {
      throw Error("cannot start Tk: " + Obj::adopt(Tcl_GetObjResult(interp_)).str());
    }
    if (Tcl_CreateNamespace(interp_, "::quorvel", nullptr, nullptr) == nullptr) {
      throw detail::error_from(interp_);
    }
    // A command without client data: nothing to free, and it must work while
    // the interpreter is being torn down.
    const char* handler = "::quorvel::bgerror";
    Tcl_CreateObjCommand(interp_, handler, background_error_proc, nullptr, nullptr);
    state_ = std::make_shared<detail::InterpState>();
    state_->interp = interp_;
    call({"interp", "bgerror", "", handler});
  } catch (...) {
    if (state_) {
      state_->interp = nullptr;
    }
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw;
  }
}

Interp::~Interp() {
  // Deleting the interpreter destroys its windows and runs the delete proc of
  // every command, which frees each command's closure.
  Tcl_DeleteInterp(interp_);
  // From here on every handle sees the interpreter as gone, so the objects
  // freed below find calls refused instead of reaching freed memory.
  state_->interp = nullptr;
  // Objects kept with windows: every window is gone by now.
  while (!state_->kept.empty()) {
    auto node = state_->kept.extract(state_->kept.begin());
    node.mapped()->object.reset();
  }
  // Callbacks still queued would run with no interpreter; cancel them, again
  // and again if freeing one closure scheduled another.
  while (!state_->pending.empty()) {
    detail::cancel_scheduled(*state_->pending.begin()->second);
  }
}

Lifeline Interp::lifeline() const {
  Lifeline token;
  token.state_ = state_;
  return token;
}

bool Lifeline::alive() const { return state_ && state_->interp != nullptr; }

std::string Interp::call(std::initializer_list<Obj> words) {
  return call_obj(std::vector<Obj>(words)).str();
}

std::string Interp::call(const std::vector<Obj>& words) { return call_obj(words).str(); }

Obj Interp::call_obj(const std::vector<Obj>& words) {
  if (words.empty()) {
    throw Error("call without words");
  }
  if (state_->interp == nullptr) {
    throw Error("the interpreter is gone");
  }
  if (words.size() > static_cast<std::size_t>(INT_MAX)) {
    throw Error("too many words for Tcl");
  }
  // `words` holds one reference to each object until we return, also when
  // Tcl fails, so Tcl_EvalObjv never sees an object it could free.
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  for (const Obj& word : words) {
    if (word.get() == nullptr) {
      throw Error("call with a moved-from word");
    }
    objv.push_back(word.get());
  }
  const int code =
      Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  if (code == TCL_ERROR) {
    throw detail::error_from(interp_);
  }
  // A reference of our own, before the next call replaces the result.
  return Obj::adopt(Tcl_GetObjResult(interp_));
}

std::string Interp::message_box(const MessageBox& box) {
  std::vector<Obj> words{"tk_messageBox"};
  const std::pair<const char*, const std::string*> fields[] = {
      {"-icon", &box.icon},       {"-type", &box.type},     {"-title", &box.title},
      {"-message", &box.message}, {"-parent", &box.parent},
  };
  for (const auto& [option, value] : fields) {
    if (!value->empty()) {
      words.emplace_back(option);
      words.emplace_back(*value);
    }
  }
  return call(words);
}

std::string Interp::focus() { return call({"focus"}); }

void Interp::report_background_error(std::string_view message) {
  detail::write_background_error(message, {});
}

void Interp::main_loop() {
  // Tk_MainLoop's own loop, with a way out that leaves the windows standing.
  while (!quit_requested_ && Tk_MainWindow(interp_) != nullptr) {
    Tcl_DoOneEvent(0);
  }
  quit_requested_ = false;
}

void Interp::quit() { quit_requested_ = true; }

void Interp::update() { call({"update"}); }

}  // namespace quorvel::tk
