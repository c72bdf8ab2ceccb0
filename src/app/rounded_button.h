// RoundedButton: the key widget, a Tk canvas drawn as a raised key with a
// rounded face, a shadow lip, a gloss rim and a centred label. Its command
// runs when mouse button 1 goes down; flash() gives a keyboard shortcut the
// same visible press. It never takes the keyboard focus.
//
//   RoundedButton key(tk, ".pad", "A", [&] { count(0); }, {.width = 72, .height = 72, .radius = 36});
//   tk.call({"grid", key.path(), "-row", 0, "-column", 0});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/look.h"
#include "tk/tk.h"

namespace quorvel::app {

struct RoundedButtonOptions {
  int width = 66;                  // face and canvas width, pixels
  int height = 54;                 // face height; the canvas is RISE rows taller
  int radius = 14;                 // corner radius, pixels
  std::string color = "#3a3a3c";   // base colour, "#" and six hex digits
  std::string fg = "#ffffff";      // label colour, any Tk colour
  std::optional<Font> font;        // label font; nothing means (PF, 14, "bold")
};

class RoundedButton {
 public:
  // Creates the canvas as a new child of `parent` (not placed: the caller packs
  // or grids path()). Throws std::invalid_argument for a base colour that is
  // not "#" and six hex digits.
  RoundedButton(tk::Interp& tk, std::string_view parent, std::string text,
                std::function<void()> command, RoundedButtonOptions options = {});
  RoundedButton(const RoundedButton&) = delete;
  RoundedButton& operator=(const RoundedButton&) = delete;
  // Cancels every paint still pending and destroys the canvas if it stands.
  // Destroyed after its interpreter, it touches nothing of it.
  ~RoundedButton();

  [[nodiscard]] const std::string& path() const { return _path; }

  // flash(): pressed look, the command, then the base look 120 ms after the
  // command has returned.
  void flash();

  // _shade(): `hex_color` with `amount` added to each channel, clamped to
  // 0..255, in lower case. _shade("#3a3a3c", 30) == "#58585a". Throws
  // std::invalid_argument unless `hex_color` is "#" and six hex digits.
  [[nodiscard]] static std::string _shade(std::string_view hex_color, int amount);

  // Exposed for tests; the key calls them from its bindings.
  void _draw(const std::string& color, bool down = false);
  void _shape(int y0, const std::string& color);
  void _on_press();
  void _on_release();

  [[nodiscard]] const std::string& color() const { return _color; }

 private:
  static constexpr int RISE = 3;  // rows of shadow lip under a raised face

  void _defer(tk::Pending paint);
  void _forget_canvas();

  tk::Interp& _tk;
  tk::Lifeline _tk_life;           // whether _tk still stands
  std::string _path;               // the canvas
  std::string _color;              // base colour
  std::string _hover;              // base shaded +30
  std::string _pressed;            // base shaded +55
  std::string _fg;                 // label colour
  std::function<void()> _cmd;      // may be empty
  std::string _text;               // label
  Font _font;                      // label font
  int _r;                          // corner radius
  int _bw;                         // face width
  int _bh;                         // face height, lip not included
  std::vector<tk::Command> _bindings;  // the four mouse handlers
  std::vector<tk::Pending> _paints;    // deferred paints, cancelled at teardown
  bool _destroyed = false;             // the canvas is gone: paint nothing more
  tk::Obj _font_obj;                   // _font as the Tk font list, built once
  tk::Command _destroy_watch;          // <Destroy> of the canvas sets _destroyed
  // Expires with the key, so flash() notices a command that destroyed it.
  std::shared_ptr<char> _life = std::make_shared<char>();
};

}  // namespace quorvel::app
