// Occlusion on and off, the per-frame hand-off to the occlusion library and the crop transforms.
#include "recognition/RgbOcclusionProvider.h"

#include <cmath>
#include <exception>
#include <string>

#include "foundation/AndroidBridge.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireSessionManager.h"
#include "session/VxSegPluginProvider.h"

namespace {

using platform::render::Texture2D;
using platform::render::TextureFormat;
using Virelia::Trevane::SlamSessionStatus;
using Virelia::Trevane::TrevaneDataProvider;

double NowSeconds() {
  return platform::engine::Engine::Current().clock().realtimeSinceStartup();
}

// Rounds to whole milliseconds: 0.0124 s elapsed gives "12".
std::string ElapsedMs(double since) {
  return std::to_string(std::llround((NowSeconds() - since) * 1000.0));
}

// Wraps a buffer without copying or owning it, so the buffer must outlive the descriptor's use.
// One descriptor type serves inputs and outputs, hence the const_cast for input images.
RGBOcclusionAPI::VxRgbdOccImage Image(int width, int height, const std::uint8_t* data, std::size_t size) {
  return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
          const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size), 0};
}

// The byte count has to match the texture: two bytes per pixel for the RHalf textures, four for
// the RGBA32 one.
void Upload(Texture2D& texture, const std::uint8_t* data, std::size_t size) {
  texture.LoadRawTextureData(data, size);
  texture.Apply(false);
}

}  // namespace

// When the handle yields nothing, a new object is built and device support is decided again.
RgbOcclusionProvider* RgbOcclusionProvider::Instance() {
  if (RgbOcclusionProvider* provider = _instance.get()) return provider;
  auto object = platform::engine::SceneObject::Create(kObjectName);
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  RgbOcclusionProvider& added = object->AddComponent<RgbOcclusionProvider>();
  _instance = platform::engine::Handle<RgbOcclusionProvider>(&added);
  added.DecideSupport();
  return &added;
}

// A case-sensitive substring search; the marker may stand anywhere in the text.
bool RgbOcclusionProvider::SupportsTerminalType(const std::string& terminalType) {
  return terminalType.find("QRB") != std::string::npos || terminalType.find("WTZ") != std::string::npos;
}

// With no environment object, or when the call throws, the text stays empty and matches neither
// marker, so supportOcc becomes false instead of keeping its initial true.
void RgbOcclusionProvider::DecideSupport() {
  std::string terminalType;
  try {
    if (auto environment = AndroidBridge::AppEnvironment())
      terminalType = environment->call("getTerminalType").asText();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("RgbOcclusionProvider getTerminalType error: ") + e.what());
  }
  supportOcc = SupportsTerminalType(terminalType);
  if (!supportOcc) VireLog::Log("RgbOcclusionProvider current terminalType: " + terminalType);
}

// Compares the image's aspect with the screen's to find the axis that overflows, keeps the centred
// part of that axis and leaves the other at scale 1, offset 0. The sizes and the aspect are
// divisors and must be above zero.
RgbOcclusionProvider::Transform4 RgbOcclusionProvider::CropTransform(float screenAspect, int displayedWidth,
                                                                     int displayedHeight) {
  const float wd = static_cast<float>(displayedWidth), hd = static_cast<float>(displayedHeight);
  if (wd / hd < screenAspect) {
    // Relatively taller than the screen: rows are cut at top and bottom.
    const int visible = static_cast<int>(wd / screenAspect);
    // A 100 x 400 image at screen aspect 0.5 keeps 200 rows: margin 100, scale y 200 / 400 = 0.5,
    // offset y 100 / 400 = 0.25.
    const double margin = (displayedHeight - visible) * 0.5;
    return {1.0f, 0.0f, static_cast<float>(displayedHeight - 2.0 * margin) / hd,
            static_cast<float>(margin) / hd};
  }
  const int visible = static_cast<int>(hd * screenAspect);
  // A 640 x 480 image at screen aspect 0.5 keeps 240 columns: margin 200, scale x 240 / 640 =
  // 0.375, offset x 200 / 640 = 0.3125.
  const double margin = (displayedWidth - visible) * 0.5;
  return {static_cast<float>(displayedWidth - 2.0 * margin) / wd, static_cast<float>(margin) / wd, 1.0f,
          0.0f};
}

void RgbOcclusionProvider::Awake() {
  StartRoutine(EndOfFrames());
}

// Only requests occlusion: ProcessFrame makes the native instance and textures later, on the first
// usable frame. Without the post-process instance the method ends early, with the config flag set
// but session depth untouched.
void RgbOcclusionProvider::StartCheckRGBOcclusion() {
  m_active = true;
  PreferenceManager::checkRgbOcclusionConfig = true;
  // A result from before this start describes textures that are gone.
  RgbOccRet = -1;
  if (EnableDepthMapAndBlit::instance() == nullptr) {
    VireLog::LogError("EnableDepthMapAndBlit instance is null!!!!");
    return;
  }
  rgbOcclusionStarted = true;
  // Stays false until Update sees a result of 0, so the post-process does not start on textures of
  // an earlier run.
  EnableDepthMapAndBlit::ready = false;
  SetSessionDepth(true);
}

void RgbOcclusionProvider::StopCheckRGBOcclusion() {
  PreferenceManager::checkRgbOcclusionConfig = false;
  rgbOcclusionStarted = false;
  DestroyRGBOcclusion();
  // DestroyRGBOcclusion returns early when there is no instance, so the result is cleared here for
  // that case too.
  RgbOccRet = -1;
  SetSessionDepth(false);
}

// Stores the option first, then pushes the whole configuration to a running session. A failed push
// is logged and not passed on, and the stored option keeps its new value.
void RgbOcclusionProvider::SetSessionDepth(bool enabled) {
  Virelia::Trevane::TrevaneSession* session = Virelia::Trevane::TrevaneSession::Instance();
  if (session == nullptr || !session->Config) return;
  session->Config->EnableDepth = enabled;
  // Without a session the option is applied when the session is created.
  if (!session->isSessionCreated) return;
  try {
    OrvaneARSDK::ARSession::Config(*session->Config);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("RgbOcclusionProvider session configuration error: ") + e.what());
  }
}

void RgbOcclusionProvider::DestroyRGBOcclusion() {
  // CreateNative makes the instance before the buffers and textures, so a null instance means
  // there is nothing to release and a repeated call does nothing.
  if (!RGBOcclusion) return;
  blur_tex.reset();
  blur15_tex.reset();
  dilated_depth_tex.reset();
  color_HD_tex.reset();
  depthBlock_.reset();
  blurBlock_.reset();
  blur15Block_.reset();
  dilatedBlock_.reset();
  colorBlock_.reset();
  // The descriptors point into the blocks freed above and are emptied with them.
  depthbuf = blurbuf = blur15buf = dilatedDepthBuf = colorBuf = {};
  RGBOcclusion->RGBOcclusionDestroy();
  RGBOcclusion.reset();
  // A zero flag together with a null instance lets ProcessFrame create a new set on a later frame.
  m_RGBOcclusionInitFlag = 0;
  RgbOccRet = -1;
}

void RgbOcclusionProvider::Update() {
  if (!PreferenceManager::checkRgbOcclusionConfig) return;
  // On an unsupported device a start lasts until this check: the started flag falls back to false,
  // while the session's depth option stays on until the stop.
  if (!supportOcc) {
    rgbOcclusionStarted = false;
    EnableDepthMapAndBlit::ready = false;
    return;
  }
  if (!rgbOcclusionStarted) {
    EnableDepthMapAndBlit::ready = false;
    return;
  }
  // The result may be an earlier frame's, since ProcessFrame can return before the native call; a
  // 0 then keeps the last textures in use. -1 means nothing has been processed yet.
  if (CheckRGBOcclusion() != 0) return;
  // Only a result of the textures that live now may be composited.
  if (!color_HD_tex || !blur_tex || !blur15_tex || !dilated_depth_tex) return;
  // Action 2 keeps the processing running but holds back the composite; action 1 makes
  // ProcessFrame skip the frame.
  EnableDepthMapAndBlit::ready = PreferenceManager::m_OcclusionAction != 2;
}

// The callback runs before RunSegModelForOcclusion returns, so RgbOccRet already holds this
// frame's result if processing got that far. Without a runner the previous value is returned.
int RgbOcclusionProvider::CheckRGBOcclusion() {
  if (VxSegPluginProvider* runner = VxSegPluginProvider::Instance()) {
    runner->RunSegModelForOcclusion([this](const std::uint8_t* mask, int maskWidth, int maskHeight,
                                           const std::uint8_t* image, int width, int height, int rotation) {
      ProcessFrame(mask, maskWidth, maskHeight, image, width, height, rotation);
    });
  }
  return RgbOccRet;
}

bool RgbOcclusionProvider::CreateNative(int width, int height, RGBOcclusionAPI::VxRgbdInitParameters para) {
  RGBOcclusion = std::make_unique<RGBOcclusionAPI>();
  // Two bytes per pixel, matching the RHalf textures: 640 x 480 gives 614400 bytes. The colour
  // output has a fixed size of its own and does not follow the camera image.
  buffLength = width * height * 2;
  const auto single = static_cast<std::size_t>(buffLength);
  depthBlock_ = std::make_unique<std::uint8_t[]>(single);
  blurBlock_ = std::make_unique<std::uint8_t[]>(single);
  blur15Block_ = std::make_unique<std::uint8_t[]>(single);
  dilatedBlock_ = std::make_unique<std::uint8_t[]>(single);
  colorBlock_ = std::make_unique<std::uint8_t[]>(kColorBufLength);
  depthbuf = Image(width, height, depthBlock_.get(), single);
  blurbuf = Image(width, height, blurBlock_.get(), single);
  blur15buf = Image(width, height, blur15Block_.get(), single);
  dilatedDepthBuf = Image(width, height, dilatedBlock_.get(), single);
  colorBuf = Image(kColorBufWidth, kColorBufHeight, colorBlock_.get(), kColorBufLength);
  for (const char* name : {"depthbuf", "blurbuf", "blur15buf", "dilatedDepthBuf"})
    VireLog::Log(std::string("RgbOcclusionProvider ") + name + " size: " + std::to_string(buffLength));
  VireLog::Log("RgbOcclusionProvider colorBuf size: " + std::to_string(kColorBufLength));
  blur_tex = std::make_shared<Texture2D>(width, height, TextureFormat::RHalf, false);
  blur15_tex = std::make_shared<Texture2D>(width, height, TextureFormat::RHalf, false);
  dilated_depth_tex = std::make_shared<Texture2D>(width, height, TextureFormat::RHalf, false);
  color_HD_tex = std::make_shared<Texture2D>(kColorBufWidth, kColorBufHeight, TextureFormat::RGBA32, false);
  // The library copies what it needs of the text during the call.
  const std::string segmentationPath;
  para.imagesegmentationPath = segmentationPath.c_str();
  if (RGBOcclusion->RGBOcclusionInit(para) != 0) {
    VireLog::TestLog("RGBOcclusionInit Failed");
    m_RGBOcclusionInitFlag = 0;
    // Drops the instance, buffers and textures made above, so a later frame starts the creation
    // from the beginning.
    DestroyRGBOcclusion();
    return false;
  }
  m_RGBOcclusionInitFlag = 1;
  VireLog::TestLog(
      std::string("RGBOcclusionInit Successfully: cloudPointType: ") +
      RGBOcclusionAPI::Name(static_cast<RGBOcclusionAPI::VxRgbdCloudPointType>(para.cloudPointType)) +
      " depthRangeType: " +
      RGBOcclusionAPI::Name(static_cast<RGBOcclusionAPI::VxRgbdDepthRange>(para.depthRangeType)));
  return true;
}

// Works in a fixed order: checks, depth image, creation on first use, HD image, native call,
// upload, hand-off. An early return leaves RgbOccRet unchanged, except that a failed creation
// resets it to -1. Once the depth image is acquired, each return path has to release it.
void RgbOcclusionProvider::ProcessFrame(const std::uint8_t* mask, int maskWidth, int maskHeight,
                                        const std::uint8_t* image, int width, int height, int rotation) {
  if (PreferenceManager::m_OcclusionAction == 1) return;
  TrevaneDataProvider* data = TrevaneDataProvider::Instance();
  if (data == nullptr || data->GetStatus() != SlamSessionStatus::Tracking) return;
  // Without a person mask there is nothing to occlude by this frame.
  if (mask == nullptr || image == nullptr || width <= 0 || height <= 0) return;
  std::unique_ptr<OrvaneARSDK::ARCameraImageBytes> depth = OrvaneARSDK::ARFrame::AcquireDepthImageBytes();
  if (!depth || !depth->IsAvailable() || depth->Y() == nullptr) {
    if (depth) depth->Release();
    return;
  }
  const Virelia::Trevane::SlamCameraIntrinsics intrinsics = data->GetCameraIntrinsics();
  const OrvaneARSDK::Pose pose = data->GetSlamPose();
  const std::int64_t timestampNs = data->GetTimestamp();

  // Creation waits for a usable frame because the image sizes and colour intrinsics come from it.
  // They are not refreshed afterwards; new values take effect when the instance is destroyed and
  // made again.
  if (m_RGBOcclusionInitFlag == 0 && !RGBOcclusion) {
    RGBOcclusionAPI::VxRgbdInitParameters para{};
    para.camera.colorImageWidth = width;
    para.camera.colorImageHeight = height;
    para.camera.depthImageWidth = depth->Width();
    para.camera.depthImageHeight = depth->Height();
    para.camera.color_fx = intrinsics.FocalLength.x;
    para.camera.color_fy = intrinsics.FocalLength.y;
    para.camera.color_cx = intrinsics.PrincipalPoint.x;
    para.camera.color_cy = intrinsics.PrincipalPoint.y;
    para.camera.depth_fx = kDepthFx;
    para.camera.depth_fy = kDepthFy;
    para.camera.depth_cx = kDepthCx;
    para.camera.depth_cy = kDepthCy;
    para.cloudPointType = static_cast<std::int32_t>(RGBOcclusionAPI::VxRgbdCloudPointType::TOF_POINT);
    para.depthRangeType = static_cast<std::int32_t>(RGBOcclusionAPI::VxRgbdDepthRange::SCENE_MODE);
    if (!CreateNative(width, height, para)) {
      depth->Release();
      return;
    }
  }
  VireSessionManager* manager = VireSessionManager::Instance();
  // Held in a local until the method ends, because color_HD_img borrows its pointer for the native
  // call.
  auto hd = manager ? manager->AcquireCameraHDImageBytes() : nullptr;
  if (!hd || hd->intPtr() == nullptr) {
    VireLog::LogError("RgbOcclusionProvider ARFrame.AcquireCameraHDImageBytes() IntPtr == null");
    depth->Release();
    return;
  }
  // One and a half bytes per pixel: 640 x 480 gives 460800. The cast comes first so the product is
  // computed in size_t rather than int.
  color_img = Image(width, height, image, static_cast<std::size_t>(width) * height * 3 / 2);
  color_HD_img =
      Image(hd->width, hd->height, hd->intPtr(), static_cast<std::size_t>(hd->width) * hd->height * 3 / 2);
  // Rows are counted by their stride, which can exceed the width: a stride of 256 over 180 rows
  // gives 46080 bytes.
  depth_img = Image(depth->Width(), depth->Height(), depth->Y(),
                    static_cast<std::size_t>(depth->YRowStride()) * depth->Height());
  person_img = Image(maskWidth, maskHeight, mask, static_cast<std::size_t>(maskWidth) * maskHeight);
  // Initialised by position: time, a zero, the quaternion with w first, then the position. The
  // order has to match the fields of the native struct.
  input_pose = {static_cast<double>(timestampNs),
                0,
                pose.rotation.w,
                pose.rotation.x,
                pose.rotation.y,
                pose.rotation.z,
                pose.position.x,
                pose.position.y,
                pose.position.z};
  const float cloud[1] = {0.0f};
  double start = NowSeconds();
  try {
    RgbOccRet = RGBOcclusion->RGBOcclusionProcessing(color_img, color_HD_img, depth_img, person_img, cloud, 1,
                                                     input_pose, depthbuf, 0, blurbuf, blur15buf,
                                                     dilatedDepthBuf, colorBuf);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("RgbOcclusionProvider RGBOcclusionProcessing error: ") + e.what());
    // Replaces the value of an earlier frame, which would otherwise stay behind as if it were this
    // frame's result.
    RgbOccRet = platform::native::kRgbdNoInstance;
  }
  // depth_img points into this image, so the release has to follow the native call, and the
  // descriptor must not be read afterwards.
  depth->Release();
  VireLog::TestLog("tpl 01_RGBOcclusionProcessing Elapsed: " + ElapsedMs(start) + "ms");

  start = NowSeconds();
  const auto single = static_cast<std::size_t>(buffLength);
  // Upload and hand-off run whatever the result was; Update decides from RgbOccRet whether to
  // raise ready.
  Upload(*blur_tex, blurbuf.data, single);
  Upload(*blur15_tex, blur15buf.data, single);
  Upload(*dilated_depth_tex, dilatedDepthBuf.data, single);
  Upload(*color_HD_tex, colorBuf.data, kColorBufLength);
  DealRGBOcclusionDepthByte(width, height, rotation, color_HD_tex, blur_tex, blur15_tex, dilated_depth_tex);
  VireLog::TestLog("tpl 02_DealRGBOcclusionDepthByte Elapsed: " + ElapsedMs(start) + "ms");
}

void RgbOcclusionProvider::DealRGBOcclusionDepthByte(int width, int height, int rotation,
                                                     const TexturePtr& colour, const TexturePtr& blur,
                                                     const TexturePtr& blur15, const TexturePtr& dilated) {
  const auto& screen = platform::engine::Engine::Current().screen();
  // Both sides are cast because integer division would lose the fraction: 1080 / 2400 would give 0
  // instead of 0.45.
  const float aspect = static_cast<float>(screen.width()) / static_cast<float>(screen.height());
  // A quarter turn lays the image's height along the screen's width, so the sides are swapped
  // before cropping: 640 x 480 is measured as 480 x 640. Other rotations count as unturned.
  const bool turned = rotation == 90 || rotation == 270;
  const Transform4 depthCrop =
      turned ? CropTransform(aspect, height, width) : CropTransform(aspect, width, height);
  // Needs its own crop, since the fixed colour size may have another aspect than the camera image.
  const Transform4 colourCrop = turned ? CropTransform(aspect, kColorBufHeight, kColorBufWidth)
                                       : CropTransform(aspect, kColorBufWidth, kColorBufHeight);
  EnableDepthMapAndBlit::SetTransitionTransform(colourCrop, depthCrop, static_cast<float>(rotation));
  TrevaneDataProvider* data = TrevaneDataProvider::Instance();
  const float farPlane = data ? data->GetFarClippingPlane() : 0.0f;
  // With the default occlusion_max_dis of 10, a far plane of 1000 gives a ratio of 100; without a
  // data provider the ratio is 0.
  EnableDepthMapAndBlit::SetTexture(colour, blur, blur15, farPlane / occlusion_max_dis, dilated);
}

platform::engine::Routine RgbOcclusionProvider::EndOfFrames() {
  while (true) {
    co_await platform::engine::EndOfFrame{};
    FrameEnd();
  }
}

// The in-range flag covers one frame, so a report has to set it again before the next frame end or
// occlusion stops. With automatic checking off, nothing is stopped here and the flag is left as it
// is.
void RgbOcclusionProvider::FrameEnd() {
  if (!PreferenceManager::m_autoCheckRgbOcclusion) return;
  if (!checkRgbOcclusionInRange && PreferenceManager::checkRgbOcclusionConfig) StopCheckRGBOcclusion();
  checkRgbOcclusionInRange = false;
}

void RgbOcclusionProvider::OnDestroy() {
  // An exception leaving this block would skip clearing the handle below.
  try {
    DestroyRGBOcclusion();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("RgbOcclusionProvider DestroyRGBOcclusion error: ") + e.what());
  }
  // Destroying a second provider must not drop the handle to the current one.
  if (_instance.get() == this) _instance = {};
}
