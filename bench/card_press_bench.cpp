// One card press, from the digit-key binding of the main window to the end of
// its refresh, against its floor: the same Tk work (the key's canvas drawn in
// its pressed look and, once due, in its base look; eight readout changes; the
// LAST 10 strip's ten labels destroyed and made again) done by a plain Tcl
// procedure in the same interpreter on the same widgets.
//
// Needs an X display: run it under `xvfb-run -a`. It works in a temporary
// HOME, so the user's settings are never touched.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "app/blackjack_app.h"
#include "app/rounded_button.h"
#include "tk/tk.h"

namespace {

using quorvel::app::BlackjackApp;
namespace tk = quorvel::tk;

// Every how many presses the benchmark lets due timers run, so the 120 ms
// restores of the flashed key are paid inside the timing and never pile up.
constexpr int kTimerEvery = 64;

// A deck count whose shoe (5.2 million cards) no run can finish, with a
// starting count of ordinary width.
constexpr const char* kDecks = "100000";

// The floor: what one press changes on screen, written as Tcl. The data
// comes in as arguments; the script itself is constant. It draws the key as
// the key widget draws a round key (lip, face, one rim arc, label), pressed
// at once and in its base look once 120 ms have passed; those restores wait
// in a queue and are drawn when `run_due` is set, as the key's own restore
// timers run only when the benchmark lets timers run. Like the window it
// makes the new strip labels before it destroys the old ones; with
// `destroy_first` it destroys them first, which lets Tk free the strip's font
// and match it again through fontconfig at every press.
constexpr const char* kFloorProc = R"tcl(
proc card_press_floor_key {c w h r lip face shadow rim fg text font} {
  $c delete all
  set d [expr {2 * $r}]
  foreach {y0 fill} [list $lip $shadow 0 $face] {
    $c create arc 0 $y0 $d [expr {$y0 + $d}] -start 90 -extent 90 -fill $fill -outline $fill
    $c create arc [expr {$w - $d}] $y0 $w [expr {$y0 + $d}] -start 0 -extent 90 -fill $fill -outline $fill
    $c create arc 0 [expr {$y0 + $h - $d}] $d [expr {$y0 + $h}] -start 180 -extent 90 -fill $fill -outline $fill
    $c create arc [expr {$w - $d}] [expr {$y0 + $h - $d}] $w [expr {$y0 + $h}] -start 270 -extent 90 -fill $fill -outline $fill
    $c create rectangle $r $y0 [expr {$w - $r}] [expr {$y0 + $h}] -fill $fill -outline $fill
    $c create rectangle 0 [expr {$y0 + $r}] $w [expr {$y0 + $h - $r}] -fill $fill -outline $fill
  }
  $c create arc 2 2 [expr {$w - 2}] [expr {$h - 2}] -start 35 -extent 110 -style arc -outline $rim -width 2
  $c create text [expr {$w / 2}] [expr {$h / 2}] -text $text -fill $fg -font $font -anchor center
}
proc card_press_floor {flash destroy_first run_due key pressed base count true ins lins v16 l16 v12 l12 v10 l10 bet cards frame n} {
  upvar #0 $ins insv $v16 v16v $v12 v12v $v10 v10v $bet betv $cards cardsv
  if {$flash} {
    card_press_floor_key {*}$key {*}$pressed
  }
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
  if {!$flash} return
  set now [clock milliseconds]
  lappend ::card_press_floor_due [expr {$now + 120}]
  if {$run_due} {
    set i 0
    foreach due $::card_press_floor_due {
      if {$due > $now} break
      card_press_floor_key {*}$key {*}$base
      incr i
    }
    set ::card_press_floor_due [lrange $::card_press_floor_due $i end]
  }
}
set ::card_press_floor_id 0
set ::card_press_floor_due {}
)tcl";

// The key a press of "5" flashes.
constexpr int kKey = 4;

struct World {
  std::unique_ptr<tk::Interp> interp;
  std::unique_ptr<BlackjackApp> app;
  tk::Obj key;      // the key's canvas, width, height and radius
  tk::Obj pressed;  // lip, face, shadow, rim, label colour, label and font when pressed
  tk::Obj base;     // the same in the base look
};

World* world = nullptr;

// canvas_items(): each item of `canvas` as its type, coordinates and every
// option, in stacking order.
std::vector<std::string> canvas_items(tk::Interp& tk, const std::string& canvas) {
  std::vector<std::string> items;
  for (const tk::Obj& id : tk.call_obj({canvas, "find", "all"}).elements()) {
    items.push_back(tk.call({canvas, "type", id}) + " " + tk.call({canvas, "coords", id}) + " " +
                    tk.call({canvas, "itemconfigure", id}));
  }
  return items;
}

// learn_key(): fills w.key, w.pressed and w.base from the key the press of
// "5" flashes, and checks that the floor draws each look with exactly the
// items, coordinates and options the key itself draws.
void learn_key(World& w) {
  tk::Interp& tk = *w.interp;
  quorvel::app::RoundedButton& key = *w.app->_card_buttons.at(kKey);
  const std::string& c = key.path();
  using quorvel::app::RoundedButton;
  const std::string base = key.color();
  const std::string pressed = RoundedButton::_shade(base, 55);
  // lip_of(): the rows of lip under the face, read from the first corner.
  const auto lip_of = [&](const tk::Obj& corner_id) {
    return static_cast<int>(tk.call_obj({c, "coords", corner_id}).elements().at(1).to_double());
  };
  key._draw(pressed, true);
  const int lip_down = lip_of(tk.call_obj({c, "find", "all"}).elements().at(0));
  key._draw(base);
  const std::vector<tk::Obj> all = tk.call_obj({c, "find", "all"}).elements();
  // Lip and face of six items each, one rim arc, the label.
  if (all.size() != 14 || tk.call({c, "type", all[12]}) != "arc" ||
      tk.call({c, "type", all[13]}) != "text") {
    throw std::runtime_error("the floor draws only a round key");
  }
  const std::vector<tk::Obj> corner = tk.call_obj({c, "coords", all[0]}).elements();
  const int lip = lip_of(all[0]);
  const int r = static_cast<int>(corner.at(2).to_double()) / 2;
  const int width = static_cast<int>(tk.call_obj({c, "cget", "-width"}).to_int());
  const int height = static_cast<int>(tk.call_obj({c, "cget", "-height"}).to_int()) - lip;
  const tk::Obj label = all[13];
  const std::string fg = tk.call({c, "itemcget", label, "-fill"});
  const std::string text = tk.call({c, "itemcget", label, "-text"});
  const std::string font = tk.call({c, "itemcget", label, "-font"});
  w.key = tk::Obj::list({c, width, height, r});
  w.pressed = tk::Obj::list({lip_down, pressed, RoundedButton::_shade(pressed, -50),
                             RoundedButton::_shade(pressed, 55), fg, text, font});
  w.base = tk::Obj::list({lip, base, RoundedButton::_shade(base, -50),
                          RoundedButton::_shade(base, 55), fg, text, font});

  const auto same = [&](const char* look, bool down, const tk::Obj& look_words) {
    key._draw(down ? pressed : base, down);
    const std::vector<std::string> drawn = canvas_items(tk, c);
    std::vector<tk::Obj> words{"card_press_floor_key"};
    for (const tk::Obj& word : w.key.elements()) words.push_back(word);
    for (const tk::Obj& word : look_words.elements()) words.push_back(word);
    tk.call(words);
    if (canvas_items(tk, c) != drawn) {
      throw std::runtime_error(std::string("the floor draws the ") + look +
                               " key otherwise than the key does");
    }
  };
  same("pressed", true, w.pressed);
  same("base", false, w.base);
}

// The ways through one press. `run_timers` marks the presses after which the
// benchmark lets due timers run; the floor then draws its due restores.
using Press = std::function<void(long long n, bool run_timers)>;

void key_press(long long, bool) {
  world->interp->call({"event", "generate", ".", "<KeyPress-5>", "-when", "now"});
}
void click_without_flash(long long, bool) { world->app->_card_clicked(kKey); }

struct FloorKind {
  bool flash = true;           // the key's pressed and restored look
  bool destroy_first = false;  // the strip's old labels before its new ones
};
void floor_press(long long n, bool run_timers, FloorKind kind) {
  BlackjackApp& app = *world->app;
  world->interp->call({"card_press_floor", kind.flash ? 1 : 0, kind.destroy_first ? 1 : 0,
                       run_timers ? 1 : 0, world->key, world->pressed, world->base,
                       app._lbl_count, app._lbl_true, app._sv_insurance->name(),
                       app._lbl_insurance, app._sv_16v10->name(), app._lbl_16v10,
                       app._sv_12v2->name(), app._lbl_12v2, app._sv_10vX->name(), app._lbl_10vX,
                       app._sv_bet->name(), app._sv_cards->name(), app._actions_frame, n});
}
Press floor_of(FloorKind kind) {
  return [kind](long long n, bool run_timers) { floor_press(n, run_timers, kind); };
}

void press_loop(benchmark::State& state, const Press& press) {
  tk::Interp& tk = *world->interp;
  long long n = 0;
  for (auto _ : state) {
    const bool run_timers = ++n % kTimerEvery == 0;
    press(n, run_timers);
    tk.call({"update", "idletasks"});
    if (run_timers) tk.update();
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
void BM_CardPressFloor(benchmark::State& state) { press_loop(state, floor_of({})); }
void BM_CardPressFloorWithoutFlash(benchmark::State& state) {
  press_loop(state, floor_of({.flash = false}));
}
// The floor as a naive script would write it, old labels first: shows what
// the window saves by making the new labels before it destroys the old ones.
void BM_CardPressFloorDestroyFirst(benchmark::State& state) {
  press_loop(state, floor_of({.destroy_first = true}));
}

// Paired presses: every iteration times one press of the variant and one
// floor press, so that the drift and noise of a shared machine fall on
// both alike. Every kTimerEvery-th iteration the variant also pays for the
// due restores of its flashes, which run in its time, and the floor for its
// own. Argument 0 is the key press against the floor with the flash, 1
// _card_clicked alone against the floor without it, 2 the floor itself (the
// method's own bias, which should be 1).
void BM_CardPressVsFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Press press = key_press;
  Press floor = floor_of({});
  if (state.range(0) == 1) {
    press = click_without_flash;
    floor = floor_of({.flash = false});
  }
  if (state.range(0) == 2) press = floor_of({});
  tk::Interp& tk = *world->interp;
  long long n = 0;
  Clock::duration press_time{}, floor_time{};
  long long round = 0;
  const std::size_t history_before = world->app->_all_actions.size();
  const auto timed = [&](const Press& one, bool run_timers, bool update) {
    const auto t0 = Clock::now();
    one(++n, run_timers);
    tk.call({"update", "idletasks"});
    if (update) tk.update();
    return Clock::now() - t0;
  };
  for (auto _ : state) {
    const bool run_timers = ++round % kTimerEvery == 0;
    // The order alternates: whichever goes second meets the leftovers of the
    // first in the event queue.
    if (round % 2 == 0) {
      press_time += timed(press, run_timers, run_timers);
      floor_time += timed(floor, run_timers, false);
    } else {
      floor_time += timed(floor, run_timers, false);
      press_time += timed(press, run_timers, run_timers);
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
BENCHMARK(BM_CardPressFloorWithoutFlash)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardPressFloorDestroyFirst)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CardPressVsFloor)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MinTime(4.0);

}  // namespace

int main(int argc, char** argv) {
  World w;
  return quorvel::bench::run_benchmarks(
      argc, argv, "card_press_bench",
      [&w] {
        w.interp = std::make_unique<tk::Interp>();
        w.app = std::make_unique<BlackjackApp>(*w.interp);
        w.app->_decks_var->set(kDecks);
        w.app->_reset();
        // One press and a new shoe first, so that every benchmark, the floor
        // included, finds the window as a press leaves it.
        w.app->_card_clicked(4);
        w.app->_reset();
        w.interp->call({"eval", kFloorProc});
        learn_key(w);
        w.interp->update();
        w.interp->call({"focus", "-force", "."});
        w.interp->update();
        world = &w;
      },
      [&w] {
        world = nullptr;
        w.app.reset();
        w.interp.reset();
      });
}
