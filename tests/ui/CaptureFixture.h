// The fixture of the photo, recording and capture-hook tests: the main-screen fixture's host stand-in and
// engine with the host link open, a small portrait screen, and the capture scene as the AR scene places it:
// the background camera "ARCamera" (a solid colour stands for the camera image) with the screen recording,
// the virtual-world camera "VireCamera" drawn over it with the after-render step, the photo tool with the
// watermark, and a session manager whose status the test sets; the panorama viewer on demand. Photos are
// saved in a scratch folder.
#pragma once

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/PixelBuffer.h"
#include "platform/render/Texture2D.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"
#include "ui/WaterMark.h"
#include "world/PanoramaControl.h"

namespace uitest {

using platform::host::HostArgs;
using platform::host::HostValue;
using platform::render::Camera;
using platform::render::PixelBuffer;
using platform::render::RenderTexture;
using platform::render::Rgba;

class CaptureFixture : public LobbyFixture {
 protected:
  // The camera picture's stand-in: what the background camera draws.
  static constexpr Rgba kBackground{200 / 255.0f, 60 / 255.0f, 40 / 255.0f, 1.0f};
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 640;

  void SetUp() override {
    LobbyFixture::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-capture-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    TakePhoto::SetPhotoStorageRoot((dir_ / "storage").string());
  }
  void TearDown() override {
    LobbyFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The capture scene at `status`, one frame run; with `openLink` the app comes to the foreground first, so
  // the host link is open.
  void Build(VireSessionStatus status, bool openLink = true) {
    engine_.screen().SetResolution(kWidth, kHeight);
    SceneObject::Create("APITest")->AddComponent<APITest>();
    platform::engine::Handle<SceneObject> ar = SceneObject::Create("ARCamera");
    arCamera_ = &ar->AddComponent<Camera>();
    arCamera_->clearFlags = platform::render::CameraClearFlags::SolidColor;
    arCamera_->backgroundColor = {kBackground[0], kBackground[1], kBackground[2], kBackground[3]};
    record_ = &ar->AddComponent<TestRecord>();
    platform::engine::Handle<SceneObject> vire = SceneObject::Create("VireCamera");
    vireCamera_ = vire;
    vireCam_ = &vire->AddComponent<Camera>();
    vireCam_->clearFlags = platform::render::CameraClearFlags::Depth;
    vireCam_->depth = 1;
    post_ = &vire->AddComponent<EnableDepthMapAndBlit>();
    post_->mat =
        std::make_shared<platform::render::Material>(platform::render::CpuShaders::kOcclusionComposite);
    platform::engine::Handle<SceneObject> photoObject = SceneObject::Create("TakePhoto");
    photo_ = &photoObject->AddComponent<TakePhoto>();
    WaterMark& mark = photoObject->AddComponent<WaterMark>();
    mark.waterMarkMaterial =
        std::make_shared<platform::render::Material>(platform::render::CpuShaders::kWaterMark);
    SceneObject::Create("Trevane")->AddComponent<Virelia::Trevane::TrevaneDataProvider>();
    manager_ = &SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    manager_->SetEnabled(false);
    VireLog::m_UseLog = true;  // the manager set it from the build switch (off)
    manager_->setSessionStatus(status);
    if (openLink) engine_.lifecycle().SimulatePause(false);
    Frame();
    if (openLink) {
      ASSERT_TRUE(AndroidBridge::AndroidVessaMessageHub()) << "the host link opens at the first resume";
    }
  }

  // A host command played by the host's driver thread at the current time.
  void Command(const std::string& method, HostArgs args = {}) {
    host_->ScheduleCommand(engine_.clock().time(), method, std::move(args));
  }
  void Command(const std::string& method, int width, int height) {
    Command(method, {HostValue::Int(width), HostValue::Int(height)});
  }
  std::vector<standins::host::HostMessage> Messages(const std::string& method) const {
    return host_->MessagesOf(method);
  }
  // The photo paths the host was told of.
  std::vector<std::string> PhotoPaths() const {
    std::vector<std::string> paths;
    for (const auto& m : Messages("taskComplete"))
      if (m.args.size() == 2 && m.args[0].asInt() == 0) paths.push_back(m.args[1].asText());
    return paths;
  }

  static std::optional<PixelBuffer> DecodeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return platform::render::ImageCodec::Decode(bytes);
  }

  // The panorama's picture: one colour all round, so every view of it shows that colour.
  static constexpr Rgba kPanorama{60 / 255.0f, 190 / 255.0f, 90 / 255.0f, 1.0f};

  // Opens a panorama as the host does, from a held picture, and switches the virtual-world camera off as the
  // background renderer does while a panorama is shown: the panorama camera then draws the screen.
  void ShowPanorama() {
    PanoramaControl* viewer = PanoramaControl::Instance();
    auto picture =
        std::make_shared<platform::render::Texture2D>(64, 32, platform::render::TextureFormat::RGB24, false);
    picture->pixels().Fill(kPanorama);
    picture->Apply();
    viewer->panoramaTexture = picture;
    viewer->panoramaTextureUrl = "http://127.0.0.1:1/panorama/green.jpg";
    viewer->showPanoramaNew(true, "green", viewer->panoramaTextureUrl);
    ASSERT_TRUE(PanoramaControl::isActive) << "the held picture shows at once";
    vireCamera_->SetActive(false);
  }

  // The watermark picture's plate colour blended over `background` by its alpha, as the shader draws it.
  static Rgba Marked(const Rgba& background) {
    const float a = 210 / 255.0f;
    const Rgba plate{24 / 255.0f, 96 / 255.0f, 168 / 255.0f, 1.0f};
    return {background[0] + (plate[0] - background[0]) * a, background[1] + (plate[1] - background[1]) * a,
            background[2] + (plate[2] - background[2]) * a, 1.0f};
  }
  static Rgba MarkedBackground() { return Marked(kBackground); }
  // Within `tolerance` (0..255 steps) on each colour channel.
  static bool Near(const Rgba& a, const Rgba& b, float tolerance) {
    for (int i = 0; i < 3; ++i)
      if (std::fabs(a[i] - b[i]) * 255.0f > tolerance) return false;
    return true;
  }
  static std::string Text(const Rgba& p) {
    return "(" + std::to_string(std::lround(p[0] * 255)) + ", " + std::to_string(std::lround(p[1] * 255)) +
           ", " + std::to_string(std::lround(p[2] * 255)) + ")";
  }

  // Checks a picture of the screen's size for the watermark at the lower left: the watermark's plate inside
  // its rectangle (left 0.067, bottom 0.032 of the picture, 176 x 24 pixels), `background` (what the screen
  // showed) beside it, above it and in the other corners. `tolerance` allows for JPEG.
  void ExpectWatermarkedBackground(const PixelBuffer& picture, float tolerance, const std::string& what,
                                   const Rgba& background = kBackground) {
    ASSERT_EQ(picture.width(), kWidth) << what;
    ASSERT_EQ(picture.height(), kHeight) << what;
    // 0.067 x 360 = 24.1 and 0.032 x 640 = 20.5: the plate (left of the text) around (30, 32).
    const Rgba inside = picture.Read(30, 32);
    EXPECT_TRUE(Near(inside, Marked(background), tolerance))
        << what << ": the watermark sits at the lower left; found " << Text(inside) << ", want "
        << Text(Marked(background));
    for (auto [x, y] : {std::pair{8, 32}, {30, 8}, {30, 70}, {300, 32}, {300, 600}, {20, 600}}) {
      const Rgba p = picture.Read(x, y);
      EXPECT_TRUE(Near(p, background, tolerance))
          << what << ": outside the watermark the picture is what the screen showed, at (" << x << ", " << y
          << ") found " << Text(p) << ", want " << Text(background);
    }
  }

  std::filesystem::path dir_;
  Camera* arCamera_ = nullptr;
  Camera* vireCam_ = nullptr;
  TestRecord* record_ = nullptr;
  EnableDepthMapAndBlit* post_ = nullptr;
  TakePhoto* photo_ = nullptr;
};

}  // namespace uitest
