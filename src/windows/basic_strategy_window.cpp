/*
 * Builds the whole chart with Tk commands sent in order from the constructor, parents before
 * children, because Tk refuses a widget whose parent does not exist yet. The top-level window
 * comes first, then the heading, the legend, the ttk theme and styles, and last the notebook that
 * uses them. For each tab the constructor makes a frame and passes it with its table to
 * _build_grid(), which lays out the labels. Legend and grid both take their colours from cell(),
 * so a legend key matches the cells it explains.
 */
#include "windows/basic_strategy_window.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "app/look.h"
#include "app/tk_words.h"

namespace quorvel::windows {

namespace {

using app::BG;
using app::FG;
using app::GOLD;
using app::INFO_BG;
using app::PF;
using app::WHITE;

// The tab frames' colour, showing as thin lines between the cells.
constexpr std::string_view GRID_BG = "#111111";

using app::bold;
using app::child;
using app::font;
using app::pair;

// deck_label(): the name of a shoe of `decks` decks.
std::string_view deck_label(int decks) {
  // Only 1 and 2 have names of their own; every other number, 0 included, falls through to the
  // multi-deck name.
  if (decks == 1) return "Single Deck";
  if (decks == 2) return "Double Deck";
  return "Multi-Deck (4\u20138 decks)";
}

}  // namespace

BasicStrategyWindow::BasicStrategyWindow(tk::Interp& tk, std::string_view parent, int decks)
    : _tk(tk), _path(tk.new_window_path(parent, "basicstrategywindow")) {
  _tk.call({"toplevel", _path, "-background", BG});
  // Nothing below is packed to fill or expand, so a larger window would only show more bare
  // background.
  _tk.call({"wm", "resizable", _path, 0, 0});

  const std::string label(deck_label(decks));
  _tk.call({"wm", "title", _path, "Basic Strategy \u2014 " + label});

  const std::string heading = child(_path, "heading");
  _tk.call({"label", heading, "-text", "Basic Strategy  \u00b7  " + label, "-font", bold(17),
            "-background", BG, "-foreground", GOLD});
  _tk.call({"pack", heading, "-pady", pair(12, 6)});

  const std::string legend = child(_path, "legend");
  _tk.call({"frame", legend, "-background", BG});
  _tk.call({"pack", legend, "-pady", pair(0, 8)});
  struct Key {
    std::string_view name;
    std::string_view text;
    std::string_view code;
  };
  static constexpr std::array<Key, 4> KEYS{{{"stand", "  Stand  ", "S"},
                                            {"hit", "  Hit  ", "H"},
                                            {"double", "  Double  ", "D"},
                                            {"split", "  Split  ", "SP"}}};
  for (const Key& key : KEYS) {
    // Looked up by the code the tables use, so a colour changed in CELL changes here too.
    const Cell colours = cell(key.code);
    const std::string item = child(legend, key.name);
    _tk.call({"label", item, "-text", key.text, "-font", bold(12), "-background", colours.bg,
              "-foreground", colours.fg, "-padx", 4});
    _tk.call({"pack", item, "-side", "left", "-padx", 3});
  }

  // Application-wide on purpose: themed widgets of every window, those made
  // before this chart included, take the same theme from here on.
  _tk.call({"ttk::style", "theme", "use", "default"});
  // ttk stores style settings in the current theme, so these calls must follow the theme switch;
  // made before it, they would stay with the old theme.
  _tk.call({"ttk::style", "configure", "Dark.TNotebook", "-background", BG, "-borderwidth", 0});
  _tk.call({"ttk::style", "configure", "Dark.TNotebook.Tab", "-background", "#3a3a3c",
            "-foreground", FG, "-padding", pair(10, 4), "-font", font(12)});
  // In the selected state these colours override the ones configured above. Each state and colour
  // pair travels as one list word.
  _tk.call({"ttk::style", "map", "Dark.TNotebook.Tab", "-background",
            tk::Obj::list({"selected", INFO_BG}), "-foreground",
            tk::Obj::list({"selected", WHITE})});

  const std::string notebook = child(_path, "notebook");
  _tk.call({"ttk::notebook", notebook, "-style", "Dark.TNotebook"});
  _tk.call({"pack", notebook, "-padx", 10, "-pady", pair(0, 12)});

  struct Tab {
    std::string_view name;
    std::string_view title;
    std::span<const Row> rows;
  };
  // The tables differ in length (10, 8 and 10 rows), so each tab holds a span over its static
  // array.
  const std::array<Tab, 3> tabs{{{"hard", "  Hard Totals  ", HARD},
                                 {"soft", "  Soft Totals  ", SOFT},
                                 {"pairs", "  Pairs  ", PAIRS}}};
  for (const Tab& tab : tabs) {
    const std::string frame = child(notebook, tab.name);
    _tk.call({"frame", frame, "-background", GRID_BG, "-padx", 6, "-pady", 6});
    // The notebook selects the first tab added, so the chart opens on the hard totals.
    _tk.call({notebook, "add", frame, "-text", tab.title});
    _build_grid(frame, tab.rows);
  }
}

void BasicStrategyWindow::_build_grid(std::string_view parent, std::span<const Row> rows) {
  const auto place = [&](const std::string& label, std::size_t row, std::size_t column) {
    _tk.call({"grid", label, "-row", row, "-column", column, "-padx", 1, "-pady", 1});
  };

  const std::string corner = child(parent, "corner");
  _tk.call({"label", corner, "-text", "Player \\ Dealer", "-font", font(9), "-background", GRID_BG,
            "-foreground", "#aaaaaa", "-width", 11, "-anchor", "center"});
  place(corner, 0, 0);

  // Column 0 belongs to the hand labels, so headings shift by one: index 9, the ace, lands in
  // column 10.
  for (std::size_t c = 0; c < DEALERS.size(); ++c) {
    const std::string heading = child(parent, "dealer" + std::to_string(c + 1));
    _tk.call({"label", heading, "-text", DEALERS[c], "-font", bold(13), "-background", GRID_BG,
              "-foreground", "#cccccc", "-width", 4, "-anchor", "center"});
    place(heading, 0, c + 1);
  }

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    // Names and grid positions count from 1. In the hard table, hand "10" (r = 2) against dealer
    // "10" (c = 8) is "r3c9", at row 3, column 9, showing "H".
    const std::string name = "r" + std::to_string(r + 1);
    const std::string hand = child(parent, name + "hand");
    _tk.call({"label", hand, "-text", row.hand, "-font", bold(12), "-background", GRID_BG,
              "-foreground", "#eeeeee", "-width", 8, "-anchor", "center"});
    place(hand, r + 1, 0);
    for (std::size_t c = 0; c < row.actions.size(); ++c) {
      // A code missing from CELL still shows its text, on the UNKNOWN_CELL colours.
      const Cell colours = cell(row.actions[c]);
      const std::string action = child(parent, name + "c" + std::to_string(c + 1));
      _tk.call({"label", action, "-text", row.actions[c], "-font", bold(13), "-background",
                colours.bg, "-foreground", colours.fg, "-width", 4, "-anchor", "center",
                "-relief", "flat"});
      place(action, r + 1, c + 1);
    }
  }
}

}  // namespace quorvel::windows
