// The content server's "AssetBundles/manifest.xml", as the resource hub reads the answer of its request in
// local mode: the timestamp of every bundle path, against which cached bundles are checked. The first byte
// says whether the request succeeded; the rest is the answer's text.
//
// What must hold: nothing escapes the reader; a failed request records nothing and shows the manifest error;
// every path recorded is an entry's path or its "lodlow" spelling, with the timestamp of an entry that names
// it so; a manifest read through (a "data" element whose children are all elements) records every entry's
// path.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "fuzz/support/FuzzCheck.h"
#include "platform/io/XmlDocument.h"
#include "world/ResourceManager.h"

namespace {

std::string LowerLodLow(std::string path) {
  for (auto at = path.find("lodLow"); at != std::string::npos; at = path.find("lodLow", at + 6))
    path.replace(at, 6, "lodlow");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool success = (data[0] & 1) != 0;
  const std::string text = vessa::fuzz::Text(data + 1, size - 1);
  vessa::fuzz::FreshApp app(true);
  ResourceManager& hub = *ResourceManager::Instance();
  hub.ReadManifest(success, text);
  const auto& read = ResourceManager::abTimeStampDic;
  if (!success) {
    FUZZ_REQUIRE(read.empty(), "a failed request records nothing");
    FUZZ_REQUIRE(hub.error_msg == ResourceManager::kManifestErrorText, "a failed request shows the error");
    return 0;
  }
  const auto document = platform::io::XmlDocument::TryParse(text);
  // Every (name, timestamp) an entry gives: its path, and its "lodlow" spelling.
  std::set<std::pair<std::string, std::string>> given;
  if (document)
    for (pugi::xml_node child = document->root().first_child(); child; child = child.next_sibling()) {
      const std::string entry = child.attribute("path").value();
      const std::string timestamp = child.attribute("timestamp").value();
      given.emplace(entry, timestamp);
      given.emplace(LowerLodLow(entry), timestamp);
    }
  for (const auto& recorded : read) {
    FUZZ_REQUIRE(document.has_value(), "paths are recorded only from a document");
    FUZZ_REQUIRE(given.count(recorded) == 1,
                 "a path is recorded with the timestamp of an entry that names it");
  }
  if (!document || std::string(document->root().name()) != "data") return 0;
  for (pugi::xml_node child = document->root().first_child(); child; child = child.next_sibling())
    if (child.type() != pugi::node_element) return 0;
  for (pugi::xml_node child = document->root().first_child(); child; child = child.next_sibling())
    FUZZ_REQUIRE(read.count(child.attribute("path").value()) == 1,
                 "a manifest read through records every path");
  return 0;
}
