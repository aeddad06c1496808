#include "session/VireSessionManager.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/AndroidBridge.h"
#include "foundation/AndroidModelManager.h"
#include "foundation/DeviceChanged.h"
#include "foundation/PreferenceManager.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/Resources.h"
#include "platform/engine/StoredSettings.h"
#include "platform/render/Camera.h"
#include "recognition/DetectManager.h"
#include "recognition/RgbOcclusionChecker.h"
#include "recognition/RgbOcclusionProvider.h"
#include "sdk/ARCameraImageBytes.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "session/AngleYawJudger.h"
#include "session/LocalTimeText.h"
#include "session/QuorApi.h"
#include "session/QuorParam.h"
#include "session/TrevaneDataProvider.h"
#include "ui/FPSCounter.h"
#include "ui/UIDebug.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "world/ClickMethodControl.h"
#include "world/DangerAreaChecker.h"
#include "world/ObjectVisibleControl.h"
#include "world/ResourceManager.h"
#include "world/YawJudgerVisibleControl.h"

using platform::engine::Engine;
using Virelia::Trevane::SlamSessionStatus;
using Virelia::Trevane::TrevaneDataProvider;

namespace {

SlamSessionStatus SlamStatus() {
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  return provider ? provider->GetStatus() : SlamSessionStatus::None;
}

float Now() {
  return static_cast<float>(Engine::Current().clock().time());
}

float FrameTime() {
  return Engine::Current().clock().deltaTime();
}

void SetFarClip(platform::engine::SceneObject* object, float distance) {
  if (object == nullptr) return;
  if (auto* camera = object->GetComponent<platform::render::Camera>()) camera->farClipPlane = distance;
}

}  // namespace

VireSessionManager::VireSessionManager() {
  closeAndroidErrorTime = kDefaultErrorCloseTime;
}

void VireSessionManager::ResetStatics() {
  uploadTimestamps = 0;
  slamPoseWhenAlign = OrvaneARSDK::Pose::identity();
  vpsPoseWhenAlign = Posed{};
  slam_index = 0;
  session_enabled = false;
  slam_retracking_ = false;
  m_UserID = "123";
  m_QuorApi = nullptr;
  {
    std::lock_guard lock(maskInfoMutex);
    maskInfo = {};
  }
  maskInfoComplete = false;
  errorTime = 0;
  fireError10 = false;
  fireError1 = false;
  outMaskBytes.reset();
  outImgBytes.reset();
  m_VpsHasSucceed = false;
  SetVpsProdetectionProcessing(false);
  m_ARCamera_ = {};
  m_VireCamera_ = {};
}

bool VireSessionManager::isServiceAvailable() {
  if (VireSwitch::switchData().forceInVpsArea == 1.0) return true;
  return AndroidBridge::isInServiceArea();
}

bool VireSessionManager::IsGpsReady() {
  if (!PreferenceManager::m_GpsLbsSwitch()) return true;
  auto* provider = Virelia::VxApi::VxApiProvider::Instance();
  if (provider == nullptr) return false;
  const Virelia::VxApi::VxGPSLocation gps = provider->GetGPSPosition();
  return gps.mAccuracy < 40.0f && gps.mLatitude > 0.0;
}

bool VireSessionManager::IsVpsProdetectionProcessing() {
  std::lock_guard lock(prodetectionMutex_);
  return m_IsVpsProdetectionProcessing;
}

void VireSessionManager::SetVpsProdetectionProcessing(bool value) {
  std::lock_guard lock(prodetectionMutex_);
  m_IsVpsProdetectionProcessing = value;
}

bool VireSessionManager::m_PlaceLimit() {
  const auto config = ResourceManager::m_GameConfig;
  const int index = PreferenceManager::m_DefaultQuorServiceIndex;
  if (!config || index < 0 || index >= static_cast<int>(config->QuorServices.size())) return false;
  return config->QuorServices[static_cast<std::size_t>(index)].placelimit;
}

// --- Creation ---------------------------------------------------------------------------------------------

void VireSessionManager::Awake() {
  _instance = platform::engine::Handle<VireSessionManager>(this);
  RegisterMethod("StartError1", &VireSessionManager::StartError1);
  RegisterMethod("StartError10", &VireSessionManager::StartError10);

  VireLog::m_UseLog = VireSwitch::switchData().vireLog == 1;
  if (VireLog::m_UseLog) {
    logFolder_ = Engine::Current().resources().persistentDataPath().string();
    logHandlerId_ = platform::engine::EngineLog::Global().Subscribe(
        [this](const std::string& message, const std::string& stackTrace, platform::engine::LogType type) {
          HandleLog(message, stackTrace, type);
        });
  }
  VireLog::Log("VireSessionManager Awake time: " + Virelia::Trevane::LocalTimeText());

  RgbOcclusionChecker::callback = [](bool inRange) {
    VireSessionManager* manager = Instance();
    if (manager == nullptr || manager->SessionStatus() != VireSessionStatus::Tracking) return;
    if (!PreferenceManager::m_autoCheckRgbOcclusion || !inRange) return;
    RgbOcclusionProvider::checkRgbOcclusionInRange = true;
    if (!PreferenceManager::checkRgbOcclusionConfig) {
      if (RgbOcclusionProvider* provider = RgbOcclusionProvider::Instance())
        provider->StartCheckRGBOcclusion();
    }
  };
  StaticEventCall::UIDebugLogCall = [](const std::string& msg) {
    if (UIDebug* debug = UIDebug::Instance()) debug->Log(msg);
  };
  ObjectVisibleControl::callback = [](bool inRange, const std::string& type) {
    DetectManager::Instance()->Check(inRange, type);
  };
  YawJudgerVisibleControl::callback = [] {
    if (AngleYawJudger* judger = AngleYawJudger::Instance()) judger->update();
  };
  StaticEventCall::UIMessageBoxCall = [](const std::string& msg) {
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->ShowMessageBox(UIMessageBox::Type::Normal, msg, nullptr);
  };
  StaticEventCall::OnClickCall = [](const std::string& method, const std::string& args,
                                    platform::engine::SceneObject* clicked) {
    VireLog::Log("StaticEventCall.OnClickCall method: " + method + " args: " + args);
    ClickMethodControl::OnClick(method, args, clicked);
  };
  DangerAreaChecker::callback = [](bool inDanger) {
    if (VireSessionManager* manager = Instance()) manager->OnDangerAreaChecked(inDanger);
  };

  if (AndroidModelManager* copier = AndroidModelManager::Instance()) copier->CopyFileAsyncOnAndroid();
  PreferenceManager::InitNoise();
  _sessionStatus = VireSessionStatus::None;

  const float farClip = VireSwitch::switchData().farClippingPlane;
  m_ARCamera_ = platform::engine::SceneObject::Find("ARCamera");
  SetFarClip(m_ARCamera_.get(), farClip);
  m_VireCamera_ = platform::engine::SceneObject::Find("VireCamera");
  SetFarClip(m_VireCamera_.get(), farClip);
  if (!m_ARCamera_ || !m_VireCamera_)
    VireLog::LogError("VireSessionManager Awake error: the scene lacks \"ARCamera\" or \"VireCamera\"");

  m_QuorApi = QuorApi::Instance();
  if (ResourceManager* resources = ResourceManager::Instance()) resources->LoadConfig();
  QuorParam::SetData();
  const int service = VireSwitch::switchData().vpsService;
  if (service >= 0 && service <= 2) PreferenceManager::m_DefaultQuorServiceIndex = service;
  if (VireSwitch::switchData().showFps == 1) gameObject().AddComponent<::FPSCounter>();
  if (ResourceManager* resources = ResourceManager::Instance()) {
    resources->LoadMaterials();
    resources->LoadAtlas();
  }
  if (UIDebug* debug = UIDebug::Instance()) debug->Log("init uidebug panel.");

  slam_retracking_ = false;
  slam_index = 0;
  const std::string stored = Engine::Current().settings().GetString(kSlamIndexKey, "");
  std::int32_t parsed = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), parsed);
  if (ec == std::errc() && end == stored.data() + stored.size() && !stored.empty()) slam_index = parsed;
  AddSlamIndex();
  outMaskBytes.reset();
  outImgBytes.reset();
}

void VireSessionManager::Start() {
  deviceChangeId_ = Common::DeviceChanged::OnDeviceChange.Subscribe(
      [](int width, int height) { OrvaneARSDK::ARSession::SetDisplayGeometry(width, height); });
  auto& permissions = Engine::Current().permissions();
  if (!permissions.HasUserAuthorizedPermission(platform::engine::Permissions::FineLocation))
    permissions.RequestUserPermission(platform::engine::Permissions::FineLocation);
  StartRoutine(ReleaseAtEndOfFrame());
}

void VireSessionManager::OnDestroy() {
  try {
    if (logHandlerId_ != 0) platform::engine::EngineLog::Global().Unsubscribe(logHandlerId_);
    logHandlerId_ = 0;
    if (deviceChangeId_ != 0) Common::DeviceChanged::OnDeviceChange.Unsubscribe(deviceChangeId_);
    deviceChangeId_ = 0;
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("VireSessionManager OnDestroy error:") + e.what());
  }
  for (auto& [key, entry] : ARCameraImageDataDic_) {
    entry->bytes.reset();
    entry->block_.reset();
  }
  for (auto& [key, entry] : ARCameraHDImageDataDic_) {
    entry->bytes.reset();
    entry->block_.reset();
  }
  if (_instance.get() == this) _instance = {};
}

void VireSessionManager::AddSlamIndex() {
  ++slam_index;
  VireLog::Log("save slam_index: " + std::to_string(slam_index));
  Engine::Current().settings().SetString(kSlamIndexKey, std::to_string(slam_index));
}

// --- Per frame --------------------------------------------------------------------------------------------

void VireSessionManager::Update() {
  if (!has_start_session) {
    if (Engine::Current().permissions().HasUserAuthorizedPermission(
            platform::engine::Permissions::FineLocation)) {
      StartSession();
      has_start_session = true;
    }
    return;
  }
  CheckAndroidErrorCode(closeAndroidErrorTime);
  checkAlertDangerous();
  checkSlamSessionStatus();
  checkWorldInfoListCoverBox();
}

platform::engine::Routine VireSessionManager::ReleaseAtEndOfFrame() {
  while (true) {
    co_await platform::engine::EndOfFrame{};
    ReleaseCameraImageBytesDic(kImageCacheSize);
  }
}

void VireSessionManager::StartSession() {
  if (auto* provider = Virelia::VxApi::VxApiProvider::Instance()) {
    provider->startVxSniffer();
  } else {
    VireLog::LogError("VireSessionManager StartSession error: no location-service provider");
  }
  StartRoutine(ReadyRoutine());
  OnLoginSuccess();
}

platform::engine::Routine VireSessionManager::ReadyRoutine() {
  co_await platform::engine::EndOfFrame{};
  co_await platform::engine::WaitForSeconds{1.0f};
  co_await platform::engine::WaitUntil{[this] { return IsReadyToDoPositioning(); }};
  _sessionStatus = VireSessionStatus::Ready;
  VireLog::Log("VireSessionManager SessionStatus: Ready");
}

namespace {

// The main screen is shown through its published instance; while the screen's component is not in the
// tree yet there is nothing to show.
template <class Lobby>
void ShowLobby() {
  if constexpr (requires { Lobby::Instance()->Show(); }) {
    if (auto* lobby = Lobby::Instance()) lobby->Show();
  }
}

}  // namespace

void VireSessionManager::OnLoginSuccess() {
  VireLog::Log("VireSessionManager OnLoginSuccess");
  ShowLobby<UILobby>();
}

bool VireSessionManager::IsReadyToDoPositioning() {
  if (judgeReadyToDoPositioningTimer > 0) {
    judgeReadyToDoPositioningTimer -= FrameTime();
    return false;
  }
  judgeReadyToDoPositioningTimer = kReadyTestInterval;

  const OrvaneARSDK::Pose pose = OrvaneARSDK::ARFrame::GetPose();
  auto* location = Virelia::VxApi::VxApiProvider::Instance();
  if (location == nullptr) {
    if (!loggedNoLocationProvider_)
      VireLog::LogError("VireSessionManager IsReadyToDoPositioning error: no location-service provider");
    loggedNoLocationProvider_ = true;
    return false;
  }
  const Virelia::VxApi::VxLbsEvent lbs = location->GetLbs();
  const SlamSessionStatus slam = SlamStatus();

  if (onFireError && slam == SlamSessionStatus::Tracking) {
    AndroidBridge::fireErrors(11);
    onFireError = false;
  }
  if (slam != SlamSessionStatus::Tracking) {
    VireLog::Log(
        "IsReadyToDoPositioning Return False: data_provider.GetStatus() != SlamSessionStatus.Tracking");
    AndroidBridge::fireErrors(1);
    onFireError = true;
    return false;
  }
  // The engine's equality (within its float tolerance): a pose that never left the origin.
  if (pose.position == platform::engine::Vector3::zero() &&
      pose.rotation == platform::engine::Quaternion::identity()) {
    VireLog::Log("IsReadyToDoPositioning Return False: slam pose is the origin with identity rotation");
    return false;
  }
  if (IsGpsReady() || (lbs.mGPScount > 10 && lbs.mLBScount > 3)) {
    VireLog::Log("IsReadyToDoPositioning Return True");
    return true;
  }
  VireLog::Log("IsReadyToDoPositioning Return False: !IsGpsReady; lbs.mGPScount: " +
               std::to_string(lbs.mGPScount) + " lbs.mLBScount: " + std::to_string(lbs.mLBScount));
  if (lbs.mGPScount > 4 && lbs.mGPScount != gpsCountFlag) {
    gpsCountFlag = lbs.mGPScount;
    AndroidBridge::fireErrors(9);
    Notice(kGpsWeakNotice);
  }
  return false;
}

void VireSessionManager::MunualVpsRequest(Virelia::QuorModule::RequestType type) {
  VireLog::Log("VireSessionManager MunualVpsRequest refused: localisation requests are not available (type " +
               std::to_string(static_cast<int>(type)) + ")");
}

void VireSessionManager::Notice(const std::string& text) {
  VireLog::Log("VireSessionManager notice: " + text);
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(text, 3.0f);
}

void VireSessionManager::checkSlamSessionStatus() {
  if (TrevaneDataProvider::Instance() == nullptr) return;
  const SlamSessionStatus slam = SlamStatus();
  if (slam == SlamSessionStatus::LostTracking) {
    if (_sessionStatus != VireSessionStatus::Tracking) return;
    _sessionStatus = VireSessionStatus::LostTracking;
    AndroidBridge::fireErrors(1);
    onFireError = true;
    Notice(kSlamLostNotice);
  } else if (slam == SlamSessionStatus::Tracking) {
    if (onFireError) {
      AndroidBridge::fireErrors(11);
      onFireError = false;
    }
    if (_sessionStatus == VireSessionStatus::LostTracking) {
      slam_retracking_ = true;
      _sessionStatus = VireSessionStatus::Ready;
      Notice(kSlamTrackingNotice);
    }
  }
}

// --- Host errors 1 and 10 ---------------------------------------------------------------------------------

void VireSessionManager::SetError1() {
  CloseError10();
  if (_sessionStatus == VireSessionStatus::Tracking) return;
  Invoke("StartError1", kErrorRaiseDelay);
  errorTime = Now();
}

void VireSessionManager::SetError10() {
  CloseError1();
  if (_sessionStatus == VireSessionStatus::Tracking) return;
  Invoke("StartError10", kErrorRaiseDelay);
  errorTime = Now();
}

void VireSessionManager::StartError1() {
  if (fireError1) return;
  AndroidBridge::fireErrors(1);
  fireError1 = true;
}

void VireSessionManager::StartError10() {
  if (fireError10) return;
  AndroidBridge::fireErrors(10);
  fireError10 = true;
}

void VireSessionManager::CloseError1() {
  if (!fireError1) return;
  AndroidBridge::fireErrors(11);
  fireError1 = false;
}

void VireSessionManager::CloseError10() {
  if (!fireError10) return;
  AndroidBridge::fireErrors(15);
  fireError10 = false;
}

void VireSessionManager::CheckAndroidErrorCode(float delay) {
  if (Now() - errorTime < delay) return;
  CloseError1();
  CloseError10();
  closeAndroidErrorTime = kDefaultErrorCloseTime;
}

void VireSessionManager::CloseAndroidErrorCode() {
  CloseError1();
  CloseError10();
  closeAndroidErrorTime = kDefaultErrorCloseTime;
}

// --- Danger alert -----------------------------------------------------------------------------------------

void VireSessionManager::ShowAlertDangerous() {
  m_alertDangerousTimer = 0;
  m_needToHideDangerous = false;
  m_alertDangerousActive = true;
  AndroidBridge::alertDangerous(0, kDangerText);
}

void VireSessionManager::HideAlertDangerous() {
  m_needToHideDangerous = true;
}

void VireSessionManager::HandleLog(const std::string& message, const std::string& stackTrace,
                                   platform::engine::LogType type) {
  using platform::engine::LogType;
  const char* file = nullptr;
  switch (type) {
    case LogType::Log:
      file = "/log.txt";
      break;
    case LogType::Error:
      file = "/error.txt";
      break;
    case LogType::Exception:
      file = "/exception.txt";
      break;
    case LogType::Assert:
      file = "/assert.txt";
      break;
    case LogType::Warning:
      return;
  }
  if (file == nullptr) return;
  // Seconds precision: the entry stamp drops the hundredths of the log-line time text.
  std::string time = Virelia::Trevane::LocalTimeText();
  if (time.size() > 3) time.resize(time.size() - 3);
  std::lock_guard lock(logFileMutex_);
  std::ofstream out(logFolder_ + file, std::ios::app);
  out << "log (" << time << ") ==> " << message << "\n"
      << "trace ==>" << stackTrace << "\n";
}

void VireSessionManager::OnDangerAreaChecked(bool inDanger) {
  VireLog::Log(std::string("VireSession Manager DangerAreaChecker.callback: ") +
               (inDanger ? "True" : "False"));
  if (inDanger) {
    ShowAlertDangerous();
  } else {
    m_needToHideDangerous = true;
  }
}

void VireSessionManager::checkAlertDangerous() {
  if (!m_alertDangerousActive) return;
  m_alertDangerousTimer += FrameTime();
  if (m_alertDangerousTimer >= kDangerMinSeconds && m_needToHideDangerous) {
    m_alertDangerousActive = false;
    m_alertDangerousTimer = 0;
    AndroidBridge::alertDangerous(1, "");
  }
}

// --- Camera frames ----------------------------------------------------------------------------------------

VireSessionManager::Yuv420Planes VireSessionManager::PlanesOf(const OrvaneARSDK::ARCameraImageBytes& image) {
  return {image.Width(),      image.Height(),        image.Y(),          image.U(), image.V(),
          image.YRowStride(), image.UVPixelStride(), image.UVRowStride()};
}

std::optional<std::vector<std::uint8_t>> VireSessionManager::CopyYuv420(const Yuv420Planes& image) {
  const std::int32_t width = image.width;
  const std::int32_t height = image.height;
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) return std::nullopt;
  if (image.y == nullptr || image.u == nullptr || image.v == nullptr) return std::nullopt;
  if (image.yRowStride < width) return std::nullopt;
  const int pixelStride = image.uvPixelStride;
  if (pixelStride != 1 && pixelStride != 2) return std::nullopt;
  const std::int32_t chromaWidth = width / 2;
  const std::int32_t chromaRows = height / 2;
  if (image.uvRowStride < (pixelStride == 2 ? width : chromaWidth)) return std::nullopt;

  const std::size_t ySize = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> out(ySize + ySize / 2);
  for (std::int32_t row = 0; row < height; ++row)
    std::memcpy(out.data() + static_cast<std::size_t>(row) * width,
                image.y + static_cast<std::ptrdiff_t>(row) * image.yRowStride, width);
  std::uint8_t* chroma = out.data() + ySize;
  if (pixelStride == 2) {
    // Interleaved chroma: the plane starts at whichever of U and V comes first, as the engine holds it.
    const std::uint8_t* first = std::min(image.u, image.v);
    const std::uint8_t* second = std::max(image.u, image.v);
    for (std::int32_t row = 0; row < chromaRows; ++row) {
      const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(row) * image.uvRowStride;
      std::uint8_t* dst = chroma + static_cast<std::size_t>(row) * width;
      if (second == first + 1) {
        // V0 U0 V1 U1 ...: one run of `width` bytes (its last byte is the last U/V sample of the row).
        std::memcpy(dst, first + offset, width);
      } else {
        for (std::int32_t col = 0; col < chromaWidth; ++col) {
          dst[2 * col] = first[offset + 2 * col];
          dst[2 * col + 1] = second[offset + 2 * col];
        }
      }
    }
  } else {
    // Separate planes: interleave them V first, the engine's own chroma order.
    for (std::int32_t row = 0; row < chromaRows; ++row) {
      const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(row) * image.uvRowStride;
      std::uint8_t* dst = chroma + static_cast<std::size_t>(row) * width;
      for (std::int32_t col = 0; col < chromaWidth; ++col) {
        dst[2 * col] = image.v[offset + col];
        dst[2 * col + 1] = image.u[offset + col];
      }
    }
  }
  return out;
}

std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::AcquireCameraImageBytes() {
  return Acquire(ARCameraImageDataDic_, false);
}

std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::AcquireCameraHDImageBytes() {
  return Acquire(ARCameraHDImageDataDic_, true);
}

std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::Acquire(ImageCache& cache,
                                                                                   bool hd) {
  if (SlamStatus() != SlamSessionStatus::Tracking) {
    VireLog::LogError(hd ? "VireSessionManager AcquireCameraHDImageBytes ARFrame.GetTrackingState() != "
                           "ARTrackable.TrackingState.TRACKING"
                         : "VireSessionManager AcquireCameraImageBytes ARFrame.GetTrackingState() != "
                           "ARTrackable.TrackingState.TRACKING");
    return nullptr;
  }
  const std::int64_t key = OrvaneARSDK::ARFrame::GetTimestampNs();
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  std::unique_ptr<OrvaneARSDK::ARCameraImageBytes> image =
      hd ? OrvaneARSDK::ARFrame::AcquireCameraHDImageBytes()
         : OrvaneARSDK::ARFrame::AcquireCameraImageBytes();
  const char* unavailable = hd ? "image1440 is not Available" : "image640 is not Available";
  if (!image || !image->IsAvailable()) {
    VireLog::LogError(unavailable);
    return nullptr;
  }
  std::optional<std::vector<std::uint8_t>> bytes = CopyYuv420(PlanesOf(*image));
  const std::int32_t width = image->Width();
  const std::int32_t height = image->Height();
  image->Dispose();
  if (!bytes) {
    // A plane layout this copy cannot read counts as a frame that is not there.
    VireLog::LogError(std::string(unavailable) + ": unreadable plane layout " + std::to_string(width) + "x" +
                      std::to_string(height));
    return nullptr;
  }
  auto entry = std::make_shared<ARCameraImageData>();
  entry->width = width;
  entry->height = height;
  entry->length_ = bytes->size();
  entry->block_ = std::make_unique<std::uint8_t[]>(entry->length_);
  std::memcpy(entry->block_.get(), bytes->data(), entry->length_);
  entry->bytes = std::move(bytes);
  cache.emplace(key, entry);
  return entry;
}

void VireSessionManager::ReleaseCameraImageBytesDic(int maxCount) {
  for (ImageCache* cache : {&ARCameraImageDataDic_, &ARCameraHDImageDataDic_}) {
    if (static_cast<int>(cache->size()) <= maxCount) continue;
    auto oldest = cache->begin();  // the smallest time stamp
    oldest->second->block_.reset();
    oldest->second->bytes.reset();
    cache->erase(oldest);
  }
}
