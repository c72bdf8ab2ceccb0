// BlackjackApp's construction: the main window, the two stores, the counting
// state, the window content and the start-up strategy.

#include "app/blackjack_app.h"

#include <memory>
#include <string>
#include <cstddef>
#include <type_traits>
#include <variant>

#include "app/look.h"
#include "app/readout_math.h"
#include "storage/json.h"
#include "storage/settings_manager.h"
#include "storage/strategy_manager.h"
#include "tk/tk.h"

namespace quorvel::app {

namespace {

// counts_as_set(): whether a stored current_strategy names something to load.
// A text does when it has any character, blanks included; any other value
// unless it is null, false, zero, an empty array or an empty object.
bool counts_as_set(const storage::Json& value) {
  return std::visit(
      [](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return false;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v;
        } else if constexpr (std::is_same_v<T, storage::JsonInteger>) {
          return v.digits != "0" && v.digits != "-0";
        } else if constexpr (std::is_same_v<T, double>) {
          return v != 0.0;  // NaN is set
        } else {
          return !v.empty();  // text, array, object
        }
      },
      value.value());
}

}  // namespace

BlackjackApp::BlackjackApp(tk::Interp& interp) : tk(interp) {
  tk.call({"wm", "title", root, std::string(APP_NAME) + " v" + std::string(APP_VERSION)});
  tk.call({root, "configure", "-background", BG});
  tk.call({"wm", "resizable", root, 0, 0});
  _icon_img = tk.call({"image", "create", "photo", "-data", APP_ICON_PNG_B64});
  // -default: every toplevel opened later (help, chart, editor) gets it too.
  tk.call({"wm", "iconphoto", root, "-default", _icon_img});

  _settings = std::make_unique<storage::SettingsManager>();
  _strategy_mgr = std::make_unique<storage::StrategyManager>();

  _running_count = 0;
  _insurance_count = 0;
  _all_actions.clear();
  _strategy.reset();
  _strategy_name.clear();

  // The Strategy menu asks the strategy library for its custom names; its
  // check marks wait for the load below.
  _build_menu();

  // The entries take their first texts from the settings, so the settings
  // store has to stand before the content is built.
  _build_ui();

  // Last, because the load fills the display, ticks the Strategy menu and
  // starts the first shoe.
  const storage::Json last = _settings->get("current_strategy", "");
  if (!counts_as_set(last)) {
    _load_strategy("Red Seven");
  } else if (last.is<std::string>()) {
    _load_strategy(last.as<std::string>());
  } else {
    // A set value that is no text (a hand-edited file) names no strategy:
    // asking the library for its entry text could load a line of that name.
    // The box still shows what the file holds.
    _fail_load(setting_text(last));
  }
}

BlackjackApp::~BlackjackApp() {
  // An interpreter that went first took every widget and image with it, and
  // `tk` is freed memory then; the members' handles know that themselves.
  if (!tk_life.alive()) return;
  // Widgets first, while their variables and commands still exist; the
  // members then go in reverse order of declaration, the keys and commands
  // before the variables.
  _destroy_ui();
  _destroy_menu();
  try {
    if (!_icon_img.empty()) tk.call({"image", "delete", _icon_img});
  } catch (...) {
    // A main window already destroyed has taken its images with it.
  }
}

}  // namespace quorvel::app
