// One card press, from the digit-key binding of the main window to the end of
// its refresh, against its floor: the same Tk work (eight readout changes and
// the LAST 10 strip's ten labels destroyed and made again) done by a plain
// Tcl procedure in the same interpreter on the same widgets.
//
// Needs an X display: run it under `xvfb-run -a`. It works in a temporary
// HOME, so the user's settings are never touched.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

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
// comes in as arguments; the script itself is constant.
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
  tk::Interp& tk = *world->interp;
  BlackjackApp& app = *world->app;
  const std::size_t before = app._all_actions.size();
  press_loop(state, [&](long long) { tk.call({"event", "generate", ".", "<KeyPress-5>", "-when", "now"}); });
  if (app._all_actions.size() == before) state.SkipWithError("the key press counted nothing (no focus?)");
}

// The same press without the key's flash: the counting window's own share.
void BM_CardClickedWithoutFlash(benchmark::State& state) {
  BlackjackApp& app = *world->app;
  press_loop(state, [&](long long) { app._card_clicked(4); });
}

void floor_press(benchmark::State& state, bool destroy_first) {
  tk::Interp& tk = *world->interp;
  BlackjackApp& app = *world->app;
  press_loop(state, [&](long long n) {
    tk.call({"card_press_floor", destroy_first ? 1 : 0, app._lbl_count, app._lbl_true,
             app._sv_insurance->name(), app._lbl_insurance, app._sv_16v10->name(), app._lbl_16v10,
             app._sv_12v2->name(), app._lbl_12v2, app._sv_10vX->name(), app._lbl_10vX,
             app._sv_bet->name(), app._sv_cards->name(), app._actions_frame, n});
  });
}

void BM_CardPressFloor(benchmark::State& state) { floor_press(state, false); }
void BM_CardPressFloorDestroyFirst(benchmark::State& state) { floor_press(state, true); }

BENCHMARK(BM_CardPress)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardClickedWithoutFlash)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardPressFloor)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardPressFloorDestroyFirst)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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
