// The camera texture: every frame the engine streams its camera picture into the texture the app set, the
// picture of that frame (its frame mark), of the same scene at the same instant as the frame's camera image.
#include <cstring>

#include "platform/render/ExternalTextureRegistry.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;
using platform::render::ExternalTextureRegistry;

// A phone walking north towards a person, so that every frame's picture differs.
const char* kWalk = R"({"engine": {
  "slamOrigin": {"position": [500000, 4000000, 1.5], "yawDeg": 0},
  "trajectory": [{"t": 0, "position": [500000, 4000000, 1.5], "yawDeg": 0, "pitchDeg": 0},
                 {"t": 10, "position": [500000, 4000010, 1.5], "yawDeg": 30, "pitchDeg": 0}],
  "scene": {"groundZ": 0, "people": [{"position": [500000.5, 4000008], "radius": 0.4, "height": 1.8}],
            "trees": [{"position": [499997, 4000012], "radius": 1.5, "height": 6}]}}})";

class CameraTextureTest : public TrevaneFixture {
 protected:
  void TearDown() override {
    if (id_ > 0) ExternalTextureRegistry::Instance().Release(id_);
    TrevaneFixture::TearDown();
  }
  std::int32_t id_ = 0;
};

TEST_F(CameraTextureTest, EveryFrameStreamsThatFramesPictureOfTheSameSceneIntoTheTexture) {
  Load(kWalk);
  Start();
  id_ = ExternalTextureRegistry::Instance().Create();
  api().VxArSession_setCameraTextureName(session_, static_cast<uint32_t>(id_));
  std::uint64_t version = ExternalTextureRegistry::Instance().Version(id_);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_EQ(Update(), VXAR_SUCCESS);
    const auto picture = ExternalTextureRegistry::Instance().Read(id_);
    ASSERT_NE(picture, nullptr) << "the frame's picture is in the texture";
    EXPECT_GT(ExternalTextureRegistry::Instance().Version(id_), version) << "a picture every frame";
    version = ExternalTextureRegistry::Instance().Version(id_);
    ASSERT_EQ(picture->width(), 320);
    ASSERT_EQ(picture->height(), 240 * 3 / 2) << "NV21: the Y rows, then the V/U rows";

    VxArImage* image = nullptr;
    ASSERT_EQ(api().VxArFrame_acquireCameraImage(session_, frame_, &image), VXAR_SUCCESS);
    const AImage* ndk = nullptr;
    api().VxArImage_getNdkImage(image, &ndk);
    uint8_t* luma = nullptr;
    int32_t length = 0;
    api().AImage_getPlaneData(ndk, 0, &luma, &length);
    const uint32_t mark = SyntheticScene::DecodeFrameMark(luma, 640, 480, 640);
    EXPECT_EQ(SyntheticScene::DecodeFrameMark(picture->data(), 320, 240, 320), mark)
        << "the texture holds the picture of the frame the camera image belongs to";
    // The same scene from the same camera: texture pixel (u, v) looks where the camera image's pixels
    // (2u, 2v) to (2u + 1, 2v + 1) do; away from the outlines between regions they show the same region.
    int same = 0, compared = 0;
    for (int v = 8; v < 240; ++v)
      for (int u = 0; u < 320; ++u) {
        const uint8_t t = picture->data()[v * 320 + u];
        const uint8_t* c = luma + (2 * v) * 640 + 2 * u;
        if (c[0] != c[1] || c[0] != c[640] || c[0] != c[641]) continue;  // an outline
        ++compared;
        same += t == c[0];
      }
    EXPECT_GT(compared, 320 * 200);
    EXPECT_GE(same, compared * 99 / 100) << "the texture shows the camera image's scene";
    api().VxArImage_release(image);
  }
}

}  // namespace
}  // namespace standin::trevane::test
