#include "app/rounded_button.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/tk_words.h"

namespace quorvel::app {

namespace {

// hex_value(): the value of one hexadecimal digit of either case, or -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

RoundedButton::RoundedButton(tk::Interp& tk, std::string_view parent, std::string text,
                             std::function<void()> command, RoundedButtonOptions options)
    : _tk(tk),
      _tk_life(tk.lifeline()),
      // Shading validates the base colour before any window exists, so a bad
      // colour leaves nothing behind.
      _color(std::move(options.color)),
      _hover(_shade(_color, 30)),
      _pressed(_shade(_color, 55)),
      _fg(std::move(options.fg)),
      _cmd(std::move(command)),
      _text(std::move(text)),
      _font(options.font && !options.font->family.empty() ? *options.font : Font{}),
      _r(options.radius),
      _bw(options.width),
      _bh(options.height),
      _font_obj(font_words(_font)) {
  const std::string background = _tk.call({parent, "cget", "-bg"});
  _path = _tk.new_window_path(parent, "roundedbutton");
  _tk.call({"canvas", _path, "-width", _bw, "-height", _bh + RISE, "-background", background,
            "-highlightthickness", 0, "-borderwidth", 0, "-cursor", "hand2", "-takefocus", 0});
  try {
    _bindings.push_back(_tk.bind(_path, "<Enter>", [this] { _draw(_hover); }));
    _bindings.push_back(_tk.bind(_path, "<Leave>", [this] { _draw(_color); }));
    _bindings.push_back(_tk.bind(_path, "<ButtonPress-1>", [this] { _on_press(); }));
    _bindings.push_back(_tk.bind(_path, "<ButtonRelease-1>", [this] { _on_release(); }));
    // Not owned by the canvas: commands a window owns are deleted before its
    // bindings see <Destroy>, so this one would never run. The "+" keeps any
    // <Destroy> binding made by someone else.
    _destroy_watch = _tk.create_command([this] { _forget_canvas(); });
    _tk.call({"bind", _path, "<Destroy>", "+" + _destroy_watch.name()});
    _defer(_tk.after_idle([this] { _draw(_color); }));
  } catch (...) {
    _forget_canvas();
    try {
      _tk.call({"destroy", _path});
    } catch (const tk::Error&) {
      // The constructor's own error is the one to report.
    }
    throw;
  }
}

RoundedButton::~RoundedButton() {
  const bool stands = !_destroyed;
  _forget_canvas();
  // A gone interpreter took the canvas with it, and _tk is freed memory.
  if (!stands || !_tk_life.alive()) return;
  try {
    _tk.call({"destroy", _path});
  } catch (const tk::Error&) {
    // A destructor must not throw; the window is past saving anyway.
  }
}

void RoundedButton::flash() {
  _draw(_pressed, true);
  if (_cmd) {
    const std::weak_ptr<char> life = _life;
    _cmd();
    if (life.expired()) return;
  }
  if (_destroyed) return;
  _defer(_tk.after(120, [this] { _draw(_color); }));
}

std::string RoundedButton::_shade(std::string_view hex_color, int amount) {
  const auto bad = [&] {
    return std::invalid_argument("colour is not \"#\" and six hex digits: \"" +
                                 std::string(hex_color) + "\"");
  };
  if (hex_color.size() != 7 || hex_color[0] != '#') throw bad();
  static constexpr char digits[] = "0123456789abcdef";
  std::string shaded = "#";
  for (std::size_t i = 1; i < 7; i += 2) {
    const int high = hex_value(hex_color[i]);
    const int low = hex_value(hex_color[i + 1]);
    if (high < 0 || low < 0) throw bad();
    // Wide sum, so an extreme amount still clamps instead of overflowing.
    const long long channel = std::clamp(high * 16LL + low + amount, 0LL, 255LL);
    shaded += digits[channel / 16];
    shaded += digits[channel % 16];
  }
  return shaded;
}

void RoundedButton::_draw(const std::string& color, bool down) {
  if (_destroyed) return;
  // Shaded first, so a bad colour throws before the key loses its look.
  const std::string shadow = _shade(color, -50);
  const std::string hi = _shade(color, 55);
  try {
    _tk.call({_path, "delete", "all"});
  } catch (const tk::Error&) {
    // A vanished canvas would make the repeat fail again at every idle
    // moment; only a canvas that still stands gets the paint again.
    bool stands = false;
    try {
      stands = _tk.call({"winfo", "exists", _path}) == "1";
    } catch (const tk::Error&) {
    }
    if (!stands) {
      _forget_canvas();
      return;
    }
    _defer(_tk.after_idle([this, color, down] { _draw(color, down); }));
    return;
  }
  const int w = _bw;
  const int h = _bh;
  const int lip = down ? 1 : RISE;
  _shape(lip, shadow);
  _shape(0, color);
  if (2 * _r == w && w == h) {
    _tk.call({_path, "create", "arc", 2, 2, w - 2, h - 2, "-start", 35, "-extent", 110, "-style",
              "arc", "-outline", hi, "-width", 2});
  } else {
    const int inset = 2;
    const int rr = std::max(2, _r - inset);
    _tk.call({_path, "create", "arc", inset, inset, inset + 2 * rr, inset + 2 * rr, "-start", 90,
              "-extent", 90, "-style", "arc", "-outline", hi, "-width", 2});
    _tk.call({_path, "create", "arc", w - inset - 2 * rr, inset, w - inset, inset + 2 * rr,
              "-start", 0, "-extent", 90, "-style", "arc", "-outline", hi, "-width", 2});
    _tk.call({_path, "create", "line", inset + rr, inset, w - inset - rr, inset, "-fill", hi,
              "-width", 2});
  }
  _tk.call({_path, "create", "text", w / 2, h / 2, "-text", _text, "-fill", _fg, "-font", _font_obj,
            "-anchor", "center"});
}

void RoundedButton::_shape(int y0, const std::string& color) {
  const int r = _r;
  const int w = _bw;
  const int h = _bh;
  const auto corner = [&](int x1, int y1, int x2, int y2, int start) {
    _tk.call({_path, "create", "arc", x1, y1, x2, y2, "-start", start, "-extent", 90, "-fill",
              color, "-outline", color});
  };
  const auto band = [&](int x1, int y1, int x2, int y2) {
    _tk.call({_path, "create", "rectangle", x1, y1, x2, y2, "-fill", color, "-outline", color});
  };
  corner(0, y0, 2 * r, y0 + 2 * r, 90);
  corner(w - 2 * r, y0, w, y0 + 2 * r, 0);
  corner(0, y0 + h - 2 * r, 2 * r, y0 + h, 180);
  corner(w - 2 * r, y0 + h - 2 * r, w, y0 + h, 270);
  band(r, y0, w - r, y0 + h);
  band(0, y0 + r, w, y0 + h - r);
}

void RoundedButton::_on_press() {
  _draw(_pressed, true);
  if (_cmd) _cmd();
}

void RoundedButton::_on_release() { _draw(_hover); }

void RoundedButton::_defer(tk::Pending paint) {
  std::erase_if(_paints, [](const tk::Pending& p) { return !p.pending(); });
  _paints.push_back(std::move(paint));
}

void RoundedButton::_forget_canvas() {
  _destroyed = true;
  for (tk::Pending& paint : _paints) paint.cancel();
  _paints.clear();
}

}  // namespace quorvel::app
