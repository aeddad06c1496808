// The stand-in engine's trackables at the C level: planes that appear, grow and are subsumed, points, the
// per-frame lists, stable handles with one reference per acquire, polygons, and hit tests sorted by
// distance with the screen's y axis pointing up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/common/EngineScenarios.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

// A phone standing still at the SLAM origin, looking along the SLAM -z axis, without drift. A ground plane A
// appears at frame 3, grows by 0.1 m a frame and is subsumed at frame 10 by plane B, which appears then; a
// vertical plane C 5 m ahead faces the phone; points lie on the optical axis 2 m and 8 m ahead, one off it,
// and one 2.5 m ahead and 0.5 m up.
const std::string kTrackableScenario = vessa::test::StillPhoneScenario(R"(
    "trackables": {
      "planes": [
        {"appearFrame": 3, "subsumedFrame": 10, "subsumedBy": 1, "center": [0, -1.4, -2],
         "extentX": 1.0, "extentZ": 1.0, "growPerFrame": 0.1},
        {"appearFrame": 10, "center": [0, -1.4, -3], "extentX": 3, "extentZ": 4, "polygonVertices": 700},
        {"appearFrame": 0, "type": 2, "center": [0, 0, -5], "extentX": 4, "extentZ": 4}
      ],
      "points": [
        {"appearFrame": 5, "position": [0, 0, -2]},
        {"appearFrame": 0, "position": [0, 0, -8]},
        {"appearFrame": 0, "position": [1, 0, -3]},
        {"appearFrame": 0, "position": [0, 0.5, -2.5]}
      ]
    })");

// Each test runs against a fresh load of the scenario above. The n-th Update() of a test produces
// frame n - 1, so the appear and subsume frames in the scenario translate directly into a number
// of Update() calls.
class TrackableTest : public TrevaneFixture {
 protected:
  // The scenario is loaded before Start(), and the display geometry comes last because it is set
  // on session_. The hit tests depend on the 1080 x 1920 size with rotation 0: it makes (540, 960)
  // the screen centre.
  void SetUp() override {
    TrevaneFixture::SetUp();
    Load(kTrackableScenario);
    Start();
    api().VxArSession_setDisplayGeometry(session_, 0, 1080, 1920);
  }

  // The -1 marks a call that wrote nothing, since no extent in the scenario is negative.
  float ExtentX(VxArTrackable* plane) {
    float x = -1;
    api().VxArPlane_getExtentX(session_, plane, &x);
    return x;
  }
  // Plain copies of what a hit reports, so that they stay usable after HitTest has destroyed the
  // list and the hit handle.
  struct Hit {
    float distance;
    int32_t type;
    NDKPoseData pose;
  };
  // Casts a ray through a screen point of the current frame and copies out every hit. The hits
  // keep the engine's order and are not sorted here, so a test that reads them by index also
  // checks the engine's sorting. Every handle taken on the way is given back before returning,
  // which the reference count at the end of the hit test relies on.
  std::vector<Hit> HitTest(float x, float y) {
    VxArHitResultList* list = nullptr;
    api().VxArHitResultList_create(session_, &list);
    api().VxArFrame_hitTest(session_, frame_, x, y, list);
    int32_t size = 0;
    api().VxArHitResultList_getSize(session_, list, &size);
    std::vector<Hit> hits;
    VxArHitResult* hit = nullptr;
    // One hit handle serves the whole loop: getItem refills it for each index, so everything
    // needed must be read before the next round.
    api().VxArHitResult_create(session_, &hit);
    for (int32_t i = 0; i < size; ++i) {
      api().VxArHitResultList_getItem(session_, list, i, hit);
      Hit h{};
      api().VxArHitResult_getDistance(session_, hit, &h.distance);
      // Acquiring adds a reference to the trackable, so it is released as soon as its type has
      // been read.
      VxArTrackable* t = nullptr;
      api().VxArHitResult_acquireTrackable(session_, hit, &t);
      api().VxArTrackable_getType(session_, t, &h.type);
      api().VxArTrackable_release(t);
      VxArPose* pose = nullptr;
      // The rotation comes first as a quaternion, whose real part is the 1, followed by a zero
      // translation. The pose is only a container here, and getHitPose overwrites it.
      const NDKPoseData identity{0, 0, 0, 1, 0, 0, 0};
      api().VxArPose_create(session_, &identity, &pose);
      api().VxArHitResult_getHitPose(session_, hit, pose);
      api().VxArPose_getPoseRaw(session_, pose, &h.pose);
      api().VxArPose_destroy(pose);
      hits.push_back(h);
    }
    api().VxArHitResult_destroy(hit);
    api().VxArHitResultList_destroy(list);
    return hits;
  }
};

// Runs frames 0 to 11 through three phases: only plane C (frames 0 to 2), A growing beside it (3
// to 9), and A replaced by B (10 and 11).
TEST_F(TrackableTest, PlaneAppearsGrowsAndIsSubsumedWithTheRightListsPerFrame) {
  VxArTrackable* planeA = nullptr;
  VxArTrackable* planeB = nullptr;
  for (int64_t frame = 0; frame <= 11; ++frame) {
    ASSERT_EQ(Update(), 0);
    const auto planes = All(kTrackablePlane);
    const auto updated = Updated(kTrackablePlane);
    // Sets serve the membership checks, where the order of the lists does not matter.
    const std::set<VxArTrackable*> listed(planes.begin(), planes.end());
    const std::set<VxArTrackable*> changed(updated.begin(), updated.end());
    // A is taken from the front of the list although C appeared earlier. The growth and
    // subsumption checks below hold only if this handle really is A.
    if (frame == 3) planeA = planes.front();
    if (frame < 3) {
      EXPECT_EQ(planes.size(), 1u) << "frame " << frame
                                   << ": only the vertical plane is there before frame 3";
      EXPECT_EQ(updated.size(), frame == 0 ? 1u : 0u)
          << "frame " << frame << ": only the vertical plane's first frame updates it";
      continue;
    }
    // Every later check passes planeA to the engine, so the test stops here if frame 3 did not
    // deliver it.
    ASSERT_NE(planeA, nullptr);
    if (frame < 10) {
      EXPECT_EQ(planes.size(), 2u) << "frame " << frame;
      EXPECT_EQ(planes.front(), planeA) << "frame " << frame << ": the same trackable keeps its handle";
      EXPECT_EQ(updated, std::vector<VxArTrackable*>{planeA})
          << "frame " << frame << ": the plane is updated when it appears and in every frame it grows";
      // Growth counts from the frame of appearance: 1.0 m at frame 3, 1.1 m at frame 4, and 1.0 +
      // 0.1 * 6 = 1.6 m at frame 9.
      EXPECT_NEAR(ExtentX(planeA), 1.0 + 0.1 * (frame - 3), 1e-5) << "frame " << frame;
      EXPECT_EQ(State(planeA), kTrackingStateTracking);
      // A null result carries no reference, so this branch has nothing to release.
      VxArTrackable* by = nullptr;
      api().VxArPlane_acquireSubsumedBy(session_, planeA, &by);
      EXPECT_EQ(by, nullptr) << "frame " << frame << ": not subsumed yet";
      continue;
    }
    // From here on A is asked about through a handle that is no longer in any full list, so the
    // handle has to outlive its listing.
    EXPECT_FALSE(listed.count(planeA)) << "frame " << frame << ": a subsumed plane is no longer listed";
    EXPECT_EQ(State(planeA), kTrackingStateStopped) << "frame " << frame;
    // 1.6 m is the size at frame 9. Growing once more in frame 10 would give 1.7 m, so the
    // subsuming frame must not add a step.
    EXPECT_NEAR(ExtentX(planeA), 1.6, 1e-5) << "a subsumed plane keeps the size it grew to";
    VxArTrackable* by = nullptr;
    // Each successful call adds a reference to the subsuming plane, matched by the release at the
    // end of the loop body.
    api().VxArPlane_acquireSubsumedBy(session_, planeA, &by);
    ASSERT_NE(by, nullptr) << "frame " << frame << ": the subsuming plane is named";
    EXPECT_TRUE(listed.count(by)) << "the subsuming plane is listed";
    // B is first seen here through A, not through its place in the list. Its handle is kept for
    // the comparison in frame 11.
    if (frame == 10) {
      planeB = by;
      EXPECT_EQ(changed, (std::set<VxArTrackable*>{planeA, planeB}))
          << "frame 10 updates the subsumed plane and the new one";
    } else {
      EXPECT_EQ(by, planeB) << "the subsuming plane keeps its handle";
      // B has no growPerFrame and C never changes after frame 0, so the updated list has nothing
      // left to hold.
      EXPECT_TRUE(updated.empty()) << "frame 11: nothing changes";
    }
    api().VxArTrackable_release(by);
  }
  // The loop releases only what acquireSubsumedBy gave it, so a zero also means that the handles
  // from All() and Updated() carry no reference the test would owe.
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 0) << "every acquired reference was given back";
}

// Six updates end at frame 5, when three points from frame 0 and the one from frame 5 are present.
TEST_F(TrackableTest, ListsFilterByTypeAndPointsAppearAtTheirFrame) {
  for (int frame = 0; frame <= 5; ++frame)
    ASSERT_EQ(Update(), 0);
  const auto all = All(kTrackableBase);
  const auto points = All(kTrackablePoint);
  EXPECT_EQ(points.size(), 4u) << "every point has appeared by frame 5";
  // At frame 5 that is 4 points plus planes A and C, 6 trackables in all.
  EXPECT_EQ(all.size(), points.size() + All(kTrackablePlane).size()) << "the base type lists every kind";
  // Plane A grows in this frame too, so a count of 1 also shows that the updated list is filtered
  // by type.
  EXPECT_EQ(Updated(kTrackablePoint).size(), 1u) << "frame 5 updates the point that appears in it";
  for (VxArTrackable* t : points) {
    // The orientation mode starts at -1 because the expected value is 0, which an untouched zero
    // would imitate.
    int32_t type = 0, mode = -1;
    api().VxArTrackable_getType(session_, t, &type);
    api().VxArPoint_getOrientationMode(session_, t, &mode);
    EXPECT_EQ(type, kTrackablePoint);
    EXPECT_EQ(mode, 0);
  }
}

// Only plane C exists at frame 0, so the list has one item and the reference count can be followed
// step by step: 1 for the list, 3 after two acquires, 2 once the list is destroyed, then 1 and 0.
TEST_F(TrackableTest, EveryAcquireIsOneReferenceAndGivingBackMoreIsACallerFault) {
  ASSERT_EQ(Update(), 0);
  VxArTrackableList* list = nullptr;
  api().VxArTrackableList_create(session_, &list);
  api().VxArSession_getAllTrackables(session_, kTrackablePlane, list);
  // Taken after the list was filled, so the later comparison shows whether dropping the last
  // reference removed a handle.
  const int64_t trackables = VxStandin_CountLiveHandles("Trackable");
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 1) << "a list holds one reference to each item";
  VxArTrackable* first = nullptr;
  VxArTrackable* second = nullptr;
  api().VxArTrackableList_acquireItem(session_, list, 0, &first);
  api().VxArTrackableList_acquireItem(session_, list, 0, &second);
  EXPECT_EQ(first, second) << "the same trackable is the same handle";
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 3);
  api().VxArTrackableList_destroy(list);
  api().VxArTrackable_release(second);
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 1);
  api().VxArTrackable_release(first);
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles("Trackable"), trackables) << "the session keeps its trackables";

  // This release is one too many on purpose. It must be recorded as a fault without driving the
  // count below zero.
  api().VxArTrackable_release(first);
  EXPECT_EQ(CallerFaults().doubleReleases, 1) << "a reference given back twice is a caller fault";
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 0) << "and changes nothing";
  int32_t state = -1;
  api().VxArTrackable_getTrackingState(session_, first, &state);
  EXPECT_EQ(state, kTrackingStateTracking) << "the trackable itself lives on with its session";
  // The fault was provoked deliberately, so it is cleared and not left on record when the test
  // ends.
  VxStandin_ClearCallerFaults();
}

// At frame 10 the listed planes are B and C, A being subsumed, so the loop covers one polygon of a
// set size and one that leaves polygonVertices out.
TEST_F(TrackableTest, PolygonIsAnEllipseInItsExtentsOfAnySize) {
  for (int frame = 0; frame <= 10; ++frame)
    ASSERT_EQ(Update(), 0);
  const auto planes = All(kTrackablePlane);
  for (VxArTrackable* plane : planes) {
    int32_t size = 0;
    api().VxArPlane_getPolygonSize(session_, plane, &size);
    // The size counts floats, two per vertex. The extra element holds 99, a value far outside
    // either plane, so a write past the reported end would show.
    std::vector<float> xz(static_cast<size_t>(size) + 1, 99.0f);
    api().VxArPlane_getPolygon(session_, plane, xz.data());
    EXPECT_EQ(xz.back(), 99.0f) << "the engine writes exactly the floats it reports";
    float ex = 0, ez = 0;
    api().VxArPlane_getExtentX(session_, plane, &ex);
    api().VxArPlane_getExtentZ(session_, plane, &ez);
    // An extentX of 3 picks out B. The exact comparison works because 3 is represented exactly as
    // a float.
    if (ex == 3) {
      EXPECT_EQ(size, 1400) << "plane B has 700 vertices";
    }
    // The first vertex lies on the positive x axis of the plane, at half the extent: (1.5, 0) for
    // B and (2, 0) for C.
    EXPECT_NEAR(xz[0], ex / 2, 1e-5);
    EXPECT_NEAR(xz[1], 0, 1e-5);
    for (int32_t i = 0; i < size; i += 2) {
      // The ellipse equation with the half extents as axes. For B that is (x / 1.5)² + (z / 2)² =
      // 1.
      const double r = std::pow(xz[i] / (ex / 2), 2) + std::pow(xz[i + 1] / (ez / 2), 2);
      ASSERT_NEAR(r, 1.0, 1e-4) << "vertex " << i / 2 << " lies on the ellipse in the extents";
    }
  }
}

TEST_F(TrackableTest, HitTestsAreSortedByDistanceWithYUp) {
  for (int frame = 0; frame <= 5; ++frame)
    ASSERT_EQ(Update(), 0);
  // The screen centre: the ray along the optical axis.
  const auto centre = HitTest(540, 960);
  // The ground plane lies 1.4 m below this level ray and is never met. The order 2 m, 5 m, 8 m
  // mixes points and planes, so sorting within each type alone would not pass.
  ASSERT_EQ(centre.size(), 3u) << "two points on the axis and the vertical plane";
  EXPECT_EQ(centre[0].type, kTrackablePoint);
  EXPECT_NEAR(centre[0].distance, 2, 1e-4);
  EXPECT_EQ(centre[1].type, kTrackablePlane);
  EXPECT_NEAR(centre[1].distance, 5, 1e-4);
  EXPECT_NEAR(centre[1].pose.Tz, -5, 1e-4) << "the plane hit lies on the plane";
  EXPECT_EQ(centre[2].type, kTrackablePoint);
  EXPECT_NEAR(centre[2].distance, 8, 1e-4);

  // The portrait display (1080 x 1920) shows the picture turned and covering it, 3 screen pixels a picture
  // pixel, upright: the landscape sensor is held turned a quarter, and the display turns its picture back.
  // 500 screen pixels right of the centre: 166.7 picture pixels off the axis, where the point 1 m right and
  // 3 m ahead lies.
  const auto right = HitTest(540 + 500, 960);
  ASSERT_GE(right.size(), 1u);
  EXPECT_EQ(right[0].type, kTrackablePoint) << "the display's right shows what lies right of the camera";
  EXPECT_NEAR(right[0].pose.Tx, 1, 1e-4);
  // The distance runs along the ray and is not the depth: the square root of 1² + 3² is about 3.16
  // m for a point 3 m ahead.
  EXPECT_NEAR(right[0].distance, std::hypot(1, 3), 1e-4);
  // A ray this far to the left would reach plane C near x = -1.67, so hits are allowed here as
  // long as none lies on the right.
  for (const Hit& h : HitTest(540 - 500, 960))
    EXPECT_LT(h.pose.Tx, 0.1) << "the mirrored screen point does not hit it";
  // 300 screen pixels above the centre (counted up from the bottom edge): 100 picture pixels, 0.2 rad up,
  // the raised point.
  const auto up = HitTest(540, 960 + 300);
  ASSERT_GE(up.size(), 1u);
  // Both offsets fit a focal length of 500 picture pixels: 166.7 / 500 = 1 / 3 for the point on
  // the right, and 100 / 500 = 0.5 / 2.5 for the raised one.
  EXPECT_EQ(up[0].type, kTrackablePoint) << "y grows upwards: the display's top shows what is above";
  EXPECT_NEAR(up[0].pose.Ty, 0.5, 1e-4);
  EXPECT_NEAR(up[0].distance, std::hypot(0.5, 2.5), 1e-4);
  for (const Hit& h : HitTest(540, 960 - 300))
    EXPECT_LT(h.pose.Ty, 0.1) << "the mirrored screen point does not hit the raised point";

  // Two points as x, y pairs, the same ones tested singly as centre and right. The count passed
  // with them is the number of floats, 4, not the number of points.
  const float area[] = {540, 960, 1040, 960};
  VxArHitResultList* list = nullptr;
  api().VxArHitResultList_create(session_, &list);
  ASSERT_EQ(api().VxArFrame_hitTestArea(session_, frame_, area, 4, list), 0);
  int32_t size = 0;
  api().VxArHitResultList_getSize(session_, list, &size);
  // The hits of both points are added up, and a trackable met by both rays counts once for each.
  EXPECT_EQ(size, static_cast<int32_t>(centre.size() + right.size()));
  std::vector<float> distances;
  VxArHitResult* hit = nullptr;
  api().VxArHitResult_create(session_, &hit);
  for (int32_t i = 0; i < size; ++i) {
    api().VxArHitResultList_getItem(session_, list, i, hit);
    float d = 0;
    api().VxArHitResult_getDistance(session_, hit, &d);
    distances.push_back(d);
  }
  EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end())) << "area hits are sorted by distance too";
  // The refused call must also leave the list as it was, because item 2 is read from it next.
  EXPECT_EQ(api().VxArFrame_hitTestArea(session_, frame_, area, 3, list), VXAR_ERROR_INVALID_ARGUMENT)
      << "an odd number of floats is no list of points";

  // An anchor made from the plane hit is listed by the plane and stops being listed once detached.
  api().VxArHitResultList_getItem(session_, list, 2, hit);  // 2 m, 3.16 m, then the plane at 5 m
  VxArAnchor* anchor = nullptr;
  ASSERT_EQ(api().VxArHitResult_acquireNewAnchor(session_, hit, &anchor), 0);
  VxArTrackable* plane = nullptr;
  api().VxArHitResult_acquireTrackable(session_, hit, &plane);
  // Fills a new list on each call, so the count reflects the anchors at that moment and not an
  // earlier snapshot.
  auto anchorsOf = [&] {
    VxArAnchorList* anchors = nullptr;
    api().VxArAnchorList_create(session_, &anchors);
    api().VxArTrackable_getAnchors(session_, plane, anchors);
    int32_t n = 0;
    api().VxArAnchorList_getSize(session_, anchors, &n);
    api().VxArAnchorList_destroy(anchors);
    return n;
  };
  EXPECT_EQ(anchorsOf(), 1);
  // Detaching ends the listing but does not give the handle back, so the release below is still
  // needed.
  api().VxArAnchor_detach(session_, anchor);
  EXPECT_EQ(anchorsOf(), 0);
  api().VxArAnchor_release(anchor);
  // The plane's reference and the list with its hits go before the final count, which must come to
  // zero.
  api().VxArTrackable_release(plane);
  api().VxArHitResult_destroy(hit);
  api().VxArHitResultList_destroy(list);
  EXPECT_EQ(VxStandin_CountTrackableReferences(), 0);
}

}  // namespace
}  // namespace standin::trevane::test
