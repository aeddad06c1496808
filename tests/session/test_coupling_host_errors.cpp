// The coupling component's own host error codes: they share the session manager's error state, are raised
// 0.03 s after the call whatever the session status, replace each other, and are closed 2 s after the last
// raise on the engine clock. Frames are 0.25 s; the session manager stays parked, so only the component's
// operations reach the host here.
#include <vector>

#include "foundation/AndroidBridge.h"
#include "tests/session/CouplingFixture.h"

namespace session_test {
namespace {

class CouplingHostErrorTest : public CouplingFixture {
 protected:
  void SetUp() override {
    CouplingFixture::SetUp();
    // The host link as the app opens it: messages go to the host's hub.
    AndroidBridge::SetAndroidVessaMessageHub(host_->Activity()->call("getMsgHub").asObject());
    coupling_ = &SceneObject::Create("TrevaneCoupling")->AddComponent<TrevaneCoupling>();
    Frame();
  }

  // The ids of "fireErrors" in the order the host received them.
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& m : host_->MessagesOf("fireErrors"))
      ids.push_back(m.args.at(0).asInt());
    return ids;
  }
  // Frames with the close check after each, as long as the host hears nothing new (at most `seconds`);
  // the engine time of the frame whose check sent something, -1 when none did.
  double CheckUntilSent(double seconds) {
    const std::size_t heard = Ids().size();
    const double end = engine_->clock().time() + seconds;
    while (engine_->clock().time() < end) {
      Frame();
      coupling_->CheckAndroidErrorCode();
      if (Ids().size() != heard) return engine_->clock().time();
    }
    return -1;
  }

  TrevaneCoupling* coupling_ = nullptr;
};

TEST_F(CouplingHostErrorTest, ErrorOneIsRaisedWhileTrackingAndClosedTwoSecondsAfterTheLastRaise) {
  manager_->setSessionStatus(VireSessionStatus::Tracking);
  coupling_->SetError1();
  EXPECT_TRUE(Ids().empty()) << "the raise is scheduled 0.03 s later, not sent in the call";
  Frame();
  ASSERT_EQ(Ids(), std::vector<int>{1}) << "error 1 reaches the host in the next frame, also while Tracking";
  EXPECT_TRUE(VireSessionManager::fireError1) << "the raise is the session manager's error state";

  for (int i = 0; i < 3; ++i) {  // 0.75 s later: a second raise
    Frame();
    coupling_->CheckAndroidErrorCode();
  }
  coupling_->SetError1();
  const double lastRaise = engine_->clock().time();
  EXPECT_FLOAT_EQ(VireSessionManager::errorTime, static_cast<float>(lastRaise))
      << "every raise moves the shared raise time";

  const double closed = CheckUntilSent(5);
  ASSERT_EQ(Ids(), (std::vector<int>{1, 11})) << "a raise while error 1 is up sends nothing; then the close";
  EXPECT_DOUBLE_EQ(closed - lastRaise, TrevaneCoupling::kErrorCloseSeconds)
      << "the close comes in the first check 2 s after the last raise, not the first";
  EXPECT_FALSE(VireSessionManager::fireError1);

  for (int i = 0; i < 8; ++i) {
    Frame();
    coupling_->CheckAndroidErrorCode();
  }
  EXPECT_EQ(Ids(), (std::vector<int>{1, 11})) << "a closed error is not closed again";
}

TEST_F(CouplingHostErrorTest, ErrorTenAndOneReplaceEachOtherAndTheCloseEndsTheOneUp) {
  coupling_->SetError10();
  Frame();
  coupling_->SetError1();
  const double raised = engine_->clock().time();
  Frame();
  EXPECT_EQ(Ids(), (std::vector<int>{10, 15, 1})) << "raising 1 closes 10 (15) first";
  EXPECT_FALSE(VireSessionManager::fireError10);
  const double closed = CheckUntilSent(5);
  ASSERT_EQ(Ids(), (std::vector<int>{10, 15, 1, 11})) << "only the error that is up is closed";
  EXPECT_DOUBLE_EQ(closed - raised, TrevaneCoupling::kErrorCloseSeconds);

  coupling_->SetError10();
  Frame();
  const double raisedTen = VireSessionManager::errorTime;
  EXPECT_DOUBLE_EQ(CheckUntilSent(5) - raisedTen, TrevaneCoupling::kErrorCloseSeconds);
  EXPECT_EQ(Ids(), (std::vector<int>{10, 15, 1, 11, 10, 15})) << "error 10 is raised and closed the same way";
}

TEST_F(CouplingHostErrorTest, AnErrorTheSessionManagerRaisedIsClosedByTheComponent) {
  manager_->SetError1();  // Ready is not Tracking: the manager raises
  Frame();
  ASSERT_EQ(Ids(), std::vector<int>{1});
  const double raised = VireSessionManager::errorTime;
  const double closed = CheckUntilSent(5);
  ASSERT_EQ(Ids(), (std::vector<int>{1, 11})) << "the component closes the shared error";
  EXPECT_DOUBLE_EQ(closed - raised, TrevaneCoupling::kErrorCloseSeconds) << "2 s after its raise";
}

}  // namespace
}  // namespace session_test
