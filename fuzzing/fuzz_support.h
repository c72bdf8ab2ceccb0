// What every fuzz target shares: a failed property aborts with a message,
// which libFuzzer reports as a crash and saves the input that caused it; the
// targets that touch files get a HOME of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::fuzz {

// check(): aborts with `what` and `detail` unless `ok`.
void check(bool ok, std::string_view what, std::string_view detail = {});

// as_text(): the fuzz input as bytes of text.
[[nodiscard]] inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// make_home(): points HOME at a new, empty folder below $TMPDIR (else /tmp)
// and creates the settings folder in it; the folder is removed at exit.
// Returns the settings folder; a later call returns the same one.
std::filesystem::path make_home();

// put_file(): makes `bytes` the exact content of `path`, without the code
// under test, so a fault of its writer cannot hide in a target's setup.
void put_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quorvel::fuzz
