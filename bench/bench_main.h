// The main() of every benchmark program: a fresh temporary HOME, so that no
// benchmark reads or writes the user's own settings; the program's set-up;
// the benchmarks; its teardown; the HOME removed.
//
//   int main(int argc, char** argv) {
//     return quorvel::bench::run_benchmarks(argc, argv, "card_press_bench",
//                                           [] { build_world(); }, [] { drop_world(); });
//   }
#pragma once

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include <benchmark/benchmark.h>

namespace quorvel::bench {

// run_benchmarks(): runs `setup` once HOME names a new empty folder, then the
// benchmarks, then `teardown` (also when `setup` or a benchmark threw, which
// gives the exit status 1).
inline int run_benchmarks(int argc, char** argv, std::string_view program,
                          const std::function<void()>& setup,
                          const std::function<void()>& teardown) {
  namespace fs = std::filesystem;
  benchmark::Initialize(&argc, argv);
  std::string home = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) {
    std::cerr << program << ": cannot make a temporary HOME\n";
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  int status = 0;
  try {
    setup();
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << "\n";
    status = 1;
  }
  teardown();
  std::error_code ignored;
  fs::remove_all(home, ignored);
  benchmark::Shutdown();
  return status;
}

}  // namespace quorvel::bench
