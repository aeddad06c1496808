// The coupling record: its bytes against golden dumps for each coupling type, the answer handling that
// decides whether one is sent, and its round trip through the tracking-engine stand-in.
#include <cstring>
#include <string>
#include <vector>

#include "tests/session/CouplingFixture.h"

namespace session_test {
namespace {

// Bytes 16..111 of the record for the poses the tests use (cloud rotation w 0.625, x 0.5, y -0.5, z 0.25;
// cloud position 500000.25, 4400000.5, 12.75; SLAM rotation w 0.8, y 0.6; SLAM position 1.5, -2.25, 3),
// then the coupling type, sourceType 1 and the reserved word. Bytes 112..319 are all zero.
std::string GoldenHead(int couplingType) {
  // The type is spliced in as one little-endian 32-bit integer: 3 becomes 03000000. The leading
  // "0" limits this to types of a single digit; 10 would lengthen the string and shift all that
  // follows.
  return "000000000000e43f000000000000e03f000000000000e0bf000000000000d03f0000000081841e4100000020e0c85041"
         "0000000000802940cdcc4c3f000000009a99193f000000000000c03f000010c000004040" +
         std::string("0") + std::to_string(couplingType) + "0000000100000000000000";
}

// Writes two lower-case digits for each byte, high half first, so 0x3f gives "3f". The golden
// strings use the same form and are compared as text.
std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// There is no range check: offset + 8 must not exceed the size.
double DoubleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  double value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Fills the static state that a real upload would leave behind, so that a test can pass an answer
// straight to UpdateCoupling and inspect the record it builds.
class CouplingRecordTest : public CouplingFixture {
 protected:
  void SetUp() override {
    CouplingFixture::SetUp();
    coupling_ = &SceneObject::Create("TrevaneCoupling")->AddComponent<TrevaneCoupling>();
    Frame();
    // 1.5e9 ns is 1.5 s, which a double holds exactly, so the test can compare the time stamp
    // without a tolerance.
    VireSessionManager::uploadTimestamps = 1'500'000'000;  // ns
    VireSessionManager::vpsPoseWhenAlign = Posed({500000.25, 4400000.5, 12.75}, {0.5, -0.5, 0.25, 0.625});
    OrvaneARSDK::Pose slam;
    slam.position = {1.5f, -2.25f, 3.0f};
    // Given as x, y, z, w, while the record stores w first: 0.8 leads the rotation in the golden
    // bytes.
    slam.rotation = {0.0f, 0.6f, 0.0f, 0.8f};
    VireSessionManager::slamPoseWhenAlign = slam;
  }

  TrevaneCoupling* coupling_ = nullptr;
};

struct TypeCase {
  const char* name;
  RequestType request;
  Reason reasonAtAnswer;  // the reason the gate last took
  int couplingType;
};

TEST_F(CouplingRecordTest, BytesMatchTheGoldenDumpForEachCouplingType) {
  // The engine's reason counts only for coupling requests: the automatic scan carries SHAKE and
  // still gets type 1, while a coupling request moves from 2 to 3 once a reason is set.
  const TypeCase cases[] = {
      {"manual click", RequestType::MunualClick, Reason::UNDEFINE, 1},
      {"automatic scan", RequestType::MunualAuto, Reason::SHAKE, 1},
      {"coupling, no engine ask", RequestType::Coupling, Reason::UNDEFINE, 2},
      {"coupling, engine asked", RequestType::Coupling, Reason::FAST_MOTION, 3},
  };
  std::int64_t records = VxStandin_GetCouplingRecordCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    coupling_->slamAskVpsReason = c.reasonAtAnswer;
    // Above the 0.4 that a coupling answer needs, so all four answers are accepted and each one
    // produces a record.
    coupling_->SetConfidence(0.9f);
    coupling_->UpdateCoupling(true, Answer(c.request, true));
    // Read after the call with no frame in between, so the provider still reports the time stamp
    // that went into the record.
    const double download = static_cast<double>(provider_->GetTimestamp()) / 1e9;

    const auto& bytes = coupling_->m_slamVpsCouplingDataByte;
    // An assertion that stops the test, because the reads below go up to byte 319 through the raw
    // pointer.
    ASSERT_EQ(bytes.size(), 320u) << "the record handed to the engine is exactly 320 bytes";
    EXPECT_EQ(TrevaneCoupling::m_slamVpsCouplingDataSize, 320);
    EXPECT_EQ(DoubleAt(bytes, 0), 1.5) << "upload time stamp in seconds at offset 0";
    EXPECT_EQ(DoubleAt(bytes, 8), download) << "download time stamp: the frame's, in seconds, at offset 8";
    EXPECT_EQ(Hex(bytes.data() + 16, 96), GoldenHead(c.couplingType))
        << "cloud pose (w first), SLAM pose (w first), coupling type, sourceType 1 as in the golden dump";
    // 208 bytes are 416 hex digits, and 112 + 208 = 320 reaches the end of the record.
    EXPECT_EQ(Hex(bytes.data() + 112, 208), std::string(416, '0')) << "noise and key-point data are zero";

    // The engine got the same bytes as an ENTITY_SLAM_VPS entity.
    EXPECT_EQ(VxStandin_GetCouplingRecordCount(), ++records) << "each accepted answer loads one record";
    EXPECT_EQ(VxStandin_GetEntityDataSize(2), 320);
    platform::native::SlamVpsCouplingRecord loaded{};
    ASSERT_EQ(VxStandin_GetLastCouplingRecord(&loaded), 1) << "the engine keeps the last record";
    EXPECT_EQ(std::memcmp(&loaded, bytes.data(), sizeof loaded), 0)
        << "the engine reads back exactly the bytes handed to it";
    EXPECT_EQ(loaded.couplingType, c.couplingType);
  }
  EXPECT_EQ(coupling_->m_RecordsSent, 4);
}

TEST_F(CouplingRecordTest, RecordSizeAndPartsAreLogged) {
  coupling_->UpdateCoupling(true, Answer(RequestType::MunualClick, true));
  // The numbers after 320 begin with the pose parts: 32 is four doubles, 24 three doubles, 16 four
  // floats and 12 three floats.
  EXPECT_TRUE(LoggedStartingWith("SetVPSCouplingData Struct Size :320 32 24 16 12 72 56", LogType::Log));
  EXPECT_TRUE(LoggedStartingWith("SetVPSCouplingData couplingType COUPLING_USER", LogType::Log));
  EXPECT_TRUE(LoggedStartingWith("SetVPSCouplingData uploadTimestamps 1500000000", LogType::Log));
  EXPECT_TRUE(LoggedStartingWith("UpdateCoupling Elapsed: ", LogType::Log));
}

struct AnswerCase {
  const char* name;
  RequestType request;
  bool success;
  float confidence;
  float timerAfter;  // from 7
  bool recordSent;
  bool retryAfter;
};

TEST_F(CouplingRecordTest, TimerAfterEachKindOfAnswer) {
  // Confidence matters only for successful coupling answers: a manual scan at 0.1 still sends its
  // record, 0.35 is refused for coupling, and 0.4 is just enough. High confidence does not rescue
  // a failed answer.
  const AnswerCase cases[] = {
      {"successful manual scan restarts the interval", RequestType::MunualClick, true, 0.1f, 15, true, false},
      {"successful automatic scan restarts the interval", RequestType::MunualAuto, true, 0.1f, 15, true,
       false},
      {"weak coupling answer retries after 3 s", RequestType::Coupling, true, 0.35f, 3, false, false},
      {"coupling answer at the threshold keeps the running timer", RequestType::Coupling, true, 0.4f, 7, true,
       false},
      {"failed coupling answer retries after 3 s", RequestType::Coupling, false, 0.9f, 3, false, true},
      {"failed manual scan changes nothing", RequestType::MunualClick, false, 0.9f, 7, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 differs from the 15 and 3 that the answers set, so an untouched timer can be told from a
    // rewritten one. Both fields are reset because the component is shared by all rows.
    coupling_->m_CouplingTimer = 7;
    coupling_->quorSegRetry = false;
    const std::int64_t before = VxStandin_GetCouplingRecordCount();
    coupling_->SetConfidence(c.confidence);
    coupling_->UpdateCoupling(c.success, Answer(c.request, c.success));
    EXPECT_EQ(coupling_->m_CouplingTimer, c.timerAfter);
    EXPECT_EQ(VxStandin_GetCouplingRecordCount() - before, c.recordSent ? 1 : 0);
    EXPECT_EQ(coupling_->quorSegRetry, c.retryAfter);
  }
  EXPECT_TRUE(LoggedStartingWith("VPS Confidence is Not Good Enough", LogType::Log));
}

TEST_F(CouplingRecordTest, NothingHappensWithCouplingSwitchedOff) {
  VireSwitch::switchData().vpsCoupling = 0;
  // Sets up what would otherwise start a request: a successful scan, Tracking, a running timer
  // and, further down, an engine ask.
  VireSessionManager::m_VpsHasSucceed = true;
  manager_->setSessionStatus(VireSessionStatus::Tracking);
  coupling_->m_CouplingTimer = 7;
  // With coupling on, this answer would set the timer to 15 and send a record, and the next one
  // would set it to 3 and ask for a retry.
  coupling_->UpdateCoupling(true, Answer(RequestType::MunualClick, true));
  coupling_->UpdateCoupling(false, Answer(RequestType::Coupling, false));
  TrevaneDataProvider::SetSLAMAskVpsReason(Reason::SHAKE);
  // 40 frames are 10 s, more than the 7 s on the timer, so a running timer would have expired.
  for (int i = 0; i < 40; ++i)
    Frame();
  EXPECT_EQ(coupling_->m_CouplingTimer, 7) << "with coupling off the timer does not run";
  EXPECT_EQ(VxStandin_GetCouplingRecordCount(), 0) << "with coupling off no record is sent";
  EXPECT_EQ(coupling_->m_RequestsStarted, 0) << "with coupling off no request is made";
  EXPECT_FALSE(coupling_->quorSegRetry);
}

}  // namespace
}  // namespace session_test
