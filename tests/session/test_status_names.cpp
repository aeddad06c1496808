// The names of the session and SLAM statuses as the logs, the debug overlay's tip and the main screen's scan
// refusal print them: each value by its name, and a value outside the enumeration by its number (never as
// another value's name, which would read as a real status).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "session/SlamSessionStatus.h"
#include "session/VireSessionStatus.h"

namespace {

using Virelia::Trevane::SlamSessionStatus;

TEST(StatusNames, EachValueByItsNameAndAnyOtherByItsNumber) {
  const struct {
    SlamSessionStatus status;
    const char* name;
  } slam[] = {
      {SlamSessionStatus::None, "None"},
      {SlamSessionStatus::Initializing, "Initializing"},
      {SlamSessionStatus::Tracking, "Tracking"},
      {SlamSessionStatus::LostTracking, "LostTracking"},
      {SlamSessionStatus::NotTracking, "NotTracking"},
      {SlamSessionStatus::FatalError, "FatalError"},
      {SlamSessionStatus::ErrorApkNotAvailable, "ErrorApkNotAvailable"},
      {SlamSessionStatus::ErrorPermissionNotGranted, "ErrorPermissionNotGranted"},
      {SlamSessionStatus::ErrorSessionConfigurationNotSupported, "ErrorSessionConfigurationNotSupported"},
      {static_cast<SlamSessionStatus>(2), "2"},
      {static_cast<SlamSessionStatus>(-1), "-1"},
  };
  for (const auto& c : slam)
    EXPECT_EQ(ToString(c.status), c.name)
        << "the SLAM status " << static_cast<std::int32_t>(c.status) << " prints as its name, or its number";

  const struct {
    VireSessionStatus status;
    const char* name;
  } session[] = {
      {VireSessionStatus::None, "None"},
      {VireSessionStatus::Ready, "Ready"},
      {VireSessionStatus::Tracking, "Tracking"},
      {VireSessionStatus::LostTracking, "LostTracking"},
      {VireSessionStatus::NotTracking, "NotTracking"},
      {static_cast<VireSessionStatus>(7), "7"},
  };
  for (const auto& c : session)
    EXPECT_EQ(ToString(c.status), c.name) << "the session status " << static_cast<std::int32_t>(c.status)
                                          << " prints as its name, or its number";
}

}  // namespace
