#include "storage/strategy_manager.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "storage/file_io.h"
#include "storage/settings_manager.h"
#include "text/blanks.h"
#include "text/lines.h"
#include "text/number.h"
#include "text/utf8.h"

namespace quorvel::storage {

namespace detail {

// Each line is its own literal so a byte slip shows in review; the em dash is
// spelt as bytes because the source character set must not decide it.
constinit const std::string_view DEFAULT_STRATEGIES_TXT =
    "# Custom Strategies \xE2\x80\x94"
    " Quorvel\n"
    "# Format: Name,Type,A,2,3,4,5,6,7,8,9,10\n"
    "#   Type = B (balanced) or U (unbalanced) + level 1-5  e.g. B1, U2\n"
    "#   True Count is calculated for balanced (B) strategies only.\n"
    "#   Add your own strategies below or edit these existing ones.\n"
    "Canfield Expert,B1,0,0,1,1,1,1,1,0,-1,-1\n"
    "Canfield Master,B2,0,1,1,2,2,2,1,0,-1,-2\n"
    "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n"
    "Hi-Opt I,B1,0,0,1,1,1,1,0,0,0,-1\n"
    "Hi-Opt II,B2,0,1,1,2,2,1,1,0,0,-2\n"
    "KISS 2,U1,0,0.5,1,1,1,1,0,0,0,-1\n"
    "KISS 3,U1,-1,0.5,1,1,1,1,1,0,0,-1\n"
    "K-O,U1,-1,1,1,1,1,1,1,0,0,-1\n"
    "Mentor,B2,-1,1,2,2,2,2,1,0,-1,-2\n"
    "Omega II,B2,0,1,1,2,2,2,1,0,-1,-2\n"
    "REKO,U1,-1,1,1,1,1,1,1,0,0,-1\n"
    "Revere Adv. Plus-Minus,B1,0,1,1,1,1,1,0,0,-1,-1\n"
    "Revere Point Count,B2,-2,1,2,2,2,2,1,0,0,-2\n"
    "Revere RAPC,B4,-4,2,3,3,4,3,2,0,-1,-3\n"
    "Revere 14 Count,B4,0,2,2,3,4,2,1,0,-2,-3\n"
    "Silver Fox,B1,-1,1,1,1,1,1,1,0,-1,-1\n"
    "Unbalanced Zen 2,U2,-1,1,2,2,2,2,1,0,0,-2\n"
    "Uston Adv. Plus-Minus,B1,-1,0,1,1,1,1,1,0,0,-1\n"
    "Uston APC,B3,0,1,2,2,3,2,2,1,-1,-3\n"
    "Wong Halves,B3,-1,0.5,1,1,1.5,1,0.5,0,-0.5,-1\n"
    "Zen Count,B2,-1,1,1,2,2,2,1,0,0,-2\n";

namespace {

// The file's lines as load() and list_custom() see them. The whole file is
// read at once, but each line is checked for UTF-8 only when the scan reaches
// it: a bad byte ends the scan there, as a line-by-line reader would fail, so
// the lines before it still count. LF is ASCII and never inside a multi-byte
// sequence, so checking line by line equals checking the prefix read so far.
class FileLineScan {
 public:
  FileLineScan() {
    try {
      if (auto bytes = try_read_file(STRATEGIES_FILE())) {
        // CR and LF never occur inside a UTF-8 sequence, so the line ends can
        // be normalized before the bytes are known to be valid.
        _text = text::normalize_line_ends(*bytes);
        _lines = text::split_file_lines(_text);
      }
    } catch (...) {
      // No home folder or no memory: the callers report nothing either way.
      _lines.clear();
    }
  }

  // _lines views _text: a copy would leave them viewing the original's
  // buffer, and so may a move, since a short string lives inside its object.
  FileLineScan(const FileLineScan&) = delete;
  FileLineScan& operator=(const FileLineScan&) = delete;
  FileLineScan(FileLineScan&&) = delete;
  FileLineScan& operator=(FileLineScan&&) = delete;
  ~FileLineScan() = default;

  // next(): the next line, or false at the end or at the first line that is
  // not UTF-8.
  bool next(std::string_view& line) {
    if (_pos >= _lines.size() || !text::is_valid_utf8(_lines[_pos])) {
      return false;
    }
    line = _lines[_pos++];
    return true;
  }

 private:
  std::string _text;                     // the whole file, LF line ends
  std::vector<std::string_view> _lines;  // file lines of _text
  std::size_t _pos = 0;                  // index of the next line to hand out
};

void write_strategies(std::string_view content) { replace_file(STRATEGIES_FILE(), content); }

}  // namespace

void _ensure_file() {
  // 1. The folder; an existing one is fine.
  ensure_settings_dir();
  const std::filesystem::path path = STRATEGIES_FILE();

  // 2. A first start gets the default strategies.
  if (!file_exists(path)) {
    write_strategies(DEFAULT_STRATEGIES_TXT);
    return;
  }

  // 3. Read the whole file; a file that is not UTF-8 stops the start-up
  // rather than being repaired into something the user did not write.
  const std::string bytes = read_file(path);
  if (!text::is_valid_utf8(bytes)) {
    throw std::runtime_error("strategies file " + path.string() + " is not valid UTF-8");
  }
  const std::string text = text::normalize_line_ends(bytes);

  // 4. A file holding only the placeholder of an old version gets the defaults.
  if (text.find(PLACEHOLDER_MARKER) != std::string::npos && !_has_real_strategies(text)) {
    write_strategies(DEFAULT_STRATEGIES_TXT);
    return;
  }

  // 5. Correct faulty default lines in place, each keeping its own line end.
  std::string repaired;
  repaired.reserve(text.size());
  bool replaced = false;
  for (const auto& [line, end] : text::split_text_lines_with_ends(text)) {
    const std::string_view trimmed = text::trim_blanks(line);
    bool fixed = false;
    for (const auto& [faulty, corrected] : DEFAULT_LINE_FIXES) {
      if (trimmed == faulty) {
        repaired += corrected;
        fixed = true;
        break;
      }
    }
    if (!fixed) {
      repaired += line;
    }
    repaired += end;
    replaced = replaced || fixed;
  }

  // 6. Leave an untouched file alone, so its modification time stays.
  if (replaced) {
    write_strategies(repaired);
  }
}

bool _has_real_strategies(std::string_view text) {
  for (const std::string_view line : text::split_text_lines(text)) {
    const std::string_view trimmed = text::trim_blanks(line);
    if (trimmed.empty() || text::is_comment_line(trimmed)) {
      continue;
    }
    // Only the field count decides; the values may be anything.
    if (text::split_fields(trimmed).size() == FIELD_COUNT) {
      return true;
    }
  }
  return false;
}

std::optional<StrategyRecord> _parse_line(std::string_view line) {
  const std::vector<std::string_view> fields = text::split_fields(text::trim_blanks(line));
  if (fields.size() != FIELD_COUNT) {
    return std::nullopt;
  }
  StrategyRecord record{
      std::string(text::trim_blanks(fields[0])), std::string(text::trim_blanks(fields[1])), {}};
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    // Not trimmed first: the number rule decides which blanks it ignores.
    const std::optional<double> value = text::parse_number(fields[i + 2]);
    if (!value || !std::isfinite(*value)) {
      return std::nullopt;
    }
    record.values[i] = *value;
  }
  return record;
}

}  // namespace detail

std::filesystem::path STRATEGIES_FILE() { return SETTINGS_DIR() / "strategies.txt"; }

StrategyManager::StrategyManager() { detail::_ensure_file(); }

std::optional<StrategyRecord> StrategyManager::load(std::string_view name) const {
  try {
    for (const auto& [built_in_name, line] : BUILT_IN_LINES) {
      if (name == built_in_name) {
        return detail::_parse_line(line);
      }
    }
    const std::string wanted = text::to_lower_full(name);
    detail::FileLineScan scan;
    std::string_view line;
    while (scan.next(line)) {
      if (text::is_blank_text(line) || text::is_comment_line(line)) {
        continue;
      }
      const std::size_t comma = line.find(',');
      if (comma == std::string_view::npos) {
        continue;
      }
      if (text::to_lower_full(text::trim_blanks(line.substr(0, comma))) == wanted) {
        return detail::_parse_line(line);
      }
    }
  } catch (...) {
    // load() answers every failure with "no strategy"; the caller shows its own error.
  }
  return std::nullopt;
}

std::vector<std::string> StrategyManager::list_custom() const {
  std::vector<std::string> names;
  try {
    detail::FileLineScan scan;
    std::string_view line;
    while (names.size() < CUSTOM_STRATEGY_LIMIT && scan.next(line)) {
      const std::string_view trimmed = text::trim_blanks(line);
      if (trimmed.empty() || text::is_comment_line(trimmed)) {
        continue;
      }
      const std::vector<std::string_view> fields = text::split_fields(trimmed);
      if (fields.size() == FIELD_COUNT) {
        names.emplace_back(text::trim_blanks(fields[0]));
      }
    }
  } catch (...) {
    // The menu lives with the names read so far.
  }
  return names;
}

std::string StrategyManager::get_text() const {
  try {
    const std::optional<std::string> bytes = try_read_file(STRATEGIES_FILE());
    if (bytes && text::is_valid_utf8(*bytes)) {
      return text::normalize_line_ends(*bytes);
    }
  } catch (...) {
    // The editor opens on the default text whatever went wrong.
  }
  return std::string(detail::DEFAULT_STRATEGIES_TXT);
}

// The messages name ranges with an en dash (U+2013), spelt as bytes.
constexpr char EN_DASH[] = "\xE2\x80\x93";

std::vector<std::string> StrategyManager::validate_text(std::string_view text) const {
  std::vector<std::string> messages;
  const std::vector<std::string_view> lines = text::split_text_lines(text);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = text::trim_blanks(lines[index]);
    if (line.empty() || line.front() == '#') {  // blank, or a comment
      continue;
    }
    // Made only when the line has a message: most lines have none.
    const auto prefix = [index] { return "Line " + std::to_string(index + 1) + ": "; };
    const std::vector<std::string_view> fields = text::split_fields(line);
    if (fields.size() != FIELD_COUNT) {
      messages.push_back(prefix() + "expected " + std::to_string(FIELD_COUNT) + " fields, got " +
                         std::to_string(fields.size()));
      continue;
    }
    if (text::trim_blanks(fields[0]).empty()) {
      messages.push_back(prefix() + "strategy name cannot be blank");
      continue;
    }
    // Both accepted characters are ASCII, so two bytes are two code points and
    // any non-ASCII character (another script's digit, a superscript) fails.
    const std::string_view type = text::trim_blanks(fields[1]);
    const bool type_ok = type.size() == 2 &&
                         std::string_view("BbUu").find(type[0]) != std::string_view::npos &&
                         type[1] >= '0' && type[1] <= '9';
    if (!type_ok) {
      messages.push_back(prefix() + "type must be B1" + EN_DASH + "U5 (e.g. U1, B2)");
      continue;
    }
    if (type[1] < '1' || type[1] > '5') {
      messages.push_back(prefix() + "level must be 1" + EN_DASH + "5");
      continue;
    }
    for (std::size_t card = 1; card <= 10; ++card) {
      const std::optional<double> value = text::parse_number(fields[card + 1]);
      if (!value) {
        messages.push_back(prefix() + "card " + std::to_string(card) + " must be numeric");
      } else if (!(std::fabs(*value) < 10.0)) {  // also false for nan
        messages.push_back(prefix() + "card " + std::to_string(card) +
                           " value must be between -9 and 9");
      }
    }
  }
  return messages;
}

void StrategyManager::save_text(std::string_view text) const {
  std::string content;
  content.reserve(text.size() + 1);
  for (const std::string_view line : text::split_text_lines(text)) {
    if (!text::is_blank_text(line)) {
      content += line;
      content += '\n';
    }
  }
  if (content.empty()) {
    content = "\n";
  }
  detail::write_strategies(content);
}

}  // namespace quorvel::storage
