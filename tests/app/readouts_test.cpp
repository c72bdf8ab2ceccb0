// The readouts of the main window, read back from its labels and variables:
// count and true count, insurance, the three hints, the bet, the cards
// readout with the end of the shoe, and deck counts too large for a shoe size.
#include "app/blackjack_app.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/look.h"
#include "app_fixture.h"
#include "text/number.h"

namespace quorvel::app {
namespace {

// NaN fails each ordered comparison and infinity comes from overflow, so the two show which branch
// a readout takes when its number cannot be used.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class ReadoutsTest : public quorvel::testing::AppTest {};

TEST_F(ReadoutsTest, CountDisplay) {
  struct Case {
    double rc;
    std::string text;
  };
  // Whole values print without a decimal, others with one. -0.0 counts as whole and prints 0,
  // while -0.04 is not whole, so it is rounded to one place and keeps its sign as -0.0. 0.25 is an
  // exact binary tie and goes to the even digit, 0.2; 0.75 goes to 0.8 by the same rule.
  const std::vector<Case> cases{{3, "3"},       {-3, "-3"},        {1.5, "1.5"},    {-0.5, "-0.5"},
                                {-0.0, "0"},    {0.25, "0.2"},     {0.75, "0.8"},   {-0.04, "-0.0"},
                                {1.96, "2.0"},  {1e20, "100000000000000000000"},   {kNaN, "nan"},
                                {-kInf, "-inf"}};
  for (const Case& c : cases) {
    // The label is painted black first, so the colour check below can pass only if the update sets
    // the colour itself.
    tk().call({app()._lbl_count, "configure", "-fg", "black"});
    app()._running_count = c.rc;
    app()._update_count_display();
    EXPECT_EQ(cget(app()._lbl_count, "-text"), c.text) << c.rc;
    EXPECT_EQ(cget(app()._lbl_count, "-fg"), PHOSPHOR);
  }
}

TEST_F(ReadoutsTest, TrueCountDisplay) {
  struct Case {
    std::string cc_type;
    double rc;
    std::string decks, cards, text;  // cards: the cards readout before the refresh
  };
  // The digit of the type divides the quotient again: B2 halves 1.7169 to 0.858. The result is
  // rounded to two places first, then shown whole if it is whole and with one decimal otherwise:
  // 1.999 becomes 2.00 and shows 2, while 1.96 stays as it is and shows 2.0. BX, B0, B and the
  // empty type leave the quotient undivided, and a leading U or u gives N/A.
  const std::vector<Case> cases{
      {"B1", 7, "6", "100 of 312", "1.7"},  // 7 / (212 / 52) = 1.7169.. -> 1.72
      {"B2", 7, "6", "100 of 312", "0.9"},  // 0.86
      {"B1", 5, "6", "52 of 312", "1"},     // exactly 1.0
      {"B3", -0.5, "8", "—", "-0.0"},       // -0.0208.. -> -0.02
      {"B1", 1.96, "1", "—", "2.0"},
      {"B1", 1.999, "1", "—", "2"},         // 2.00 first, then shown whole
      {"B1", 0.125, "1", "—", "0.1"},       // 0.12
      {"B1", 0.375, "1", "—", "0.4"},       // 0.38
      {"B1", 2.675, "1", "—", "2.7"},       // 2.67
      {"B1", 1.25, "1", "—", "1.2"},
      {"B1", 1.35, "1", "—", "1.4"},
      {"b2", 3, "1", "—", "1.5"},
      {"BX", 3, "1", "—", "3"},
      {"B0", 3, "1", "—", "3"},
      {"B", 3, "1", "—", "3"},
      {"X1", 3, "1", "—", "3"},
      {"", 3, "1", "—", "3"},
      {"B1", 1, "1.5", "77 of 78", "52"},   // one card left, not truncated to 1 deck
      {"B1", 1, "1.5", "78 of 78", "N/A"},  // none left
      {"B1", 1, "1", "60 of 52", "N/A"},
      {"U1", 7, "6", "100 of 312", "N/A"},
      {"u1", 7, "6", "100 of 312", "N/A"},
      {"B1", kNaN, "1", "—", "nan"},
      {"B1", kInf, "1", "—", "inf"},
  };
  for (const Case& c : cases) {
    use_strategy(c.cc_type);
    app()._decks_var->set(c.decks);
    // The refresh takes the cards already counted from this text, so it is set directly: 100 of
    // 312 leaves 212 cards, or 4.08 decks. A dash means that no card is counted yet and the full
    // deck count divides.
    app()._sv_cards->set(c.cards);
    app()._running_count = c.rc;
    app()._update_true_count();
    const std::string what = c.cc_type + " rc " + std::to_string(c.rc) + " decks " + c.decks;
    EXPECT_EQ(cget(app()._lbl_true, "-text"), c.text) << what;
    EXPECT_EQ(cget(app()._lbl_true, "-fg"), c.text == "N/A" ? PHOSPHOR_DIM : PHOSPHOR) << what;
  }

  // Without a strategy the readout must fall back to N/A, unlike the empty type above, which still
  // shows a number.
  app()._strategy.reset();
  app()._update_true_count();
  EXPECT_EQ(cget(app()._lbl_true, "-text"), "N/A");
  EXPECT_EQ(cget(app()._lbl_true, "-fg"), PHOSPHOR_DIM);
}

TEST_F(ReadoutsTest, FreshShoeShowsItsStartingCounts) {
  app()._load_strategy("Red Seven");
  // Red Seven starts at -2 for each deck, so -16 belongs to a shoe of eight decks.
  EXPECT_EQ(cget(app()._lbl_count, "-text"), "-16");
  EXPECT_EQ(cget(app()._lbl_true, "-text"), "N/A");
  EXPECT_EQ(cget(app()._lbl_true, "-fg"), PHOSPHOR_DIM);

  use_strategy("B1");
  app()._reset();
  // A balanced strategy starts at 0, and 0 over the full shoe is a real true count: it shows in
  // the bright colour, unlike the dim N/A above.
  EXPECT_EQ(cget(app()._lbl_count, "-text"), "0");
  EXPECT_EQ(cget(app()._lbl_true, "-text"), "0");
  EXPECT_EQ(cget(app()._lbl_true, "-fg"), PHOSPHOR);
}

// The true count of a press divides by the cards left before that card: with
// one deck a first card worth 2 shows 2 / (52 / 52) = 2, not 2 / (51 / 52).
TEST_F(ReadoutsTest, TrueCountOfAPressUsesTheCardsBeforeIt) {
  // Each of the ten entries is worth 2, so the button pressed does not matter: the count goes 2, 4
  // while the cards that divide it go 52, 51.
  use_strategy("B1", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
  app()._decks_var->set("1");
  app()._reset();
  app()._card_clicked(3);
  EXPECT_EQ(cget(app()._lbl_true, "-text"), "2");
  app()._card_clicked(3);
  EXPECT_EQ(cget(app()._lbl_true, "-text"), "4.1");  // 4 / (51 / 52) = 4.078..
}

TEST_F(ReadoutsTest, InsuranceSignal) {
  struct Case {
    std::string decks;
    long long count;
    bool on;
  };
  // Insurance is on when the count is strictly above four per deck. Six decks put the limit at 24,
  // so 24 is NO and 25 is YES; 1.5 decks keep their fraction and put it at 6. An enormous deck
  // count only raises the limit, so 1000 stays NO.
  const std::vector<Case> cases{{"8", 33, true},   {"8", 32, false}, {"6", 25, true}, {"6", 24, false},
                                {"1.5", 7, true},  {"1.5", 6, false}, {"0.5", 5, true}, {"8", -40, false},
                                {"1e307", 1000, false}};
  for (const Case& c : cases) {
    app()._decks_var->set(c.decks);
    app()._insurance_count = c.count;
    app()._check_insurance();
    EXPECT_EQ(app()._sv_insurance->get(), c.on ? "YES" : "NO") << c.decks << " / " << c.count;
    EXPECT_EQ(cget(app()._lbl_insurance, "-fg"), c.on ? GREEN : RED) << c.decks << " / " << c.count;
  }
}

TEST_F(ReadoutsTest, DeviationHints) {
  struct Case {
    double rc;
    bool stand16, stand12, double10;
  };
  // Both limits are inclusive: the first hint turns at 0, the other two at 2, and 1.99 is not
  // rounded up. -0.0 compares equal to 0 and stands. NaN fails each comparison, so a failed
  // comparison has to mean HIT.
  const std::vector<Case> cases{{-0.5, false, false, false}, {0, true, false, false},
                                {-0.0, true, false, false},  {1.99, true, false, false},
                                {2, true, true, true},       {30, true, true, true},
                                {kNaN, false, false, false}, {-kInf, false, false, false}};
  for (const Case& c : cases) {
    app()._running_count = c.rc;
    app()._check_16v10();
    app()._check_12v2();
    app()._check_10vX();
    const std::string rc = std::to_string(c.rc);
    EXPECT_EQ(app()._sv_16v10->get(), c.stand16 ? "STAND" : "HIT") << rc;
    EXPECT_EQ(cget(app()._lbl_16v10, "-fg"), c.stand16 ? GREEN : FG) << rc;
    EXPECT_EQ(app()._sv_12v2->get(), c.stand12 ? "STAND" : "HIT") << rc;
    EXPECT_EQ(cget(app()._lbl_12v2, "-fg"), c.stand12 ? GREEN : FG) << rc;
    EXPECT_EQ(app()._sv_10vX->get(), c.double10 ? "DOUBLE" : "HIT") << rc;
    EXPECT_EQ(cget(app()._lbl_10vX, "-fg"), c.double10 ? GOLD : FG) << rc;
  }
}

TEST_F(ReadoutsTest, BetByDeckTier) {
  struct Case {
    std::string decks, unit;
    double rc;
    std::string bet;
  };
  // The bet is a number of units chosen by running count and deck tier. One deck bets 1, 2 and 4
  // units at -1, 0 and 2; two decks reach 6 units at 8; the other tier reaches 6 at 12 and 8 at
  // 16, with 15.5 still at 6. Fractions are not rounded into a neighbouring tier: 2.5 decks at 8
  // bet $40 where 2 decks bet $60.
  const std::vector<Case> cases{
      {"1", "10", 2, "$40"},      {"1", "10", 0, "$20"},      {"1", "10", -1, "$10"},
      {"1.0", "10", 16, "$40"},   {"0.5", "10", 2, "$40"},    // below 1 counts as one deck
      {"2", "10", 7, "$40"},      {"2.0", "10", 6, "$40"},    {"2", "10", 8, "$60"},
      {"2", "10", 4, "$30"},      {"2", "10", -1, "$10"},
      {"6", "10", 12, "$60"},     {"6", "10", 16, "$80"},     {"6", "10", 15.5, "$60"},
      {"8", "10", 8, "$40"},      {"8", "10", 6, "$30"},      {"8", "10", -16, "$10"},
      {"1.5", "10", 2, "$20"},    {"2.5", "10", 8, "$40"},    // the other tier
      {"8", "12.5", 6, "$37.50"}, {"8", "1.333", 6, "$4.00"}, {"8", "abc", 4, "$20"},
      {"8", "0", 4, "$2"},        {"8", "1e308", 16, "$inf"}, {"8", "10", kNaN, "$10"},
      {"1e307", "10", 16, "$80"},
  };
  for (const Case& c : cases) {
    app()._decks_var->set(c.decks);
    // Text that is no number falls back to a unit of 10, and 0 is raised to 1, hence $20 and $2 at
    // two units. Whole amounts print bare, others with two places: 1.333 x 3 = 3.999 shows as
    // $4.00.
    app()._unit_var->set(c.unit);
    app()._running_count = c.rc;
    app()._update_bet();
    EXPECT_EQ(app()._sv_bet->get(), c.bet) << "decks " << c.decks << ", unit " << c.unit << ", rc " << c.rc;
  }
}

TEST_F(ReadoutsTest, CardsReadoutShowsTheShoeSize) {
  struct Case {
    std::string decks, first;
  };
  // The size is decks x 52 cut to a whole number: 2.7 x 52 = 140.4 gives 140. Less than one deck
  // counts as one, so 0.5 gives 52 and not 26, and text that is no number falls back to eight
  // decks, 416.
  const std::vector<Case> cases{
      {"8", "1 of 416"},   {"6", "1 of 312"},   {"1", "1 of 52"}, {"1.5", "1 of 78"},
      {"2.7", "1 of 140"}, {"0.5", "1 of 52"},  {"abc", "1 of 416"},
      // Huge but finite: every digit, no exponent.
      {"1e300", "1 of " + text::format_integer(std::trunc(1e300 * 52))},
  };
  for (const Case& c : cases) {
    app()._decks_var->set(c.decks);
    app()._reset();
    app()._btn_plus();
    EXPECT_EQ(app()._sv_cards->get(), c.first) << c.decks;
  }
  // The readout still holds the last case, 1e300, so this looks for an exponent in the huge size.
  EXPECT_EQ(app()._sv_cards->get().find('e'), std::string::npos);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ReadoutsTest, ShoeOfOneAndAHalfDecksEndsAtItsSeventyEighthEntry) {
  app()._decks_var->set("1.5");
  app()._reset();
  for (int i = 0; i < 77; ++i) app()._card_clicked(i % 10);
  EXPECT_EQ(app()._sv_cards->get(), "77 of 78");
  EXPECT_TRUE(boxes().empty());
  app()._card_clicked(0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Shoe Complete");
  EXPECT_EQ(app()._sv_cards->get(), "—");
  // The end of the shoe starts a new one, back at Red Seven's -2 x 1.5 decks = -3.
  EXPECT_EQ(app()._running_count, -3);
}

// Above about 3.46e306 decks, decks x 52 is no finite double: the shoe has
// no size, so it counts on without end as "N of ∞".
TEST_F(ReadoutsTest, DeckCountBeyondAnyShoeSizeGivesAnEndlessShoe) {
  BlackjackApp& a = app();
  a._decks_var->set("1e307");
  a._reset();
  EXPECT_EQ(cget(a._lbl_count, "-text"), text::format_integer(-2e307));
  for (int i = 0; i < 120; ++i) a._card_clicked(i % 10);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(a._sv_cards->get(), "120 of ∞");
  EXPECT_EQ(a._cards_counted(), 120);
  EXPECT_EQ(a._sv_insurance->get(), "NO");
  EXPECT_EQ(a._sv_bet->get(), "$10");
  EXPECT_EQ(cget(a._lbl_true, "-text"), "N/A");  // Red Seven is unbalanced

  a._btn_undo();
  EXPECT_EQ(a._sv_cards->get(), "119 of ∞");
  for (int i = 0; i < 119; ++i) a._btn_undo();
  EXPECT_EQ(a._sv_cards->get(), "—");
  // Neighbouring doubles of this size lie far more than a card's value apart, so adding or taking
  // off a card leaves the count at exactly its start.
  EXPECT_EQ(a._running_count, -2e307);

  // A balanced strategy's true count divides by infinitely many decks.
  use_strategy("B1");
  a._reset();
  a._card_clicked(4);
  EXPECT_EQ(cget(a._lbl_true, "-text"), "0");
  EXPECT_EQ(a._sv_cards->get(), "1 of ∞");

  // So large that even the starting count overflows: it shows as -inf.
  use_strategy("U1");
  a._decks_var->set("1e308");
  a._reset();
  a._card_clicked(4);
  EXPECT_EQ(cget(a._lbl_count, "-text"), "-inf");
  EXPECT_EQ(a._sv_cards->get(), "1 of ∞");
  a._btn_undo();
  EXPECT_EQ(a._sv_cards->get(), "—");
  update();  // Tk lays the window out with its very wide count
}

TEST_F(ReadoutsTest, RefreshChainWritesInItsOrder) {
  std::vector<std::string> writes;
  const std::vector<std::pair<std::string, tk::StringVar*>> watched{
      {"insurance", app()._sv_insurance.get()}, {"16v10", app()._sv_16v10.get()},
      {"12v2", app()._sv_12v2.get()},           {"10vX", app()._sv_10vX.get()},
      {"bet", app()._sv_bet.get()},             {"cards", app()._sv_cards.get()}};
  // A trace calls its command by name, so the commands are kept here for as long as the traces
  // stand.
  std::vector<tk::Command> traces;
  for (const auto& [name, var] : watched) {
    traces.push_back(tk().create_command([&writes, name = name](const tk::Args&) { writes.push_back(name); }));
    // A Tcl write trace fires on each assignment, even of an equal value, so the log gives the
    // order of writes whether or not a text changed.
    tk().call({"trace", "add", "variable", var->name(), "write", traces.back().name()});
  }

  app()._card_clicked(4);
  EXPECT_EQ(writes, (std::vector<std::string>{"insurance", "16v10", "12v2", "10vX", "bet", "cards"}));

  // Without counting cards (an undo) the cards readout is not written, and
  // even at the last card of the shoe no box comes up.
  app()._decks_var->set("1");
  app()._sv_cards->set("51 of 52");
  // The cards trace has just logged the set above, so the log is emptied before the refresh under
  // test.
  writes.clear();
  app()._update_all_fields(false);
  EXPECT_EQ(writes, (std::vector<std::string>{"insurance", "16v10", "12v2", "10vX", "bet"}));
  EXPECT_EQ(app()._sv_cards->get(), "51 of 52");
  EXPECT_TRUE(boxes().empty());

  // The variables belong to the window, while the log and the commands end with this function. The
  // traces come off first, or a later write would reach locals that are gone.
  for (std::size_t i = 0; i < watched.size(); ++i) {
    tk().call({"trace", "remove", "variable", watched[i].second->name(), "write", traces[i].name()});
  }
}

}  // namespace
}  // namespace quorvel::app
