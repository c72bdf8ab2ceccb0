// The strategy library: the built-in strategies and the user's strategies.txt.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::storage {

// Fields of a strategy line: "Name,Type,A,2,3,4,5,6,7,8,9,10".
inline constexpr std::size_t FIELD_COUNT = 12;

// How many custom strategy names list_custom() returns at most.
inline constexpr std::size_t CUSTOM_STRATEGY_LIMIT = 50;

// StrategyRecord: a strategy that load() found and parsed.
struct StrategyRecord {
  std::string name;              // first field, trimmed; may be empty
  std::string cc_type;           // second field, trimmed, not checked ("U1", "b2", "")
  std::array<double, 10> values; // finite card values in card-index order (A, 2..9, 10)
  friend bool operator==(const StrategyRecord&, const StrategyRecord&) = default;
};

// BUILT_IN_LINES: name and strategy line of each built-in strategy, in menu
// order. "Red Seven" is the default and fallback strategy.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> BUILT_IN_LINES{{
    {"Red Seven", "Red Seven,U1,-1,1,1,1,1,1,0.5,0,0,-1"},
    {"Uston SS", "Uston SS,U3,-2,2,2,2,3,2,1,0,-1,-2"},
}};

// STRATEGIES_FILE(): SETTINGS_DIR() / "strategies.txt".
[[nodiscard]] std::filesystem::path STRATEGIES_FILE();

// StrategyManager: keeps nothing between calls; every lookup of a custom
// strategy and every listing reads the file again.
class StrategyManager {
 public:
  // Creates the settings folder and creates, replaces or repairs the
  // strategies file. Throws on any failure (folder, read, UTF-8, write).
  StrategyManager();

  // load(): the named strategy: a built-in name exactly, else the file's first
  // line whose trimmed name matches ignoring case (full lower-case mapping).
  // std::nullopt when none matches, that line does not parse, or the file
  // cannot be read.
  [[nodiscard]] std::optional<StrategyRecord> load(std::string_view name) const;

  // list_custom(): names of the file's strategy lines in file order, at most
  // CUSTOM_STRATEGY_LIMIT; what was read so far when reading fails.
  [[nodiscard]] std::vector<std::string> list_custom() const;

  // get_text(): the whole file with LF line ends, or the default text when it
  // cannot be read or is not UTF-8.
  [[nodiscard]] std::string get_text() const;

  // validate_text(): the validation messages of `text`, each "Line N: ...";
  // empty when every strategy line is valid.
  [[nodiscard]] std::vector<std::string> validate_text(std::string_view text) const;

  // save_text(): writes the non-blank lines of `text`, each followed by LF, as
  // the whole strategies file (safely replaced). Throws std::system_error.
  void save_text(std::string_view text) const;
};

namespace detail {

// The default content of strategies.txt: 5 comment lines and 21 strategies.
extern const std::string_view DEFAULT_STRATEGIES_TXT;
// The commented example line that marks a placeholder-only strategies file.
inline constexpr std::string_view PLACEHOLDER_MARKER = "# Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1";
// Faulty lines of earlier default contents and their corrections.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 1> DEFAULT_LINE_FIXES{{
    {"Hi-Opt II,B2,0,1,1,2,2,2,1,0,0,-2", "Hi-Opt II,B2,0,1,1,2,2,1,1,0,0,-2"},
}};

void _ensure_file();
[[nodiscard]] bool _has_real_strategies(std::string_view text);
[[nodiscard]] std::optional<StrategyRecord> _parse_line(std::string_view line);

}  // namespace detail
}  // namespace quorvel::storage
