// Words every window hands to Tk again and again: fonts of the look's family,
// padding pairs and the paths of child widgets.
//
//   tk.call({"label", child(frame, "title"), "-font", bold(16)});
//   tk.call({"pack", path, "-pady", pair(12, 2)});
#pragma once

#include <string>
#include <string_view>

#include "app/look.h"
#include "tk/tk.h"

namespace quorvel::app {

// font_words(): `font` as Tk takes it. An empty style is left out, since Tk
// reads an empty word as an unknown style.
[[nodiscard]] inline tk::Obj font_words(const Font& font) {
  if (font.style.empty()) return tk::Obj::list({font.family, font.size});
  return tk::Obj::list({font.family, font.size, font.style});
}

// font() / bold(): the look's family PF at `size` points, plain or bold.
[[nodiscard]] inline tk::Obj font(int size) { return font_words({PF, size, ""}); }
[[nodiscard]] inline tk::Obj bold(int size) { return font_words({PF, size, "bold"}); }

// pair(): a two-value option such as -pady {12 2} (before, after).
[[nodiscard]] inline tk::Obj pair(int before, int after) { return tk::Obj::list({before, after}); }

// child(): the path of `name` under the window `parent` (not "."):
// child(".info", "bet") == ".info.bet".
[[nodiscard]] inline std::string child(std::string_view parent, std::string_view name) {
  std::string path(parent);
  path += '.';
  path += name;
  return path;
}

}  // namespace quorvel::app
