#include "windows/strategies_editor_window.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "app/look.h"
#include "app/tk_words.h"
#include "text/blanks.h"
#include "text/lines.h"
#include "windows/editor_lines.h"

namespace quorvel::windows {

namespace {

using app::BG;
using app::DIM;
using app::GOLD;
using app::PF;
using app::WHITE;

// Texts outside ASCII are spelt as bytes, so the source character set cannot
// change them.
constexpr std::string_view EN_DASH = "\xE2\x80\x93";
constexpr std::string_view EM_DASH = "\xE2\x80\x94";
constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";     // U+2026
constexpr std::string_view CHECK_MARK = "\xE2\x9C\x93";   // U+2713
constexpr std::string_view BALLOT_X = "\xE2\x9C\x97";     // U+2717

// The tags in the order they are configured, which is also their priority.
constexpr std::string_view ERROR_LINE = "error_line";
constexpr std::string_view OK_LINE = "ok_line";
constexpr std::string_view COMMENT = "comment";

// The window's size when it opens, in pixels (see _fit_height).
constexpr long long OPENING_WIDTH = 760;
constexpr long long OPENING_HEIGHT = 560;

// How many messages each box lists before it cuts the list short.
constexpr std::size_t VALIDATE_SHOWN = 20;
constexpr std::size_t SAVE_SHOWN = 10;

using app::pair;

// line_index(): the text index of `column` on line `line`, "12.end", made
// without a std::string: a key release makes two per line.
tk::Obj line_index(std::size_t line, std::string_view column) {
  char buffer[32];
  char* end = std::to_chars(buffer, buffer + 20, line).ptr;
  end = std::copy(column.begin(), column.end(), end);
  return tk::Obj(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

std::string join_first(const std::vector<std::string>& messages, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < messages.size() && i < count; ++i) {
    if (i > 0) joined += '\n';
    joined += messages[i];
  }
  return joined;
}

}  // namespace

StrategiesEditorWindow& StrategiesEditorWindow::open(tk::Interp& tk, std::string_view parent,
                                                     const storage::StrategyManager& strategy_mgr,
                                                     std::function<void()> on_saved) {
  std::unique_ptr<StrategiesEditorWindow> editor(
      new StrategiesEditorWindow(tk, parent, strategy_mgr, std::move(on_saved)));
  const std::string path = editor->_path;
  return tk.keep_with_window(path, std::move(editor));
}

StrategiesEditorWindow::StrategiesEditorWindow(tk::Interp& tk, std::string_view parent,
                                               const storage::StrategyManager& strategy_mgr,
                                               std::function<void()> on_saved)
    : _mgr(strategy_mgr), _on_saved(std::move(on_saved)), _tk(tk) {
  _path = _tk.new_window_path(parent, "strategieseditorwindow");
  _tk.call({"toplevel", _path});
  try {
    _build();
  } catch (...) {
    // Half an editor is no use to anyone; its keys and commands go with the
    // members, the widgets with the window.
    try {
      _tk.call({"destroy", _path});
    } catch (const tk::Error&) {
      // The build's own error is the one to report.
    }
    throw;
  }
}

StrategiesEditorWindow::~StrategiesEditorWindow() = default;

void StrategiesEditorWindow::_build() {
  _tk.call({"wm", "title", _path, "Edit Custom Strategies"});
  _tk.call({_path, "configure", "-background", BG});
  _tk.call({"wm", "resizable", _path, 1, 1});
  _tk.call({"wm", "geometry", _path,
            std::to_string(OPENING_WIDTH) + "x" + std::to_string(OPENING_HEIGHT)});

  const std::string title = _path + ".title";
  _tk.call({"label", title, "-text", "Edit Custom Strategies", "-font",
            app::bold(16), "-background", BG, "-foreground", GOLD});
  _tk.call({"pack", title, "-pady", pair(12, 2)});

  const std::string format = _path + ".format";
  _tk.call({"label", format, "-text",
            "Format:  Name , Type , A , 2 , 3 , 4 , 5 , 6 , 7 , 8 , 9 , 10      (Type = B1" +
                std::string(EN_DASH) + "U5)",
            "-font", tk::Obj::list({"Courier New", 11}), "-background", BG, "-foreground", DIM});
  _tk.call({"pack", format});

  const std::string editor_frame = _path + ".editor_frame";
  _tk.call({"frame", editor_frame, "-background", BG});
  _tk.call({"pack", editor_frame, "-padx", 10, "-pady", 6, "-fill", "both", "-expand", 1});

  _ta = editor_frame + ".ta";
  _tk.call({"text", _ta, "-font", tk::Obj::list({"Courier New", 13}), "-background", "#0d0d0d",
            "-foreground", "#cccccc", "-insertbackground", WHITE, "-relief", "flat", "-width", 64,
            "-height", 18, "-wrap", "none", "-selectbackground", "#3a3a3c"});
  const std::string sb_v = editor_frame + ".sb_v";
  _tk.call({"ttk::scrollbar", sb_v, "-orient", "vertical", "-command",
            tk::Obj::list({_ta, "yview"})});
  const std::string sb_h = editor_frame + ".sb_h";
  _tk.call({"ttk::scrollbar", sb_h, "-orient", "horizontal", "-command",
            tk::Obj::list({_ta, "xview"})});
  _tk.call({_ta, "configure", "-yscrollcommand", tk::Obj::list({sb_v, "set"}), "-xscrollcommand",
            tk::Obj::list({sb_h, "set"})});
  _tk.call({"pack", sb_v, "-side", "right", "-fill", "y"});
  _tk.call({"pack", sb_h, "-side", "bottom", "-fill", "x"});
  _tk.call({"pack", _ta, "-fill", "both", "-expand", 1});

  _tk.call({_ta, "tag", "configure", ERROR_LINE, "-background", "#3d0000", "-foreground",
            "#ff8080"});
  _tk.call({_ta, "tag", "configure", OK_LINE, "-background", "#001a00", "-foreground",
            "#88cc88"});
  _tk.call({_ta, "tag", "configure", COMMENT, "-foreground", "#555555"});

  _tk.call({_ta, "insert", "1.0", _mgr.get_text()});

  _key_release = _tk.bind(_ta, "<KeyRelease>", [this] { _on_edit(); });

  _highlight();

  _status_var = std::make_unique<tk::StringVar>(_tk, "");
  _status_lbl = _path + ".status";
  _tk.call({"label", _status_lbl, "-textvariable", _status_var->name(), "-font",
            app::font(12), "-background", BG, "-foreground", DIM, "-anchor", "w"});
  _tk.call({"pack", _status_lbl, "-fill", "x", "-padx", 12, "-pady", pair(0, 4)});

  const std::string btn_row = _path + ".btn_row";
  _tk.call({"frame", btn_row, "-background", BG});
  _tk.call({"pack", btn_row, "-pady", pair(0, 12)});
  const auto key = [&](std::string text, std::function<void()> command, std::string color) {
    app::RoundedButtonOptions options;
    options.width = 120;
    options.height = 44;
    options.color = std::move(color);
    options.fg = std::string(WHITE);
    options.font = app::Font{PF, 14, "bold"};
    auto button = std::make_unique<app::RoundedButton>(_tk, btn_row, std::move(text),
                                                       std::move(command), std::move(options));
    _tk.call({"pack", button->path(), "-side", "left", "-padx", 6});
    _keys.push_back(std::move(button));
  };
  key("Validate", [this] { _validate_only(); }, "#1a3d6b");
  key("Save", [this] { _save(); }, "#1a5c1a");

  _update_status();
  _fit_height();
}

void StrategiesEditorWindow::_fit_height() {
  // The layout was drawn for a small fixed-width font. Where Courier New is
  // missing, its stand-in at the screen's points-to-pixels scale makes the
  // 18 text lines so tall that the status line and the Validate and Save keys
  // fall off the bottom of 560 pixels. The window therefore opens at least as
  // tall as its content asks (up to the screen's height), so no key is hidden.
  _tk.call({"update", "idletasks"});
  const long long needed = tk::Obj(_tk.call({"winfo", "reqheight", _path})).to_int();
  const long long screen = tk::Obj(_tk.call({"winfo", "screenheight", _path})).to_int();
  const long long height = std::min(needed, screen);
  if (height > OPENING_HEIGHT) {
    _tk.call({"wm", "geometry", _path,
              std::to_string(OPENING_WIDTH) + "x" + std::to_string(height)});
  }
}

std::string StrategiesEditorWindow::_content() { return _tk.call({_ta, "get", "1.0", "end"}); }

void StrategiesEditorWindow::_on_edit(const tk::Args& /*_event*/) {
  // One read of the text serves both: nothing can change it in between.
  const std::string content = _content();
  _highlight_content(content);
  _update_status_content(content);
}

void StrategiesEditorWindow::_highlight() { _highlight_content(_content()); }

void StrategiesEditorWindow::_highlight_content(std::string_view content) {
  for (const std::string_view tag : {ERROR_LINE, OK_LINE, COMMENT}) {
    _tk.call({_ta, "tag", "remove", tag, "1.0", "end"});
  }
  // One `tag add` per tag with all of its ranges: the Tk work then grows with
  // the tagging itself, not with the number of calls. Tk ends the whole call
  // at an empty range; none is, since a line that is not blank has a
  // character.
  const EditorLines lines = editor_lines(_mgr, content);
  for (const auto& [tag, numbers] : {std::pair{ERROR_LINE, &lines.error},
                                     std::pair{OK_LINE, &lines.ok},
                                     std::pair{COMMENT, &lines.comment}}) {
    if (numbers->empty()) continue;
    std::vector<tk::Obj> words{_ta, "tag", "add", tag};
    words.reserve(words.size() + 2 * numbers->size());
    for (const std::size_t number : *numbers) {
      words.push_back(line_index(number, ".0"));
      words.push_back(line_index(number, ".end"));
    }
    _tk.call_obj(words);
  }
}

void StrategiesEditorWindow::_update_status() { _update_status_content(_content()); }

void StrategiesEditorWindow::_update_status_content(std::string_view content) {
  const std::vector<std::string> messages = _mgr.validate_text(content);
  if (!messages.empty()) {
    _status_var->set("  " + std::string(BALLOT_X) + "  " + std::to_string(messages.size()) +
                     " error(s) found " + std::string(EM_DASH) + " fix before saving");
    _tk.call({_status_lbl, "configure", "-foreground", "#ff6060"});
    return;
  }
  // Faulty or not, every line that is neither blank nor a comment counts; here
  // none is faulty.
  std::size_t strategy_lines = 0;
  for (const std::string_view line : text::split_text_lines(content)) {
    const std::string_view trimmed = text::trim_blanks(line);
    if (!trimmed.empty() && trimmed.front() != '#') ++strategy_lines;
  }
  _status_var->set("  " + std::string(CHECK_MARK) + "  " + std::to_string(strategy_lines) +
                   " strategy line(s) " + std::string(EM_DASH) + " all valid");
  _tk.call({_status_lbl, "configure", "-foreground", "#34c759"});
}

void StrategiesEditorWindow::_validate_only() {
  const std::string content = _content();
  const std::vector<std::string> messages = _mgr.validate_text(text::trim_blanks(content));
  if (messages.empty()) {
    _message_box("info", "Validation Passed", "All strategy lines are correctly formatted.");
    return;
  }
  std::string shown = join_first(messages, VALIDATE_SHOWN);
  if (messages.size() > VALIDATE_SHOWN) {
    shown += '\n';
    shown += ELLIPSIS;
    shown += " and " + std::to_string(messages.size() - VALIDATE_SHOWN) + " more";
  }
  _message_box("error", "Validation Errors", shown);
}

void StrategiesEditorWindow::_save() {
  const std::string content = _content();
  const std::string_view trimmed = text::trim_blanks(content);
  const std::vector<std::string> messages = _mgr.validate_text(trimmed);
  if (!messages.empty()) {
    std::string shown = std::to_string(messages.size()) + " error(s) must be fixed before saving:";
    shown += "\n\n";
    shown += join_first(messages, SAVE_SHOWN);
    if (messages.size() > SAVE_SHOWN) {
      shown += '\n';
      shown += ELLIPSIS;
    }
    _message_box("error", "Cannot Save " + std::string(EM_DASH) + " Errors Found", shown);
    return;
  }
  try {
    _mgr.save_text(trimmed);
  } catch (const std::exception& failure) {
    _show_save_failure(failure);
    return;
  }

  // The box waits in an event loop of its own, in which the user may close
  // the editor and so free this object: keep on the stack what comes after.
  const std::weak_ptr<char> life = _life;
  const std::function<void()> on_saved = _on_saved;
  tk::Interp& tk = _tk;
  const std::string path = _path;
  _message_box("info", "Saved", "Strategies saved successfully!");
  // The file is written whatever happened to the window meanwhile, so the
  // counting window must hear of it.
  if (on_saved) on_saved();
  if (life.expired()) return;
  // on_saved may have taken the window down itself.
  if (tk.call({"winfo", "exists", path}) == "1") tk.call({"destroy", path});
}

void StrategiesEditorWindow::_show_save_failure(const std::exception& failure) {
  std::string file = "strategies.txt";
  try {
    file = storage::STRATEGIES_FILE().string();
  } catch (...) {
    // No home folder: the bare name still tells the user which file.
  }
  // A system error's what() names the failed step and the temporary file;
  // the user is told the plain cause, standard error gets the whole report.
  std::string reason = failure.what();
  if (const auto* error = dynamic_cast<const std::system_error*>(&failure)) {
    reason = error->code().message();
  }
  const std::string report =
      "quorvel: the strategies could not be saved to " + file + ": " + failure.what() + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  _message_box("error", "Save Failed",
               "The strategies could not be saved to\n" + file + "\n\n" + reason + ".");
}

std::string StrategiesEditorWindow::_message_box(std::string_view icon, std::string_view title,
                                                 std::string_view message) {
  tk::MessageBox box;
  box.icon = icon;
  box.type = "ok";
  box.title = title;
  box.message = message;
  box.parent = _path;
  return _tk.message_box(box);
}

}  // namespace quorvel::windows
