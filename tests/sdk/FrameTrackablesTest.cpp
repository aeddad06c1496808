// The gates of the hit tests and trackable lists of ARFrame (and ARSession::GetAllPlanes): outside RUNNING
// and PAUSED they answer empty (cleared) lists without asking the engine; inside, they reach the engine (the
// built-in scenario's ground plane and points) and the session keeps running. Also the argument checks that
// come before the gate, and that with an engine running the lists are read once per rendered frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "sdk/ARAugmentedImage.h"
#include "sdk/ARFrame.h"
#include "sdk/ARObject.h"
#include "sdk/ARPlane.h"
#include "sdk/ARPoint.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/NDKSession.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;

constexpr const char* kClosedGateWarning = "GetTrackables test SessionStatus != ARSessionStatus.RUNNING";

// One query of the frame API: runs it and answers how many results it gave.
struct Query {
  const char* name;
  std::function<size_t()> run;
  // Whether the open gate answers something in the built-in scenario once its trackables appeared.
  bool findsSomething;
  // Whether the closed gate logs the trackable warning (the hit tests answer silently).
  bool warnsWhenClosed;
};

// A caller's list that already holds a wrapper (of no native trackable), to see that it is cleared.
template <class T>
std::vector<std::shared_ptr<T>> Prefilled() {
  return {std::make_shared<T>()};
}

std::vector<Query> Queries() {
  return {
      {"HitTest(x, y)", [] { return ARFrame::HitTest(100, 300).size(); }, false, false},
      {"HitTest(touch)",
       [] {
         platform::engine::Touch touch;
         touch.position = platform::engine::Vector2(100, 1620);
         return ARFrame::HitTest(touch).size();
       },
       false, false},
      {"HitTestArea",
       [] {
         return ARFrame::HitTestArea({100, 200, 300, 200, 300, 400}).size();
       },
       false, false},
      {"GetTrackables<ARPlane>(ALL)",
       [] {
         auto list = Prefilled<ARPlane>();
         ARFrame::GetTrackables(&list, ARTrackableQueryFilter::ALL);
         return list.size();
       },
       true, true},
      {"GetTrackables<ARObject>(NEW)",
       [] {
         auto list = Prefilled<ARObject>();
         ARFrame::GetTrackables(list, ARTrackableQueryFilter::NEW);
         return list.size();
       },
       false, true},
      {"GetTrackables<ARAugmentedImage>(UPDATED)",
       [] {
         auto list = Prefilled<ARAugmentedImage>();
         ARFrame::GetTrackables(&list, ARTrackableQueryFilter::UPDATED);
         return list.size();
       },
       false, true},
      {"GetPlanes(NEW)", [] { return ARFrame::GetPlanes(ARTrackableQueryFilter::NEW).size(); }, false, true},
      {"GetUpdatedPlanes", [] { return ARFrame::GetUpdatedPlanes().size(); }, false, true},
      {"ARSession::GetAllPlanes", [] { return ARSession::GetAllPlanes().size(); }, true, true},
  };
}

class FrameTrackablesTest : public SdkFixture {
 protected:
  // Frames until the built-in scenario's ground plane (frame 3) and points (frames 5 and 6) are there.
  static void UpdateUntilTrackablesAppeared() {
    for (int frame = 1; frame <= 6; ++frame)
      ARSession::Update();
  }

  // The session is still usable after a query: it keeps its state, the frame still answers, and the next
  // frame comes (after a Resume when paused).
  void ExpectSessionKeepsRunning(ARSessionStatus state, const char* after) {
    ASSERT_EQ(ARSession::SessionStatus(), state) << after << " leaves the session state";
    const int64_t before = ARFrame::GetTimestampNs();
    EXPECT_GT(before, 0) << "the frame still answers after " << after;
    if (state == ARSessionStatus::PAUSED) ARSession::Resume();
    ARSession::Update();
    EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING) << "the session updates after " << after;
    EXPECT_GT(ARFrame::GetTimestampNs(), before) << "a new frame comes after " << after;
    if (state == ARSessionStatus::PAUSED) ARSession::Pause();
  }
};

TEST_F(FrameTrackablesTest, ClosedGateAnswersEmptyListsWithoutAskingTheEngine) {
  for (ARSessionStatus state : {ARSessionStatus::STOPPED, ARSessionStatus::INIT, ARSessionStatus::RESUMED}) {
    BringTo(state);
    for (const Query& query : Queries()) {
      log_->Clear();
      size_t results = 1;
      ASSERT_NO_THROW(results = query.run()) << query.name << " in state " << int(state);
      EXPECT_EQ(results, 0u) << query.name << " answers an empty (cleared) list outside RUNNING and PAUSED";
      EXPECT_EQ(log_->Warnings(kClosedGateWarning), query.warnsWhenClosed ? 1 : 0) << query.name;
      EXPECT_EQ(log_->lines().size(), query.warnsWhenClosed ? 1u : 0u)
          << query.name << " logs nothing else (a wrapper of no native trackable goes without a release)";
      EXPECT_EQ(VxStandin_CountTrackableReferences(), 0) << query.name << " took no native trackable";
      EXPECT_EQ(VxStandin_CountLiveHandles("TrackableList") + VxStandin_CountLiveHandles("HitResultList"), 0)
          << query.name << " made no native list";
    }
  }
}

TEST_F(FrameTrackablesTest, OpenGateReachesTheEngineAndTheSessionKeepsRunning) {
  for (ARSessionStatus state : {ARSessionStatus::RUNNING, ARSessionStatus::PAUSED}) {
    BringTo(ARSessionStatus::RUNNING);
    UpdateUntilTrackablesAppeared();
    if (state == ARSessionStatus::PAUSED) ARSession::Pause();
    for (const Query& query : Queries()) {
      log_->Clear();
      size_t results = 0;
      ASSERT_NO_THROW(results = query.run()) << query.name << " in state " << int(state);
      if (query.findsSomething) {
        EXPECT_GT(results, 0u) << query.name << " in state " << int(state);
      }
      EXPECT_EQ(log_->Warnings(kClosedGateWarning), 0) << query.name << ": the gate is open";
      ExpectSessionKeepsRunning(state, query.name);
    }
  }
}

TEST_F(FrameTrackablesTest, SessionListOfAllTrackablesNamesEveryKind) {
  BringTo(ARSessionStatus::RUNNING);
  UpdateUntilTrackablesAppeared();
  std::vector<std::shared_ptr<ARTrackable>> trackables{std::make_shared<ARPlane>()};
  Native()->SessionAdapter().GetAllTrackables(trackables);
  ASSERT_EQ(trackables.size(), 4u) << "the caller's list is cleared, then the ground plane and three points";
  EXPECT_NE(std::dynamic_pointer_cast<ARPlane>(trackables[0]), nullptr);
  for (size_t i = 1; i < trackables.size(); ++i)
    EXPECT_NE(std::dynamic_pointer_cast<ARPoint>(trackables[i]), nullptr) << "item " << i;
  ExpectSessionKeepsRunning(ARSessionStatus::RUNNING, "GetAllTrackables");
}

TEST_F(FrameTrackablesTest, MissingTrackableListIsAnArgumentErrorInEveryState) {
  for (ARSessionStatus state : {ARSessionStatus::STOPPED, ARSessionStatus::RUNNING}) {
    BringTo(state);
    log_->Clear();
    EXPECT_THROW(ARFrame::GetTrackables<ARPlane>(nullptr, ARTrackableQueryFilter::ALL), std::invalid_argument)
        << "in state " << int(state);
    EXPECT_EQ(log_->Warnings("GetTrackables test trackableList == null"), 1);
    EXPECT_EQ(log_->Warnings(kClosedGateWarning), 0) << "the list is checked before the gate is read";
  }
}

TEST_F(FrameTrackablesTest, EmptyHitTestAreaIsLoggedAndAnswersNothing) {
  BringTo(ARSessionStatus::RUNNING);
  log_->Clear();
  std::vector<std::unique_ptr<ARHitResult>> results;
  ASSERT_NO_THROW(results = ARFrame::HitTestArea({})) << "an empty area asks the engine nothing";
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(log_->Errors("HitTestArea inPoints is empty"), 1);

  BringTo(ARSessionStatus::INIT);
  log_->Clear();
  EXPECT_TRUE(ARFrame::HitTestArea({}).empty());
  EXPECT_TRUE(log_->lines().empty()) << "the closed gate answers before the points are looked at";
}

// With an engine running, the trackable lists are read once per rendered frame: engine frames produced within
// one rendered frame do not change what the calls of that rendered frame see.
class FrameTrackablesInEngineTest : public FrameTrackablesTest {
 protected:
  platform::engine::Engine engine_;
};

TEST_F(FrameTrackablesInEngineTest, ListsAreReadOncePerRenderedFrame) {
  BringTo(ARSessionStatus::RUNNING);
  engine_.RunFrame();
  EXPECT_TRUE(ARFrame::GetPlanes(ARTrackableQueryFilter::ALL).empty()) << "no plane at engine frame 0";
  for (int frame = 1; frame <= 3; ++frame)
    ARSession::Update();
  EXPECT_TRUE(ARFrame::GetPlanes(ARTrackableQueryFilter::ALL).empty())
      << "the same rendered frame answers the lists it read";
  engine_.RunFrame();
  EXPECT_EQ(ARFrame::GetPlanes(ARTrackableQueryFilter::ALL).size(), 1u)
      << "the next rendered frame reads anew";
  EXPECT_EQ(ARFrame::GetPlanes(ARTrackableQueryFilter::NEW).size(), 1u);
  ExpectSessionKeepsRunning(ARSessionStatus::RUNNING, "GetPlanes");
}

}  // namespace
}  // namespace sdk_test
