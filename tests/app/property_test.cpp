// Random runs of cards, +1, -1 and undos against a plain model of the shoe:
// after every step the counts, the history, the cards readout and the LAST 10
// strip must describe exactly the entries the model still holds.
#include "app/blackjack_app.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/look.h"
#include "app_fixture.h"

namespace quorvel::app {
namespace {

using storage::StrategyRecord;

// Card values that doubles hold exactly, so sums in any order agree.
const StrategyRecord kRedSeven{"Red Seven", "U1", testing::kRedSevenValues};
const StrategyRecord kWongHalves{"Wong Halves", "B3", {-1, 0.5, 1, 1, 1.5, 1, 0.5, 0, -0.5, -1}};

struct ShoeRun {
  const StrategyRecord* strategy;
  std::string decks;
  int shoe_size;   // decks x 52, truncated
  double start;    // the starting count
  unsigned seed;
};

// Model: the entries of the current shoe, as card indexes, or -1 / -2 for
// the +1 and -1 adjustments.
struct Model {
  std::vector<int> entries;

  [[nodiscard]] double running_count(const ShoeRun& run) const {
    double rc = run.start;
    for (int e : entries) rc += e == -1 ? 1 : e == -2 ? -1 : run.strategy->values[static_cast<std::size_t>(e)];
    return rc;
  }
  [[nodiscard]] long long insurance_count() const {
    long long count = 0;
    for (int e : entries) count += e == 9 ? -2 : e >= 0 ? 1 : 0;
    return count;
  }
  [[nodiscard]] static std::string label(int e) {
    return e == -1 ? "+" : e == -2 ? "-" : std::string(CARD_LABELS[static_cast<std::size_t>(e)]);
  }
};

class PropertyTest : public quorvel::testing::AppTest {};

TEST_F(PropertyTest, ShoeStateFollowsTheEntriesLeft) {
  const std::vector<ShoeRun> runs{{&kRedSeven, "1", 52, -2, 1234},
                              {&kWongHalves, "1.5", 78, 0, 98765},
                              {&kRedSeven, "8", 416, -16, 42}};
  BlackjackApp& a = app();

  for (const ShoeRun& run : runs) {
    SCOPED_TRACE(run.strategy->name + " with " + run.decks + " decks, seed " + std::to_string(run.seed));
    a._strategy = *run.strategy;
    a._decks_var->set(run.decks);
    a._reset();
    Model model;
    std::size_t shoes_ended = 0;
    const std::size_t boxes_before = boxes().size();
    std::mt19937 random(run.seed);
    std::uniform_int_distribution<int> pick(0, 19);

    for (int step = 0; step < 400; ++step) {
      const int roll = pick(random);
      if (roll < 5) {  // a quarter of the steps undo, so shoes both grow and shrink
        a._btn_undo();
        if (!model.entries.empty()) model.entries.pop_back();
      } else {
        int entry = roll - 5;  // 0..9 a card, 10 +1, 11 -1, 12..14 the A, 2 and 3 again
        if (entry == 10) entry = -1;
        else if (entry == 11) entry = -2;
        else if (entry > 11) entry = entry - 12;
        if (entry == -1) a._btn_plus();
        else if (entry == -2) a._btn_minus();
        else a._card_clicked(entry);
        model.entries.push_back(entry);
        if (static_cast<int>(model.entries.size()) >= run.shoe_size) {
          model.entries.clear();
          ++shoes_ended;
        }
      }

      ASSERT_EQ(a._running_count, model.running_count(run)) << "step " << step;
      ASSERT_EQ(a._insurance_count, model.insurance_count()) << "step " << step;
      std::string history;
      for (int e : model.entries) {
        const std::string l = Model::label(e);
        history += std::string(3 - l.size(), ' ') + l;
      }
      ASSERT_EQ(a._all_actions, history) << "step " << step;
      const std::size_t n = model.entries.size();
      ASSERT_EQ(a._sv_cards->get(), n == 0 ? "—" : std::to_string(n) + " of " + std::to_string(run.shoe_size))
          << "step " << step;
      ASSERT_EQ(a._cards_counted(), static_cast<long long>(n));

      std::vector<std::string> expected;
      for (std::size_t i = n > 10 ? n - 10 : 0; i < n; ++i) expected.push_back(Model::label(model.entries[i]));
      ASSERT_EQ(strip(), expected) << "step " << step;
      ASSERT_EQ(boxes().size() - boxes_before, shoes_ended) << "step " << step;
    }
    if (run.shoe_size <= 78) {
      EXPECT_GT(shoes_ended, 0u);  // the short shoes went through their end
    }
  }
}

}  // namespace
}  // namespace quorvel::app
