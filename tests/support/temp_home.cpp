/*
 * Creates a uniquely named folder, points HOME at it for the lifetime of a TempHome and removes
 * the tree on destruction; two byte helpers let tests plant and inspect files without any text
 * conversion.
 */
#include "support/temp_home.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quorvel::testing {

TempDir::TempDir(std::string_view stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / stem).string() + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  // mkdtemp has replaced the six X's in place, so pattern now holds the real path.
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors go into a code instead of an exception, since a throw from a destructor would end the
  // test program.
  std::error_code ignored;
  // A test may leave folders without write or search permission behind.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

TempHome::TempHome() : dir_("quorvel-home-"), home_env_("HOME") {
  home_env_.set(dir_.path().string());
}

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) throw std::runtime_error("cannot write " + path.string());
}

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quorvel::testing
