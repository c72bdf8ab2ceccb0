#include "windows/instructions_window.h"

#include <string>
#include <string_view>

#include "app/look.h"
#include "app/tk_words.h"

namespace quorvel::windows {

namespace {

using app::BG;
using app::DIM;
using app::FG;
using app::PF;
using app::WHITE;

constexpr std::string_view HEADER_BG = "#111111";

using app::bold;
using app::child;
using app::font;

}  // namespace

InstructionsWindow::InstructionsWindow(tk::Interp& tk, std::string_view parent)
    : _path(tk.new_window_path(parent, "instructionswindow")) {
  tk.call({"toplevel", _path, "-background", BG});
  tk.call({"wm", "title", _path, "Instructions \u2014 Quorvel"});
  tk.call({"wm", "resizable", _path, 1, 1});
  tk.call({"wm", "geometry", _path, "540x680"});

  const std::string header = child(_path, "header");
  tk.call({"frame", header, "-background", HEADER_BG, "-pady", 12});
  tk.call({"pack", header, "-fill", "x"});
  const std::string name = child(header, "name");
  tk.call({"label", name, "-text", "Quorvel", "-font", bold(17), "-background", HEADER_BG,
           "-foreground", WHITE});
  tk.call({"pack", name});
  const std::string subtitle = child(header, "subtitle");
  tk.call({"label", subtitle, "-text", "How to Use", "-font", font(12), "-background", HEADER_BG,
           "-foreground", DIM});
  tk.call({"pack", subtitle});

  const std::string text = child(_path, "text");
  const std::string scrollbar = child(_path, "scrollbar");
  tk.call({"text", text, "-font", font(13), "-background", BG, "-foreground", FG, "-relief", "flat",
           "-padx", 16, "-pady", 8, "-wrap", "word", "-state", "normal", "-cursor", "arrow",
           "-spacing3", 2});
  tk.call({"ttk::scrollbar", scrollbar, "-orient", "vertical", "-command",
           tk::Obj::list({text, "yview"})});
  tk.call({text, "configure", "-yscrollcommand", tk::Obj::list({scrollbar, "set"})});
  tk.call({"pack", scrollbar, "-side", "right", "-fill", "y"});
  tk.call({"pack", text, "-fill", "both", "-expand", 1});

  tk.call({text, "tag", "configure", "heading", "-foreground", WHITE, "-font", bold(13),
           "-lmargin1", 0, "-lmargin2", 0, "-spacing1", 10, "-spacing3", 4});
  for (const TagColour& tag : TAG_FG) {
    tk.call({text, "tag", "configure", tag.kind, "-foreground", tag.fg, "-font", font(13),
             "-lmargin1", 20, "-lmargin2", 20, "-spacing3", 3});
  }
  tk.call({text, "tag", "configure", "key", "-foreground", tag_fg("key"), "-font",
           tk::Obj::list({"Courier New", 13}), "-lmargin1", 20, "-lmargin2", 20});
  tk.call({text, "tag", "configure", "note", "-foreground", tag_fg("note"), "-font",
           app::font_words({PF, 12, "italic"}), "-lmargin1", 20, "-lmargin2", 20});

  for (const Section& section : SECTIONS) {
    tk.call({text, "insert", "end", "  " + std::string(section.title) + "\n", "heading"});
    // The title's blanks stay inside the one word of the tag's name.
    const std::string tag = "hdr_" + std::string(section.title);
    tk.call({text, "tag", "configure", tag, "-background", section.colour, "-font", bold(13),
             "-foreground", WHITE, "-spacing1", 8, "-spacing3", 6, "-lmargin1", 0});
    // Tk keeps an empty last line after the content, so these are the start
    // of the heading just inserted and the start of that empty line: the
    // newline is tagged too, and the bar spans the text's whole width.
    const std::string start = tk.call({text, "index", "end-2l linestart"});
    const std::string end = tk.call({text, "index", "end-1l linestart"});
    tk.call({text, "tag", "add", tag, start, end});
    for (const Item& item : section.items) {
      tk.call({text, "insert", "end", "  " + std::string(item.text) + "\n", item.kind});
    }
    tk.call({text, "insert", "end", "\n"});
  }

  tk.call({text, "configure", "-state", "disabled"});
  // Ends every pointer motion at the widget, so the class bindings' drag
  // selection and drag scrolling never run.
  tk.call({"bind", text, "<Motion>", "break"});
}

}  // namespace quorvel::windows
