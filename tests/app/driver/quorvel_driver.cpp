// quorvel_driver: Quorvel as main() runs it, with a user's first steps taken
// through the real menus before the main loop. The subprocess tests and
// tools/screenshot.sh run it; it is built with the tests only.
//
//   quorvel_driver exit-with-editor DIR
//                                     open an editor, type into it, focus the
//                                     Decks entry, then File -> Exit; just
//                                     before it, copy settings.json and
//                                     strategies.txt into DIR and print
//                                     "mtime <file> <ns>" for each
//   quorvel_driver show chart|help|editor
//                                     open that window (the chart on its
//                                     Pairs tab, the editor with one faulty
//                                     line), print "ready <X window id>" once
//                                     it is drawn, and run until File -> Exit
//                                     ends it after two minutes at the latest
//
// Before the loop it prints "class <class of the main window>".
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/blackjack_app.h"
#include "app/program.h"
#include "tk/tk.h"

namespace {

namespace fs = std::filesystem;
using quorvel::app::BlackjackApp;
using quorvel::tk::Interp;
using quorvel::tk::Obj;

std::vector<std::string> words(const std::string& list) {
  std::vector<std::string> result;
  for (const Obj& word : Obj(list).elements()) result.push_back(word.str());
  return result;
}

// invoke(): chooses `label` in the bar's drop-down `cascade`, as a click does.
void invoke(Interp& tk, std::string_view cascade, std::string_view label) {
  const std::string bar = tk.call({".", "cget", "-menu"});
  const auto index_of = [&](const std::string& menu, std::string_view wanted) {
    const std::string end = tk.call({menu, "index", "end"});
    for (int i = 0; end != "none" && i <= std::stoi(end); ++i) {
      const std::string type = tk.call({menu, "type", i});
      if (type == "separator" || type == "tearoff") continue;
      if (tk.call({menu, "entrycget", i, "-label"}) == wanted) return i;
    }
    throw std::runtime_error("no menu entry " + std::string(wanted));
  };
  const std::string menu = tk.call({bar, "entrycget", index_of(bar, cascade), "-menu"});
  tk.call({menu, "invoke", index_of(menu, label)});
}

std::vector<std::string> toplevels(Interp& tk) {
  std::vector<std::string> result;
  for (const std::string& child : words(tk.call({"winfo", "children", "."}))) {
    if (tk.call({"winfo", "class", child}) == "Toplevel") result.push_back(child);
  }
  return result;
}

// open_window(): the top-level window that choosing the entry makes.
std::string open_window(Interp& tk, std::string_view cascade, std::string_view label) {
  const std::vector<std::string> before = toplevels(tk);
  invoke(tk, cascade, label);
  for (const std::string& window : toplevels(tk)) {
    bool old = false;
    for (const std::string& b : before) old = old || b == window;
    if (!old) return window;
  }
  throw std::runtime_error("no window opened by " + std::string(label));
}

std::string descendant(Interp& tk, const std::string& path, std::string_view window_class) {
  for (const std::string& child : words(tk.call({"winfo", "children", path}))) {
    if (tk.call({"winfo", "class", child}) == window_class) return child;
    std::string below = descendant(tk, child, window_class);
    if (!below.empty()) return below;
  }
  return {};
}

// type_line(): replaces the text's line `number` (from 1) as typing would,
// ending with the key release that colours the text. Tk hands key events to
// the window with the focus, so the text takes it first; call it once the
// window is mapped.
void type_line(Interp& tk, const std::string& text, int number, std::string_view line) {
  const std::string start = std::to_string(number) + ".0";
  tk.call({"focus", "-force", text});
  tk.call({text, "delete", start, start + " lineend"});
  tk.call({text, "insert", start, line});
  tk.call({text, "mark", "set", "insert", start + " lineend"});
  tk.call({"event", "generate", text, "<KeyRelease>", "-keysym", "0"});
}

// line_starting(): the number of the first line of `text` that begins with
// `prefix`.
int line_starting(Interp& tk, const std::string& text, std::string_view prefix) {
  std::istringstream in(tk.call({text, "get", "1.0", "end"}));
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind(prefix, 0) == 0) return number;
  }
  throw std::runtime_error("no line " + std::string(prefix));
}

// snapshot(): the two files as they are now, copied into `dir`, with their
// modification times on standard output.
void snapshot(const fs::path& dir) {
  const char* home = std::getenv("HOME");
  if (home == nullptr) throw std::runtime_error("no HOME");
  for (const char* file : {"settings.json", "strategies.txt"}) {
    const fs::path path = fs::path(home) / ".quorvel" / file;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
    const long long ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    std::cout << "mtime " << file << " " << ns << std::endl;
    fs::copy_file(path, dir / file, fs::copy_options::overwrite_existing);
  }
}

void exit_with_editor(Interp& tk, BlackjackApp& app, const fs::path& dir) {
  const std::string editor = open_window(tk, "Strategy", "Edit Strategies\u2026");
  const std::string text = descendant(tk, editor, "Text");
  tk.call({text, "insert", "end", "Unsaved,B1,-1,1,1,1,1,1,0,0,0,-1\n"});
  tk.call({"event", "generate", text, "<KeyRelease>", "-keysym", "Return"});
  tk.call({"focus", "-force", app._entry_decks});
  tk.after(300, [&tk, dir] {
    snapshot(dir);
    invoke(tk, "File", "Exit");
  });
}

void show(Interp& tk, std::string_view what) {
  std::string window;
  if (what == "chart") {
    window = open_window(tk, "Help", "Basic Strategy Chart");
    const std::string notebook = descendant(tk, window, "TNotebook");
    for (const std::string& tab : words(tk.call({notebook, "tabs"}))) {
      if (tk.call({notebook, "tab", tab, "-text"}).find("Pairs") != std::string::npos) {
        tk.call({notebook, "select", tab});
      }
    }
  } else if (what == "help") {
    window = open_window(tk, "Help", "Instructions");
  } else if (what == "editor") {
    window = open_window(tk, "Strategy", "Edit Strategies\u2026");
    const std::string text = descendant(tk, window, "Text");
    tk.call({"tkwait", "visibility", text});
    // A letter O typed for a zero: the line turns red and the status counts it.
    type_line(tk, text, line_starting(tk, text, "Hi-Lo,"), "Hi-Lo,B1,-1,1,1,1,1,1,0,O,0,-1");
  } else {
    throw std::runtime_error("show what? chart, help or editor");
  }
  // Keys and text paint themselves at idle time after the window is mapped.
  tk.after(800, [&tk, window] {
    std::cout << "ready " << tk.call({"wm", "frame", window}) << std::endl;
  });
  tk.after(120000, [&tk] { invoke(tk, "File", "Exit"); });
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return quorvel::app::run([&](Interp& tk, BlackjackApp& app) {
    std::cout << "class " << tk.call({"winfo", "class", "."}) << std::endl;
    if (args.size() == 2 && args[0] == "exit-with-editor") {
      exit_with_editor(tk, app, args[1]);
    } else if (args.size() == 2 && args[0] == "show") {
      show(tk, args[1]);
    } else {
      throw std::runtime_error("usage: quorvel_driver exit-with-editor DIR | show chart|help|editor");
    }
  });
}
