/*
 * Runs the AR session from start-up to a scene aligned with the real world. Awake wires the
 * callbacks and loads the settings; Update waits for the location permission, starts the session
 * once and afterwards runs the error, danger, tracking and world checks each frame. A scan passes
 * the checks in MunualVpsRequest and perhaps a pre-check, is sent by
 * GetVpsLocalizationDataBySingleJpg, and comes back to OnGetVpsCompleted, which aligns the scene
 * and sets the status to Tracking. The pose and time stamp of the sent frame wait in shared fields
 * in between. Camera frames are copied into two small caches keyed by time stamp, whose storage is
 * used again for later frames.
 */
#include "session/VireSessionManager.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <utility>

#include "foundation/AndroidBridge.h"
#include "foundation/AndroidModelManager.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/DeviceChanged.h"
#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/Resources.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Transform.h"
#include "platform/io/NumberText.h"
#include "platform/render/Camera.h"
#include "recognition/DetectManager.h"
#include "recognition/RgbOcclusionChecker.h"
#include "recognition/RgbOcclusionProvider.h"
#include "sdk/ARCameraImageBytes.h"
#include "sdk/ARCameraImageRead.h"
#include "sdk/ARFrame.h"
#include "sdk/ARPointCloud.h"
#include "sdk/ARSession.h"
#include "session/AngleYawJudger.h"
#include "session/LODVPSPredetecionProvider.h"
#include "session/LocalTimeText.h"
#include "session/QUORSemanticProvider.h"
#include "session/QuorApi.h"
#include "session/QuorParam.h"
#include "session/TrevaneCoupling.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "session/VireliaUtil.h"
#include "ui/FPSCounter.h"
#include "ui/MessageCode.h"
#include "ui/UIButtons.h"
#include "ui/UIDebug.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "world/ClickMethodControl.h"
#include "world/DangerAreaChecker.h"
#include "world/ObjectVisibleControl.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"
#include "world/YawJudgerVisibleControl.h"

using platform::engine::Engine;
using Virelia::Trevane::SlamSessionStatus;
using Virelia::Trevane::TrevaneDataProvider;

namespace {

float Now() {
  return static_cast<float>(Engine::Current().clock().time());
}

float FrameTime() {
  return Engine::Current().clock().deltaTime();
}

// A missing object or one without a camera is passed over, so Awake can call this before it
// reports that a camera is missing.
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
  m_UserID = kInitialUserID;
  m_QuorApi = nullptr;
  {
    // The mask information has its own mutex, so it is emptied under that lock; the braces release
    // it before the remaining values are reset.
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
  _instance = {};
}

bool VireSessionManager::isServiceAvailable() {
  // A switch value of exactly 1.0 answers without asking the host; with any other value the host
  // decides at each call.
  if (VireSwitch::switchData().forceInVpsArea == 1.0) return true;
  return AndroidBridge::isInServiceArea();
}

bool VireSessionManager::IsGpsReady() {
  // With the GPS switch off, positioning counts as ready without a fix. Otherwise there must be a
  // provider, an accuracy value strictly below 40 and a latitude above zero: 39.9 passes, 40 does
  // not.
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
  // The chosen index may lie outside the loaded service list. Such an index, like a missing
  // configuration, reads as no place limit instead of reaching past the end of the list.
  if (!config || index < 0 || index >= static_cast<int>(config->QuorServices.size())) return false;
  return config->QuorServices[static_cast<std::size_t>(index)].placelimit;
}

// --- Creation ---------------------------------------------------------------------------------------------

void VireSessionManager::Awake() {
  _instance = platform::engine::Handle<VireSessionManager>(this);
  // SetError1 and SetError10 start these two by name through Invoke, so the names registered here
  // must match the strings used there.
  RegisterMethod("StartError1", &VireSessionManager::StartError1);
  RegisterMethod("StartError10", &VireSessionManager::StartError10);

  VireLog::m_UseLog = VireSwitch::switchData().vireLog == 1;
  if (VireLog::m_UseLog) {
    // The folder must be known before the subscription below, because HandleLog builds its file
    // path from it and may be called as soon as it is subscribed.
    logFolder_ = Engine::Current().resources().persistentDataPath().string();
    logHandlerId_ = platform::engine::EngineLog::Global().Subscribe(
        [this](const std::string& message, const std::string& stackTrace, platform::engine::LogType type) {
          HandleLog(message, stackTrace, type);
        });
  }
  VireLog::Log("VireSessionManager Awake time: " + Virelia::Trevane::LocalTimeText());

  // An in-range report counts only while Tracking and with the automatic check switched on. The
  // in-range flag is then set in either case, but the check itself is started only if
  // checkRgbOcclusionConfig is not already set.
  RgbOcclusionChecker::callback = [](bool inRange) {
    if (!IsTracking()) return;
    if (!PreferenceManager::m_autoCheckRgbOcclusion || !inRange) return;
    RgbOcclusionProvider::checkRgbOcclusionInRange = true;
    if (!PreferenceManager::checkRgbOcclusionConfig) {
      if (RgbOcclusionProvider* provider = RgbOcclusionProvider::Instance())
        provider->StartCheckRGBOcclusion();
    }
  };
  // The panel is looked up at each call instead of being captured, so text that arrives while
  // there is no panel is dropped and no pointer to an old panel is kept.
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

  // One distance serves two purposes: it limits what both cameras draw, and as visible_range it is
  // the range handed to the world check, so objects are looked for as far out as they can be seen.
  const float farClip = VireSwitch::switchData().farClippingPlane;
  m_ARCamera_ = platform::engine::SceneObject::Find("ARCamera");
  SetFarClip(m_ARCamera_.get(), farClip);
  m_VireCamera_ = platform::engine::SceneObject::Find("VireCamera");
  SetFarClip(m_VireCamera_.get(), farClip);
  WorldControl::visible_range = farClip;
  if (!m_ARCamera_ || !m_VireCamera_)
    VireLog::LogError("VireSessionManager Awake error: the scene lacks \"ARCamera\" or \"VireCamera\"");

  m_QuorApi = QuorApi::Instance();
  if (ResourceManager* resources = ResourceManager::Instance()) resources->LoadConfig();
  QuorParam::SetData();
  const int service = VireSwitch::switchData().vpsService;
  // Only 0, 1 and 2 replace the default service; any other setting leaves the index as it is.
  if (service >= 0 && service <= 2) PreferenceManager::m_DefaultQuorServiceIndex = service;
  if (VireSwitch::switchData().showFps == 1) gameObject().AddComponent<::FPSCounter>();
  if (ResourceManager* resources = ResourceManager::Instance()) {
    resources->LoadMaterials();
    resources->LoadAtlas();
  }
  if (UIDebug* debug = UIDebug::Instance()) debug->Log("init uidebug panel.");

  slam_retracking_ = false;
  slam_index = 0;
  // Text that is missing or is not a number leaves the index at 0, and AddSlamIndex then makes it
  // 1. A stored 7 becomes 8, so this run's requests carry a number of their own.
  if (const auto stored =
          platform::io::NumberText::ParseInt(Engine::Current().settings().GetString(kSlamIndexKey, "")))
    slam_index = *stored;
  AddSlamIndex();
  // A mask or picture left by an earlier pre-check would otherwise go out with the first scan of
  // this session.
  outMaskBytes.reset();
  outImgBytes.reset();
}

void VireSessionManager::Start() {
  deviceChangeId_ = Common::DeviceChanged::OnDeviceChange.Subscribe(
      [](int width, int height) { OrvaneARSDK::ARSession::SetDisplayGeometry(width, height); });
  // The answer to the permission request is not awaited here. Update polls for it and starts the
  // session in the first frame that finds it granted, however long the user takes.
  auto& permissions = Engine::Current().permissions();
  if (!permissions.HasUserAuthorizedPermission(platform::engine::Permissions::FineLocation))
    permissions.RequestUserPermission(platform::engine::Permissions::FineLocation);
  StartRoutine(ReleaseAtEndOfFrame());
}

void VireSessionManager::OnDestroy() {
  try {
    // The log handler captures this, so it must be removed before the object goes. An exception on
    // the way is logged, so that the image storage below is still freed.
    if (logHandlerId_ != 0) platform::engine::EngineLog::Global().Unsubscribe(logHandlerId_);
    logHandlerId_ = 0;
    if (deviceChangeId_ != 0) Common::DeviceChanged::OnDeviceChange.Unsubscribe(deviceChangeId_);
    deviceChangeId_ = 0;
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("VireSessionManager OnDestroy error:") + e.what());
  }
  // Consumers may still share these entries. Dropping the bytes frees the large buffers now, and a
  // consumer that looks later finds an entry without bytes.
  for (auto& [key, entry] : ARCameraImageDataDic_) {
    entry->bytes.reset();
  }
  for (auto& [key, entry] : ARCameraHDImageDataDic_) {
    entry->bytes.reset();
  }
  // Another manager may have put itself into the handle meanwhile, so only this object's own
  // registration is cleared.
  if (_instance.get() == this) _instance = {};
}

// Called once in Awake and again before the first request after tracking was lost and regained.
// The new value is stored at once, so the next run counts on from it.
void VireSessionManager::AddSlamIndex() {
  ++slam_index;
  VireLog::Log("save slam_index: " + std::to_string(slam_index));
  Engine::Current().settings().SetString(kSlamIndexKey, std::to_string(slam_index));
}

// --- Per frame --------------------------------------------------------------------------------------------

void VireSessionManager::Update() {
  // Until the permission is there nothing else runs, and the frame that starts the session also
  // returns early. The regular checks begin one frame later.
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
    // Trimming waits for the end of the frame, so a camera image fetched during the frame's
    // updates is not dropped while those updates still work with it.
    co_await platform::engine::EndOfFrame{};
    ReleaseCameraImageBytesDic(kImageCacheSize);
  }
}

void VireSessionManager::StartSession() {
  // A missing location service is reported but does not stop the start: the main screen still
  // appears. IsReadyToDoPositioning then keeps answering false, so the status does not get to
  // Ready.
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
  // The condition limits its own tests with a timer, so polling it costs little. Until Ready is
  // set below, MunualVpsRequest refuses scans.
  co_await platform::engine::WaitUntil{[this] { return IsReadyToDoPositioning(); }};
  _sessionStatus = VireSessionStatus::Ready;
  VireLog::Log("VireSessionManager SessionStatus: Ready");
}

void VireSessionManager::OnLoginSuccess() {
  VireLog::Log("VireSessionManager OnLoginSuccess");
  // The main screen is made from its template on first use; without a template there is nothing to show.
  if (UILobby* lobby = UILobby::Instance()) lobby->Show();
}

bool VireSessionManager::IsReadyToDoPositioning() {
  // While the timer runs the answer is false without looking at anything. It is restarted before
  // the test, so each failed test is followed by a wait of kReadyTestInterval seconds.
  if (judgeReadyToDoPositioningTimer > 0) {
    judgeReadyToDoPositioningTimer -= FrameTime();
    return false;
  }
  judgeReadyToDoPositioningTimer = kReadyTestInterval;

  const OrvaneARSDK::Pose pose = OrvaneARSDK::ARFrame::GetPose();
  auto* location = Virelia::VxApi::VxApiProvider::Instance();
  if (location == nullptr) {
    // The test repeats for as long as the provider is missing; the flag keeps that to a single
    // error in the log.
    if (!loggedNoLocationProvider_)
      VireLog::LogError("VireSessionManager IsReadyToDoPositioning error: no location-service provider");
    loggedNoLocationProvider_ = true;
    return false;
  }
  const Virelia::VxApi::VxLbsEvent lbs = location->GetLbs();
  const SlamSessionStatus slam = TrevaneDataProvider::CurrentStatus();

  // onFireError remembers that error 1 went to the host, and code 11 takes it back once when
  // tracking is seen again. checkSlamSessionStatus uses the same flag, so whichever of the two
  // notices first sends the code and the other stays silent.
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
  // High event counts can stand in for a ready GPS: an mGPScount of 11 with an mLBScount of 4
  // passes, while 10 with 4 does not.
  if (IsGpsReady() || (lbs.mGPScount > 10 && lbs.mLBScount > 3)) {
    VireLog::Log("IsReadyToDoPositioning Return True");
    return true;
  }
  VireLog::Log("IsReadyToDoPositioning Return False: !IsGpsReady; lbs.mGPScount: " +
               std::to_string(lbs.mGPScount) + " lbs.mLBScount: " + std::to_string(lbs.mLBScount));
  // The weak-GPS notice starts at a count of 5 and repeats only after the count has changed. Once
  // shown for 5, another failed test at 5 is silent, and one at 6 shows it again.
  if (lbs.mGPScount > 4 && lbs.mGPScount != gpsCountFlag) {
    gpsCountFlag = lbs.mGPScount;
    AndroidBridge::fireErrors(9);
    Notice(kGpsWeakNotice);
  }
  return false;
}

void VireSessionManager::Notice(const std::string& text) {
  VireLog::Log("VireSessionManager notice: " + text);
  // Without a message box the text still reaches the log above.
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(text, 3.0f);
}

void VireSessionManager::checkSlamSessionStatus() {
  if (TrevaneDataProvider::Instance() == nullptr) return;
  const SlamSessionStatus slam = TrevaneDataProvider::CurrentStatus();
  if (slam == SlamSessionStatus::LostTracking) {
    // A loss is reported only if the session was Tracking. The status set below makes the
    // following frames return here, so the host and the user are told once per loss.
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
      // Regained tracking leads back to Ready, not to Tracking: a new localisation answer has to
      // arrive first. The flag makes the next request raise slam_index before it is sent.
      slam_retracking_ = true;
      _sessionStatus = VireSessionStatus::Ready;
      Notice(kSlamTrackingNotice);
    }
  }
}

// --- Host errors 1 and 10 ---------------------------------------------------------------------------------

void VireSessionManager::SetError1() {
  // Errors 1 and 10 exclude each other, so asking for one closes the other first, and that happens
  // even while Tracking, when no new error is raised. The error comes up after kErrorRaiseDelay,
  // but errorTime is taken now, so the delay counts towards the time after which it is closed.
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

void VireSessionManager::RaiseHostError(HostError error) {
  // A reference to the flag of the error in question, so setting it below marks that error as
  // open. A repeat of an open error does not reach the host again.
  bool& raised = error == HostError::One ? fireError1 : fireError10;
  if (raised) return;
  AndroidBridge::fireErrors(error == HostError::One ? 1 : 10);
  raised = true;
}

void VireSessionManager::CloseHostError(HostError error) {
  bool& raised = error == HostError::One ? fireError1 : fireError10;
  // Closing an error that is not open sends nothing. For an open one the host gets the matching
  // end code: 11 for error 1, 15 for error 10.
  if (!raised) return;
  AndroidBridge::fireErrors(error == HostError::One ? 11 : 15);
  raised = false;
}

void VireSessionManager::StartError1() {
  RaiseHostError(HostError::One);
}

void VireSessionManager::StartError10() {
  RaiseHostError(HostError::Ten);
}

void VireSessionManager::CloseError1() {
  CloseHostError(HostError::One);
}

void VireSessionManager::CloseError10() {
  CloseHostError(HostError::Ten);
}

void VireSessionManager::CheckAndroidErrorCode(float delay) {
  // Counts from the last time an error was set. With a delay of 5 and an error set at 20 s, it
  // stays open until 25 s. A successful answer passes 0, which closes both errors at once.
  if (Now() - errorTime < delay) return;
  CloseAndroidErrorCode();
}

void VireSessionManager::CloseAndroidErrorCode() {
  CloseError1();
  CloseError10();
  // A closing time chosen by a scan holds for one period; when that is over the default applies
  // again.
  closeAndroidErrorTime = kDefaultErrorCloseTime;
}

// --- Danger alert -----------------------------------------------------------------------------------------

void VireSessionManager::ShowAlertDangerous() {
  // A new alarm restarts the minimum display time and withdraws a pending hide, so someone who
  // steps back into the area keeps seeing the alert.
  m_alertDangerousTimer = 0;
  m_needToHideDangerous = false;
  m_alertDangerousActive = true;
  AndroidBridge::alertDangerous(0, kDangerText);
}

void VireSessionManager::HideAlertDangerous() {
  // This only asks for the hide. checkAlertDangerous carries it out when the minimum time is over,
  // so a short visit to a danger area does not make the alert flash.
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
  // A type the switch does not list arrives here without a file name and is dropped.
  if (file == nullptr) return;
  // Seconds precision: the entry stamp drops the hundredths of the log-line time text.
  std::string time = Virelia::Trevane::LocalTimeText();
  if (time.size() > 3) time.resize(time.size() - 3);
  // The lock keeps the two lines of an entry together when messages arrive from several threads at
  // once. The file is opened for appending and closed again for each entry, so no finished entry
  // waits in this stream's buffer.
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
  // Both conditions must hold. A hide asked for too early waits for the minimum time, and an alert
  // without a hide request stays up however long it has been shown.
  if (m_alertDangerousTimer >= kDangerMinSeconds && m_needToHideDangerous) {
    m_alertDangerousActive = false;
    m_alertDangerousTimer = 0;
    AndroidBridge::alertDangerous(1, "");
  }
}

// --- Camera frames ----------------------------------------------------------------------------------------

VireSessionManager::Yuv420Planes VireSessionManager::PlanesOf(const OrvaneARSDK::ARCameraImageBytes& image) {
  // The planes are pointers into the engine's image, not copies, so the result may be used only
  // while that image is alive. Acquire therefore copies the bytes first and disposes of the image
  // afterwards.
  return {image.Width(),      image.Height(),        image.Y(),          image.U(), image.V(),
          image.YRowStride(), image.UVPixelStride(), image.UVRowStride()};
}

std::optional<std::vector<std::uint8_t>> VireSessionManager::CopyYuv420(const Yuv420Planes& image) {
  std::vector<std::uint8_t> out;
  if (!CopyYuv420Into(image, out)) return std::nullopt;
  return out;
}

// Writes one tightly packed block: all brightness rows, then chroma rows of paired samples at half
// the height. A 640 x 480 image gives 307200 + 153600 = 460800 bytes. The vector is passed in so
// that its storage can serve again.
bool VireSessionManager::CopyYuv420Into(const Yuv420Planes& image, std::vector<std::uint8_t>& out) {
  const std::int32_t width = image.width;
  const std::int32_t height = image.height;
  const int pixelStride = image.uvPixelStride;
  const std::int32_t chromaWidth = width / 2;
  const std::int32_t chromaRows = height / 2;
  // One chroma pair covers 2 x 2 pixels, so both sizes must be even. A stride shorter than the row
  // would make rows overlap: for a width of 640 the chroma stride must be at least 640 with paired
  // samples and 320 with separate planes. A refused image leaves the output empty.
  if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || image.y == nullptr ||
      image.u == nullptr || image.v == nullptr || image.yRowStride < width ||
      (pixelStride != 1 && pixelStride != 2) ||
      image.uvRowStride < (pixelStride == 2 ? width : chromaWidth)) {
    out.clear();
    return false;
  }

  const std::size_t ySize = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Every byte is written below: storage kept from an earlier frame is overwritten as it is, only a larger
  // frame's tail is zeroed first.
  out.resize(ySize + ySize / 2);
  std::uint8_t* chroma = out.data() + ySize;
  const std::uint8_t* firstChroma = std::min(image.u, image.v);
  if (image.yRowStride == width && pixelStride == 2 && image.uvRowStride == width &&
      std::max(image.u, image.v) == firstChroma + 1 && firstChroma == image.y + ySize) {
    // The engine's own NV21 block (unpadded rows, the chroma right after Y) is the cache layout already.
    std::memcpy(out.data(), image.y, out.size());
    return true;
  }
  // Rows without padding go over in one copy. With padding, say a stride of 704 for a width of
  // 640, each row is copied by itself and its last 64 bytes are left out.
  if (image.yRowStride == width) {
    std::memcpy(out.data(), image.y, ySize);
  } else {
    for (std::int32_t row = 0; row < height; ++row)
      std::memcpy(out.data() + static_cast<std::size_t>(row) * width,
                  image.y + static_cast<std::ptrdiff_t>(row) * image.yRowStride, width);
  }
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
        // The two planes are not neighbouring bytes here, so each sample is fetched on its own,
        // two bytes apart, and the plane at the lower address is written first.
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
      // A 640 pixel wide image has 320 samples per row in each plane. Column 0 fills bytes 0 and 1
      // of the output row, column 1 bytes 2 and 3, up to byte 639.
      for (std::int32_t col = 0; col < chromaWidth; ++col) {
        dst[2 * col] = image.v[offset + col];
        dst[2 * col + 1] = image.u[offset + col];
      }
    }
  }
  return true;
}

std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::AcquireCameraImageBytes() {
  return Acquire(ARCameraImageDataDic_, false);
}

std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::AcquireCameraHDImageBytes() {
  return Acquire(ARCameraHDImageDataDic_, true);
}

// The result says whether a frame may be taken at all, while a hit in the cache comes back through
// the last parameter. True with that parameter still null means the caller has to read the frame
// from the engine.
bool VireSessionManager::CanAcquire(const ImageCache& cache, bool hd,
                                    std::shared_ptr<ARCameraImageData>& cached) const {
  if (TrevaneDataProvider::CurrentStatus() != SlamSessionStatus::Tracking) {
    VireLog::LogError(hd ? "VireSessionManager AcquireCameraHDImageBytes ARFrame.GetTrackingState() != "
                           "ARTrackable.TrackingState.TRACKING"
                         : "VireSessionManager AcquireCameraImageBytes ARFrame.GetTrackingState() != "
                           "ARTrackable.TrackingState.TRACKING");
    return false;
  }
  const std::int64_t key = OrvaneARSDK::ARFrame::GetTimestampNs();
  // An entry whose storage went to a newer frame is no hit: the frame is read again.
  if (auto found = cache.find(key); found != cache.end() && found->second->bytes) cached = found->second;
  return true;
}

namespace {
const char* UnavailableText(bool hd) {
  return hd ? "image1440 is not Available" : "image640 is not Available";
}
}  // namespace

// Makes an entry with storage of its own and touches neither the caches nor the spare buffers. The
// deferred HD read uses it for that reason, while Acquire stores its frames through KeepFrame.
std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::CopyOf(
    const OrvaneARSDK::ARCameraImageBytes* image, bool hd) {
  const char* unavailable = UnavailableText(hd);
  if (image == nullptr || !image->IsAvailable()) {
    VireLog::LogError(unavailable);
    return nullptr;
  }
  std::optional<std::vector<std::uint8_t>> bytes = CopyYuv420(PlanesOf(*image));
  const std::int32_t width = image->Width();
  const std::int32_t height = image->Height();
  if (!bytes) {
    // A plane layout this copy cannot read counts as a frame that is not there.
    VireLog::LogError(std::string(unavailable) + ": unreadable plane layout " + std::to_string(width) + "x" +
                      std::to_string(height));
    return nullptr;
  }
  auto entry = std::make_shared<ARCameraImageData>();
  entry->width = width;
  entry->height = height;
  // The length is kept apart from the bytes, so it can still be read after a trim has dropped
  // them.
  entry->length_ = bytes->size();
  entry->bytes = std::move(bytes);
  return entry;
}

// Null stands alike for no tracking, no image, an engine error and an unreadable layout, so
// callers need one test. An entry that is returned can still lose its bytes at a later trim if it
// is held that long.
std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::Acquire(ImageCache& cache,
                                                                                   bool hd) {
  std::shared_ptr<ARCameraImageData> cached;
  if (!CanAcquire(cache, hd, cached)) return nullptr;
  // Asking twice within one camera frame gives the same shared entry, with no second read from the
  // engine.
  if (cached) return cached;
  std::unique_ptr<OrvaneARSDK::ARCameraImageBytes> image;
  try {
    image = hd ? OrvaneARSDK::ARFrame::AcquireCameraHDImageBytes()
               : OrvaneARSDK::ARFrame::AcquireCameraImageBytes();
  } catch (const std::exception& e) {
    // An engine that refuses the image this frame (an SDK error) means there is no frame to hand out.
    VireLog::LogError(std::string(UnavailableText(hd)) + ": " + e.what());
    return nullptr;
  }
  std::shared_ptr<ARCameraImageData> entry;
  if (image == nullptr || !image->IsAvailable()) {
    VireLog::LogError(UnavailableText(hd));
  } else {
    entry = KeepFrame(hd, OrvaneARSDK::ARFrame::GetTimestampNs(), PlanesOf(*image));
  }
  if (image) image->Dispose();
  return entry;
}

void VireSessionManager::ReclaimUnheldStorage(ImageCache& cache, std::int64_t timestamp,
                                              std::vector<std::uint8_t>& spare) {
  // Newest first: the last frame's storage was written a frame ago and is the one most likely still in
  // the processor's cache, so the new copy costs little more than a memcpy into a warm buffer.
  for (auto it = cache.rbegin(); it != cache.rend(); ++it) {
    // Passed over are the frame about to be stored, entries someone else still holds and entries
    // that are already empty. The first one left gives up its storage but stays in the map, where
    // CanAcquire takes it for a miss.
    if (it->first == timestamp || it->second.use_count() != 1 || !it->second->bytes) continue;
    // Entries are handed out and let go on the main thread only (a reader off it gets its own copy), so
    // a count of one here means nobody is reading these bytes.
    spare = std::move(*it->second->bytes);  // an older spare (from the trim) is freed
    // A moved-from vector would still leave the optional filled, and readers test the optional to
    // see whether there are bytes.
    it->second->bytes.reset();
    return;
  }
}

std::shared_ptr<VireSessionManager::ARCameraImageData> VireSessionManager::KeepFrame(
    bool hd, std::int64_t timestamp, const Yuv420Planes& image) {
  ImageCache& cache = hd ? ARCameraHDImageDataDic_ : ARCameraImageDataDic_;
  std::vector<std::uint8_t>& spare = hd ? spareHDImageBytes_ : spareImageBytes_;
  ReclaimUnheldStorage(cache, timestamp, spare);
  // Storage travels from an old entry to the spare and from there into the new frame, so frames of
  // a steady size need no new large allocation. If the copy below fails, this storage is freed on
  // return.
  std::vector<std::uint8_t> bytes = std::exchange(spare, {});
  if (!CopyYuv420Into(image, bytes)) {
    // A plane layout this copy cannot read counts as a frame that is not there.
    VireLog::LogError(std::string(UnavailableText(hd)) + ": unreadable plane layout " +
                      std::to_string(image.width) + "x" + std::to_string(image.height));
    return nullptr;
  }
  auto entry = std::make_shared<ARCameraImageData>();
  entry->width = image.width;
  entry->height = image.height;
  entry->length_ = bytes.size();
  entry->bytes = std::move(bytes);
  cache.insert_or_assign(timestamp, entry);  // replaces an entry of this time stamp whose storage was taken
  return entry;
}

// Splits the HD read in two: the tracking test, the cache lookup and the request to the engine
// happen now, while the plane copy happens when the returned function is called. A null function
// means there is nothing to read.
VireSessionManager::HDImageReadLater VireSessionManager::AcquireCameraHDImageBytesLater() {
  std::shared_ptr<ARCameraImageData> cached;
  if (!CanAcquire(ARCameraHDImageDataDic_, true, cached)) return nullptr;
  if (cached) {
    // The cache drops an entry's bytes on the main thread when it trims: the reader gets its own copy,
    // made now, rather than the cached entry.
    if (!cached->bytes) return nullptr;
    auto own = std::make_shared<ARCameraImageData>();
    own->width = cached->width;
    own->height = cached->height;
    own->length_ = cached->length_;
    own->bytes = cached->bytes;
    // The exchange hands the copy over at the first call; a second call of the same function gets
    // a null frame.
    return [own]() mutable { return HDImageRead{std::exchange(own, nullptr), false}; };
  }
  std::shared_ptr<OrvaneARSDK::ARCameraImageRead> image;
  try {
    image = OrvaneARSDK::ARCameraImageRead::AcquireCameraHDImage();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string(UnavailableText(true)) + ": " + e.what());
    return nullptr;
  }
  return [image] {
    HDImageRead read;
    using Outcome = OrvaneARSDK::ARCameraImageRead::Outcome;
    // The planes are copied inside the callback that Read is given. An ended session is passed on
    // as a flag of its own and is not logged as a missing image, so the caller can tell the two
    // apart.
    const Outcome outcome = image->Read(
        [&read](const OrvaneARSDK::ARCameraImageBytes& planes) { read.frame = CopyOf(&planes, true); });
    if (outcome == Outcome::NoImage) VireLog::LogError(UnavailableText(true));
    read.sessionEnded = outcome == Outcome::SessionEnded;
    return read;
  };
}

void VireSessionManager::ReleaseCameraImageBytesDic(int maxCount) {
  for (const bool hd : {false, true}) {
    ImageCache& cache = hd ? ARCameraHDImageDataDic_ : ARCameraImageDataDic_;
    // A cache of maxCount entries or fewer is left alone. Otherwise one entry goes per call, so a
    // cache that is two over the limit takes two calls to get back to it.
    if (static_cast<int>(cache.size()) <= maxCount) continue;
    auto oldest = cache.begin();  // the smallest time stamp
    ARCameraImageData& entry = *oldest->second;
    // Held by the cache alone, its storage takes the next frame's copy; a consumer that still holds the
    // entry sees its bytes gone, as always.
    if (oldest->second.use_count() == 1 && entry.bytes)
      (hd ? spareHDImageBytes_ : spareImageBytes_) = std::move(*entry.bytes);
    entry.bytes.reset();
    // The erase comes last because `entry` refers to an object that the map element may be the
    // last to own.
    cache.erase(oldest);
  }
}

// --- Localisation requests --------------------------------------------------------------------------------

namespace {

using platform::io::NumberText;
using Virelia::QuorModule::LocalizationData;
using Virelia::QuorModule::LocalizationStatus;
using Virelia::QuorModule::QuorData;
using Virelia::QuorModule::RequestType;

QuorApi* Client() {
  // The stored pointer is null before Awake and after ResetStatics; the shared instance is used
  // then.
  return VireSessionManager::m_QuorApi != nullptr ? VireSessionManager::m_QuorApi : QuorApi::Instance();
}

// The 64-bit integer of a record's text; 0 when there is none or it does not read.
std::int64_t Int64Of(const std::optional<std::string>& text) {
  return text ? NumberText::ParseInt64(*text).value_or(0) : 0;
}

bool HasZeroCoordinate(const LocalizationData& answer) {
  // One coordinate of exactly zero is enough to make the answer count as having no position, even
  // if the other two are filled.
  return answer.UtmPosition.x == 0.0 || answer.UtmPosition.y == 0.0 || answer.UtmPosition.z == 0.0;
}

void DebugLog(const std::string& text) {
  if (UIDebug* debug = UIDebug::Instance()) debug->Log(text);
}

// One step of the answer handling that reaches the host. The host may refuse a call (a strict call that
// fails, a service stopped meanwhile); that is logged, and the rest of the handling (alignment, status,
// coupling) still runs, so that a good answer is never lost to a host message.
template <class Step>
void HostStep(const char* name, Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("VireSessionManager OnGetVpsCompleted ") + name + " error: " + e.what());
  }
}

}  // namespace

void VireSessionManager::ShowWaiting() {
  if (UIButtons* buttons = UIButtons::Instance()) buttons->ShowVpsWaittingUI();
}

void VireSessionManager::HideWaiting() {
  if (UIButtons* buttons = UIButtons::Instance()) buttons->HideVpsWaittingUI();
}

void VireSessionManager::EndWithoutRequest(RequestType type) {
  // A manual scan that ends before anything is sent takes its waiting strip down; an automatic scan leaves
  // it to its own time-out, as it does for a refused pre-detection.
  if (type == RequestType::MunualClick) HideWaiting();
}

void VireSessionManager::MunualVpsRequest(RequestType type) {
  std::string error;
  const SlamSessionStatus slam = TrevaneDataProvider::CurrentStatus();
  const OrvaneARSDK::Pose pose = OrvaneARSDK::ARFrame::GetPose();
  // The chain stops at the first check that fails. A missing service area and a running download
  // are also shown to the user; the other reasons go to the log alone.
  if (!isServiceAvailable()) {
    error = kServiceNotAvailableText;
    Notice(error);
  } else if (slam != SlamSessionStatus::Tracking) {
    error = kSlamNotTrackingText;
  } else if (pose.position.x == 0.0f && pose.position.y == 0.0f && pose.position.z == 0.0f) {
    error = kSlamAtOriginText;
  } else if (Client()->IsInUploadingStatus()) {
    error = kUploadingText;
  } else if (ResourceManager::Instance()->IsloadingResource()) {
    error = kDownloadingText;
    Notice(error);
  } else if (_sessionStatus != VireSessionStatus::Ready && _sessionStatus != VireSessionStatus::Tracking) {
    error = kNotReadyText;
  }
  // Always asked, so that a GPS problem is shown even when an earlier check already stops the request.
  if (!CheckGpsAndLbs([this](const std::string& text) { Notice(text); })) error = kGpsOrLbsText;

  if (!error.empty()) {
    VireLog::Log(kStopPrefix + error);
    return;
  }
  // This test stands before ShowWaiting, so a second scan refused here leaves the waiting strip of
  // the running one as it is.
  if (IsVpsProdetectionProcessing()) {
    VireLog::TestLog(kPredetectionRunningText);
    return;
  }
  // All the refusals above come earlier, so none of them has a strip to take down. From here on, a
  // path that ends without sending a request must take down the strip of a manual scan.
  ShowWaiting();
  // The pre-detection answers later, when this manager may be gone. The handle then gives null and
  // the callback stops, where a captured this would point to freed memory. The other callbacks in
  // this class follow the same pattern.
  const platform::engine::Handle<VireSessionManager> self(this);
  switch (PreferenceManager::m_PredectionType()) {
    case PreferenceManager::PredectionType::VPSPredetection: {
      const bool started = LODVPSPredetecionProvider::Instance()->StartCheckLODVPSPredetection(
          0, [self, type](int result, const std::string& tip) {
            VireSessionManager* manager = self.get();
            if (manager == nullptr) return;
            // Result 1 sends the scan and closes both host errors. Any other result ends the scan:
            // the tip is shown if there is one, and error 1 is raised, unless the session is
            // Tracking, with a closing time of 5 s.
            if (result == 1) {
              manager->StartScan(type);
              manager->CloseError1();
              manager->CloseError10();
              manager->closeAndroidErrorTime = 15;
              return;
            }
            // An automatic scan leaves the strip to its own time-out.
            if (type == RequestType::MunualClick) manager->HideWaiting();
            if (!tip.empty()) manager->Notice(tip);
            manager->SetError1();
            manager->closeAndroidErrorTime = 5;
          });
      if (!started) {
        // No HD frame to judge (a running check was ruled out above): the scan ends here, as a snapshot
        // without a frame does.
        DebugLog(kNoImageText);
        EndWithoutRequest(type);
      }
      break;
    }
    case PreferenceManager::PredectionType::QUORSemanticSeg:
      RunSemanticPreCheck(type);
      break;
    default:
      StartScan(type);
      break;
  }
}

void VireSessionManager::RunSemanticPreCheck(RequestType type) {
  std::string error;
  try {
    platform::engine::Vector3 angles;
    if (platform::engine::SceneObject* camera = m_ARCamera()) angles = camera->transform().eulerAngles();
    const double pitch = angles.x;
    const double roll = angles.z;

    std::shared_ptr<OrvaneARSDK::ARPointCloud> cloud = OrvaneARSDK::ARFrame::AcquirePointCloud();
    if (!cloud) {
      VireLog::LogError("VireSessionManager ARFrame.AcquirePointCloud() pointcloud == null");
      EndWithoutRequest(type);
      return;
    }
    // The points are copied into pointList and the cloud is given back at once, since the tests
    // below need only the copy.
    cloud->GetPoints(&pointList);
    cloud->Release();
    const OrvaneARSDK::Pose pose = OrvaneARSDK::ARFrame::GetPose();

    // Two quick tests run before the segmentation, distance first and posture second. Too close
    // leads to host error 10, a bad posture to error 1. Both leave their text in `error`, which is
    // shown after the try block.
    if (!judgeMeanDepthFromSLAM(pointList, pose.position)) {
      error = kTooCloseText;
      SetError10();
    } else if (!judgeIMUPosture(pitch, roll)) {
      error =
          "The camera is not in the right position. Please put the camera in the right position and let the "
          "lens "
          "face the front; roll: " +
          NumberText::Format(roll) + " pitch: " + NumberText::Format(pitch);
      SetError1();
    } else {
      Virelia::VxApi::VxLbsEvent lbs;
      if (auto* location = Virelia::VxApi::VxApiProvider::Instance()) lbs = location->GetLbs();
      // Taken now and carried into the callback, so that the result is judged by the surroundings
      // in which the check began, not by those at its end.
      const int env = lbs.mEnv;
      const platform::engine::Handle<VireSessionManager> self(this);
      QUORSemanticProvider::Instance()->StartQUORSemanticSeg(
          [self, type, env](int ret, int ret2, const QUORSemanticAPI::OutputSegResult& result) {
            VireSessionManager* manager = self.get();
            if (manager == nullptr) return;
            std::string text;
            // Both codes have to be good: ret may be zero or above, while ret2 must be exactly
            // zero.
            if (ret < 0 || ret2 != 0) {
              text = "QUORSegmentationMaskProcess Failed! (ret: " + std::to_string(ret) +
                     " ret2: " + std::to_string(ret2) + ")";
            } else {
              VireLog::Log("QUORSegmentationMaskProcess Successfully!");
              // The reason is handed over before judgeSematic returns, so `text` is already filled
              // when it is tested below, and a pass leaves it empty.
              if (judgeSematic(result, env, [&text](const std::string& reason) { text = reason; })) {
                // The mask and picture wait in shared fields until
                // GetVpsLocalizationDataBySingleJpg moves them into its record, so they must be
                // set before StartScan.
                outMaskBytes = result.outMaskBytes;
                outImgBytes = result.outImgBytes;
                manager->StartScan(type);
                manager->closeAndroidErrorTime = 2;
              } else {
                VireLog::Log("QUORSemanticSeg judgeSematic failed");
              }
            }
            if (!text.empty()) {
              manager->Notice(text);
              manager->SetError1();
              manager->EndWithoutRequest(type);
            }
          });
    }
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("VireSessionManager ARFrame.AcquirePointCloud() error: ") + e.what());
    // Nothing was started that would end the scan later: it ends here.
    if (error.empty()) EndWithoutRequest(type);
  }
  // A segmentation that was started leaves `error` empty, and its callback ends the scan. Only a
  // failed distance or posture test is shown and ended here.
  if (!error.empty()) {
    Notice(error);
    EndWithoutRequest(type);
  }
}

bool VireSessionManager::CheckGpsAndLbs(const TextCallback& errorCallback) {
  if (!PreferenceManager::m_GpsLbsSwitch()) return true;
  Virelia::VxApi::VxLbsEvent lbs;
  Virelia::VxApi::VxGPSLocation gps;
  if (auto* location = Virelia::VxApi::VxApiProvider::Instance()) {
    lbs = location->GetLbs();
    gps = location->GetGPSPosition();
  }
  std::string text;
  // The accuracy text comes first, so the other two appear only with a ready GPS. IsGpsReady lets
  // an accuracy of exactly 0 through, and the branch below refuses it. An mEnv of 1 with an
  // accuracy of 12 and both coordinates set passes.
  if (!IsGpsReady()) {
    text = "GPS/LBS ACC太大>40m,acc: " + NumberText::Format(gps.mAccuracy);
  } else if (lbs.mEnv != 0 && gps.mLatitude != 0.0 && gps.mLongitude != 0.0 && gps.mAccuracy != 0.0f) {
    return true;
  } else {
    text = lbs.mEnv == 0 ? "无法判断室内室外" : "gps error: 经纬度为0.";
  }
  if (errorCallback && !text.empty()) errorCallback(text);
  return false;
}

bool VireSessionManager::judgeMeanDepthFromSLAM(const std::vector<platform::engine::Vector3>& points,
                                                const platform::engine::Vector3& cameraPosition) {
  const QuorParam::SlamMeanDistance& thresholds = QuorParam::quor_param.slam_mean_distance;
  const std::size_t count = points.size();
  // Too few points allow no judgement and count as a failure, which the caller reports as too
  // close. Exactly number_thre points are still too few.
  if (static_cast<double>(count) <= thresholds.number_thre) {
    VireLog::Log("judgeMeanDepthFromSLAM point_num: " + std::to_string(count));
    return false;
  }
  std::size_t near = 0;
  for (const platform::engine::Vector3& point : points) {
    const double distance = (point - cameraPosition).magnitude();
    // A point beyond outlier_thre is not counted as near, but it stays in the total by which the
    // ratio is divided.
    if (distance < thresholds.distance_thre && distance <= thresholds.outlier_thre) ++near;
  }
  const float ratio = static_cast<float>(near) / static_cast<float>(count);
  // The share of near points must stay below the limit. With a limit of 0.3, for example, 29 near
  // points out of 100 pass and 30 do not.
  return ratio < static_cast<float>(thresholds.distanceRatioThre);
}

bool VireSessionManager::judgeIMUPosture(double pitch, double roll) {
  const double P = QuorParam::quor_param.imu_pose.pitch_thre;
  const double R = QuorParam::quor_param.imu_pose.roll_thre;
  // Angles run from 0 to 360, so a slight tilt the other way reads just under 360. With a
  // threshold of 30, for example, 0 to 30 and values above 330 pass, while 31 to 330 fail.
  if (P < pitch && pitch <= 360.0 - P) return false;
  // Roll may be close to any quarter turn, so the device can be held upright or sideways. With a
  // threshold of 20, for example, k = 90 refuses rolls above 20 up to 70 and k = 180 those above
  // 110 up to 160; 15, 75 and 90 pass.
  for (const double k : {90.0, 180.0, 270.0, 360.0}) {
    if (R + (k - 90.0) < roll && roll <= k - R) return false;
  }
  return true;
}

bool VireSessionManager::judgeSematic(const QUORSemanticAPI::OutputSegResult& result, int env,
                                      const TextCallback& errorCallback) {
  const QuorParam::SematicInfo& t = QuorParam::quor_param.sematic_info;
  auto fail = [&errorCallback](const std::string& text) {
    // Without a callback only the text is lost; the refusal itself still stands.
    if (errorCallback && !text.empty()) errorCallback(text);
    return false;
  };
  // Darkness is tested first and for every env value, including those that skip the remaining
  // tests.
  if (result.grayRatio > t.grayRatio) return fail("QUOR无法启动，请移动到明亮处再次尝试。");
  // The first crowd condition that holds, by its text; "" when none does.
  auto crowd = [&]() -> std::string {
    // The single limits come before the sum, so the text names one cause where one is enough. With
    // limits of 0.4, 0.4 and 0.6, for example, 0.35 people and 0.35 trees pass the first two tests
    // and fail the third.
    if (result.nPeopleRatio > t.people_thre) return "启动VPS请远离人群";
    if (result.nTreeRatio > t.plant_thre) return "启动VPS请远离树木";
    if (result.nPeopleRatio + result.nTreeRatio > t.people_plant_thre) return "启动VPS请远离人群和树木";
    return {};
  };
  // For 0 and 2 any crowd text refuses the scan, while 1 has the milder rule below. Any other
  // value passes without the crowd and edge tests.
  if (env == 0 || env == 2) {
    if (const std::string text = crowd(); !text.empty()) return fail(text);
  } else if (env == 1) {
    // Outdoors a crowd in front of a building still leaves enough of the building to localise on.
    if (const std::string text = crowd(); !text.empty() && result.nBuildingRatio <= t.build_thre)
      return fail(text);
  } else {
    return true;
  }
  // A view that got past the crowd rule still needs enough edges, and a ratio equal to the limit
  // is refused.
  if (result.nEdgeRatio > t.edge_thre) return true;
  return fail("启动VPS请不要面向弱纹理");
}

void VireSessionManager::StartScan(RequestType type) {
  GetVpsLocalizationDataBySingleJpg(type);
}

void VireSessionManager::GetVpsLocalizationDataBySingleJpg(RequestType type) {
  using Virelia::Trevane::ImageTime;
  using Virelia::Trevane::SlamCameraIntrinsics;
  namespace vx = Virelia::VxApi;

  // Kept in shared fields until the answer arrives: it describes where the camera was when the
  // frame was taken, so it has to be aligned with this pose and not with the one at arrival.
  slamPoseWhenAlign = OrvaneARSDK::ARFrame::GetPose();
  uploadTimestamps = OrvaneARSDK::ARFrame::GetTimestampNs();
  vx::VxApiProvider* location = vx::VxApiProvider::Instance();
  TrevaneDataProvider* data = TrevaneDataProvider::Instance();
  vx::VxLbsEvent lbs;
  vx::VxGPSLocation gps;
  vx::VxSensorEvent rv, mag, gravity;
  vx::VxOrientation orientation;
  OrvaneARSDK::Pose slamPose2 = OrvaneARSDK::Pose::identity();
  int lbsVersion = 0;
  SlamCameraIntrinsics intrinsics;
  platform::engine::Vector3 metadata;
  ImageTime imageTime;
  // Either provider may be missing. Its values then keep their defaults, and the request is still
  // built and sent.
  if (location != nullptr) {
    lbs = location->GetLbs();
    gps = location->GetGPSPosition();
  }
  if (data != nullptr) {
    intrinsics = data->GetCameraIntrinsics();
    metadata = data->VerificationData6();
  }
  if (location != nullptr) {
    rv = location->GetRV();
    orientation = location->GetVxOrientation();
  }
  if (data != nullptr) imageTime = data->GetImageTime();
  if (location != nullptr) {
    lbsVersion = location->GetLbsVersion();
    VireLog::Log("GetLbsVersion ret: " + std::to_string(lbsVersion));
    slamPose2 = location->GetLastGpsSlamPose();
    mag = location->GetMAGNETIC_FIELD();
    gravity = location->GetGRAVITY();
  }

  // A pre-check took its own frame: the request carries that frame's values, not the live ones.
  const PreferenceManager::PredectionType preCheck = PreferenceManager::m_PredectionType();
  if (preCheck == PreferenceManager::PredectionType::QUORSemanticSeg) {
    const QUORSemanticProvider& taken = *QUORSemanticProvider::Instance();
    // The picture in outImgBytes was taken by this pre-check, so the pose must be from the same
    // moment. Aligned with the live pose instead, the scene would be off by the distance walked
    // since.
    slamPoseWhenAlign = taken.slam;
    uploadTimestamps = taken.time_stamp;
    lbs = taken.lbs;
    gps = taken.gps;
    intrinsics = taken.camera_intrinsics;
    metadata = taken.camera_Metadata;
    rv = taken.rotationVector;
    orientation = taken.mOrientation;
    imageTime = taken.mImageTime;
    lbsVersion = taken.lbs_version;
    slamPose2 = taken.slamPose2;
    mag = taken.mag;
    gravity = taken.gravity;
  } else if (preCheck == PreferenceManager::PredectionType::VPSPredetection) {
    const LODVPSPredetecionProvider& taken = *LODVPSPredetecionProvider::Instance();
    slamPoseWhenAlign = taken.slam;
    uploadTimestamps = taken.time_stamp;
    lbs = taken.lbs;
    gps = taken.gps;
    intrinsics = taken.camera_intrinsics;
    metadata = taken.camera_Metadata;
    rv = taken.rv;
    orientation = taken.mOrientation;
    imageTime = taken.mImageTime;
    lbsVersion = taken.lbs_version;
    slamPose2 = taken.slamPose2;
    mag = taken.mag;
    gravity = taken.gravity;
    const OrvaneARSDK::Pose& p = slamPoseWhenAlign;
    VireLog::Log(
        "VireSessionManager LODVPSPredetection uploadTimestamps: " + std::to_string(uploadTimestamps) +
        " slamPoseWhenAlign: " + NumberText::Format(p.position.x) + " " + NumberText::Format(p.position.y) +
        " " + NumberText::Format(p.position.z) + " " + NumberText::Format(p.rotation.x) + " " +
        NumberText::Format(p.rotation.y) + " " + NumberText::Format(p.rotation.z) + " " +
        NumberText::Format(p.rotation.w));
    // Written from the same number as uploadTimestamps, so the record and the kept time stamp name
    // the same frame.
    imageTime.timeStamp = std::to_string(taken.time_stamp);
  }

  std::vector<std::uint8_t> jpeg;
  // A picture from the semantic pre-check is used as it is, and the field is emptied so that the
  // next scan cannot send it a second time. Without one, the current HD frame is fetched and
  // encoded.
  if (outImgBytes) {
    jpeg = std::move(*outImgBytes);
    outImgBytes.reset();
    VireLog::TestLog("GetVpsLocalizationDataBySingleJpg outImgBytes != null,len : " +
                     std::to_string(jpeg.size()));
  } else {
    std::shared_ptr<ARCameraImageData> frame = AcquireCameraHDImageBytes();
    // An entry can exist without its bytes, so both are tested before the encoder reads them.
    if (!frame || !frame->bytes) {
      DebugLog(kNoImageText);
      EndWithoutRequest(type);
      return;
    }
    jpeg = GlobalStatic::YuvToJpeg(*frame->bytes, frame->width, frame->height);
  }

  QuorApi* client = Client();
  // Done only when a picture is in hand, so the return above leaves the earlier data in place.
  client->ClearQuorData();
  auto record = std::make_shared<QuorData>();
  record->image_bytes = std::move(jpeg);
  record->mask_bytes = std::move(outMaskBytes);
  // The mask belongs to this one request. Left in the field, it could go out with a later picture
  // that it does not fit.
  outMaskBytes.reset();
  record->image_timeStamp = record->imgDetail_timestamp = imageTime.timeStamp;
  record->image_utcTime = record->imgDetail_utcTime = imageTime.utcTime;
  record->imgDetail_aperture = NumberText::Format(metadata.x);
  record->imgDetail_iso = NumberText::Format(metadata.y);
  record->imgDetail_exposureTime = NumberText::Format(metadata.z);
  record->user_id = m_UserID;
  record->user_vpsType = QuorApi::DEFAULT_VPS_TYPE();
  // Only a coupling request while Tracking asks the service to refine a pose it already knows.
  const bool tracking = _sessionStatus == VireSessionStatus::Tracking;
  record->user_vpsMode = tracking && type == RequestType::Coupling ? "TrackingMode" : "FullMode";
  record->user_intfVersion = "sfsfs";
  record->user_slamSession = "haha";
  // An engine that reports fewer than five coefficients leaves the missing ones unset (null to the service).
  auto distortion = [&intrinsics](std::size_t i) -> QuorData::Text {
    if (i >= intrinsics.ARDistortion.size()) return std::nullopt;
    return NumberText::Format(intrinsics.ARDistortion[i]);
  };
  record->distortion_k1 = distortion(0);
  record->distortion_k2 = distortion(1);
  record->distortion_k3 = distortion(2);
  record->distortion_r1 = distortion(3);
  record->distortion_r2 = distortion(4);
  // The pose fields are set on every request, but they get numbers only while Tracking, when a
  // pose is known.
  record->gpose_x = record->gpose_y = record->gpose_z = std::string();
  record->gpose_qw = record->gpose_qx = record->gpose_qy = record->gpose_qz = std::string();
  if (tracking) {
    bool converted = true;
    // The callback keeps a failure even if a later call reports success. A pose that cannot be
    // converted ends the scan, because a request made while Tracking is meant to carry it.
    const Posed utm = Virelia::Utility::VireConversion::SlamPose2VpsPose(
        slamPoseWhenAlign, [&converted](bool success) { converted = converted && success; });
    if (!converted) {
      EndWithoutRequest(type);
      return;
    }
    record->gpose_x = NumberText::Format(utm.position.x);
    record->gpose_y = NumberText::Format(utm.position.y);
    record->gpose_z = NumberText::Format(utm.position.z);
    record->gpose_qx = NumberText::Format(utm.rotation.x);
    record->gpose_qy = NumberText::Format(utm.rotation.y);
    record->gpose_qz = NumberText::Format(utm.rotation.z);
    record->gpose_qw = NumberText::Format(utm.rotation.w);
  }
  record->gravity_x = NumberText::Format(gravity.mX);
  record->gravity_y = NumberText::Format(gravity.mY);
  record->gravity_z = NumberText::Format(gravity.mZ);
  record->gravity_accuracy = NumberText::Format(gravity.mAccuracy);
  record->magnet_x = NumberText::Format(mag.mX);
  record->magnet_y = NumberText::Format(mag.mY);
  record->magnet_z = NumberText::Format(mag.mZ);
  record->magnet_accuracy = NumberText::Format(mag.mAccuracy);
  // The index is raised just before it is written into the record, so this request and the later
  // ones carry a different number from those sent before tracking was lost.
  if (slam_retracking_) {
    AddSlamIndex();
    slam_retracking_ = false;
  }
  record->slam_index = std::to_string(slam_index);
  if (location != nullptr) record->slam2_index = std::to_string(location->GetLastSlamIndex());
  Virelia::Utility::VireliaUtil::SetQuorData(*record, intrinsics, slamPoseWhenAlign, gps, lbs, orientation,
                                             rv, lbsVersion, slamPose2);

  // The record has to be with the client first, since the upload call below is given only the type
  // and the callback.
  client->AddQuorData(record);
  const platform::engine::Handle<VireSessionManager> self(this);
  client->StartUpLoading(type, [self](std::shared_ptr<LocalizationData> answer) {
    if (VireSessionManager* manager = self.get()) manager->OnGetVpsCompleted(std::move(answer));
  });
}

// --- Localisation answers ---------------------------------------------------------------------------------

void VireSessionManager::OnGetVpsCompleted(std::shared_ptr<LocalizationData> answer) {
  if (!answer) return;
  // The strip comes down for every answer, good or bad, and for automatic scans as well as manual
  // ones.
  if (UILobby::Instance() != nullptr) HideWaiting();
  const RequestType type = answer->requestType;
  const bool scan = type == RequestType::MunualClick || type == RequestType::MunualAuto;
  auto* coupling = Virelia::Trevane::TrevaneCoupling::Instance();

  if (answer->status == LocalizationStatus::Success) {
    HostStep("CheckAndroidErrorCode", [this] { CheckAndroidErrorCode(0); });
    HostStep("serviceAreaStatus", [] { AndroidBridge::serviceAreaStatus(true); });
    // A successful answer with a zero coordinate does not align the scene or change the status,
    // and DealQuorLocalizationData passes it to the coupling as a failure.
    if (!HasZeroCoordinate(*answer)) {
      vpsPoseWhenAlign = Posed(answer->UtmPosition, answer->UtmRotation);
      if (coupling != nullptr) coupling->SetConfidence(answer->Confidence);

      auto* location = Virelia::VxApi::VxApiProvider::Instance();
      // The local shared pointer keeps the sent record alive through the feedback step, whatever
      // curVpsData points to by then.
      const std::shared_ptr<QuorData> sent = QuorApi::curVpsData;
      if (location != nullptr && sent && sent->lbs_env && *sent->lbs_env == "2") {
        // The location service stops while the app is paused (and before the permission is granted): an
        // answer handled then has no one to feed the pose to.
        if (location->mSnifferInstance) {
          HostStep("feedbackLocationFinal", [&] {
            // Numbers the record lacks or that do not read are sent as 0, through Int64Of.
            location->feedbackLocationFinal(
                Int64Of(sent->imgDetail_utcTime), Int64Of(sent->imgDetail_timestamp), answer->UtmPosition.x,
                answer->UtmPosition.y, answer->UtmPosition.z, answer->Confidence,
                static_cast<int>(Int64Of(sent->lbs_floor)),
                static_cast<int>(Int64Of(sent->lbs_floorConfidence)), sent->lbs_buildingID.value_or(""),
                static_cast<int>(Int64Of(sent->camera_UTMcode)), 1);
          });
        } else {
          VireLog::Log("VireSessionManager OnGetVpsCompleted: the location service is stopped, no feedback");
        }
      } else {
        DebugLog("lbs mEnv != 2");
      }

      if (scan) {
        try {
          // Matches the pose kept at sending with the pose of the answer. This is done for scans
          // only; a coupling answer has its effect through the handler called at the end.
          Virelia::Utility::VireConversion::calculateSlam2VpsTransform(slamPoseWhenAlign, vpsPoseWhenAlign);
          WorldControl::check_lodLow_model = true;
        } catch (const std::exception& e) {
          DebugLog(std::string("perform alignment error: ") + e.what());
        }
        Notice(MessageCode::getMsg(MessageCode::MsgCode::Success));
      } else if (type == RequestType::Coupling && _sessionStatus != VireSessionStatus::Tracking) {
        VireCameraCom::m_DelayTime = 0.15f;
      }
      m_VpsHasSucceed = true;
      // From here on SetError1 and SetError10 raise nothing, coupling requests go out as
      // TrackingMode with the known pose, and checkSlamSessionStatus starts to report a loss of
      // tracking.
      _sessionStatus = VireSessionStatus::Tracking;
    }
  } else {
    // A failed answer leaves the status alone, so a session that is already Tracking goes on and
    // raises no error. Otherwise error 1 is closed 15 s after this for an automatic scan and 5 s
    // after it for the other types.
    SetError1();
    closeAndroidErrorTime = type == RequestType::MunualAuto ? 15.0f : 5.0f;
    HostStep("serviceAreaStatus", [] { AndroidBridge::serviceAreaStatus(false); });
    if (scan)
      Notice(MessageCode::getMsg(MessageCode::MsgCode::Fail) + "(" + answer->information.value_or("") + ")");
  }

  CouplingHandler handler;
  if (coupling != nullptr) {
    // Without a coupling object the handler stays empty, and DealQuorLocalizationData tests for
    // that before it calls. The handle covers a coupling that goes away before the call.
    const platform::engine::Handle<Virelia::Trevane::TrevaneCoupling> target(coupling);
    handler = [target](bool success, const LocalizationData& data) {
      if (auto* live = target.get()) live->UpdateCoupling(success, data);
    };
  }
  DealQuorLocalizationData(handler, *answer);
}

void VireSessionManager::DealQuorLocalizationData(const CouplingHandler& couplingHandler,
                                                  const LocalizationData& answer) {
  if (PreferenceManager::m_SaveFrameData) {
    // Both the stamp of the frame that was sent and that of the current frame are saved, so the
    // time an answer took can be worked out from the data.
    if (UIDebug* debug = UIDebug::Instance())
      debug->AddSaveQuorData(
          uploadTimestamps, OrvaneARSDK::ARFrame::GetTimestampNs(), static_cast<int>(answer.status),
          answer.ResultText.value_or(""),
          answer.requestType == RequestType::MunualClick || answer.requestType == RequestType::MunualAuto);
  }
  const bool success = answer.status == LocalizationStatus::Success && !HasZeroCoordinate(answer);
  if (couplingHandler) couplingHandler(success, answer);
}

// --- World check and list paging --------------------------------------------------------------------------

void VireSessionManager::checkWorldInfoListCoverBox() {
  // The timers below count down only in frames that get past this line, so they stand still while
  // the GPS is not ready or the service is not available.
  if (!IsGpsReady() || !ResourceManager::m_AutoCheckGPSCoverBox || !isServiceAvailable()) return;
  Virelia::VxApi::VxGPSLocation gps;
  if (auto* location = Virelia::VxApi::VxApiProvider::Instance()) gps = location->GetGPSPosition();
  const double longitude = gps.mLongitude;
  const double latitude = gps.mLatitude;

  if (ResourceManager::m_OpenCloudService()) {
    // The order of these tests forms a cycle: rest, turn a finished pass into the next rest, wait
    // for a running request, ask for a page. One request runs at a time, pages of a pass follow
    // without a rest, and the rest comes between passes.
    if (checkResourceListTimer > 0) {
      checkResourceListTimer -= FrameTime();
    } else if (m_ResourceComplete) {
      m_ResourceComplete = false;
      checkResourceListTimer = kResourceListRestSeconds;
    } else if (!m_ResourceLoading) {
      RequestResourcePage(longitude, latitude);
    }

    // Unlike the resource list, this one is read to its end once. It then stays complete until
    // ResetPoiList starts it over.
    if (m_PoiRetryTimer > 0) {
      m_PoiRetryTimer -= FrameTime();
    } else if (!m_PoiLoadComplete && !m_PoiLoading) {
      RequestPoiPage(longitude, latitude);
    }
  }

  // Stands outside the cloud-service test, so the world check also runs with that service switched
  // off.
  if (checkWorldInfoListTimer > 0) {
    checkWorldInfoListTimer -= FrameTime();
  } else {
    checkWorldInfoListTimer = kWorldCheckSeconds;
    WorldControl::Instance()->AutoCheckWorldInfoList(longitude, latitude, WorldControl::visible_range);
  }
}

void VireSessionManager::RequestResourcePage(double longitude, double latitude) {
  // Set before the call, so that a callback arriving while GetResourceList is still running can
  // clear it. Set afterwards, it would stay true and no further page would be asked for.
  m_ResourceLoading = true;
  const platform::engine::Handle<VireSessionManager> self(this);
  CloudServiceApi::Instance()->GetResourceList(
      longitude, latitude,
      [self](bool ok, const std::string& text) {
        VireSessionManager* manager = self.get();
        if (manager == nullptr) return;
        // Cleared before anything else, so that every outcome below allows a next request.
        manager->m_ResourceLoading = false;
        // A failed request or an unreadable page ends the pass; the next one starts from the first page.
        auto endPass = [manager] {
          manager->m_ResourceStartIndex = 0;
          manager->m_ResourceComplete = true;
        };
        if (!ok) {
          endPass();
          return;
        }
        try {
          // An unfinished list hands back where to go on: with complete false and a next index of
          // 20, the next frame that is free to ask requests the page from 20.
          WorldControl::DealCloudServiceResourceList(manager->m_ResourceStartIndex, text,
                                                     [self](bool complete, int nextIndex) {
                                                       if (VireSessionManager* live = self.get()) {
                                                         live->m_ResourceStartIndex = nextIndex;
                                                         live->m_ResourceComplete = complete;
                                                       }
                                                     });
        } catch (const std::exception& e) {
          VireLog::LogError(std::string("VireSessionManager DealCloudServiceResourceList error: ") +
                            e.what());
          endPass();
        }
      },
      m_ResourceStartIndex);
}

void VireSessionManager::RequestPoiPage(double longitude, double latitude) {
  m_PoiLoading = true;
  const platform::engine::Handle<VireSessionManager> self(this);
  CloudServiceApi::Instance()->GetPoiList(
      longitude, latitude, "",
      [self](bool ok, const std::string& text) {
        VireSessionManager* manager = self.get();
        if (manager == nullptr) return;
        manager->m_PoiLoading = false;
        VireLog::Log(std::string("CloudServiceApi.Instance.GetPoiList: ret: ") + (ok ? "True" : "False") +
                     " response: " + text);
        if (!ok) {
          // A failed request is not the end of the list: the same page is asked for again after a rest.
          manager->m_PoiRetryTimer = kPoiRetrySeconds;
          return;
        }
        // The loader's result tells whether the list is complete, and the next start index comes
        // through the callback. While the list is incomplete, a following frame asks for the next
        // page with no rest in between.
        manager->m_PoiLoadComplete = NavigationManager::LoadNavigationJsonNew(text, [self](int nextIndex) {
          if (VireSessionManager* live = self.get()) live->m_PoiStartIndex = nextIndex;
        });
      },
      m_PoiStartIndex);
}

void VireSessionManager::ResetPoiList() {
  // The loaded data and the paging position are reset together, so the list is built up again from
  // index 0. Clearing the retry timer as well lets the first page be asked for without waiting out
  // an earlier failure.
  NavigationManager::ResetNavigationDicNew();
  m_PoiLoadComplete = false;
  m_PoiLoading = false;
  m_PoiStartIndex = 0;
  m_PoiRetryTimer = 0;
}
