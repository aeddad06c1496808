// Hit tests and trackable lists of ARFrame (and ARSession::GetAllPlanes) against a tracking engine that does
// not offer trackables or hit tests: outside RUNNING and PAUSED they answer empty lists without any native
// call; inside, they reach the engine and fail at the first function it lacks, naming it, and the session
// keeps running. Also the argument checks that come before the gate.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/native/UnsupportedOperationError.h"
#include "sdk/ARAugmentedImage.h"
#include "sdk/ARFrame.h"
#include "sdk/ARObject.h"
#include "sdk/ARPlane.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/NDKSession.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using platform::native::UnsupportedOperationError;

constexpr const char* kClosedGateWarning = "GetTrackables test SessionStatus != ARSessionStatus.RUNNING";

// One query of the frame API: runs it and answers how many results it gave.
struct Query {
  const char* name;
  std::function<size_t()> run;
  // The engine function the query reaches first once the gate lets it through.
  const char* firstNativeCall;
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
      {"HitTest(x, y)", [] { return ARFrame::HitTest(100, 300).size(); }, "VxArHitResultList_create", false},
      {"HitTest(touch)",
       [] {
         platform::engine::Touch touch;
         touch.position = platform::engine::Vector2(100, 1620);
         return ARFrame::HitTest(touch).size();
       },
       "VxArHitResultList_create", false},
      {"HitTestArea",
       [] {
         return ARFrame::HitTestArea({100, 200, 300, 200, 300, 400}).size();
       },
       "VxArHitResultList_create", false},
      {"GetTrackables<ARPlane>(ALL)",
       [] {
         auto list = Prefilled<ARPlane>();
         ARFrame::GetTrackables(&list, ARTrackableQueryFilter::ALL);
         return list.size();
       },
       "VxArTrackableList_create", true},
      {"GetTrackables<ARObject>(NEW)",
       [] {
         auto list = Prefilled<ARObject>();
         ARFrame::GetTrackables(list, ARTrackableQueryFilter::NEW);
         return list.size();
       },
       "VxArTrackableList_create", true},
      {"GetTrackables<ARAugmentedImage>(UPDATED)",
       [] {
         auto list = Prefilled<ARAugmentedImage>();
         ARFrame::GetTrackables(&list, ARTrackableQueryFilter::UPDATED);
         return list.size();
       },
       "VxArTrackableList_create", true},
      {"GetPlanes(NEW)", [] { return ARFrame::GetPlanes(ARTrackableQueryFilter::NEW).size(); },
       "VxArTrackableList_create", true},
      {"GetUpdatedPlanes", [] { return ARFrame::GetUpdatedPlanes().size(); }, "VxArTrackableList_create",
       true},
      {"ARSession::GetAllPlanes", [] { return ARSession::GetAllPlanes().size(); }, "VxArTrackableList_create",
       true},
  };
}

class FrameTrackablesTest : public SdkFixture {
 protected:
  // Runs `query` against the open gate and expects the engine's missing function to surface, by name.
  static void ExpectMissingEngineFunction(const Query& query, ARSessionStatus state) {
    try {
      const size_t results = query.run();
      ADD_FAILURE() << query.name << " in state " << int(state) << " must reach the engine, which lacks "
                    << query.firstNativeCall << ", but answered " << results << " results";
    } catch (const UnsupportedOperationError& e) {
      EXPECT_EQ(e.functionName(), query.firstNativeCall)
          << query.name << ": the error names the engine function the query called first";
    }
  }

  // The session is still usable after a failed query: it keeps its state, the frame still answers, and the
  // next frame comes (after a Resume when paused).
  void ExpectSessionKeepsRunning(ARSessionStatus state, const char* after) {
    ASSERT_EQ(ARSession::SessionStatus(), state) << "a failed " << after << " leaves the session state";
    const int64_t before = ARFrame::GetTimestampNs();
    EXPECT_GT(before, 0) << "the frame still answers after a failed " << after;
    if (state == ARSessionStatus::PAUSED) ARSession::Resume();
    ARSession::Update();
    EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING) << "the session updates after " << after;
    EXPECT_GT(ARFrame::GetTimestampNs(), before) << "a new frame comes after a failed " << after;
    if (state == ARSessionStatus::PAUSED) ARSession::Pause();
  }
};

TEST_F(FrameTrackablesTest, ClosedGateAnswersEmptyListsWithoutAskingTheEngine) {
  for (ARSessionStatus state : {ARSessionStatus::STOPPED, ARSessionStatus::INIT, ARSessionStatus::RESUMED}) {
    BringTo(state);
    for (const Query& query : Queries()) {
      log_->Clear();
      size_t results = 1;
      // Any native call would fail here: the engine offers none of these functions.
      ASSERT_NO_THROW(results = query.run()) << query.name << " in state " << int(state);
      EXPECT_EQ(results, 0u) << query.name << " answers an empty (cleared) list outside RUNNING and PAUSED";
      EXPECT_EQ(log_->Warnings(kClosedGateWarning), query.warnsWhenClosed ? 1 : 0) << query.name;
      EXPECT_EQ(log_->lines().size(), query.warnsWhenClosed ? 1u : 0u)
          << query.name << " logs nothing else (a wrapper of no native trackable goes without a release)";
    }
  }
}

TEST_F(FrameTrackablesTest, OpenGateReachesTheEngineAndTheSessionKeepsRunning) {
  for (ARSessionStatus state : {ARSessionStatus::RUNNING, ARSessionStatus::PAUSED}) {
    BringTo(state);
    for (const Query& query : Queries()) {
      ExpectMissingEngineFunction(query, state);
      ExpectSessionKeepsRunning(state, query.name);
    }
  }
}

TEST_F(FrameTrackablesTest, SessionListOfAllTrackablesReachesTheEngine) {
  BringTo(ARSessionStatus::RUNNING);
  std::vector<std::shared_ptr<ARTrackable>> trackables{std::make_shared<ARPlane>()};
  try {
    Native()->SessionAdapter().GetAllTrackables(trackables);
    ADD_FAILURE() << "listing the session's trackables must reach the engine";
  } catch (const UnsupportedOperationError& e) {
    EXPECT_EQ(e.functionName(), "VxArTrackableList_create");
  }
  EXPECT_TRUE(trackables.empty()) << "the caller's list is cleared before the engine is asked";
  ExpectSessionKeepsRunning(ARSessionStatus::RUNNING, "GetAllTrackables");
}

TEST_F(FrameTrackablesTest, FailedTrackableQueryLeavesTheCallersList) {
  BringTo(ARSessionStatus::RUNNING);
  auto planes = Prefilled<ARPlane>();
  const auto kept = planes.front();
  EXPECT_THROW(ARFrame::GetTrackables(&planes, ARTrackableQueryFilter::ALL), UnsupportedOperationError);
  ASSERT_EQ(planes.size(), 1u) << "an engine error leaves the caller's list as it was";
  EXPECT_EQ(planes.front(), kept);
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

// With an engine running, the trackable lists are read once per rendered frame; a read that failed must not
// count as this frame's read, or later calls of the frame would answer empty lists instead of the error.
class FrameTrackablesInEngineTest : public FrameTrackablesTest {
 protected:
  platform::engine::Engine engine_;
};

TEST_F(FrameTrackablesInEngineTest, FailedReadIsNotTakenAsThisFramesLists) {
  BringTo(ARSessionStatus::RUNNING);
  engine_.RunFrame();
  for (int call = 0; call < 2; ++call)
    EXPECT_THROW(ARFrame::GetPlanes(ARTrackableQueryFilter::ALL), UnsupportedOperationError)
        << "call " << call << " of the same frame still asks the engine";
  engine_.RunFrame();
  EXPECT_THROW(ARFrame::GetPlanes(ARTrackableQueryFilter::NEW), UnsupportedOperationError)
      << "and so does the next frame";
  ExpectSessionKeepsRunning(ARSessionStatus::RUNNING, "GetPlanes");
}

}  // namespace
}  // namespace sdk_test
