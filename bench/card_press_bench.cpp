// One card press, from the digit-key binding of the main window to the end of
// its refresh, against its floor: the same Tk work (eight readout changes and
// the LAST 10 strip's ten labels destroyed and made again) done by a plain
// Tcl procedure in the same interpreter on the same widgets.
//
// Needs an X display: run it under `xvfb-run -a`. It works in a temporary
// HOME, so the user's settings are never touched.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/blackjack_app.h"
#include "tk/tk.h"

namespace {

namespace fs = std::filesystem;
using quorvel::app::BlackjackApp;
namespace tk = quorvel::tk;

// Every how many presses the benchmark lets due timers run, so the 120 ms
// restores of the flashed key are paid inside the timing and never pile up.
constexpr int kTimerEvery = 64;

// A deck count whose shoe (5.2 million cards) no run can finish, with a
// starting count of ordinary width.
constexpr const char* kDecks = "100000";

// The floor: what one press changes on screen, written as Tcl. The data
// comes in as arguments; the script itself is constant. Like the window it
// makes the new strip labels before it destroys the old ones; with
// `destroy_first` it destroys them first, which lets Tk free the strip's font
// and match it again through fontconfig at every press.
constexpr const char* kFloorProc = R"tcl(
proc card_press_floor {destroy_first count true ins lins v16 l16 v12 l12 v10 l10 bet cards frame n} {
  upvar #0 $ins insv $v16 v16v $v12 v12v $v10 v10v $bet betv $cards cardsv
  $count configure -text [expr {-200000 + $n}] -fg #ffb238
  $true configure -text N/A -fg #8a5f1f
  set insv NO
  $lins configure -fg #c25b52
  set v16v HIT
  $l16 configure -fg #cfd0d2
  set v12v HIT
  $l12 configure -fg #cfd0d2
  set v10v HIT
  $l10 configure -fg #cfd0d2
  set betv {$10}
  set cardsv "$n of 5200000"
  set old [winfo children $frame]
  if {$destroy_first} {
    destroy {*}$old
    set old {}
  }
  set labels {}
  for {set i 0} {$i < 10} {incr i} {
    set w $frame.f[incr ::card_press_floor_id]
    label $w -text 5 -font {{Courier New} 15 bold} -bg #0a0b0a -fg #2f5b41 -padx 3
    lappend labels $w
  }
  destroy {*}$old
  pack {*}$labels -side left
}
set ::card_press_floor_id 0
)tcl";

struct World {
  fs::path home;
  std::unique_ptr<tk::Interp> interp;
  std::unique_ptr<BlackjackApp> app;
};

World* world = nullptr;

// The three ways through one press.
void key_press(long long) {
  world->interp->call({"event", "generate", ".", "<KeyPress-5>", "-when", "now"});
}
void click_without_flash(long long) { world->app->_card_clicked(4); }
void floor_press(long long n, bool destroy_first) {
  BlackjackApp& app = *world->app;
  world->interp->call({"card_press_floor", destroy_first ? 1 : 0, app._lbl_count, app._lbl_true,
                       app._sv_insurance->name(), app._lbl_insurance, app._sv_16v10->name(),
                       app._lbl_16v10, app._sv_12v2->name(), app._lbl_12v2, app._sv_10vX->name(),
                       app._lbl_10vX, app._sv_bet->name(), app._sv_cards->name(),
                       app._actions_frame, n});
}

void press_loop(benchmark::State& state, const std::function<void(long long)>& press) {
  tk::Interp& tk = *world->interp;
  long long n = 0;
  for (auto _ : state) {
    press(++n);
    tk.call({"update", "idletasks"});
    if (n % kTimerEvery == 0) tk.update();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_CardPress(benchmark::State& state) {
  const std::size_t before = world->app->_all_actions.size();
  press_loop(state, key_press);
  if (world->app->_all_actions.size() == before) state.SkipWithError("the key press counted nothing (no focus?)");
}
// The same press without the key's flash: the counting window's own share.
void BM_CardClickedWithoutFlash(benchmark::State& state) { press_loop(state, click_without_flash); }
void BM_CardPressFloor(benchmark::State& state) {
  press_loop(state, [](long long n) { floor_press(n, false); });
}
// The floor as a naive script would write it, old labels first: shows what
// the window saves by making the new labels before it destroys the old ones.
void BM_CardPressFloorDestroyFirst(benchmark::State& state) {
  press_loop(state, [](long long n) { floor_press(n, true); });
}

// Paired presses: every iteration times one press of the variant and one
// floor press, so that the drift and noise of a shared machine fall on
// both alike. The variant also pays for the due restores of its flashes,
// which every kTimerEvery-th iteration runs in its time. Argument 0 is the
// key press, 1 _card_clicked alone (no flash), 2 the floor itself (the
// method's own bias, which should be 1).
void BM_CardPressVsFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::function<void(long long)> press = key_press;
  if (state.range(0) == 1) press = click_without_flash;
  if (state.range(0) == 2) press = [](long long n) { floor_press(n, false); };
  const std::function<void(long long)> floor_default = [](long long n) { floor_press(n, false); };
  tk::Interp& tk = *world->interp;
  long long n = 0;
  Clock::duration press_time{}, floor_time{};
  long long round = 0;
  const std::size_t history_before = world->app->_all_actions.size();
  const auto timed = [&](const std::function<void(long long)>& one, bool run_timers) {
    const auto t0 = Clock::now();
    one(++n);
    tk.call({"update", "idletasks"});
    if (run_timers) tk.update();
    return Clock::now() - t0;
  };
  for (auto _ : state) {
    const bool run_timers = ++round % kTimerEvery == 0;
    // The order alternates: whichever goes second meets the leftovers of the
    // first in the event queue.
    if (round % 2 == 0) {
      press_time += timed(press, run_timers);
      floor_time += timed(floor_default, false);
    } else {
      floor_time += timed(floor_default, false);
      press_time += timed(press, run_timers);
    }
  }
  const auto per_press_us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  if (state.range(0) != 2 && world->app->_all_actions.size() == history_before) {
    state.SkipWithError("the presses counted nothing (no focus?)");
  }
  state.counters["press_us"] = per_press_us(press_time);
  state.counters["floor_us"] = per_press_us(floor_time);
  state.counters["ratio"] = per_press_us(press_time) / per_press_us(floor_time);
}

BENCHMARK(BM_CardPress)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardClickedWithoutFlash)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardPressFloor)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardPressFloorDestroyFirst)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardPressVsFloor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MinTime(4.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "cannot make a temporary HOME\n";
    return 1;
  }
  World w{pattern, nullptr, nullptr};
  setenv("HOME", w.home.c_str(), 1);
  int status = 0;
  try {
    w.interp = std::make_unique<tk::Interp>();
    w.app = std::make_unique<BlackjackApp>(*w.interp);
    w.app->_decks_var->set(kDecks);
    w.app->_reset();
    // One press and a new shoe first, so that every benchmark, the floor
    // included, finds the window as a press leaves it.
    w.app->_card_clicked(4);
    w.app->_reset();
    w.interp->call({"eval", kFloorProc});
    w.interp->update();
    w.interp->call({"focus", "-force", "."});
    w.interp->update();
    world = &w;
    benchmark::RunSpecifiedBenchmarks();
    world = nullptr;
  } catch (const std::exception& e) {
    std::cerr << "card_press_bench: " << e.what() << "\n";
    status = 1;
  }
  w.app.reset();
  w.interp.reset();
  std::error_code ignored;
  fs::remove_all(w.home, ignored);
  benchmark::Shutdown();
  return status;
}
