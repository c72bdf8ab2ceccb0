// InstructionsWindow: the help window, a resizable top-level window with a
// dark header and a read-only, scrollable text of five sections, each opened
// by a full-width coloured heading bar. Its content is fixed.
//
//   windows::InstructionsWindow(tk, ".");   // shown; the object may go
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

class InstructionsWindow {
 public:
  // Builds, fills and shows a new help window over `parent`.
  InstructionsWindow(tk::Interp& tk, std::string_view parent);

  [[nodiscard]] const std::string& path() const { return _path; }

 private:
  // Item: one line of a section; `kind` names its text tag.
  struct Item {
    std::string_view kind;
    std::string_view text;
  };
  struct Section {
    std::string_view title;
    std::string_view colour;  // the heading bar's background
    std::span<const Item> items;
  };
  struct TagColour {
    std::string_view kind;
    std::string_view fg;
  };

  static constexpr std::array<Item, 4> GETTING_STARTED{{
      {"step", "1  Set Decks to the number of decks in the shoe."},
      {"step", "2  Set Unit $ to your base bet size."},
      {"step", "3  Choose a counting strategy from the Strategy menu."},
      {"step", "4  Press Reset \u2014 the count initializes and you're ready."},
  }};
  static constexpr std::array<Item, 4> COUNTING_CARDS{{
      {"item", "Click a card button each time that rank is dealt."},
      {"key", "Keyboard shortcuts:  1=Ace   2-9=cards   0=Ten/Face"},
      {"item", "Use +1 / \u22121 for manual count adjustments."},
      {"item", "Undo reverses the last entry.  Reset clears the shoe."},
  }};
  static constexpr std::array<Item, 3> CARD_BUTTON_COLORS{{
      {"green", "\u25cf  Green  =  Low cards (2\u20136)   \u2014 adds to count"},
      {"gray", "\u25cf  Gray   =  Neutral (7\u20139)     \u2014 no effect"},
      {"red", "\u25cf  Red    =  High cards (A, 10) \u2014 reduces count"},
  }};
  // Each label but the hints' is padded to 15 characters before its dash;
  // the note's blanks stand for a padded label, the dash and two blanks.
  static constexpr std::array<Item, 8> READING_THE_DISPLAY{{
      {"item", "Running Count  \u2014  the current raw count (large number)"},
      {"item", "True Count     \u2014  count adjusted for decks remaining"},
      {"note", "                  N/A for unbalanced (U) strategies"},
      {"item", "Last 10 Cards  \u2014  recent entries shown below the count"},
      {"item", "Insurance      \u2014  YES when the count warrants it"},
      {"item", "16 vs 10 / 12 vs 2 / 10 vs X  \u2014  play deviation hints"},
      {"item", "Bet            \u2014  suggested bet based on the count"},
      {"item", "Cards          \u2014  cards counted vs total in the shoe"},
  }};
  static constexpr std::array<Item, 4> STRATEGIES{{
      {"item", "Red Seven and Uston SS are built-in."},
      {"item", "True Count only applies to Balanced (B) strategies."},
      {"note", "Unbalanced (U) strategies show N/A for True Count."},
      {"item", "Use Strategy \u2192 Edit Strategies to add your own."},
  }};

  static constexpr std::array<Section, 5> SECTIONS{{
      {"GETTING STARTED", "#1e5a8b", GETTING_STARTED},
      {"COUNTING CARDS", "#1a5c1a", COUNTING_CARDS},
      {"CARD BUTTON COLORS", "#4a3000", CARD_BUTTON_COLORS},
      {"READING THE DISPLAY", "#5a2d82", READING_THE_DISPLAY},
      {"STRATEGIES", "#1e5a8b", STRATEGIES},
  }};

  // In the order the tags are made, which is their order of priority.
  static constexpr std::array<TagColour, 7> TAG_FG{{
      {"step", "#ffffff"},
      {"item", "#cccccc"},
      {"note", "#888888"},
      {"key", "#34c759"},
      {"green", "#34c759"},
      {"gray", "#aaaaaa"},
      {"red", "#ff453a"},
  }};

  // tag_fg(): the text colour of item kind `kind`.
  [[nodiscard]] static constexpr std::string_view tag_fg(std::string_view kind) {
    for (const TagColour& tag : TAG_FG) {
      if (tag.kind == kind) return tag.fg;
    }
    return {};
  }

  std::string _path;  // the top-level window
};

}  // namespace quorvel::windows
