// Keeps the cloud pose coupled into tracking. After every localisation answer it decides whether to hand
// the tracking engine a coupling record (the cloud pose in the UTM frame paired with the SLAM camera pose of
// the same request, a fixed 320-byte native record loaded as entity type ENTITY_SLAM_VPS); every frame it
// runs the coupling timer and, when the timer runs out or the tracking engine asks for a cloud pose, runs
// the configured on-device pre-check and asks the session manager for a localisation of type Coupling.
// Everything runs only while the coupling build switch is on. It also carries its own raise and close of the
// host error codes 1 and 10, on the session manager's error state.
//
// Threads: main thread only (the pre-check callbacks are delivered there too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Posed.h"
#include "foundation/SceneSingleton.h"
#include "platform/engine/Vector3.h"
#include "sdk/Pose.h"
#include "session/LocalizationData.h"
#include "session/QUORSemanticAPI.h"
#include "session/TrevaneDataProvider.h"

namespace Virelia::Trevane {

class TrevaneCoupling : public SceneSingleton<TrevaneCoupling> {
 public:
  enum class CouplingType : std::int32_t {
    COUPLING_UNKNOW = 0,
    COUPLING_USER = 1,
    COUPLING_AUTO = 2,
    COUPLING_SLAM = 3,
  };
  enum class VpsSourceType : std::int32_t {
    VPS_EMPTY = 0,
    VPS_QUOR = 1,
    VPS_LODVPS = 2,
    VPS_GPSLBS = 3,
    VPS_OFFLINEMAP = 4,
  };

  // Cloud rotation, w first.
  struct CouplingQuorOrientation {
    double qw = 0, qx = 0, qy = 0, qz = 0;
  };
  // Cloud position: UTM easting, northing, height (metres).
  struct CouplingQuorPosition {
    double x = 0, y = 0, z = 0;
  };
  // SLAM camera rotation as the engine reports it, w first.
  struct CouplingSLAMOrientation {
    float qw = 0, qx = 0, qy = 0, qz = 0;
  };
  // SLAM camera position as the engine reports it (metres).
  struct CouplingSLAMPosition {
    float x = 0, y = 0, z = 0;
  };
  // A 3 x 3 matrix, row by row.
  struct VPSNoise {
    double r11 = 0, r12 = 0, r13 = 0, r21 = 0, r22 = 0, r23 = 0, r31 = 0, r32 = 0, r33 = 0;
  };
  // Key-point data; the pointers are native addresses, always 0 (none) here.
  struct VPSPointData {
    std::int32_t vpsInliner = 0;
    std::int32_t reserved0 = 0;
    std::uint64_t vpsKeypoint = 0;
    double coefficientX = 0;
    double coefficientY = 0;
    std::int32_t descriptorDim = 0;
    std::int32_t reserved1 = 0;
    std::uint64_t vpsDescriptor = 0;
    std::uint64_t vpsSegmask = 0;
  };
  // The coupling record exactly as the engine reads it: little-endian, natural alignment, no hidden padding.
  struct SlamVpsCouplingData {
    double uploadtTimestamps = 0;   // seconds
    double downloadTimestamps = 0;  // seconds
    CouplingQuorOrientation quorQuat;
    CouplingQuorPosition quorPos;
    CouplingSLAMOrientation slamQuat;
    CouplingSLAMPosition slamPos;
    CouplingType couplingType = CouplingType::COUPLING_UNKNOW;
    VpsSourceType sourceType = VpsSourceType::VPS_EMPTY;
    std::int32_t reserved0 = 0;
    VPSNoise vpsPosturetNoise;
    VPSNoise vpsPositionNoise;
    VPSPointData vpsKeyPoint;
    float reprojectionError = 0;
    std::int32_t reserved1 = 0;
  };

  static constexpr float kNoticeSeconds = 3.0f;
  static constexpr float kInitialTimer = 15.0f;      // seconds
  static constexpr float kFailRetry = 1.0f;          // seconds after a failed attempt
  static constexpr float kErrorRaiseDelay = 0.03f;   // seconds from SetError1/10 to the host message
  static constexpr float kErrorCloseSeconds = 2.0f;  // CheckAndroidErrorCode closes this long after a raise

  // The record's native size (320), set at the first send; 0 before.
  static inline std::int32_t m_slamVpsCouplingDataSize = 0;

  float m_Confidence = 0;
  SlamVpsCouplingData m_slamVpsCouplingData;
  std::vector<std::uint8_t> m_slamVpsCouplingDataByte;  // empty until the first send, then reused
  float m_CouplingTimer = kInitialTimer;                // seconds until the next coupling request
  std::vector<platform::engine::Vector3> pointList;
  TrevaneDataProvider::SLAMAskVpsReason slamAskVpsReason = TrevaneDataProvider::SLAMAskVpsReason::UNDEFINE;
  bool quorSegRetry = false;
  // Run statistics (the simulator's summary): records handed to the engine, coupling requests made, and
  // the engine seconds of the requests made for an attempt that the yaw judge's ask started.
  std::int32_t m_RecordsSent = 0;
  std::int32_t m_RequestsStarted = 0;
  std::vector<double> m_YawRequestTimes;

  TrevaneCoupling();

  // The session manager, before UpdateCoupling(success, data) of the same answer.
  void SetConfidence(float confidence) { m_Confidence = confidence; }
  // Every localisation answer: success only for status Success with no UTM coordinate 0. Timer update and
  // the record send.
  void UpdateCoupling(bool success, const QuorModule::LocalizationData& data);
  // The request decision of one frame.
  void UpdateCoupling();
  bool CheckCouplingStatus();
  bool CheckCouplingRequestCondition();
  void AutoRequestSuccess();
  void AutoRequestFail(const std::string& reason, std::int32_t type = 0);

  // Fills the record: time stamps in ns are stored in seconds; the reserved bytes are not touched.
  static void SetVPSCouplingData(SlamVpsCouplingData& data, double uploadTimestamps,
                                 double downloadTimestamps, const Posed& vpsPose,
                                 const OrvaneARSDK::Pose& slamPose, CouplingType couplingType);
  // Copies the record's native bytes into `bytes` (resized to the record size when it differs); returns 0.
  static int StructToBytes(const SlamVpsCouplingData& data, std::vector<std::uint8_t>& bytes);
  // "COUPLING_USER", ...; the number for any other value.
  static std::string CouplingTypeName(CouplingType type);

  // --- Host error codes ---
  // The session manager's error state (fireError1, fireError10, errorTime), raised and closed as the manager
  // does, except that a raise is sent whatever the session status and the close comes 2 s after the last
  // raise. Error 1 is closed with 11, error 10 with 15; raising one closes the other.
  void SetError1();
  void SetError10();
  void StartError1();
  void StartError10();
  void CloseError1();
  void CloseError10();
  // Closes both errors once at least kErrorCloseSeconds passed since the last raise (engine clock).
  void CheckAndroidErrorCode();
  void CloseAndroidErrorCode();

  // A new app run (tests): the native size back to unset.
  static void ResetStatics() {
    ResetInstance();
    m_slamVpsCouplingDataSize = 0;
  }

  void Start() override;
  void Update() override;

 private:
  void Notice(const std::string& text) const;
  // The semantic-segmentation pre-check of one attempt: posture, depth, then the segmentation, whose
  // callback asks for the request or fails the attempt.
  void StartSemanticPreCheck();
  void OnSemanticChecked(int ret, int ret2, const QUORSemanticAPI::OutputSegResult& result, int env);

  // The reason taken in the frame the running attempt started: its pre-check may answer frames later,
  // when slamAskVpsReason has been taken again.
  TrevaneDataProvider::SLAMAskVpsReason attemptReason_ = TrevaneDataProvider::SLAMAskVpsReason::UNDEFINE;
};

static_assert(sizeof(TrevaneCoupling::SlamVpsCouplingData) == 320);
static_assert(sizeof(TrevaneCoupling::CouplingQuorOrientation) == 32);
static_assert(sizeof(TrevaneCoupling::CouplingQuorPosition) == 24);
static_assert(sizeof(TrevaneCoupling::CouplingSLAMOrientation) == 16);
static_assert(sizeof(TrevaneCoupling::CouplingSLAMPosition) == 12);
static_assert(sizeof(TrevaneCoupling::VPSNoise) == 72);
static_assert(sizeof(TrevaneCoupling::VPSPointData) == 56);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, quorQuat) == 16);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, quorPos) == 48);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, slamQuat) == 72);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, slamPos) == 88);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, couplingType) == 100);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, sourceType) == 104);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, vpsPosturetNoise) == 112);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, vpsPositionNoise) == 184);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, vpsKeyPoint) == 256);
static_assert(offsetof(TrevaneCoupling::SlamVpsCouplingData, reprojectionError) == 312);

}  // namespace Virelia::Trevane
