// ARVessaHelper against the host and plugin stand-ins: the activity is read anew at every call (so a gone
// activity is seen at once) and the camera texture id is fetched from the plugin once.
#include <gtest/gtest.h>

#include "sdk/ARVessaHelper.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using OrvaneARInternal::ARVessaHelper;

class VessaHelperTest : public SdkFixture {};

TEST_F(VessaHelperTest, ActivityIsReadAnewAndTheTextureIdOnce) {
  ARVessaHelper& helper = ARVessaHelper::Instance();
  EXPECT_NE(helper.GetJEnv(), nullptr) << "the plugin answers the calling thread's environment";
  EXPECT_EQ(helper.GetActivityHandle(), host_->Activity().get())
      << "the raw reference of the published activity";
  host_->activityService().release();
  EXPECT_EQ(helper.GetActivityHandle(), nullptr) << "a gone activity is seen at the next call";
  const int32_t id = helper.GetTextureId();
  EXPECT_EQ(id, 7) << "the stand-in plugin's camera texture";
  EXPECT_EQ(helper.GetTextureId(), id);
}

}  // namespace
}  // namespace sdk_test
