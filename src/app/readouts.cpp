// The readouts of BlackjackApp: the running count, the true count, the
// insurance signal, the three deviation hints, the bet and the cards counted,
// which also ends the shoe.
#include "app/blackjack_app.h"

#include <optional>
#include <string>
#include <string_view>

#include "app/look.h"
#include "app/readout_math.h"

namespace quorvel::app {
namespace {

// show_hint(): one deviation hint, its text through the variable and its
// colour on the label.
void show_hint(tk::Interp& tk, tk::StringVar& var, const std::string& label, bool holds,
               std::string_view yes_text, std::string_view yes_fg) {
  var.set(holds ? yes_text : "HIT");
  tk.call({label, "configure", "-fg", holds ? yes_fg : FG});
}

}  // namespace

void BlackjackApp::_update_all_fields(bool count_cards) {
  _update_count_display();
  _update_true_count();
  _check_insurance();
  _check_16v10();
  _check_12v2();
  _check_10vX();
  _update_bet();
  if (count_cards) _update_cards_counted();
}

void BlackjackApp::_update_count_display() {
  tk.call({_lbl_count, "configure", "-text", _fmt(_running_count), "-fg", PHOSPHOR});
}

void BlackjackApp::_update_true_count() {
  std::optional<double> tc;
  if (_strategy) tc = true_count(_running_count, _strategy->cc_type, _decks(), _cards_counted());
  if (!tc) {
    tk.call({_lbl_true, "configure", "-text", "N/A", "-fg", PHOSPHOR_DIM});
    return;
  }
  tk.call({_lbl_true, "configure", "-text", _fmt(*tc), "-fg", PHOSPHOR});
}

std::string BlackjackApp::_fmt(double val) { return fmt_count(val); }

void BlackjackApp::_check_insurance() {
  const bool on = insurance_on(_insurance_count, _decks());
  _sv_insurance->set(on ? "YES" : "NO");
  tk.call({_lbl_insurance, "configure", "-fg", on ? GREEN : RED});
}

void BlackjackApp::_check_16v10() {
  show_hint(tk, *_sv_16v10, _lbl_16v10, _running_count >= 0, "STAND", GREEN);
}

void BlackjackApp::_check_12v2() {
  show_hint(tk, *_sv_12v2, _lbl_12v2, _running_count >= 2, "STAND", GREEN);
}

void BlackjackApp::_check_10vX() {
  show_hint(tk, *_sv_10vX, _lbl_10vX, _running_count >= 2, "DOUBLE", GOLD);
}

void BlackjackApp::_update_bet() {
  const double unit = _unit();
  const double rc = _running_count;
  const double decks = _decks();
  _sv_bet->set(bet_text(unit, bet_multiplier(decks, rc)));
}

void BlackjackApp::_update_cards_counted() {
  const double decks = _decks();
  const std::optional<double> total = shoe_total(decks);
  const long long nxt = _cards_counted() + 1;
  // No total (decks x 52 is no finite double): an endless shoe that never
  // completes, rather than a shoe of a made-up size.
  if (total && static_cast<double>(nxt) >= *total) {
    // The box is modal: the new shoe starts once the user has closed it.
    tk.message_box({.icon = "info",
                    .type = "ok",
                    .title = "Shoe Complete",
                    .message = "All cards counted!",
                    .parent = root});
    _reset();
    return;
  }
  _sv_cards->set(std::to_string(nxt) + " of " + _shoe_total_text(decks));
}

std::string BlackjackApp::_shoe_total_text(double decks) {
  return shoe_total_digits(decks).value_or("∞");
}

}  // namespace quorvel::app
