// Validation of any text: every message names a line of the text as "Line N: "
// and is one of the six forms; a line gets at most ten messages (one per
// card), or exactly one when its form is wrong; and each line alone, as the
// editor colours it, gets the messages the whole text gave it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "strategy_library.h"
#include "storage/strategy_manager.h"
#include "text/blanks.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace {

using quorvel::fuzz::check;
using namespace quorvel::storage;
namespace text = quorvel::text;

const StrategyManager* manager = nullptr;

// A message without its "Line N: ", taken apart.
struct Message {
  std::string body;  // the text after "Line N: "
  bool whole_line;   // a field count, name, type or level message
  int card;          // the card position of a card message, else 0
};

// card_of(): the position J of "card J must be numeric" or "card J value
// must be between -9 and 9", else 0.
int card_of(const std::string& body) {
  for (int card = 1; card <= 10; ++card) {
    const std::string start = "card " + std::to_string(card);
    if (body == start + " must be numeric" || body == start + " value must be between -9 and 9") return card;
  }
  return 0;
}

Message classify(const std::string& body, std::string_view line) {
  const std::size_t fields = text::split_fields(text::trim_blanks(line)).size();
  if (body == "expected 12 fields, got " + std::to_string(fields)) {
    check(fields != FIELD_COUNT, "field count message for 12 fields", body);
    return {body, true, 0};
  }
  if (body == "strategy name cannot be blank" || body == "type must be B1\xE2\x80\x93U5 (e.g. U1, B2)" ||
      body ==
          "level must be 1\xE2\x80\x93"
          "5") {
    return {body, true, 0};
  }
  const int card = card_of(body);
  check(card > 0, "a message of no known form", body);
  return {body, false, card};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  manager = &quorvel::fuzz::strategy_library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = quorvel::fuzz::as_text(data, size);
  const std::vector<std::string_view> lines = text::split_text_lines(input);

  std::map<std::size_t, std::vector<Message>> by_line;
  std::size_t last_line = 0;
  for (const std::string& message : manager->validate_text(input)) {
    check(message.starts_with("Line "), "message without \"Line \"", message);
    const std::size_t colon = message.find(": ");
    check(colon != std::string::npos && colon > 5, "message without \"Line N: \"", message);
    const std::string number = message.substr(5, colon - 5);
    check(number.find_first_not_of("0123456789") == std::string::npos && number[0] != '0',
          "line number is not decimal", message);
    const std::size_t line = std::stoul(number);
    check(line >= 1 && line <= lines.size(), "line number names no line of the text", message);
    check(line >= last_line, "messages out of line order", message);
    last_line = line;
    by_line[line].push_back(classify(message.substr(colon + 2), lines[line - 1]));
  }

  for (const auto& [line, messages] : by_line) {
    check(messages.size() <= 10, "more than ten messages for one line", std::to_string(line));
    if (messages.front().whole_line)
      check(messages.size() == 1, "a form message with others", std::to_string(line));
    for (std::size_t i = 1; i < messages.size(); ++i) {
      check(messages[i - 1].card < messages[i].card, "card messages not one per card in order",
            std::to_string(line));
    }
  }

  // The editor colours each line by validating it alone, without the blanks
  // around it; the status it shows beside comes from the whole text. Its
  // texts are always UTF-8.
  if (!text::is_valid_utf8(input)) return 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> alone = manager->validate_text(text::trim_blanks(lines[i]));
    const auto found = by_line.find(i + 1);
    const std::size_t expected = found == by_line.end() ? 0 : found->second.size();
    check(alone.size() == expected, "a line alone gets other messages than in the text",
          "line " + std::to_string(i + 1));
    for (std::size_t m = 0; m < alone.size(); ++m) {
      check(alone[m] == "Line 1: " + found->second[m].body, "a line alone gets another message", alone[m]);
    }
  }
  return 0;
}
