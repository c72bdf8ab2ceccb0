// Runs the reader over JSONTestSuite's parsing files and checks each verdict
// and document kind against EXPECTED.tsv.
#include "storage/json.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace quorvel::storage {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite =
    fs::path(QUORVEL_SOURCE_DIR) / "tests" / "storage" / "data" / "json-test-suite";

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// kind_name(): the document kinds as EXPECTED.tsv names them.
std::string kind_name(const Json& json) {
  if (json.is<std::nullptr_t>()) return "NoneType";
  if (json.is<bool>()) return "bool";
  if (json.is<JsonInteger>()) return "int";
  if (json.is<double>()) return "float";
  if (json.is<std::string>()) return "str";
  if (json.is<JsonArray>()) return "list";
  return "object";
}

struct Expectation {
  bool accept;       // the verdict
  std::string kind;  // the document kind, or the kind of rejection
};

std::map<std::string, Expectation> read_expectations() {
  std::map<std::string, Expectation> table;
  std::istringstream tsv(bytes_of(kSuite / "EXPECTED.tsv"));
  std::string line;
  std::getline(tsv, line);  // the column names
  while (std::getline(tsv, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string file, verdict, kind;
    std::getline(fields, file, '\t');
    std::getline(fields, verdict, '\t');
    std::getline(fields, kind, '\t');
    table[file] = {verdict == "accept", kind};
  }
  return table;
}

TEST(JsonTestSuite, EveryVerdictAndKindMatches) {
  // The files are part of the repository: without them this test would pass
  // having read nothing.
  ASSERT_TRUE(fs::is_directory(kSuite / "test_parsing")) << "no test suite at " << kSuite;
  const std::map<std::string, Expectation> expected = read_expectations();
  ASSERT_EQ(expected.size(), 318u);

  std::set<std::string> seen;
  for (const fs::directory_entry& entry : fs::directory_iterator(kSuite / "test_parsing")) {
    const std::string name = entry.path().filename().string();
    const auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << name << " is missing from EXPECTED.tsv";
      continue;
    }
    seen.insert(name);
    const std::optional<Json> parsed = parse_json(bytes_of(entry.path()));
    EXPECT_EQ(parsed.has_value(), it->second.accept) << name << " (" << it->second.kind << ")";
    if (parsed && it->second.accept) {
      EXPECT_EQ(kind_name(*parsed), it->second.kind) << name;
      // What the reader accepts the writer must give back in ASCII, and that
      // text must read back to the same value.
      const std::string written = write_json(*parsed);
      for (const char c : written) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << name;
      const std::optional<Json> reread = parse_json(written);
      ASSERT_TRUE(reread) << name << ": " << written;
      EXPECT_EQ(write_json(*reread), written) << name;
    }
  }
  EXPECT_EQ(seen.size(), expected.size()) << "files named in EXPECTED.tsv are missing";
}

}  // namespace
}  // namespace quorvel::storage
