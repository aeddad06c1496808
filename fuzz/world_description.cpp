// A world description, as the world manager reads it for a world of the configuration (local mode) or of
// the cloud resource list: the first byte chooses the kind (real world or digital pack) and the mode; the
// rest is the description text.
//
// What must hold: the read ends normally or with an exception the callers catch (std::exception); a cover
// box read is empty or two corners of finite numbers, the first no greater than the second in both
// coordinates; a model box keeps three finite numbers a point; an offset read is finite; the world keeps its
// name.
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "foundation/VireSwitch.h"
#include "fuzz/support/FuzzCheck.h"
#include "world/WorldControl.h"

namespace {

void CheckCoverBox(const std::vector<WorldControl::coverBox>& box) {
  FUZZ_REQUIRE(box.empty() || box.size() == 2, "a GPS cover box is empty or two corners");
  if (box.size() != 2) return;
  FUZZ_REQUIRE(box[0].point.size() == 2 && box[1].point.size() == 2,
               "a corner is a longitude and a latitude");
  for (std::size_t i = 0; i < 2; ++i) {
    const double low = box[0].point[i];
    const double high = box[1].point[i];
    FUZZ_REQUIRE(std::isfinite(low) && std::isfinite(high), "a corner is finite");
    FUZZ_REQUIRE(low <= high, "the first corner is the lower one");
  }
}

void CheckModelBox(const std::vector<WorldControl::coverBox>& box) {
  for (const auto& corner : box) {
    FUZZ_REQUIRE(corner.point.size() == 3, "a model cover box point is x, y, z");
    for (const double v : corner.point)
      FUZZ_REQUIRE(std::isfinite(v), "a model cover box point is finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int type = data[0] & 1;  // 1 real world, 0 digital pack
  const bool cloud = (data[0] & 2) != 0;
  const std::string text = vessa::fuzz::Text(data + 1, size - 1);

  vessa::fuzz::FreshApp app(true);
  VireSwitch::switchData().cloudService = cloud ? 1 : 0;
  WorldControl::WorldInfo world;
  try {
    WorldControl::SetWorldInfo(world, type, text, "fuzz-world");
  } catch (const std::exception&) {
    // The callers log it and keep what was read before.
  }
  FUZZ_REQUIRE(world.name == "fuzz-world", "the world keeps its name");
  if (world.realworld_info) {
    CheckCoverBox(world.realworld_info->gpsCoverBox);
    CheckModelBox(world.realworld_info->modelCoverBox);
    for (const double v : world.realworld_info->utmOffset)
      FUZZ_REQUIRE(std::isfinite(v), "an offset read is finite");
  }
  for (const auto& pack : world.digital_info) {
    FUZZ_REQUIRE(pack != nullptr, "a digital pack read is kept");
    CheckCoverBox(pack->gpsCoverBox);
    CheckModelBox(pack->modelCoverBox);
  }
  return 0;
}
