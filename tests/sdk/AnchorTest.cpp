// Anchors through ARSession: the RUNNING-only gate, one wrapper per native anchor, the session's list read
// from the anchor cache while RUNNING or PAUSED only, detaching, serialising and deserialising, and that
// cached anchors keep no session alive (their native references go back at Stop or when the caller lets go).
#include <gmock/gmock.h>

#include <functional>

#include "sdk/ARAnchor.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/NDKSession.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using OrvaneARSDK::ARAnchor;
using OrvaneARSDK::Pose;
using Anchors = std::vector<std::shared_ptr<ARAnchor>>;

// The 30-degree turn makes a lost rotation visible: against the identity, the dot product in
// ExpectNear would be the cosine of 15 degrees, about 0.966, far outside the 1e-5 allowed.
Pose At(float x, float y, float z) {
  Pose pose;
  pose.position = platform::engine::Vector3(x, y, z);
  pose.rotation = platform::engine::Quaternion::Euler(0, 30, 0);
  return pose;
}

void ExpectNear(const Pose& a, const Pose& b) {
  EXPECT_NEAR(a.position.x, b.position.x, 1e-5);
  EXPECT_NEAR(a.position.y, b.position.y, 1e-5);
  EXPECT_NEAR(a.position.z, b.position.z, 1e-5);
  // A quaternion and its negative stand for the same rotation, so a dot product of -1 must pass
  // like 1.
  EXPECT_NEAR(std::abs(platform::engine::Quaternion::Dot(a.rotation, b.rotation)), 1.0, 1e-5)
      << "the same rotation";
}

class AnchorTest : public SdkFixture {};

TEST_F(AnchorTest, AddingAnAnchorOutsideRunningWarnsAndRaises) {
  for (ARSessionStatus state :
       {ARSessionStatus::STOPPED, ARSessionStatus::INIT, ARSessionStatus::RESUMED, ARSessionStatus::PAUSED}) {
    BringTo(state);
    // Cleared after BringTo so that the check counts only the warning of this one call; each state
    // must give exactly one.
    log_->Clear();
    EXPECT_THROW(ARSession::AddAnchor(At(0, 0, 1)), OrvaneARSDK::ARNotYetAvailableException);
    EXPECT_EQ(log_->Warnings("add anchor when session is not running, ignore it"), 1);
  }
  EXPECT_EQ(VxStandin_CountLiveHandles("Anchor"), 0);
}

TEST_F(AnchorTest, EachNativeAnchorHasOneWrapperUntilItIsDetached) {
  BringTo(ARSessionStatus::RUNNING);
  auto first = ARSession::AddAnchor(At(1, 2, 3));
  auto second = ARSession::AddAnchor(At(-1, 0, 5));
  ASSERT_NE(first, nullptr);
  ExpectNear(first->GetPose(), At(1, 2, 3));
  EXPECT_EQ(first->GetTrackingState(), 0) << "TRACKING";

  const Anchors listed = ARSession::GetAllAnchors();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], first) << "listing answers the same wrapper object";
  EXPECT_EQ(listed[1], second);
  // One handle per wrapper: a reference that the listing took and kept would raise this above 2.
  EXPECT_EQ(VxStandin_CountLiveHandles("Anchor"), 2) << "extra native references are given back at once";
  EXPECT_EQ(VxStandin_CountLiveHandles("AnchorList"), 0);

  // The test and both lists still hold the first wrapper, so it lives on after detaching and can
  // report its new state.
  const Anchors toRemove{first};
  ARSession::RemoveAnchors(&toRemove);
  EXPECT_THAT(ARSession::GetAllAnchors(), ::testing::ElementsAre(second))
      << "a detached anchor is not listed";
  EXPECT_EQ(first->GetTrackingState(), 2) << "STOPPED";
  EXPECT_THROW(ARSession::RemoveAnchors(nullptr), std::invalid_argument);
}

TEST_F(AnchorTest, SessionListsItsAnchorsFromTheCacheOnlyWhileRunningOrPaused) {
  BringTo(ARSessionStatus::RUNNING);
  // Comparing these lists compares shared_ptrs, so equality means the same wrapper objects in the
  // same order, not merely equal poses.
  const Anchors added{ARSession::AddAnchor(At(1, 0, 2)), ARSession::AddAnchor(At(0, 1, 4))};
  // The rows are one continuous run: each step starts from the state the row before left, so they
  // cannot be reordered. Resume() only reaches RESUMED, and it takes an Update() to be RUNNING
  // again.
  const struct {
    const char* name;
    std::function<void()> step;
    ARSessionStatus state;
    bool listed;
  } steps[] = {
      {"running", [] {}, ARSessionStatus::RUNNING, true},
      {"paused", [] { ARSession::Pause(); }, ARSessionStatus::PAUSED, true},
      {"resumed, no frame yet", [] { ARSession::Resume(); }, ARSessionStatus::RESUMED, false},
      {"running again", [] { ARSession::Update(); }, ARSessionStatus::RUNNING, true},
  };
  for (const auto& s : steps) {
    s.step();
    ASSERT_EQ(ARSession::SessionStatus(), s.state) << s.name;
    // Cleared after the step, so whatever the step itself logged does not count against the
    // listing.
    log_->Clear();
    EXPECT_EQ(ARSession::GetAllAnchors(), s.listed ? added : Anchors{})
        << s.name << ": the cached wrappers while RUNNING or PAUSED, else nothing";
    EXPECT_TRUE(log_->lines().empty()) << s.name << ": the list logs nothing";
    EXPECT_EQ(VxStandin_CountLiveHandles("AnchorList"), 0) << s.name;
  }
  // The added list still holds both wrappers here, so the empty answer comes from the stopped
  // session and not from anchors that have died.
  ARSession::Stop();
  EXPECT_TRUE(ARSession::GetAllAnchors().empty()) << "no session, no anchors";
}

TEST_F(AnchorTest, SerialisedAnchorsComeBackAsNewAnchorsAtTheSamePoses) {
  BringTo(ARSessionStatus::RUNNING);
  const Anchors original{ARSession::AddAnchor(At(1, 0, 2)), ARSession::AddAnchor(At(0, 1, 4))};
  auto data = ARSession::SerializeAnchors(&original, true);
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->RawData.DataSize, 0);

  // The stale entry proves the clearing: appending to it would give three anchors.
  Anchors restored{original[0]};
  ARSession::DeSerializeAnchors(data.get(), &restored);
  ASSERT_EQ(restored.size(), 2u) << "the list is cleared first";
  EXPECT_NE(restored[0], original[0]);
  ExpectNear(restored[0]->GetPose(), At(1, 0, 2));
  ExpectNear(restored[1]->GetPose(), At(0, 1, 4));
  // Two originals plus two restored: deserialising adds anchors and does not replace those at the
  // same poses.
  EXPECT_EQ(ARSession::GetAllAnchors().size(), 4u);

  EXPECT_THROW(ARSession::DeSerializeAnchors(nullptr, &restored), std::invalid_argument);
  EXPECT_THROW(ARSession::DeSerializeAnchors(data.get(), nullptr), std::invalid_argument);
  OrvaneARSDK::ARSharedData garbage(std::vector<uint8_t>(12, 9));
  EXPECT_THROW(ARSession::DeSerializeAnchors(&garbage, &restored), std::invalid_argument)
      << "data the engine cannot read is its invalid argument";
  // The list held two anchors after the successful call, so the failed calls leave the caller none
  // of the earlier results.
  EXPECT_TRUE(restored.empty());
}

TEST_F(AnchorTest, CachedAnchorsKeepNoSessionAliveAndAreGivenBackBeforeTheEngineSessionGoes) {
  BringTo(ARSessionStatus::RUNNING);
  auto kept = ARSession::AddAnchor(At(0, 0, 1));
  // The returned wrapper is dropped at once, leaving this anchor to the session's cache alone.
  ARSession::AddAnchor(At(0, 0, 2));
  // A weak_ptr watches the native session without extending its life; a shared_ptr held here would
  // keep it alive past Stop() and defeat the check below.
  std::weak_ptr<OrvaneARInternal::NDKSession> native = Native();
  ARSession::Stop();
  EXPECT_TRUE(native.expired()) << "the anchor cache forms no cycle with its session";
  EXPECT_EQ(VxStandin_CountLiveHandles("Anchor"), 1) << "only the anchor the caller still holds is alive";
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 1)
      << "the engine session outlives the anchor still held: the engine ends its anchors with it";
  EXPECT_EQ(kept->GetPose().position, Pose::identity().position)
      << "without a session an anchor answers neutral";
  kept.reset();
  EXPECT_EQ(VxStandin_CountLiveHandles("Anchor"), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 0) << "the last anchor given back lets the session go";
  EXPECT_EQ(VxStandin_CountCallerFaults(), 0) << "the anchor is given back before its session is destroyed";
}

}  // namespace
}  // namespace sdk_test
