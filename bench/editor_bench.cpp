// One key release in the strategies editor, from the <KeyRelease> event to the
// end of the redisplay, against its floor: a plain Tcl procedure in the same
// interpreter that removes the three tags and adds one tag per line on the
// same text widget, then the same redisplay. Texts of 100, 1,000 and 10,000
// strategy lines of the default text's shape (its five comment lines, then its
// strategy lines over and over).
//
// Needs an X display: run it under `xvfb-run -a`. It works in a temporary
// HOME, so the user's settings are never touched.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "storage/file_io.h"
#include "storage/strategy_manager.h"
#include "text/lines.h"
#include "tk/tk.h"
#include "windows/strategies_editor_window.h"

namespace {

namespace tk = quorvel::tk;
using quorvel::storage::StrategyManager;
using quorvel::windows::StrategiesEditorWindow;

constexpr int kComments = 5;  // the default text's comment lines

// The floor. The script is constant; the widget and the line counts come in
// as arguments.
constexpr const char* kFloorProc = R"tcl(
proc editor_floor {w comments lines} {
  $w tag remove error_line 1.0 end
  $w tag remove ok_line 1.0 end
  $w tag remove comment 1.0 end
  for {set i 1} {$i <= $comments} {incr i} {
    $w tag add comment $i.0 $i.end
  }
  for {} {$i <= $comments + $lines} {incr i} {
    $w tag add ok_line $i.0 $i.end
  }
}
)tcl";

struct World {
  std::unique_ptr<tk::Interp> interp;
  std::unique_ptr<StrategyManager> mgr;
  std::map<long long, StrategiesEditorWindow*> editors;  // strategy lines -> editor
};

World* world = nullptr;

// shaped_text(): the default text's comments, then `lines` of its strategy
// lines in turn.
std::string shaped_text(long long lines) {
  const std::vector<std::string_view> defaults =
      quorvel::text::split_text_lines(quorvel::storage::detail::DEFAULT_STRATEGIES_TXT);
  std::string text;
  for (int i = 0; i < kComments; ++i) {
    text += defaults[static_cast<std::size_t>(i)];
    text += '\n';
  }
  const std::size_t strategies = defaults.size() - kComments;
  for (long long i = 0; i < lines; ++i) {
    text += defaults[kComments + static_cast<std::size_t>(i) % strategies];
    text += '\n';
  }
  return text;
}

// editor(): the editor on a text of `lines` strategy lines, opened once and
// given the keyboard focus, which a key event needs to reach it.
StrategiesEditorWindow& editor(long long lines) {
  StrategiesEditorWindow*& slot = world->editors[lines];
  tk::Interp& tk = *world->interp;
  if (slot == nullptr) {
    quorvel::storage::replace_file(quorvel::storage::STRATEGIES_FILE(), shaped_text(lines));
    slot = &StrategiesEditorWindow::open(tk, ".", *world->mgr, [] {});
    tk.update();
  }
  tk.call({"raise", slot->path()});
  tk.call({"focus", "-force", slot->_ta});
  tk.update();
  return *slot;
}

void key_release(StrategiesEditorWindow& e) {
  tk::Interp& tk = *world->interp;
  tk.call({"event", "generate", e._ta, "<KeyRelease>", "-keysym", "Shift_L", "-when", "tail"});
  tk.update();
}

void floor_release(StrategiesEditorWindow& e, long long lines) {
  tk::Interp& tk = *world->interp;
  tk.call({"editor_floor", e._ta, kComments, lines});
  tk.update();
}

// reached(): whether a key release re-coloured the text: the tags are taken
// off first, so only the editor's handler can have put them back.
bool reached(StrategiesEditorWindow& e) {
  tk::Interp& tk = *world->interp;
  tk.call({e._ta, "tag", "remove", "ok_line", "1.0", "end"});
  key_release(e);
  return tk.call({e._ta, "tag", "nextrange", "ok_line", "1.0"}) != "";
}

void BM_KeyRelease(benchmark::State& state) {
  StrategiesEditorWindow& e = editor(state.range(0));
  if (!reached(e)) {
    state.SkipWithError("the key release did not reach the editor (no focus?)");
    return;
  }
  for (auto _ : state) key_release(e);
  state.counters["lines"] = static_cast<double>(state.range(0));
}

void BM_KeyReleaseFloor(benchmark::State& state) {
  StrategiesEditorWindow& e = editor(state.range(0));
  for (auto _ : state) floor_release(e, state.range(0));
}

// The library's share of a key release: the whole text validated once and
// each strategy line once more on its own, with no Tk work.
void BM_ValidationOnly(benchmark::State& state) {
  const std::string text = shaped_text(state.range(0));
  const std::vector<std::string_view> lines = quorvel::text::split_text_lines(text);
  for (auto _ : state) {
    std::size_t messages = world->mgr->validate_text(text).size();
    for (const std::string_view line : lines) messages += world->mgr->validate_text(line).size();
    benchmark::DoNotOptimize(messages);
  }
}

// Paired releases: every iteration times one key release and one floor run,
// in alternating order, so the drift and noise of a shared machine fall on
// both alike.
void BM_KeyReleaseVsFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const long long lines = state.range(0);
  StrategiesEditorWindow& e = editor(lines);
  if (!reached(e)) {
    state.SkipWithError("the key release did not reach the editor (no focus?)");
    return;
  }
  Clock::duration release_time{}, floor_time{};
  const auto timed = [](const std::function<void()>& one) {
    const auto t0 = Clock::now();
    one();
    return Clock::now() - t0;
  };
  long long round = 0;
  for (auto _ : state) {
    if (++round % 2 == 0) {
      release_time += timed([&] { key_release(e); });
      floor_time += timed([&] { floor_release(e, lines); });
    } else {
      floor_time += timed([&] { floor_release(e, lines); });
      release_time += timed([&] { key_release(e); });
    }
  }
  const auto per_run_ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() /
           static_cast<double>(state.iterations());
  };
  const double release_ms = per_run_ms(release_time);
  const double floor_ms = per_run_ms(floor_time);
  state.counters["release_ms"] = release_ms;
  state.counters["floor_ms"] = floor_ms;
  state.counters["ratio"] = release_ms / floor_ms;
  state.counters["us_per_line"] = release_ms * 1000.0 / static_cast<double>(lines + kComments);
}

BENCHMARK(BM_KeyRelease)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyReleaseFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidationOnly)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyReleaseVsFloor)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  World w;
  return quorvel::bench::run_benchmarks(
      argc, argv, "editor_bench",
      [&w] {
        w.interp = std::make_unique<tk::Interp>();
        w.mgr = std::make_unique<StrategyManager>();
        w.interp->call({"eval", kFloorProc});
        w.interp->update();
        world = &w;
      },
      [&w] {
        world = nullptr;
        w.interp.reset();  // the editors go with their windows
        w.mgr.reset();
      });
}
