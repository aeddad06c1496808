// The recognition configuration "detectionInfo.json", as the recognition orchestrator reads the record of
// the region it entered from the downloaded file. The first byte gives the length of the region's name
// (below 32), the name follows, the rest is the file's text.
//
// What must hold: a record is read whole or refused with an exception the orchestrator catches
// (std::exception); a record read names its region, has class counts from 0 to kMaxClassCount, plain file
// names, 2D classes and 3D ids inside their counts, a 3D id for every 2D class and an effect name for every
// mapped 3D id; written again as a record it reads back to the same record.
#include <cstdint>
#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/support/FuzzCheck.h"
#include "recognition/DetectManager.h"

namespace {

nlohmann::ordered_json Written(const DetectManager::regionInfo& info) {
  return {{"classNum2D", info.classNum2D},
          {"classNum3D", info.classNum3D},
          {"file2D", info.file2D},
          {"file3D", info.file3D},
          {"mapping2D", info.mapping2D},
          {"mapping3D", info.mapping3D},
          {"effectBundle", info.effectBundleName},
          {"effectName", info.effectNameList}};
}

bool Same(const DetectManager::regionInfo& a, const DetectManager::regionInfo& b) {
  return a.name == b.name && a.file2D == b.file2D && a.file3D == b.file3D &&
         a.effectBundleName == b.effectBundleName && a.classNum2D == b.classNum2D &&
         a.classNum3D == b.classNum3D && a.mapping2D == b.mapping2D && a.mapping3D == b.mapping3D &&
         a.effectNameList == b.effectNameList;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t length = std::min<std::size_t>(data[0] % 32, size - 1);
  const std::string name = vessa::fuzz::Text(data + 1, length);
  const std::string text = vessa::fuzz::Text(data + 1 + length, size - 1 - length);

  DetectManager::regionInfo info;
  try {
    info = DetectManager::ReadRegionInfo(text, name);
  } catch (const std::exception&) {
    return 0;  // refused whole: the orchestrator logs it and keeps the empty record
  }
  FUZZ_REQUIRE(info.name == name, "a record names its region");
  for (int count : {info.classNum2D, info.classNum3D})
    FUZZ_REQUIRE(count >= 0 && count <= DetectManager::kMaxClassCount, "a class count is in range");
  for (const std::string* file : {&info.file2D, &info.file3D, &info.effectBundleName})
    FUZZ_REQUIRE(DetectManager::IsPlainFileName(*file), "a file name of the record is a plain file name");
  for (int c : info.mapping2D)
    FUZZ_REQUIRE(c >= 0 && c < info.classNum2D, "a 2D class is inside the 2D count");
  for (int id : info.mapping3D)
    FUZZ_REQUIRE(id >= 0 && id < info.classNum3D, "a 3D id is inside the 3D count");
  FUZZ_REQUIRE(info.mapping3D.size() >= info.mapping2D.size(), "every 2D class has its 3D id");
  for (std::size_t i = 0; i < info.mapping2D.size(); ++i)
    FUZZ_REQUIRE(static_cast<std::size_t>(info.mapping3D[i]) < info.effectNameList.size(),
                 "a mapped 3D id has its effect name");

  const nlohmann::ordered_json config = {{name, Written(info)}};
  DetectManager::regionInfo again;
  try {
    again = DetectManager::ReadRegionInfo(config.dump(), name);
  } catch (const std::exception& e) {
    FUZZ_REQUIRE(false, std::string("a record written again reads back: ") + e.what());
  }
  FUZZ_REQUIRE(Same(info, again), "a record written again reads back the same");
  return 0;
}
