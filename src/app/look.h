// Product names, the look constants and the card tables every window shares.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quorvel::app {

inline constexpr std::string_view APP_VERSION = "3.1.8";
inline constexpr std::string_view APP_NAME = "Quorvel";
// Base address of the product web site, without a final "/".
inline constexpr std::string_view WEBSITE = "https://quorvel.example";
// APP_ICON_PNG_B64: the window icon, a 64 x 64 RGBA PNG in one Base64 line
// (made by tools/make_icon.py).
extern const std::string_view APP_ICON_PNG_B64;

inline constexpr std::string_view PF = "Helvetica Neue";
inline constexpr std::string_view BG = "#2b2d31";
inline constexpr std::string_view SCREEN_BG = "#0a0b0a";
inline constexpr std::string_view INFO_BG = "#1a1b1e";
inline constexpr std::string_view DIVIDER = "#000000";
inline constexpr std::string_view PHOSPHOR = "#ffb238";
inline constexpr std::string_view PHOSPHOR_DIM = "#8a5f1f";
inline constexpr std::string_view C_HIGH = "#7a3232";
inline constexpr std::string_view C_LOW = "#2f5b41";
inline constexpr std::string_view C_MID = "#46484e";
inline constexpr std::string_view C_PLUS = "#3b3e44";
inline constexpr std::string_view C_MINUS = "#3b3e44";
inline constexpr std::string_view C_UNDO = "#3b3e44";
inline constexpr std::string_view C_RESET = "#7a3232";
inline constexpr std::string_view FG = "#cfd0d2";
inline constexpr std::string_view DIM = "#85878c";
inline constexpr std::string_view GREEN = "#5fae7c";
inline constexpr std::string_view RED = "#c25b52";
inline constexpr std::string_view GOLD = "#e07a4a";
inline constexpr std::string_view WHITE = "#f0f0f0";

// Card index: 0 to 9 for A, 2..9, 10 (tens and faces alike).
inline constexpr std::array<std::string_view, 10> CARD_LABELS{"A", "2", "3", "4", "5",
                                                              "6", "7", "8", "9", "10"};
// CARD_COLORS: the key colour of each card index.
inline constexpr std::array<std::string_view, 10> CARD_COLORS{
    C_HIGH, C_LOW, C_LOW, C_LOW, C_LOW, C_LOW, C_MID, C_MID, C_MID, C_HIGH};

// LABEL_TO_IDX(): the card index of a label of CARD_LABELS, or nothing for
// any other text. LABEL_TO_IDX("10") == 9; LABEL_TO_IDX("K") == std::nullopt
[[nodiscard]] constexpr std::optional<int> LABEL_TO_IDX(std::string_view label) {
  for (int i = 0; i < 10; ++i) {
    if (CARD_LABELS[i] == label) return i;
  }
  return std::nullopt;
}

// Font: a Tk font as family, size in points and an optional style ("bold",
// "italic" or empty).
struct Font {
  std::string_view family = PF;
  int size = 14;
  std::string_view style = "bold";
};

}  // namespace quorvel::app
