// The coupling component (see the header).
#include "session/TrevaneCoupling.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/NumberText.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/RgbOcclusionProvider.h"
#include "recognition/SUInteractiveManager.h"
#include "sdk/ARFrame.h"
#include "sdk/ARPointCloud.h"
#include "sdk/ARSession.h"
#include "session/LODVPSPredetecionProvider.h"
#include "session/QUORSemanticProvider.h"
#include "session/QuorApi.h"
#include "session/VireSessionManager.h"
#include "ui/UIDebug.h"
#include "ui/UIMessageBox.h"

namespace Virelia::Trevane {

using platform::io::NumberText;
using QuorModule::RequestType;
using Reason = TrevaneDataProvider::SLAMAskVpsReason;

namespace {

float FrameSeconds() {
  return platform::engine::Engine::Current().clock().deltaTime();
}

// Seconds since app start on the engine clock, the time base of the shared errorTime.
float Now() {
  return static_cast<float>(platform::engine::Engine::Current().clock().time());
}

// Occlusion is switched on and its processing runs: content is being occluded, so the cloud pose is left as
// it is.
bool OcclusionRunning() {
  if (!PreferenceManager::checkRgbOcclusionConfig) return false;
  RgbOcclusionProvider* provider = RgbOcclusionProvider::Instance();
  return provider != nullptr && provider->rgbOcclusionStarted;
}

// 3D recognition is allowed and runs or holds a recognised object: its effects are anchored in the tracking
// frame, which a coupling record would move under them.
bool RecognitionHolds3D() {
  if (!PreferenceManager::m_allin3DSwitch()) return false;
  return Recognition3DManager::checkRecon3D || SUInteractiveManager::Instance()->Have3DObject();
}

// Takes the pending reason in one atomic exchange, so an ask the engine thread writes after the take stays
// pending for the next frame.
Reason TakeReason() {
  if (TrevaneDataProvider* provider = TrevaneDataProvider::Instance())
    return provider->TakeSlamAskVpsReason();
  return static_cast<Reason>(
      TrevaneDataProvider::m_slamAskVpsReason.exchange(static_cast<std::int32_t>(Reason::UNDEFINE)));
}

std::string Coordinates(double x, double y, double z) {
  return NumberText::Format(x) + " " + NumberText::Format(y) + " " + NumberText::Format(z);
}

}  // namespace

std::string TrevaneCoupling::CouplingTypeName(CouplingType type) {
  switch (type) {
    case CouplingType::COUPLING_UNKNOW:
      return "COUPLING_UNKNOW";
    case CouplingType::COUPLING_USER:
      return "COUPLING_USER";
    case CouplingType::COUPLING_AUTO:
      return "COUPLING_AUTO";
    case CouplingType::COUPLING_SLAM:
      return "COUPLING_SLAM";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

TrevaneCoupling::TrevaneCoupling() {
  // Invoke finds its target by name, so these strings must match the ones SetError1 and SetError10
  // pass.
  RegisterMethod("StartError1", &TrevaneCoupling::StartError1);
  RegisterMethod("StartError10", &TrevaneCoupling::StartError10);
}

void TrevaneCoupling::Start() {
  m_slamVpsCouplingData = SlamVpsCouplingData{};
}

// Does two independent jobs per frame: it drives the automatic requests and, with m_SaveFrameData
// set, hands the frame's sensor values to the debug view. The coupling step stands first because
// the early returns of the second job would otherwise skip it.
void TrevaneCoupling::Update() {
  if (PreferenceManager::m_CouplingSwitch()) UpdateCoupling();
  if (!PreferenceManager::m_SaveFrameData) return;
  try {
    const VireSessionManager* manager = VireSessionManager::Instance();
    const VireSessionStatus status = manager ? manager->SessionStatus() : VireSessionStatus::None;
    if (status != VireSessionStatus::Ready && status != VireSessionStatus::Tracking) return;
    TrevaneDataProvider* data = TrevaneDataProvider::Instance();
    auto* location = Virelia::VxApi::VxApiProvider::Instance();
    if (data == nullptr) throw std::runtime_error("no TrevaneDataProvider");
    if (location == nullptr) throw std::runtime_error("no VxApiProvider");
    UIDebug* debug = UIDebug::Instance();
    if (debug == nullptr) return;
    debug->AddFrameData(data->GetTimestamp(), data->GetImageTime(), data->GetSlamPose(), location->GetLbs(),
                        location->GetGPSPosition(), data->GetCameraIntrinsics(), data->GetDisplayRotation(),
                        location->GetVxOrientation(), location->GetRV(), location->GetLastGpsSlamPose());
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TrevaneCopling Update error: ") + e.what());
  }
}

void TrevaneCoupling::Notice(const std::string& text) const {
  if (!PreferenceManager::m_ShowCouplingLog()) return;
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(text, kNoticeSeconds);
}

// Takes the outcome of a localisation request, whoever started it, and sets when the next
// automatic one is due. A success becomes a record for the tracking engine, unless it is a
// coupling answer of too low confidence; a failed coupling request asks for a retry. With the
// coupling switch off only the elapsed time is logged.
void TrevaneCoupling::UpdateCoupling(bool success, const QuorModule::LocalizationData& data) {
  const auto started = std::chrono::steady_clock::now();
  const bool couplingOn = PreferenceManager::m_CouplingSwitch();
  // Three settings in one vector: x is the full interval between automatic requests and y the wait
  // after a poor or failed answer, both in seconds, and z is the lowest m_Confidence a coupling
  // answer may have.
  const auto& noise = PreferenceManager::m_PosNoise;
  if (success && couplingOn) {
    // Another kind of scan has just brought a fresh pose, so the automatic request waits a full
    // interval again. For a coupling answer the interval was already set when the attempt began.
    if (data.requestType != RequestType::Coupling) {
      m_CouplingTimer = noise.x;
    }
    // Only coupling answers are held to the limit: with z at 0.6, a coupling answer of 0.5 sends
    // no record and the next request is due after y seconds, while a user's scan of 0.5 still goes
    // to the engine.
    if (data.requestType == RequestType::Coupling && m_Confidence < noise.z) {
      m_CouplingTimer = noise.y;
      Notice("VPS Confidence is Not Good Enough");
      VireLog::TestLog("VPS Confidence is Not Good Enough");
    } else {
      double download = 0;
      try {
        TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
        if (provider == nullptr) throw std::runtime_error("no data provider in the scene");
        download = static_cast<double>(provider->GetTimestamp());
      } catch (const std::exception& e) {
        VireLog::LogError(std::string("get timeStamp error: ") + e.what());
        download = 0;
      }
      CouplingType type = CouplingType::COUPLING_USER;
      if (data.requestType == RequestType::Coupling) {
        type =
            slamAskVpsReason != Reason::UNDEFINE ? CouplingType::COUPLING_SLAM : CouplingType::COUPLING_AUTO;
      }
      SetVPSCouplingData(m_slamVpsCouplingData, static_cast<double>(VireSessionManager::uploadTimestamps),
                         download, VireSessionManager::vpsPoseWhenAlign,
                         VireSessionManager::slamPoseWhenAlign, type);
      if (m_slamVpsCouplingDataByte.empty()) {
        m_slamVpsCouplingDataSize = static_cast<std::int32_t>(sizeof(SlamVpsCouplingData));
        m_slamVpsCouplingDataByte.assign(static_cast<std::size_t>(m_slamVpsCouplingDataSize), 0);
      }
      StructToBytes(m_slamVpsCouplingData, m_slamVpsCouplingDataByte);
      try {
        OrvaneARSDK::ARSession::LoadEntityData(&m_slamVpsCouplingDataByte,
                                               OrvaneARSDK::ARSession::AREntityType::ENTITY_SLAM_VPS);
        ++m_RecordsSent;
      } catch (const std::exception& e) {
        // The record stays for the next answer; the engine keeps its previous coupling.
        VireLog::LogError(std::string("TrevaneCoupling LoadEntityData error: ") + e.what());
      }
    }
  } else if (data.requestType == RequestType::Coupling && couplingOn) {
    // Reached only by a failed coupling request, since a success with the switch on took the
    // branch above. The flag lets the next attempt through even when the session is not tracking.
    quorSegRetry = true;
    m_CouplingTimer = noise.y;
  }
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
  VireLog::TestLog("UpdateCoupling Elapsed: " + NumberText::Format(elapsed.count()) + "ms");
}

void TrevaneCoupling::SetVPSCouplingData(SlamVpsCouplingData& data, double uploadTimestamps,
                                         double downloadTimestamps, const Posed& vpsPose,
                                         const OrvaneARSDK::Pose& slamPose, CouplingType couplingType) {
  // The times come in nanoseconds and the record holds seconds: 2500000000 becomes 2.5.
  data.uploadtTimestamps = uploadTimestamps / 1e9;
  data.downloadTimestamps = downloadTimestamps / 1e9;
  // The record stores quaternions with w first, so the identity rotation is written as 1, 0, 0, 0.
  // A changed order would still compile and give the engine a wrong rotation.
  data.quorQuat = {vpsPose.rotation.w, vpsPose.rotation.x, vpsPose.rotation.y, vpsPose.rotation.z};
  data.quorPos = {vpsPose.position.x, vpsPose.position.y, vpsPose.position.z};
  data.slamQuat = {slamPose.rotation.w, slamPose.rotation.x, slamPose.rotation.y, slamPose.rotation.z};
  data.slamPos = {slamPose.position.x, slamPose.position.y, slamPose.position.z};
  data.couplingType = couplingType;
  data.sourceType = VpsSourceType::VPS_QUOR;
  data.vpsPosturetNoise = VPSNoise{};
  data.vpsPositionNoise = VPSNoise{};
  data.vpsKeyPoint.vpsInliner = 0;
  data.vpsKeyPoint.vpsKeypoint = 0;
  data.vpsKeyPoint.coefficientX = 0;
  data.vpsKeyPoint.coefficientY = 0;
  data.vpsKeyPoint.descriptorDim = 0;
  data.vpsKeyPoint.vpsDescriptor = 0;
  data.vpsKeyPoint.vpsSegmask = 0;

  VireLog::TestLog("SetVPSCouplingData uploadTimestamps " + NumberText::Format(uploadTimestamps));
  VireLog::TestLog("SetVPSCouplingData downloadTimestamps " + NumberText::Format(downloadTimestamps));
  VireLog::TestLog("SetVPSCouplingData vpsPose  pos " +
                   Coordinates(vpsPose.position.x, vpsPose.position.y, vpsPose.position.z));
  VireLog::TestLog("SetVPSCouplingData slamPose  pos " +
                   Coordinates(slamPose.position.x, slamPose.position.y, slamPose.position.z));
  VireLog::TestLog("SetVPSCouplingData couplingType " + CouplingTypeName(couplingType));
  VireLog::TestLog("SetVPSCouplingData Struct Size :" + std::to_string(sizeof(SlamVpsCouplingData)) + " " +
                   std::to_string(sizeof(CouplingQuorOrientation)) + " " +
                   std::to_string(sizeof(CouplingQuorPosition)) + " " +
                   std::to_string(sizeof(CouplingSLAMOrientation)) + " " +
                   std::to_string(sizeof(CouplingSLAMPosition)) + " " + std::to_string(sizeof(VPSNoise)) +
                   " " + std::to_string(sizeof(VPSPointData)));
}

int TrevaneCoupling::StructToBytes(const SlamVpsCouplingData& data, std::vector<std::uint8_t>& bytes) {
  // Sizes the target to the struct before the copy, so memcpy does not run past its end whatever
  // size the caller passes in. The copy is bytewise, padding included, so the struct must stay
  // free of members that own memory.
  if (bytes.size() != sizeof data) bytes.resize(sizeof data);
  std::memcpy(bytes.data(), &data, sizeof data);
  return 0;
}

// The gate in front of an automatic attempt: a closed condition logs its cause and returns false
// before the reason is taken, so the timer stands still and a pending engine ask is kept.
bool TrevaneCoupling::CheckCouplingStatus() {
  if (!VireSessionManager::isServiceAvailable()) {
    VireLog::TestLog("Vps service is not available");
    return false;
  }
  if (!VireSessionManager::m_VpsHasSucceed) {
    VireLog::TestLog("Vps service has not succeed");
    return false;
  }
  if (RecognitionHolds3D()) {
    VireLog::TestLog("m_allin3DSwitch is tracking ,so skip UpdateCoupling");
    return false;
  }
  if (OcclusionRunning()) {
    VireLog::TestLog("RgbOcclusion is working ,so skip UpdateCoupling");
    return false;
  }
  if (VireSessionManager::IsVpsProdetectionProcessing()) {
    VireLog::TestLog("Vps Predetection is processing");
    return false;
  }
  // Has to come last: taken before the checks, an ask arriving while one of them fails would be
  // lost. The take also overwrites the previous frame's reason, which is why an attempt keeps its
  // own copy.
  slamAskVpsReason = TakeReason();
  return true;
}

bool TrevaneCoupling::CheckCouplingRequestCondition() {
  if (slamAskVpsReason == Reason::UNDEFINE) {
    if (quorSegRetry) {
      VireLog::TestLog("CheckCouplingRequest: QUOR SemanticSeg Failed So Need Retry");
      return true;
    }
    if (VireSessionManager::IsTracking()) {
      VireLog::UpdateLog("CheckCouplingRequest: VireSessionStatus is Tracking");
      return true;
    }
    return false;
  }
  const std::string name = TrevaneDataProvider::ReasonName(slamAskVpsReason);
  VireLog::Log("CheckCouplingRequest: SLAM ask For QUOR Because of : " + name);
  Notice("Trevane ASK For VPS： " + name);
  // Makes the timer test in UpdateCoupling pass in this same frame, so an engine ask does not wait
  // out the interval.
  m_CouplingTimer = 0;
  // The reason was already taken from the provider in the gate's exchange: nothing to reset here, and an
  // ask written since then stays pending.
  return true;
}

// Runs one step of the automatic request: the gates, the timer, the checks for a request in flight
// and for location data, then the configured pre-check, whose result goes to AutoRequestSuccess or
// AutoRequestFail.
void TrevaneCoupling::UpdateCoupling() {
  if (!CheckCouplingStatus()) return;
  if (!CheckCouplingRequestCondition()) return;
  if (m_CouplingTimer > 0) {
    // Counts down only in frames that passed both gates, so the wait grows when a gate closes in
    // between. The frame that crosses zero still returns: 0.01 less a frame of 0.016 gives -0.006,
    // and the request follows in the next open frame.
    m_CouplingTimer -= FrameSeconds();
    return;
  }
  // One localisation request at a time: while the service is still uploading, even for a user's
  // scan, the attempt is put off by kFailRetry through the failure path.
  if (VireSessionManager::m_QuorApi != nullptr && VireSessionManager::m_QuorApi->IsInUploadingStatus()) {
    VireLog::Log("coupling error: VireSessionManager.m_QuorApi.IsInUploadingStatus()");
    AutoRequestFail("");
    return;
  }
  const bool gpsReady = VireSessionManager::CheckGpsAndLbs([this](const std::string& text) {
    VireLog::Log(text);
    Notice(text);
  });
  if (!gpsReady) {
    AutoRequestFail("coupling error: GPS/LBS is not Ready");
    return;
  }
  // The full interval is set before the pre-check starts, so the timer holds back further attempts
  // while it runs. AutoRequestFail then replaces it with kFailRetry.
  m_CouplingTimer = PreferenceManager::m_PosNoise.x;
  // Kept apart because slamAskVpsReason is overwritten by the next frame's gate, perhaps before
  // the pre-check has answered.
  attemptReason_ = slamAskVpsReason;
  switch (PreferenceManager::m_PredectionType()) {
    case PreferenceManager::PredectionType::VPSPredetection: {
      // Cleared before the check starts: a check that fails at once sets the flag again through
      // AutoRequestFail, and clearing it afterwards would lose that retry.
      quorSegRetry = false;
      // The result may come when this component is gone, so the callback holds a handle and does
      // nothing once it yields null.
      platform::engine::Handle<TrevaneCoupling> self(this);
      LODVPSPredetecionProvider::Instance()->StartCheckLODVPSPredetection(
          0, [self](int ret, const std::string& text) {
            TrevaneCoupling* coupling = self.get();
            if (coupling == nullptr) return;
            if (ret == 1) {
              coupling->AutoRequestSuccess();
            } else {
              coupling->AutoRequestFail(text);
            }
          });
      break;
    }
    case PreferenceManager::PredectionType::QUORSemanticSeg:
      quorSegRetry = false;
      StartSemanticPreCheck();
      break;
    default:
      AutoRequestSuccess();
      break;
  }
}

// Checks the phone's posture, then the depth of the SLAM points, then the image content. The first
// failure ends the attempt, so segmentation starts only when the other two let it.
void TrevaneCoupling::StartSemanticPreCheck() {
  platform::engine::Vector3 angles;
  if (platform::engine::SceneObject* camera = VireSessionManager::m_ARCamera())
    angles = camera->transform().eulerAngles();
  const double pitch = angles.x;  // degrees
  const double roll = angles.z;   // degrees
  try {
    std::shared_ptr<OrvaneARSDK::ARPointCloud> cloud = OrvaneARSDK::ARFrame::AcquirePointCloud();
    if (!cloud) {
      // No retry flag: the next attempt follows after the full interval set above.
      VireLog::LogError("TrevaneCoupling ARFrame.AcquirePointCloud pointcloud == null");
      return;
    }
    cloud->GetPoints(&pointList);
    cloud->Release();
    const TrevaneDataProvider* data = TrevaneDataProvider::Instance();
    const OrvaneARSDK::Pose slam = data != nullptr ? data->GetSlamPose() : OrvaneARSDK::ARFrame::GetPose();

    if (!VireSessionManager::judgeIMUPosture(pitch, roll)) {
      AutoRequestFail(
          "The camera is not in the right position. Please put the camera in the right position and let the "
          "lens face the front; roll: " +
          NumberText::Format(roll) + " pitch: " + NumberText::Format(pitch));
      return;
    }
    const bool tracking = VireSessionManager::IsTracking();
    // A depth that is too near rejects the attempt only while the session is tracking; otherwise
    // the result is ignored and the semantic check goes on.
    if (!VireSessionManager::judgeMeanDepthFromSLAM(pointList, slam.position) && tracking) {
      AutoRequestFail(
          "coupling error:Mobile phone is too close to the target, please keep more than 2m away from the "
          "target");
      return;
    }
    Virelia::VxApi::VxLbsEvent lbs;
    if (auto* location = Virelia::VxApi::VxApiProvider::Instance()) lbs = location->GetLbs();
    const int env = lbs.mEnv;
    const platform::engine::Handle<TrevaneCoupling> self(this);
    QUORSemanticProvider::Instance()->StartQUORSemanticSeg(
        [self, env](int ret, int ret2, const QUORSemanticAPI::OutputSegResult& result) {
          if (TrevaneCoupling* coupling = self.get()) coupling->OnSemanticChecked(ret, ret2, result, env);
        });
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("TrevaneCoupling ARFrame.AcquirePointCloud error: ") + e.what());
  }
}

void TrevaneCoupling::OnSemanticChecked(int ret, int ret2, const QUORSemanticAPI::OutputSegResult& result,
                                        int env) {
  // Both codes must be good: ret 0 or above and ret2 exactly 0. So ret 1 with ret2 0 goes on,
  // while ret 1 with ret2 3 fails.
  if (ret < 0 || ret2 != 0) {
    AutoRequestFail("coupling error: QUORSegmentationMaskProcess Failed! (ret: " + std::to_string(ret) +
                    " ret2: " + std::to_string(ret2) + ")");
    return;
  }
  const bool accepted = VireSessionManager::judgeSematic(
      result, env, [this](const std::string& text) { AutoRequestFail("coupling error: " + text); });
  // The callback above is where a rejection runs the failure path; this line only ends the step.
  if (!accepted) return;
  // The request sends the checked frame and its mask instead of a new snapshot.
  VireSessionManager::outMaskBytes = result.outMaskBytes;
  VireLog::TestLog("UpdateCoupling set VireSessionManager.Instance.outImgBytes");
  VireSessionManager::outImgBytes = result.outImgBytes;
  AutoRequestSuccess();
}

void TrevaneCoupling::AutoRequestSuccess() {
  Notice("Auto Request For Trevane");
  VireLog::Log("Auto Request For Trevane");
  ++m_RequestsStarted;
  // Must be read before the reset below. Only attempts that SLAM asked for because of
  // YAW_OUTOFBOUNDARY leave a time here, on the engine clock.
  if (attemptReason_ == Reason::YAW_OUTOFBOUNDARY)
    m_YawRequestTimes.push_back(platform::engine::Engine::Current().clock().time());
  attemptReason_ = Reason::UNDEFINE;
  if (VireSessionManager* manager = VireSessionManager::Instance()) {
    manager->GetVpsLocalizationDataBySingleJpg(RequestType::Coupling);
  }
}

// Ends an attempt and schedules the next: kFailRetry replaces the interval, and the retry flag
// lets the attempt pass without a SLAM ask or a tracking session. An empty reason leaves out the
// brackets, while "timeout" gives "Auto Request For Trevane Failed(timeout)". The type is not
// used.
void TrevaneCoupling::AutoRequestFail(const std::string& reason, std::int32_t type) {
  (void)type;
  attemptReason_ = Reason::UNDEFINE;
  m_CouplingTimer = kFailRetry;
  quorSegRetry = true;
  std::string text = "Auto Request For Trevane Failed";
  if (!reason.empty()) text += "(" + reason + ")";
  Notice(text);
  VireLog::Log(text);
}

// --- Host errors 1 and 10 ---------------------------------------------------------------------------------

void TrevaneCoupling::SetError1() {
  CloseError10();
  Invoke("StartError1", kErrorRaiseDelay);
  // Set at the call and not at the raise, so the delay counts towards kErrorCloseSeconds in
  // CheckAndroidErrorCode.
  VireSessionManager::errorTime = Now();
}

void TrevaneCoupling::SetError10() {
  CloseError1();
  Invoke("StartError10", kErrorRaiseDelay);
  VireSessionManager::errorTime = Now();
}

void TrevaneCoupling::StartError1() {
  VireSessionManager::RaiseHostError(VireSessionManager::HostError::One);
}

void TrevaneCoupling::StartError10() {
  VireSessionManager::RaiseHostError(VireSessionManager::HostError::Ten);
}

void TrevaneCoupling::CloseError1() {
  VireSessionManager::CloseHostError(VireSessionManager::HostError::One);
}

void TrevaneCoupling::CloseError10() {
  VireSessionManager::CloseHostError(VireSessionManager::HostError::Ten);
}

// Both errors share errorTime, so a newer one restarts the wait for both. With a limit of 5 s, an
// error set at 10 s is left alone at 14.9 s and closed from 15 s on.
void TrevaneCoupling::CheckAndroidErrorCode() {
  if (Now() - VireSessionManager::errorTime < kErrorCloseSeconds) return;
  CloseAndroidErrorCode();
}

void TrevaneCoupling::CloseAndroidErrorCode() {
  CloseError1();
  CloseError10();
}

}  // namespace Virelia::Trevane
