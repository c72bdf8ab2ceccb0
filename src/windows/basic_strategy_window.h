// BasicStrategyWindow: a reference window with the colour-coded basic-strategy
// chart (hard totals, soft totals and pairs against every dealer up-card) in
// three notebook tabs. The deck count changes only the title and heading.
//
// Opening a chart switches the themed-widget theme of the whole application
// to "default", so every themed widget, also those made earlier in other
// windows, is drawn alike from then on.
//
//   windows::BasicStrategyWindow(tk, ".", 6);   // shown; the object may go
//
// The window keeps no state and runs no C++ after construction: the caller
// may drop the object at once, and the window stays until the user closes it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "tk/tk.h"

namespace quorvel::windows {

class BasicStrategyWindow {
 public:
  // Row: one hand of a table, its label and one action code ("H", "S", "D",
  // "SP") per dealer up-card, in the order of the column headings.
  struct Row {
    std::string_view hand;
    std::array<std::string_view, 10> actions;
  };

  // Builds and shows a new chart window over `parent` for `decks` decks.
  BasicStrategyWindow(tk::Interp& tk, std::string_view parent, int decks);

  [[nodiscard]] const std::string& path() const { return _path; }

  // _build_grid(): fills the tab frame `parent` with the corner, the dealer
  // headings, the hand labels and one coloured cell per action of `rows`.
  void _build_grid(std::string_view parent, std::span<const Row> rows);

 private:
  struct Cell {
    std::string_view code;
    std::string_view bg;
    std::string_view fg;
  };

  static constexpr std::array<std::string_view, 10> DEALERS{"2", "3", "4", "5", "6",
                                                            "7", "8", "9", "10", "A"};

  static constexpr std::array<Row, 10> HARD{{
      {"5\u20138", {"H", "H", "H", "H", "H", "H", "H", "H", "H", "H"}},
      {"9", {"H", "D", "D", "D", "D", "H", "H", "H", "H", "H"}},
      {"10", {"D", "D", "D", "D", "D", "D", "D", "D", "H", "H"}},
      {"11", {"D", "D", "D", "D", "D", "D", "D", "D", "D", "H"}},
      {"12", {"H", "H", "S", "S", "S", "H", "H", "H", "H", "H"}},
      {"13", {"S", "S", "S", "S", "S", "H", "H", "H", "H", "H"}},
      {"14", {"S", "S", "S", "S", "S", "H", "H", "H", "H", "H"}},
      {"15", {"S", "S", "S", "S", "S", "H", "H", "H", "H", "H"}},
      {"16", {"S", "S", "S", "S", "S", "H", "H", "H", "H", "H"}},
      {"17+", {"S", "S", "S", "S", "S", "S", "S", "S", "S", "S"}},
  }};

  static constexpr std::array<Row, 8> SOFT{{
      {"A,2", {"H", "H", "H", "D", "D", "H", "H", "H", "H", "H"}},
      {"A,3", {"H", "H", "H", "D", "D", "H", "H", "H", "H", "H"}},
      {"A,4", {"H", "H", "D", "D", "D", "H", "H", "H", "H", "H"}},
      {"A,5", {"H", "H", "D", "D", "D", "H", "H", "H", "H", "H"}},
      {"A,6", {"H", "D", "D", "D", "D", "H", "H", "H", "H", "H"}},
      {"A,7", {"S", "D", "D", "D", "D", "S", "S", "H", "H", "H"}},
      {"A,8", {"S", "S", "S", "S", "S", "S", "S", "S", "S", "S"}},
      {"A,9", {"S", "S", "S", "S", "S", "S", "S", "S", "S", "S"}},
  }};

  // The aces come last, after the tens.
  static constexpr std::array<Row, 10> PAIRS{{
      {"2,2", {"SP", "SP", "SP", "SP", "SP", "SP", "H", "H", "H", "H"}},
      {"3,3", {"SP", "SP", "SP", "SP", "SP", "SP", "H", "H", "H", "H"}},
      {"4,4", {"H", "H", "H", "SP", "SP", "H", "H", "H", "H", "H"}},
      {"5,5", {"D", "D", "D", "D", "D", "D", "D", "D", "H", "H"}},
      {"6,6", {"SP", "SP", "SP", "SP", "SP", "H", "H", "H", "H", "H"}},
      {"7,7", {"SP", "SP", "SP", "SP", "SP", "SP", "H", "H", "H", "H"}},
      {"8,8", {"SP", "SP", "SP", "SP", "SP", "SP", "SP", "SP", "SP", "SP"}},
      {"9,9", {"SP", "SP", "SP", "SP", "SP", "S", "SP", "SP", "S", "S"}},
      {"10,10", {"S", "S", "S", "S", "S", "S", "S", "S", "S", "S"}},
      {"A,A", {"SP", "SP", "SP", "SP", "SP", "SP", "SP", "SP", "SP", "SP"}},
  }};

  static constexpr std::array<Cell, 4> CELL{{
      {"S", "#1b5e20", "#ffffff"},
      {"H", "#7f0000", "#ffffff"},
      {"D", "#bf360c", "#ffffff"},
      {"SP", "#0d47a1", "#ffffff"},
  }};
  // The colours of an action code that CELL lacks.
  static constexpr Cell UNKNOWN_CELL{"", "#333333", "#ffffff"};

  // cell(): the colours of action code `code`.
  [[nodiscard]] static constexpr Cell cell(std::string_view code) {
    for (const Cell& c : CELL) {
      if (c.code == code) return c;
    }
    return UNKNOWN_CELL;
  }

  tk::Interp& _tk;
  std::string _path;  // the top-level window
};

}  // namespace quorvel::windows
