// The 2D detector's result records as the system reads them from the detection library: the native record
// (480 bytes) and its count copied into the managed result (`Recognition2DAPI::FromNative`), handed to the
// 2D/3D switch (`SUInteractiveManager::refresh2D`) frame after frame, with the region's class mapping and id
// tables.
//
// Input: classNum3D (int32), the number of mapping pairs (one byte, at most 16), the pairs (2D class, 3D
// id: int32 each), then frames of 484 bytes (the record, then the count; a short last frame is padded with
// zeros), at most 8.
//
// What must hold: the copy keeps every value bit for bit (copied back it is the library's record); the
// switch sees no more entries than the record holds and none for a count below one; it marks only 3D ids
// inside its tables that a class among its entries maps to, and enters 3D only for a class among them;
// out-of-range counts, classes and ids are never used as indexes (the sanitizers watch the tables).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "platform/native/abi/VireliaDetectAbi.h"
#include "recognition/DetectManager.h"
#include "recognition/Recognition2DAPI.h"
#include "recognition/SUInteractiveManager.h"

namespace {

constexpr std::size_t kRecord = sizeof(::MultiObjectResult);
constexpr int kMaxFrames = 8;
constexpr int kMaxPairs = 16;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  // The next `n` bytes into `out`, zeros past the end.
  void Take(void* out, std::size_t n) {
    std::memset(out, 0, n);
    const std::size_t have = at < size ? std::min(n, size - at) : 0;
    if (have > 0) std::memcpy(out, data + at, have);
    at += n;
  }
  std::int32_t Int() {
    std::int32_t v;
    Take(&v, sizeof v);
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vessa::fuzz::FreshApp app(true);
  Reader in{data, size};
  DetectManager::regionInfo& region = DetectManager::Instance()->regionInfoNow;
  // Table sizes up to the largest a region may give, and some beyond (refused by the switch).
  region.classNum3D = in.Int() % (DetectManager::kMaxClassCount + 64);
  std::uint8_t pairs = 0;
  in.Take(&pairs, 1);
  pairs = static_cast<std::uint8_t>(std::min<int>(pairs, kMaxPairs));
  std::vector<int> class2D, class3D;
  for (int i = 0; i < pairs; ++i) {
    class2D.push_back(in.Int());
    class3D.push_back(in.Int());
  }
  SUInteractiveManager& sw = *SUInteractiveManager::Instance();
  sw.SUInteractiveInit(1080, 2340);
  sw.InitNum3D();
  sw.initID(class2D, class3D);
  const std::size_t tables = sw.list3DRecord.size();

  for (int frame = 0; frame < kMaxFrames && (frame == 0 || in.at < size); ++frame) {
    ::MultiObjectResult record;
    in.Take(&record, kRecord);
    const std::int32_t count = in.Int();

    const Recognition2DAPI::MultiObjectResult result = Recognition2DAPI::FromNative(record);
    FUZZ_REQUIRE(result.objRects.size() == 20 && result.trackID.size() == 20 && result.classID.size() == 20,
                 "the managed result has the record's 20 entries in each array");
    const ::MultiObjectResult back = Recognition2DAPI::ToNative(result);
    FUZZ_REQUIRE(std::memcmp(&back, &record, kRecord) == 0, "the copy keeps every value bit for bit");

    const bool inThreeD = sw.SUIndicator == 2;
    const int mode = sw.refresh2D(result, count);
    FUZZ_REQUIRE(mode == 1 || mode == 2, "the switch answers 2D or 3D");
    FUZZ_REQUIRE(sw.numObjects == std::clamp<std::int32_t>(count, 0, 20),
                 "the switch sees the count bounded by the record, none below one");
    FUZZ_REQUIRE(sw.list3DRecord.size() == tables && sw.detectedObj3D_in2DDetection.size() == tables,
                 "the id tables keep their size");
    if (inThreeD) {
      sw.objectPersistenceIn3D(frame % 2 == 0);
      continue;
    }
    // Every id marked is one that a class among the entries maps to.
    for (std::size_t id = 0; id < tables; ++id) {
      if (!sw.detectedObj3D_in2DDetection[id]) continue;
      bool mapped = false;
      for (int i = 0; i < sw.numObjects && !mapped; ++i) {
        const std::vector<int> ids = sw.idMapping(result.classID[static_cast<std::size_t>(i)]);
        mapped = std::find(ids.begin(), ids.end(), static_cast<int>(id)) != ids.end();
      }
      FUZZ_REQUIRE(mapped, "a marked 3D id is mapped from a class among the entries");
    }
    if (mode == 2) {
      const auto first = result.classID.begin();
      FUZZ_REQUIRE(std::find(first, first + sw.numObjects, sw.classID_2D_enter3D) != first + sw.numObjects,
                   "3D is entered for a class among the entries");
    }
  }
  return 0;
}
