/*
 * Reads the tracking SDK's static frame and session state at the moment of each call and converts
 * it to the program's own types. The object keeps just two things of its own, a short memo of
 * frame statuses and the last transformed texture coordinates, so getters called in different
 * frames can describe different frames. The pending ask reason is a static atomic and is stored
 * even while no provider exists. Awake publishes the component for static lookups and OnDestroy
 * withdraws it. The remaining methods are debug logs and PNG captures.
 */
#include "session/TrevaneDataProvider.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>

#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/WallClock.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "session/TrevaneSession.h"
#include "session/VireConversion.h"
#include "ui/UIDebug.h"
#include "world/ResourceManager.h"

namespace Virelia::Trevane {

using OrvaneARSDK::ARFrame;
using OrvaneARSDK::ARSession;

namespace {

// The shortest text that reads back as the same float ("1.8", "500").
std::string FloatText(float v) {
  // to_chars writes no terminator, so the string is cut at the returned end pointer. The shortest
  // form of a float needs far fewer than 32 characters, which is why the error code is not looked
  // at.
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v).ptr;
  return std::string(buffer.data(), end);
}

// The values are passed by position: focal length, principal point, image dimensions, distortion.
// Reordering the fields of SlamCameraIntrinsics would need the same change here.
SlamCameraIntrinsics FromSdk(const OrvaneARSDK::ARCameraIntrinsics& in) {
  return {in.ARFocalLength, in.ARPrincipalPoint, in.ARImageDimensions, in.ARDistortion};
}

}  // namespace

SlamSessionStatus TrevaneDataProvider::CurrentStatus() {
  TrevaneDataProvider* provider = Instance();
  return provider ? provider->GetStatus() : SlamSessionStatus::None;
}

// The first call for a frame asks the engine and stores the answer under the frame's time stamp;
// later calls with that stamp return the stored value, even if the tracking state has changed
// meanwhile. Both sides of the comparison went through the same conversion to double, so equal
// stamps match.
SlamSessionStatus TrevaneDataProvider::GetStatus() {
  const double t = static_cast<double>(ARFrame::GetTimestampNs());
  for (const auto& [stamp, status] : m_slamSessionStatusDic) {
    if (stamp == t) return status;
  }
  SlamSessionStatus value = SlamSessionStatus::None;
  switch (ARFrame::GetTrackingState()) {
    case OrvaneARSDK::ARTrackable::TrackingState::TRACKING:
      value = SlamSessionStatus::Tracking;
      break;
    case OrvaneARSDK::ARTrackable::TrackingState::PAUSED:
      value = SlamSessionStatus::LostTracking;
      break;
    default:
      value = SlamSessionStatus::None;
      break;
  }
  m_slamSessionStatusDic.emplace_back(t, value);
  // The newest entry is the current frame's, so dropping the oldest keeps it.
  while (m_slamSessionStatusDic.size() > kStatusMemoSize)
    m_slamSessionStatusDic.pop_front();
  return value;
}

std::int64_t TrevaneDataProvider::GetTimestamp() const {
  return ARFrame::GetTimestampNs();
}

OrvaneARSDK::Pose TrevaneDataProvider::GetSlamPose() const {
  return ARFrame::GetPose();
}

OrvaneARSDK::Pose TrevaneDataProvider::Get3DPose() const {
  return ARFrame::GetDisplayPose();
}

// Two steps in a fixed order: the last alignment takes the SLAM pose to UTM, then the site's
// position offset takes the UTM pose to the scene.
OrvaneARSDK::Pose TrevaneDataProvider::GetCameraPose() const {
  const OrvaneARSDK::Pose slam = ARFrame::GetPose();
  const Posed utm = Utility::VireConversion::SlamPose2VpsPose(slam);
  return Utility::VireConversion::VpsPose2VessaPose(utm, ResourceManager::m_PositionOffset.offset);
}

platform::engine::Matrix4x4 TrevaneDataProvider::GetProjectionMatrix() const {
  return ARSession::GetProjectionMatrix(kNearClippingPlane, GetFarClippingPlane());
}

float TrevaneDataProvider::GetFarClippingPlane() const {
  return VireSwitch::switchData().farClippingPlane;
}

SlamCameraIntrinsics TrevaneDataProvider::GetCameraIntrinsics() const {
  if (PreferenceManager::useOnlineCameraIntrinsics)
    return FromSdk(TrevaneSession::onlineARCameraIntrinsics());
  return FromSdk(ARFrame::ImageIntrinsics());
}

// Ignores the online-intrinsics preference that GetCameraIntrinsics follows: the values here come
// from the frame in every case.
SlamCameraIntrinsics TrevaneDataProvider::GetCameraIntrinsics_New() const {
  SlamCameraIntrinsics out;
  out.FocalLength = ARFrame::ImageIntrinsics().ARFocalLength;
  out.PrincipalPoint = ARFrame::ImageIntrinsics().ARPrincipalPoint;
  out.ImageDimensions = ARFrame::ImageIntrinsics().ARImageDimensions;
  out.ARDistortion = ARFrame::ImageIntrinsics().ARDistortion;
  return out;
}

float TrevaneDataProvider::GetFloatFromMetadata(
    const std::vector<OrvaneARSDK::ARCameraMetadataValue>& values) {
  using Type = OrvaneARSDK::NdkCameraMetadataType;
  if (values.empty()) return 0.0f;
  // A Float anywhere in the list wins, and the first one is taken. Without one, the last entry
  // alone decides: Int32 values 100 and 400 give 400, while Int32 100 followed by Float 1.8 gives
  // 1.8.
  for (const auto& v : values) {
    if (v.Type() == Type::Float) return v.AsFloat();
  }
  const auto& last = values.back();
  switch (last.Type()) {
    case Type::Int32:
      return static_cast<float>(last.AsInt());
    case Type::Int64:
      // A float holds whole numbers exactly only up to 16777216, so a long exposure loses its last
      // digits: 33333333 ns becomes 33333332.
      return static_cast<float>(last.AsLong());
    case Type::Double:
      return static_cast<float>(last.AsDouble());
    default:
      return 0.0f;
  }
}

platform::engine::Vector3 TrevaneDataProvider::VerificationData6() const {
  platform::engine::Vector3 result{0, 0, 0};
  if (ARFrame::GetTimestampNs() == 0) return result;
  try {
    const auto metadata = ARFrame::GetCameraMetadata();
    // Thrown to reach the handler below, so missing metadata is logged the same way as an SDK
    // error and the result stays (0, 0, 0).
    if (!metadata) throw std::runtime_error("no camera metadata");
    // The fields are filled one by one: if reading the sensitivity throws, the aperture already
    // stored in x is still returned.
    result.x = GetFloatFromMetadata(metadata->GetValue(OrvaneARSDK::ARCameraMetadataTag::LensAperture));
    result.y = GetFloatFromMetadata(metadata->GetValue(OrvaneARSDK::ARCameraMetadataTag::SensorSensitivity));
    result.z = GetFloatFromMetadata(metadata->GetValue(OrvaneARSDK::ARCameraMetadataTag::SensorExposureTime));
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TrevaneDataProvider VerificationData6 error: ") + e.what());
  }
  return result;
}

ImageTime TrevaneDataProvider::GetImageTime() const {
  const std::int64_t stamp = ARFrame::GetTimestampNs();
  const std::int64_t now = GlobalStatic::GetTimeStampFromLocal(platform::engine::WallClock::Current()->Now());
  return {std::to_string(now), std::to_string(stamp)};
}

SlamDisplayUvCoords TrevaneDataProvider::GetTextureDisplayUvs() {
  const std::vector<float> quad(QUAD_TEXCOORDS.begin(), QUAD_TEXCOORDS.end());
  // The result keeps the corner order of QUAD_TEXCOORDS, two floats per corner, so c[2] and c[3]
  // belong to the bottom-left. If the SDK throws here, transformedUVCoords_ keeps its earlier
  // values.
  const std::array<float, 8> c = ARFrame::GetTransformDisplayUvCoords(quad);
  transformedUVCoords_.assign(c.begin(), c.end());
  SlamDisplayUvCoords out;
  out.TopLeft = {c[0], c[1]};
  out.BottomLeft = {c[2], c[3]};
  out.TopRight = {c[4], c[5]};
  out.BottomRight = {c[6], c[7]};
  return out;
}

std::shared_ptr<platform::render::Texture2D> TrevaneDataProvider::GetCurrentFrameForRendering() const {
  if (!ARFrame::TextureIsAvailable()) return nullptr;
  return ARFrame::CameraTexture();
}

Types::ImageBytes TrevaneDataProvider::GetImageBytesForVPSUsingMaterial() const {
  const int width = GetWidth();
  const int height = GetHeight();
  platform::render::Texture2D picture(width, height, platform::render::TextureFormat::RGB24, false);
  picture.ReadPixels({0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, 0, 0);
  picture.Apply();
  auto png = std::make_shared<const std::vector<std::uint8_t>>(picture.EncodeToPNG());
  // The size passed is that of the raw RGB pixels, three bytes each, and not the length of the PNG
  // data.
  return Types::ImageBytes(std::move(png), width, height, width * height * 3, 0);
}

Types::ImageBytes TrevaneDataProvider::GetImageBytesForVPSUsingBlit() const {
  constexpr int kWidth = 1920, kHeight = 1080;
  const auto target = platform::render::RenderTexture::GetTemporary(kWidth, kHeight, 0);
  // Remembered so that the capture leaves the active render target as it found it.
  const auto previous = platform::render::RenderTexture::active();
  platform::render::Graphics::Blit(ARFrame::CameraTexture().get(), target.get());
  // ReadPixels copies from the active target, so the temporary one must be active before the read.
  // It is released only after the previous target is active again; the encoding below needs just
  // the copied pixels.
  platform::render::RenderTexture::SetActive(target);
  platform::render::Texture2D picture(kWidth, kHeight, platform::render::TextureFormat::RGB24, false);
  picture.ReadPixels({0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)}, 0, 0);
  picture.Apply();
  platform::render::RenderTexture::SetActive(previous);
  platform::render::RenderTexture::ReleaseTemporary(target);
  auto png = std::make_shared<const std::vector<std::uint8_t>>(picture.EncodeToPNG());
  return Types::ImageBytes(std::move(png), kWidth, kHeight, kWidth * kHeight * 3, 0);
}

int TrevaneDataProvider::GetWidth() const {
  return platform::engine::Engine::Current().screen().width();
}

int TrevaneDataProvider::GetHeight() const {
  return platform::engine::Engine::Current().screen().height();
}

std::string TrevaneDataProvider::ReasonName(SLAMAskVpsReason reason) {
  switch (reason) {
    case SLAMAskVpsReason::UNDEFINE:
      return "UNDEFINE";
    case SLAMAskVpsReason::SHADE:
      return "SHADE";
    case SLAMAskVpsReason::SHAKE:
      return "SHAKE";
    case SLAMAskVpsReason::RESUME:
      return "RESUME";
    case SLAMAskVpsReason::FAST_MOTION:
      return "FAST_MOTION";
    case SLAMAskVpsReason::YAW_OUTOFBOUNDARY:
      return "YAW_OUTOFBOUNDARY";
  }
  // Reached by values outside the enum, which can occur because OnSlamStateCallback stores the
  // engine's code unchecked.
  return std::to_string(static_cast<std::int32_t>(reason));
}

// A new reason replaces one that is still pending; there is no queue.
void TrevaneDataProvider::SetSLAMAskVpsReason(SLAMAskVpsReason reason) {
  m_slamAskVpsReason.store(static_cast<std::int32_t>(reason));
  VireLog::Log("TrevaneDataProvider SetSLAMAskVpsReason reason: " + ReasonName(reason));
}

void TrevaneDataProvider::OnSlamStateCallback(int slamState) {
  // The code is stored as it arrives, so -1 would read as no pending ask. The log shows the number
  // and not the name.
  m_slamAskVpsReason.store(static_cast<std::int32_t>(slamState));
  VireLog::Log(" VerificationData7 => OnSlamStateCallback OnRequestVpsReason callback vps req Reason " +
               std::to_string(slamState));
}

void TrevaneDataProvider::VerificationData3() const {
  const auto intrinsics = ARFrame::ImageIntrinsics();
  VireLog::Log("Verification 3 => ARFrame.ImageIntrinsics.ARFocalLength " +
               FloatText(intrinsics.ARFocalLength.x) + " " + FloatText(intrinsics.ARFocalLength.y));
  VireLog::Log("Verification 3 => ARFrame.ImageIntrinsics.ARPrincipalPoint " +
               FloatText(intrinsics.ARPrincipalPoint.x) + " " + FloatText(intrinsics.ARPrincipalPoint.y));
  VireLog::Log("Verification 3 => ARFrame.ImageIntrinsics.ARImageDimensions " +
               std::to_string(intrinsics.ARImageDimensions[0]) + " " +
               std::to_string(intrinsics.ARImageDimensions[1]));
}

void TrevaneDataProvider::VerificationData7() const {
  VireLog::Log(" VerificationData7 => start ");
  // One byte with the value 100, not 100 bytes. The block goes in under the same entity type as
  // the 320-byte coupling record.
  const std::vector<std::uint8_t> block{100};
  ARSession::LoadEntityData(&block, ARSession::AREntityType::ENTITY_SLAM_VPS);
  VireLog::Log(" VerificationData7 => after load entity ");
}

void TrevaneDataProvider::PerformAlignment(const OrvaneARSDK::Pose& pose, const Posed& posed) const {
  Utility::VireConversion::calculateSlam2VpsTransform(pose, posed);
}

void TrevaneDataProvider::Awake() {
  _instance = platform::engine::Handle<TrevaneDataProvider>(this);
}

void TrevaneDataProvider::Start() {
  if (auto* debug = UIDebug::Instance()) {
    debug->Log("This is Trevane!!!");
    debug->Log("当前屏幕分辨率: " + std::to_string(GetWidth()) + " " + std::to_string(GetHeight()));
  }
}

void TrevaneDataProvider::OnDestroy() {
  // Withdraws the instance only if it is still this one. When a second provider has run Awake
  // before the first is destroyed, the second stays published.
  if (_instance.get() == this) _instance = {};
}

}  // namespace Virelia::Trevane
