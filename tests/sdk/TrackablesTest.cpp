// Trackables and hit results of the SDK over the stand-in engine: a plane that appears, grows and is subsumed
// with NEW and UPDATED right in each frame, one wrapper per native trackable with every extra native
// reference given back at once, plane and point queries, a polygon longer than 1024 floats read whole, and
// hit tests sorted by distance with plane and point kinds, anchors made from a hit, and hit-test areas with
// their hits and with a failing engine status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARFrame.h"
#include "sdk/ARPlane.h"
#include "sdk/ARPlaneHitResult.h"
#include "sdk/ARPoint.h"
#include "sdk/ARPointCloudHitResult.h"
#include "sdk/NDKSession.h"
#include "tests/common/EngineScenarios.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using Planes = std::vector<std::shared_ptr<ARPlane>>;

// A phone standing still at the SLAM origin, looking along the SLAM -z axis (the system's +z), without
// drift. Ground plane A appears at frame 3, grows by 0.1 m a frame and is subsumed at frame 10 by plane B
// (700 polygon vertices), which appears then; vertical plane C 5 m ahead faces the phone from frame 0;
// points on the optical axis 2 m (from frame 5) and 8 m ahead, and one 2.5 m ahead and 0.5 m up.
const std::string kScenario = vessa::test::StillPhoneScenario(R"(
    "trackables": {
      "planes": [
        {"appearFrame": 3, "subsumedFrame": 10, "subsumedBy": 1, "center": [0, -1.4, -2],
         "extentX": 1.0, "extentZ": 1.0, "growPerFrame": 0.1, "label": 2},
        {"appearFrame": 10, "center": [0, -1.4, -3], "extentX": 3, "extentZ": 4, "polygonVertices": 700},
        {"appearFrame": 0, "type": 2, "label": 1, "center": [0, 0, -5], "extentX": 4, "extentZ": 4}
      ],
      "points": [
        {"appearFrame": 5, "position": [0, 0, -2]},
        {"appearFrame": 0, "position": [0, 0, -8]},
        {"appearFrame": 0, "position": [0, 0.5, -2.5]}
      ]
    })");

class TrackablesTest : public SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    LoadEngineScenario(kScenario);
    BringTo(ARSessionStatus::RUNNING);  // engine frame 0
    ARSession::SetDisplayGeometry(1080, 1920);
    engine_.RunFrame();
  }
  // The next engine frame and the next rendered frame.
  void Step() {
    ARSession::Update();
    engine_.RunFrame();
  }
  // Frames 1 .. last.
  void StepTo(int last) {
    for (int f = 1; f <= last; ++f)
      Step();
  }
  static std::set<ARPlane*> Set(const Planes& planes) {
    std::set<ARPlane*> out;
    for (const auto& p : planes)
      out.insert(p.get());
    return out;
  }
  // Every wrapper of the session's cache holds exactly one native reference.
  static int64_t CachedWrappers() {
    std::vector<std::shared_ptr<ARTrackable>> all;
    ARFrame::GetTrackables(&all, ARTrackableQueryFilter::ALL);
    return static_cast<int64_t>(all.size());
  }

  platform::engine::Engine engine_;
};

TEST_F(TrackablesTest, PlaneAppearsGrowsAndIsSubsumedWithNewAndUpdatedRightPerFrame) {
  std::shared_ptr<ARPlane> a, c;
  std::set<const ARTrackable*> seen;
  for (int frame = 0; frame <= 11; ++frame) {
    if (frame > 0) Step();
    const Planes all = ARFrame::GetPlanes(ARTrackableQueryFilter::ALL);
    const Planes fresh = ARFrame::GetPlanes(ARTrackableQueryFilter::NEW);
    const Planes updated = ARFrame::GetUpdatedPlanes();
    EXPECT_EQ(ARFrame::GetPlanes(ARTrackableQueryFilter::NEW), fresh)
        << "frame " << frame << ": a second call in the same frame sees the same lists";
    if (frame == 0) c = all.at(0);
    if (frame == 3) a = fresh.at(0);
    std::vector<std::shared_ptr<ARTrackable>> everything;
    ARFrame::GetTrackables(&everything, ARTrackableQueryFilter::ALL);
    for (const auto& t : everything)
      seen.insert(t.get());
    for (const auto& t : all)
      seen.insert(t.get());
    if (a) seen.insert(a.get());
    EXPECT_EQ(VxStandin_CountTrackableReferences(), static_cast<int64_t>(seen.size()))
        << "frame " << frame
        << ": each wrapper holds one native reference; every extra one went back at once";

    if (frame < 3) {
      EXPECT_EQ(Set(all), (std::set<ARPlane*>{c.get()})) << "frame " << frame;
      EXPECT_EQ(fresh.size(), frame == 0 ? 1u : 0u) << "frame " << frame << ": NEW lists a plane once";
      EXPECT_TRUE(updated.empty()) << "frame " << frame << ": a plane new in a frame is not yet UPDATED";
    } else if (frame == 3) {
      EXPECT_EQ(Set(all), (std::set<ARPlane*>{a.get(), c.get()}));
      EXPECT_EQ(fresh.size(), 1u);
      EXPECT_TRUE(updated.empty()) << "frame 3: the new plane is in ALL and NEW, not UPDATED";
    } else if (frame < 10) {
      EXPECT_EQ(Set(all), (std::set<ARPlane*>{a.get(), c.get()})) << "frame " << frame;
      EXPECT_TRUE(fresh.empty()) << "frame " << frame;
      EXPECT_EQ(Set(updated), (std::set<ARPlane*>{a.get()})) << "frame " << frame << ": the growing plane";
      EXPECT_NEAR(a->GetExtentX(), 1.0 + 0.1 * (frame - 3), 1e-5) << "frame " << frame;
      EXPECT_EQ(a->GetTrackingState(), ARTrackable::TrackingState::TRACKING);
      EXPECT_EQ(a->GetSubsumedBy(), nullptr) << "frame " << frame;
    } else if (frame == 10) {
      ASSERT_EQ(fresh.size(), 1u) << "frame 10: the merged plane is new";
      const auto b = fresh[0];
      EXPECT_EQ(Set(all), (std::set<ARPlane*>{b.get(), c.get()})) << "the subsumed plane leaves ALL";
      EXPECT_EQ(Set(updated), (std::set<ARPlane*>{a.get()})) << "frame 10 updates the subsumed plane";
      EXPECT_EQ(a->GetTrackingState(), ARTrackable::TrackingState::STOPPED);
      EXPECT_EQ(a->GetSubsumedBy(), b) << "the subsuming plane is the cached wrapper";
    } else {
      EXPECT_TRUE(fresh.empty());
      EXPECT_TRUE(updated.empty()) << "frame 11: nothing changes";
    }
  }
  EXPECT_EQ(a->GetARPlaneType(), ARPlane::ARPlaneType::HORIZONTAL_UPWARD_FACING);
  EXPECT_EQ(a->GetARPlaneLabel(), ARPlane::ARPlaneSemanticLabel::PLANE_FLOOR);
  EXPECT_EQ(c->GetPlaneType(), ARPlane::ARPlaneType::VERTICAL_FACING);
  EXPECT_EQ(c->GetARPlaneLabel(), ARPlane::ARPlaneSemanticLabel::PLANE_WALL);
  EXPECT_TRUE(c->GetParameters().empty()) << "planes carry no health values";
}

TEST_F(TrackablesTest, TrackableListsFilterByKindAndReleaseExtraReferences) {
  StepTo(5);
  std::vector<std::shared_ptr<ARPoint>> points;
  ARFrame::GetTrackables(&points, ARTrackableQueryFilter::ALL);
  ASSERT_EQ(points.size(), 3u) << "ALL of ARPoint omits the planes";
  const Planes planes = ARFrame::GetPlanes(ARTrackableQueryFilter::ALL);
  EXPECT_EQ(planes.size(), 2u);
  const int64_t refs = VxStandin_CountTrackableReferences();
  EXPECT_EQ(refs, 5) << "one native reference per wrapper";
  std::vector<std::shared_ptr<ARTrackable>> all;
  Native()->SessionAdapter().GetAllTrackables(all);
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(VxStandin_CountTrackableReferences(), refs) << "a second acquisition is given back at once";
  EXPECT_TRUE(std::find(all.begin(), all.end(), std::static_pointer_cast<ARTrackable>(points[0])) !=
              all.end())
      << "the same native trackable is the same wrapper object";

  std::set<float> depths;
  for (const auto& p : points) {
    EXPECT_EQ(p->GetOrientationMode(), ARPoint::OrientationMode::INITIALIZED_TO_IDENTITY);
    depths.insert(std::round(p->GetPose().position.z * 10) / 10);
  }
  EXPECT_EQ(depths, (std::set<float>{2.0f, 2.5f, 8.0f})) << "the points ahead, in the system's +z";
}

TEST_F(TrackablesTest, PolygonLongerThan1024FloatsIsReadWhole) {
  StepTo(10);
  const Planes fresh = ARFrame::GetPlanes(ARTrackableQueryFilter::NEW);
  ASSERT_EQ(fresh.size(), 2u) << "the first listing names the merged plane and the wall as new";
  const auto& b = fresh[0]->GetExtentX() == 3 ? fresh[0] : fresh[1];
  std::vector<platform::engine::Vector3> boundary{{9, 9, 9}};
  b->GetPlanePolygon(&boundary);
  ASSERT_EQ(boundary.size(), 700u) << "all 1400 floats are read, not the first 1024";
  const float hx = b->GetExtentX() / 2, hz = b->GetExtentZ() / 2;
  for (const auto& v : boundary) {
    ASSERT_NEAR(v.y, 0, 1e-6);
    ASSERT_NEAR(std::pow(v.x / hx, 2) + std::pow(v.z / hz, 2), 1.0, 1e-4)
        << "every vertex is on the boundary";
  }
  EXPECT_NEAR(boundary.back().x, hx, 1e-5) << "the engine's first vertex comes last (reverse order)";
  EXPECT_NEAR(boundary.back().z, 0, 1e-5);
  // The engine's vertices turn one way with z = -sin; reversed and mirrored they keep that turning sense.
  EXPECT_GT(boundary[boundary.size() - 2].z, 0) << "the engine's second vertex (x, -z) reads as (x, +z)";

  std::vector<platform::engine::Vector2> flat;
  b->GetPlanePolygon(&flat);
  ASSERT_EQ(flat.size(), boundary.size());
  EXPECT_FLOAT_EQ(flat[0].x, boundary[0].x);
  EXPECT_FLOAT_EQ(flat[0].y, boundary[0].z);
  EXPECT_THROW(b->GetPlanePolygon(static_cast<std::vector<platform::engine::Vector3>*>(nullptr)),
               std::invalid_argument);
}

TEST_F(TrackablesTest, HitTestsAreSortedByDistanceWithPlaneAndPointKinds) {
  StepTo(5);
  const auto hits = ARFrame::HitTest(540, 960);  // the screen centre
  ASSERT_EQ(hits.size(), 3u) << "two points on the optical axis and the wall between them";
  EXPECT_NE(dynamic_cast<ARPointCloudHitResult*>(hits[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<ARPlaneHitResult*>(hits[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<ARPointCloudHitResult*>(hits[2].get()), nullptr);
  EXPECT_NEAR(hits[0]->Distance(), 2, 1e-4);
  EXPECT_NEAR(hits[1]->Distance(), 5, 1e-4);
  EXPECT_NEAR(hits[2]->Distance(), 8, 1e-4);
  EXPECT_NE(static_cast<ARPointCloudHitResult*>(hits[0].get())->PointCloud(), nullptr)
      << "a point hit holds the frame's point cloud";

  auto* wall = static_cast<ARPlaneHitResult*>(hits[1].get());
  const auto plane = wall->Plane();
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->GetPlaneType(), ARPlane::ARPlaneType::VERTICAL_FACING);
  const Planes all = ARFrame::GetPlanes(ARTrackableQueryFilter::ALL);
  EXPECT_EQ(all.size(), 2u) << "the ground plane and the wall";
  EXPECT_TRUE(std::find(all.begin(), all.end(), plane) != all.end()) << "the hit names the cached wrapper";
  EXPECT_TRUE(wall->IsHitInPolygon());
  EXPECT_TRUE(wall->IsHitInExtents());
  EXPECT_TRUE(wall->IsHitOnFrontFace());
  EXPECT_NEAR(wall->HitPose().position.z, 5, 1e-4) << "the hit lies on the wall, ahead in the system's +z";

  // The portrait display shows the landscape sensor's picture turned upright and covering it, 3 screen pixels
  // a picture pixel: 500 pixels right of the centre is 166.7 picture pixels right of it, where the wall lies
  // 5/3 m right of the axis.
  const auto right = ARFrame::HitTest(1040, 960);
  ASSERT_FALSE(right.empty());
  EXPECT_NEAR(right[0]->HitPose().position.x, 5.0 / 3, 1e-3)
      << "the display's right shows the camera's right";
  EXPECT_NEAR(right[0]->HitPose().position.z, 5, 1e-4);
  // The caller's y grows downwards: 300 pixels above the centre is 100 picture pixels above it, the raised
  // point.
  const auto raised = ARFrame::HitTest(540, 660);
  ASSERT_FALSE(raised.empty());
  EXPECT_NEAR(raised[0]->Distance(), std::hypot(0.5, 2.5), 1e-4);
  EXPECT_NEAR(raised[0]->HitPose().position.y, 0.5, 1e-4);

  // An anchor from the hit is the trackable's anchor until it is detached.
  const auto anchor = wall->CreateAnchor();
  ASSERT_NE(anchor, nullptr);
  std::vector<std::shared_ptr<ARAnchor>> anchors;
  plane->GetAllAnchors(&anchors);
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchors[0], anchor) << "the same anchor object";
  anchor->Detach();
  plane->GetAllAnchors(&anchors);
  EXPECT_TRUE(anchors.empty()) << "a detached anchor is no longer the trackable's";
  EXPECT_THROW(plane->GetAllAnchors(nullptr), std::invalid_argument);
  const auto onPlane = plane->CreateAnchor(wall->HitPose());
  ASSERT_NE(onPlane, nullptr) << "a tracked plane takes anchors";
  EXPECT_NEAR(onPlane->GetPose().position.z, 5, 1e-4);
}

// The distances of a hit list, in its order.
std::vector<float> Distances(const std::vector<std::unique_ptr<ARHitResult>>& hits) {
  std::vector<float> out;
  for (const auto& hit : hits)
    out.push_back(hit->Distance());
  return out;
}

TEST_F(TrackablesTest, HitTestAreaJoinsTheHitsOfItsPointsSortedByDistance) {
  StepTo(5);
  // The engine takes the area's points as they are, y from the bottom; HitTest takes y from the top.
  const auto centre = ARFrame::HitTest(540, 960);
  const auto raised = ARFrame::HitTest(540, 560);
  ASSERT_FALSE(centre.empty());
  ASSERT_FALSE(raised.empty());
  std::vector<float> joined = Distances(centre);
  const std::vector<float> up = Distances(raised);
  joined.insert(joined.end(), up.begin(), up.end());
  std::sort(joined.begin(), joined.end());

  const auto area = ARFrame::HitTestArea({540, 960, 540, 1360});
  const std::vector<float> got = Distances(area);
  ASSERT_EQ(got.size(), joined.size()) << "every hit of each point of the area";
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], joined[i], 1e-4) << "hit " << i << " in distance order";
  EXPECT_NE(dynamic_cast<ARPointCloudHitResult*>(area[0].get()), nullptr)
      << "the point 2 m ahead comes first";
  EXPECT_TRUE(std::any_of(area.begin(), area.end(), [](const auto& hit) {
    return dynamic_cast<ARPlaneHitResult*>(hit.get()) != nullptr;
  })) << "the wall is hit as a plane";
  EXPECT_EQ(VxStandin_CountLiveHandles("HitResultList"), 0) << "the native list is given back";
  EXPECT_EQ(VxStandin_CountLiveHandles("HitResult"),
            static_cast<int64_t>(area.size() + centre.size() + raised.size()))
      << "each result owns its native hit result";
}

TEST_F(TrackablesTest, HitTestAreaWithAFailingStatusAnswersNothingAndLogsTheStatus) {
  StepTo(5);
  const struct {
    const char* name;
    int32_t injected;  // 0: none
    std::vector<float> points;
    int32_t status;
  } cases[] = {
      {"the engine is not tracking",
       platform::native::VXAR_ERROR_NOT_TRACKING,
       {540, 960},
       platform::native::VXAR_ERROR_NOT_TRACKING},
      {"an odd number of coordinates", 0, {540, 960, 540}, platform::native::VXAR_ERROR_INVALID_ARGUMENT},
  };
  for (const auto& c : cases) {
    if (c.injected != 0) VxStandin_InjectStatus("VxArFrame_hitTestArea", c.injected);
    log_->Clear();
    std::vector<std::unique_ptr<ARHitResult>> results;
    ASSERT_NO_THROW(results = ARFrame::HitTestArea(c.points)) << c.name << ": a failing area raises nothing";
    EXPECT_TRUE(results.empty()) << c.name;
    EXPECT_EQ(log_->Errors("HitTestArea status is error:" + std::to_string(c.status)), 1)
        << c.name << ": the failure is logged with its status";
    EXPECT_EQ(VxStandin_CountLiveHandles("HitResultList") + VxStandin_CountLiveHandles("HitResult"), 0)
        << c.name << ": the native list is given back also on failure";
    EXPECT_FALSE(ARFrame::HitTestArea({540, 960}).empty()) << c.name << ": the next area is answered again";
    EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING) << c.name;
  }
}

}  // namespace
}  // namespace sdk_test
