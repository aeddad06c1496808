// The resets of the SDK's, the samples' and the sample scenes' class-wide state: each owner restores what
// the state of its library held at the start (the task queue empty, the image database on the maker's
// engine, the plane colours from the first, the scenes' mask switches off), and each goes through the one
// below it.
#include <gtest/gtest.h>

#include "sdk/ARAugmentedImageDatabase.h"
#include "sdk/AsyncTask.h"
#include "sdk/SdkStatics.h"
#include "sdk/samples/SampleStatics.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"
#include "sdk/samples/scenes/SampleSceneStatics.h"
#include "sdk/samples/scenes/SessionComponent.h"

namespace sdk_test {
namespace {

using OrvaneARSDK::ARAugmentedImageDatabase;
using OrvaneARSDK::TrevanesType;

// State of all three libraries as a finished run leaves it.
void DirtyAll() {
  OrvaneARSDK::AsyncTask<>::AddTask([] {});
  ARAugmentedImageDatabase::SetARAugImageDatabaseType(TrevanesType::NONE);
  Common::TrackedPlaneVisualizer::s_planeCount = 4;
  Common::SessionComponent::isEnableMask = true;
}

TEST(SdkStatics, EachOwnerResetsItsLibraryAndTheOnesBelow) {
  struct Case {
    const char* owner;
    void (*reset)();
    bool samples;  // the owner reaches the samples' state
    bool scenes;   // and the scenes'
  };
  const Case cases[] = {
      {"SdkStatics", &OrvaneARInternal::SdkStatics::ResetAll, false, false},
      {"SampleStatics", &Common::SampleStatics::ResetAll, true, false},
      {"SampleSceneStatics", &Common::SampleSceneStatics::ResetAll, true, true},
  };
  for (const Case& c : cases) {
    DirtyAll();
    c.reset();
    EXPECT_EQ(OrvaneARSDK::AsyncTask<>::PendingCount(), 0u)
        << c.owner << ": the last run's tasks are dropped";
    EXPECT_EQ(ARAugmentedImageDatabase::GetARAugImageDatabaseType(), TrevanesType::ORVANE_TREVANE)
        << c.owner << ": the image database is back on the maker's engine";
    EXPECT_EQ(Common::TrackedPlaneVisualizer::s_planeCount == 0, c.samples)
        << c.owner << ": the plane colours restart from the first only where the samples are reset";
    EXPECT_EQ(!Common::SessionComponent::isEnableMask, c.scenes)
        << c.owner << ": the scenes' mask switch is off again only where the scenes are reset";
  }
  Common::SampleSceneStatics::ResetAll();
}

}  // namespace
}  // namespace sdk_test
