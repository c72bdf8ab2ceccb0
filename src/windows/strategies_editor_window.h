// StrategiesEditorWindow: a top-level window in which the user edits the whole
// strategies file as plain text. At every key release each line is coloured
// as a valid strategy line, a faulty line or a comment, and the status line
// counts the problems or the strategy lines. Validate lists the problems;
// Save refuses a faulty text, or stores it, confirms, calls `on_saved` and
// closes the editor.
//
//   auto& editor = windows::StrategiesEditorWindow::open(tk, ".", mgr, [&] { reload(); });
//   tk.call({"wm", "title", editor.path()});  // "Edit Custom Strategies"
//
// The window owns the object: it lives until the window is destroyed (by the
// user, or by Save) and is freed at the next idle moment after that. Several
// editors may be open at once; none grabs the input.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/rounded_button.h"
#include "storage/strategy_manager.h"
#include "tk/tk.h"

namespace quorvel::windows {

class StrategiesEditorWindow {
 public:
  // open(): builds and fills a new editor over `parent` and returns at once.
  // `strategy_mgr` must outlive the window; `on_saved` runs once per
  // successful Save, after the "Saved" box is closed and before the window
  // is destroyed. The reference stays valid while the window stands.
  static StrategiesEditorWindow& open(tk::Interp& tk, std::string_view parent,
                                      const storage::StrategyManager& strategy_mgr,
                                      std::function<void()> on_saved);

  StrategiesEditorWindow(const StrategiesEditorWindow&) = delete;
  StrategiesEditorWindow& operator=(const StrategiesEditorWindow&) = delete;
  ~StrategiesEditorWindow();

  // path(): the editor's top-level window.
  [[nodiscard]] const std::string& path() const { return _path; }

  // The handlers, public so that tests drive the editor as its bindings and
  // keys do.
  // _on_edit(): the <KeyRelease> handler of the text: colours, then status.
  // The binding passes no event words; `_event` is there for callers that do.
  void _on_edit([[maybe_unused]] const tk::Args& _event = {});
  // _highlight(): colours every line of the text as the text widget numbers
  // its lines (cut at LF only).
  void _highlight();
  // _update_status(): the status line for the whole text.
  void _update_status();
  // _validate_only(): the Validate key: the problems of the trimmed text in a
  // box, or "Validation Passed".
  void _validate_only();
  // _save(): the Save key: refuses a faulty text, else writes it, confirms,
  // calls _on_saved and destroys the window. A failed write shows "Save
  // Failed" and leaves the editor as it was.
  void _save();

  const storage::StrategyManager& _mgr;           // every read, check and write
  std::function<void()> _on_saved;                // called after a successful save
  std::string _ta;                                // the text widget
  std::unique_ptr<tk::StringVar> _status_var;     // shown by the status line
  std::string _status_lbl;                        // the status line label

 private:
  StrategiesEditorWindow(tk::Interp& tk, std::string_view parent,
                         const storage::StrategyManager& strategy_mgr,
                         std::function<void()> on_saved);

  void _build();
  // _fit_height(): makes the window tall enough for all its content.
  void _fit_height();
  // _content(): the text widget's content from "1.0" to "end", with the
  // widget's closing line feed.
  [[nodiscard]] std::string _content();
  void _highlight_content(std::string_view content);
  void _update_status_content(std::string_view content);
  // _show_save_failure(): the "Save Failed" box and the report on standard
  // error for a save_text that threw.
  void _show_save_failure(const std::exception& failure);
  std::string _message_box(std::string_view icon, std::string_view title,
                           std::string_view message);

  tk::Interp& _tk;
  std::string _path;                                     // the top-level window
  tk::Command _key_release;                              // <KeyRelease> of _ta
  std::vector<std::unique_ptr<app::RoundedButton>> _keys;  // Validate, Save
  // Expires with the object, so a handler that waited in a message box can
  // tell whether the window (and with it this object) went meanwhile.
  std::shared_ptr<char> _life = std::make_shared<char>();
};

}  // namespace quorvel::windows
