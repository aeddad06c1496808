// The progress texts (distance, direction code, the "米" and "米后" tips), the next-point rule's neighbours,
// and the route's lay-out: the pools, the style by site, segment 0 from the camera grounded on the real-world
// colliders, the legs, the ground cache and the end marker.
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/render/ParticleSystem.h"
#include "tests/navigation/NavFixture.h"

namespace navtest {
namespace {

using platform::render::ParticleSystem;

// A straight route along scene +x at height 0 with the given leg lengths and statuses.
void Route(NavigationManager& m, const std::vector<float>& legs, std::vector<int> statuses) {
  // The points lie end to end from the origin, so there is one more point than legs and callers
  // pass one status a point: legs {6, 10} give x = 0, 6, 16 and need three statuses.
  std::vector<Vector3> points{Vector3(0, 0, 0)};
  for (float leg : legs)
    points.push_back(points.back() + Vector3(leg, 0, 0));
  m.m_PosList = points;
  m.m_dataList.clear();
  for (int s : statuses)
    m.m_dataList.push_back({"", "", s});
  // Indexed last, once both the points and their statuses are the new ones.
  m.IndexRoute();
}

TEST_F(NavTest, ProgressTextsFollowTheStopPointAndTheDistance) {
  struct Case {
    const char* name;
    std::vector<float> legs;
    std::vector<int> statuses;
    // Index of the point walked towards: the distance is the user's to this point plus the legs
    // after it.
    int start;
    Vector3 user;
    const char* direction;
    const char* tips;
    const char* distance;
  };
  // A turn gives "米后" from 6 m on and nothing at 5.9 m, yet the last point gives it even at 4 m. A
  // straight run gives plain "米" and is measured through to the next point that is not status 1:
  // 10 + 20.4 is shown as "30米", while the distance keeps its decimal, 35.4. In the last row the
  // user stands 8 m to the side of point 1, so 8 + 6 = 14.
  const Case cases[] = {
      {"a left turn 5.9 m ahead: no tips", {5.9f, 10}, {1, 2, 9}, 1, {0, 0, 0}, "2", "", "15.9"},
      {"a left turn 6 m ahead", {6, 10}, {1, 2, 9}, 1, {0, 0, 0}, "2", "6米后", "16"},
      {"a straight run of 30.4 m", {10, 20.4f, 5}, {1, 1, 2, 9}, 1, {0, 0, 0}, "1", "30米", "35.4"},
      {"the last point within 20 m of a turn", {4}, {2, 9}, 1, {0, 0, 0}, "9", "4米后", "4"},
      {"an elevator ahead", {8, 4}, {1, 8, 9}, 1, {0, 0, 0}, "8", "8米后", "12"},
      {"a status beyond 9 is straight on", {8, 4}, {1, 12, 9}, 1, {0, 0, 0}, "1", "8米", "12"},
      {"the user beside the point", {6, 6}, {1, 5, 9}, 1, {6, 0, 8}, "5", "8米后", "14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Route(*manager_, c.legs, c.statuses);
    manager_->m_CurrentDestinationName = "Hall";
    const NavigationStatus status = manager_->ProgressReport(c.start, c.user);
    EXPECT_EQ(status.dirction, c.direction);
    EXPECT_EQ(status.tips, c.tips);
    EXPECT_EQ(status.distance, c.distance);
    EXPECT_FALSE(status.isArrive);
    EXPECT_EQ(status.destination, "Hall");
  }
}

TEST_F(NavTest, TheFirstLegIsAReferenceLegLikeAnyOther) {
  // Start index 1 is measured against the leg to the nearer of points 0 and 2.
  struct Case {
    const char* name;
    std::vector<float> legs;
    Vector3 user;
    bool off;
  };
  // In the first row point 0 is 3 m away and point 2 is 17 m, so the first leg is taken and the
  // user is on it; against the second leg they would be 7 m off, over the limit of 5. With two
  // points there is no point 2, and the one leg serves.
  const Case cases[] = {
      {"walking along the first leg, 7 m before point 1", {10, 10}, {3, 0, 0}, false},
      {"near point 0", {10, 10}, {-2, 0, 3}, false},
      {"7 m beside the first leg", {10, 10}, {5, 0, 7}, true},
      {"two points: 7 m beside the one leg", {10}, {5, 0, 7}, true},
      {"two points: 4 m beside the one leg", {10}, {5, 0, 4}, false},
  };
  for (const Case& c : cases) {
    Route(*manager_, c.legs, std::vector<int>(c.legs.size() + 1, 1));
    EXPECT_EQ(manager_->CheckResetNavigation(1, c.user.x, c.user.y, c.user.z, 5), c.off) << c.name;
  }
}

TEST_F(NavTest, BesideOrBeyondALeg) {
  const Vector3 a(0, 0, 0), b(10, 0, 0);
  struct Case {
    Vector3 p;
    bool over;
  };
  // Past an end the distance is to that end, not to the endless line: (-3, 4.5) is 5.4 m from a
  // and over, though only 4.5 m from the line. The limit itself is not over: (14, 3) is exactly 5
  // m from b.
  const Case cases[] = {{{5, 0, 6}, true},   {{5, 0, 4}, false}, {{-4, 0, 0}, false},  {{-6, 0, 0}, true},
                        {{14, 0, 3}, false}, {{16, 0, 0}, true}, {{-3, 0, 4.5f}, true}};
  for (const Case& c : cases)
    EXPECT_EQ(NavigationManager::isPointLineDistanceOver(c.p, a, b, 5), c.over) << c.p.x << ", " << c.p.z;
}

TEST_F(NavTest, ThePoolsAreMadeOnceAndTheSiteChoosesTheStyle) {
  EXPECT_EQ(manager_->m_NavigationObjsSakura.size(), 60u);
  EXPECT_EQ(manager_->m_NavigationObjsLianhua.size(), 60u);
  for (const auto& s : manager_->m_NavigationObjsSakura) {
    EXPECT_FALSE(s->activeSelf());
    EXPECT_EQ(s->transform().parent(), &manager_->m_NavigationRootSakura->transform());
  }
  ASSERT_TRUE(manager_->m_Board);
  ASSERT_TRUE(manager_->m_EndTargetObj);
  // Taken from the manager's own list, so the rows below hold whatever offsets it contains.
  const auto lotus = manager_->m_LotusSiteOffsets.front();
  struct Case {
    std::vector<double> offset;
    bool lotus;
  };
  // The pair matches in either order, but only as exactly two values; a third value, another site
  // or no offset at all gives the Sakura style.
  const Case cases[] = {{{lotus.first, lotus.second}, true},
                        {{lotus.second, lotus.first}, true},
                        {{lotus.first, lotus.second, 0}, false},
                        {{kOffsetX, kOffsetY}, false},
                        {{}, false}};
  for (const Case& c : cases) {
    SetWorld("51R", c.offset);
    manager_->initRoad();
    // Compared by address: the chosen list must hold the pool's own objects, not copies.
    EXPECT_EQ(manager_->m_NavigationObjs.front().get(),
              (c.lotus ? manager_->m_NavigationObjsLianhua : manager_->m_NavigationObjsSakura).front().get());
  }
}

TEST_F(NavTest, TheRouteIsLaidOnTheGroundFromTheCamera) {
  // The court's ground, a real-world collider (layer 10), with its top at the ground height of 4 m.
  auto ground = SceneObject::Create("ground");
  ground->SetLayer(10);
  auto& box = ground->AddComponent<platform::physics::BoxCollider>();
  box.SetSize(Vector3(200, 1, 200));
  ground->transform().SetPosition(SceneF(Vector3d(351200, 3456790, 3.5)));
  // Show is called directly here, without DoNavigation, so the flag is set by hand.
  NavigationManager::m_IsNavigating = true;
  manager_->initRoad();
  // The camera stands 2 m south of the first point; the route then runs 10 m north and 10 m west.
  PlaceUser({351200, 3456770, 5.5});
  const std::vector<Vector3d> route{{351200, 3456772, 4}, {351200, 3456782, 4}, {351190, 3456782, 4}};
  manager_->Show(route, {0, 0, 0}, {{"", "", 1}, {"", "", 5}, {"", "", 9}});
  ASSERT_TRUE(manager_->m_PosList);
  EXPECT_FLOAT_EQ((*manager_->m_PosList)[0].y, 4.5f) << "route points are raised 0.5 m";
  // Segment 0 runs from the camera to point 0 and segment k from point k - 1 to point k, so three
  // points use segments 0 to 2.
  const auto& pool = manager_->m_NavigationObjs;
  SceneObject& first = *pool[0];
  EXPECT_TRUE(first.activeSelf());
  EXPECT_NEAR(first.transform().position().y, 4.25f, 1e-4) << "segment 0 lies 0.25 m above the ground";
  EXPECT_NEAR(first.transform().position().z, SceneF({351200, 3456770, 0}).z, 1e-3) << "from the camera";
  const auto particles = first.GetComponentsInChildren<ParticleSystem>(true);
  ASSERT_GE(particles.size(), 2u);
  // 2 m from the camera to point 0 gives 1.6 s; the 10 m leg below gives 8 s.
  EXPECT_NEAR(particles[0]->startLifetime, 2.0f * 0.8f, 1e-4) << "0.8 s of particle life per metre";
  EXPECT_EQ(particles[1]->startColor, platform::engine::Color::yellow()) << "the first child is yellow";
  EXPECT_TRUE(pool[1]->activeSelf());
  EXPECT_NEAR(pool[1]->transform().position().y, 4.25f, 1e-4) << "legs are grounded too";
  EXPECT_NEAR(pool[1]->GetComponent<ParticleSystem>()->startLifetime, 10.0f * 0.8f, 1e-3);
  EXPECT_TRUE(pool[2]->activeSelf());
  EXPECT_FALSE(pool[3]->activeSelf()) << "the segment at the last point is hidden";
  EXPECT_EQ(manager_->m_RaycastPosMap.size(), 3u) << "each point is ground-snapped once";
  ASSERT_TRUE(manager_->m_EndTargetObj->activeSelf());
  // The raised end point's 4.5 m plus 1.5 m.
  EXPECT_NEAR(manager_->m_EndTargetObj->transform().position().y, 6.0f, 1e-4) << "1.5 m above the end";

  // Without ground under the camera and the start: segment 0 lies 0.5 m below the camera.
  platform::engine::EngineObject::Destroy(ground.get());
  Frame();
  // Emptied so that the redraw has to look for the ground again instead of reusing the heights
  // found before.
  manager_->m_RaycastPosMap.clear();
  manager_->DrawNavigation(0);
  // The camera's 5.5 m less 0.5 m.
  EXPECT_NEAR(first.transform().position().y, 5.0f, 1e-4);
  // Keeping a miss would stop a later draw from finding ground that has appeared since.
  EXPECT_TRUE(manager_->m_RaycastPosMap.empty()) << "a miss is not kept";

  manager_->CancleNavigation();
  for (const auto& s : pool)
    EXPECT_FALSE(s->activeSelf());
  EXPECT_FALSE(manager_->m_EndTargetObj->activeSelf());
  EXPECT_FALSE(manager_->m_PosList);
}

TEST_F(NavTest, ASinglePointRouteArrivesOnce) {
  NavigationManager::m_IsNavigating = true;
  // 20 m short of the only point, so the arrival comes from the route having no leg to walk, not
  // from being near.
  PlaceUser({351200, 3456770, 5.5});
  manager_->Show({{351200, 3456790, 4}}, {0}, {{"", "", 9}});
  EXPECT_EQ(Messages("navigationComplete").size(), 1u) << "a route of one point is arrived at";
  EXPECT_FALSE(manager_->check_updating);
  // A further step, called directly because updating has stopped, must not report the arrival
  // again.
  manager_->FollowStep(true, SceneF({351200, 3456771, 5.5}));
  EXPECT_EQ(Messages("navigationComplete").size(), 1u) << "once";
}

}  // namespace
}  // namespace navtest
