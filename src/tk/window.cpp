// Windows and what lives with them: fresh child paths, and C++ objects owned
// by a window (a window whose handlers are methods of an object).
#include "tk/tk.h"

#include <string>

#include "tk/state.h"
#include "tk/tcl_text.h"

namespace quorvel::tk {
namespace {

// release_kept(): the window of `data` is being destroyed. Its object goes
// at the next idle moment: the event that destroys a window may be running
// one of the object's methods (an editor that closes itself after a save).
void release_kept(ClientData data, XEvent* event) {
  if (event->type != DestroyNotify) return;
  auto* kept = static_cast<detail::Kept*>(data);
  detail::InterpState& state = *kept->owner;
  auto node = state.kept.extract(kept);
  if (node.empty()) return;
  // Tk drops a destroyed window's event handlers itself.
  detail::schedule_idle(state, [object = std::move(kept->object)] {});
}

}  // namespace

std::string Interp::new_window_path(std::string_view parent, std::string_view stem) {
  // Process-wide, so a number is never handed out twice.
  static unsigned long long counter = 0;
  std::string prefix(parent);
  if (prefix != ".") prefix += '.';
  prefix += '!';
  prefix += stem;
  for (;;) {
    std::string path = prefix + std::to_string(++counter);
    if (call({"winfo", "exists", path}) == "0") return path;
  }
}

void Interp::keep_object_with_window(std::string_view path, std::shared_ptr<void> object) {
  const std::string name = to_tcl_text(path);
  Tk_Window main = state_->interp != nullptr ? Tk_MainWindow(interp_) : nullptr;
  Tk_Window window = main != nullptr ? Tk_NameToWindow(interp_, name.c_str(), main) : nullptr;
  if (window == nullptr) {
    throw Error("cannot keep an object with window \"" + std::string(path) +
                "\": no such window");
  }
  auto kept = std::make_unique<detail::Kept>();
  kept->object = std::move(object);
  kept->owner = state_.get();
  detail::Kept* key = kept.get();
  state_->kept.emplace(key, std::move(kept));
  Tk_CreateEventHandler(window, StructureNotifyMask, release_kept, key);
}

}  // namespace quorvel::tk
