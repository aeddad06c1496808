// The scenario reference's whole-file example, played by the built vessa-sim as printed: a user who starts
// from it must get a visit that localises and whose expectations hold. The example is taken from
// standins/README.md when the test runs, so the reference cannot drift from what plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;

// The first ```json block after `heading` in the text, or "" when there is none.
std::string JsonBlockAfter(const std::string& text, const std::string& heading) {
  const auto at = text.find(heading);
  if (at == std::string::npos) return "";
  const std::string open = "```json\n";
  const auto start = text.find(open, at);
  if (start == std::string::npos) return "";
  const auto end = text.find("\n```", start + open.size());
  if (end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size() + 1);
}

TEST(ReferenceExample, TheWholeFileExamplePlaysAsPrintedAndLocalises) {
  std::ifstream in(std::string(VESSA_SOURCE_DIR) + "/standins/README.md");
  ASSERT_TRUE(in) << "the scenario reference is standins/README.md";
  const std::string reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string example = JsonBlockAfter(reference, "A small whole file");
  ASSERT_FALSE(example.empty()) << "the reference shows a whole file after \"A small whole file\"";
  ASSERT_TRUE(Json::accept(example)) << "the example is one JSON text:\n" << example;
  std::ifstream top(std::string(VESSA_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(top)), std::istreambuf_iterator<char>());
  EXPECT_NE(readme.find("standins/README.md"), std::string::npos)
      << "the repository's README points to the scenario reference";

  SimScratch scratch;
  const auto file = scratch.dir() / "example.json";
  std::ofstream(file) << example;
  const SimVisit v = SimVisit::Play(scratch.dir(), {"--scenario", file.string()});
  ASSERT_FALSE(v.summary.is_null()) << v.run.output;
  EXPECT_EQ(v.run.status, 0) << "the reference's example must pass its own expectations:\n" << v.run.output;
  EXPECT_TRUE(v.summary["expectations"]["failures"].empty()) << v.summary["expectations"].dump(2);
  EXPECT_GT(v.summary["expectations"].value("declared", 0), 0)
      << "the example shows expectations, so a pass means something";
  EXPECT_GT(v.summary["localisationRequests"].get<int>(), 0) << "its scan goes out:\n" << v.run.output;
  EXPECT_TRUE(v.summary["tracking"]["reached"].get<bool>())
      << "a visit written after the example localises:\n"
      << v.run.output;
}

}  // namespace
