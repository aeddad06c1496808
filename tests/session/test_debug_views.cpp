// The plane and point-cloud debug views against the tracking-engine stand-in: each is created once from its
// built-in template and kept across scene loads; the plane view puts exactly one plane visualiser, bound to
// its plane and with a mesh of its own, on each plane the engine reports as new (and on no other), and no
// second controller appears; both views are shown and hidden on request; the point-cloud view shows the
// frame's feature points.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/EngineObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"
#include "sdk/ARPlane.h"
#include "sdk/samples/PointcloudVisualizer.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"
#include "session/TrevanePlaneController.h"
#include "session/TrevanePointCloudController.h"
#include "tests/session/SessionFixture.h"

namespace session_test {
namespace {

using Common::TrackedPlaneVisualizer;
using OrvaneARSDK::ARPlane;

// Plane A appears at frame 3, grows and is merged at frame 10 into plane B, which
// appears then; plane C is there from frame 0.
const char* kPlanes = R"({
  "engine": {
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "trackables": {
      "planes": [
        {"appearFrame": 3, "subsumedFrame": 10, "subsumedBy": 1, "center": [0, -1.4, -2],
         "extentX": 1.0, "extentZ": 1.0, "growPerFrame": 0.1},
        {"appearFrame": 10, "center": [0, -1.4, -3], "extentX": 3, "extentZ": 4},
        {"appearFrame": 0, "type": 2, "center": [0, 0, -5], "extentX": 4, "extentZ": 4}
      ],
      "points": [{"appearFrame": 0, "position": [0, 0, -2]}, {"appearFrame": 0, "position": [0, 0.5, -3]}]
    }
  }
})";

class DebugViewsTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    StartHost();
    LoadEngineScenario(kPlanes);
  }

  // The visualisers under the plane view (hidden ones included).
  static std::vector<TrackedPlaneVisualizer*> Visualizers(TrevanePlaneController& view) {
    return view.GetComponentsInChildren<TrackedPlaneVisualizer>(/*includeInactive=*/true);
  }
};

TEST_F(DebugViewsTest, PlaneViewIsCreatedOnceAndKeptAcrossScenes) {
  TrevanePlaneController* view = TrevanePlaneController::Instance();
  ASSERT_NE(view, nullptr) << "the view is built from its built-in template";
  EXPECT_EQ(TrevanePlaneController::Instance(), view) << "the same view on every later use";
  EXPECT_TRUE(view->gameObject().keptAcrossScenes()) << "the view lives until the app ends";
  EXPECT_TRUE(Visualizers(*view).empty()) << "no visualiser before any plane";
  int warnings = 0;
  const int id = engine_->log().Subscribe([&warnings](const std::string&, const std::string&, LogType type) {
    if (type == LogType::Warning) ++warnings;
  });
  for (int i = 0; i < 5; ++i)
    engine_->RunFrame();
  engine_->log().Unsubscribe(id);
  EXPECT_EQ(warnings, 0) << "a view waiting for the session fills no log";
  EXPECT_TRUE(view->NewPlanes().empty());
}

TEST_F(DebugViewsTest, EachNewPlaneGetsExactlyOneVisualiser) {
  TrevanePlaneController* view = TrevanePlaneController::Instance();
  ASSERT_NE(view, nullptr);
  OpenSession();

  std::set<ARPlane*> seen;  // planes reported as new so far
  for (int frame = 0; frame <= 13; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    Frame();
    const std::size_t expectedNew = (frame == 0 || frame == 3 || frame == 10) ? 1 : 0;
    ASSERT_EQ(view->NewPlanes().size(), expectedNew) << "the engine's NEW planes of this frame";
    for (const auto& plane : view->NewPlanes())
      seen.insert(plane.get());

    std::map<ARPlane*, int> perPlane;
    std::set<const platform::render::Mesh*> meshes;
    for (TrackedPlaneVisualizer* v : Visualizers(*view)) {
      ASSERT_NE(v->trackedPlane(), nullptr) << "every visualiser is bound to a plane";
      ++perPlane[v->trackedPlane().get()];
      EXPECT_EQ(v->transform().parent(), &view->transform()) << "visualisers sit under the view";
      EXPECT_TRUE(meshes.insert(v->mesh().get()).second) << "each visualiser draws its own mesh";
    }
    for (const auto& [plane, count] : perPlane) {
      EXPECT_EQ(count, 1) << "a plane has exactly one visualiser";
      EXPECT_TRUE(seen.count(plane)) << "only planes reported as new get a visualiser";
    }
    // The merged plane's visualiser removes itself; every other new plane keeps its own.
    std::size_t expectedAlive = seen.size();
    if (frame >= 10) --expectedAlive;
    EXPECT_EQ(perPlane.size(), expectedAlive) << "one visualiser for each plane seen and still tracked";
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(platform::engine::EngineObject::FindObjectsOfType<TrevanePlaneController>(true).size(), 1u)
      << "copies onto planes must not bring more plane controllers";
  EXPECT_EQ(TrackedPlaneVisualizer::s_planeCount, 3) << "each visualiser was initialised once";
}

TEST_F(DebugViewsTest, PlaneViewShowsAndHides) {
  TrevanePlaneController* view = TrevanePlaneController::Instance();
  ASSERT_NE(view, nullptr);
  OpenSession();
  Frame();
  ASSERT_EQ(Visualizers(*view).size(), 1u);

  view->ShowPlane(false);
  EXPECT_FALSE(view->gameObject().activeSelf()) << "ShowPlane(false) hides the view";
  EXPECT_FALSE(Visualizers(*view).front()->gameObject().activeInHierarchy()) << "its visualisers with it";
  view->ShowPlane(true);
  EXPECT_TRUE(view->gameObject().activeSelf());
  EXPECT_TRUE(Visualizers(*view).front()->gameObject().activeInHierarchy());
  EXPECT_EQ(TrevanePlaneController::Instance(), view) << "hiding keeps the same view";
}

TEST_F(DebugViewsTest, PointCloudViewShowsTheFramesPoints) {
  TrevanePointCloudController* view = TrevanePointCloudController::Instance();
  ASSERT_NE(view, nullptr) << "the view is built from its built-in template";
  EXPECT_EQ(TrevanePointCloudController::Instance(), view) << "the same view on every later use";
  EXPECT_TRUE(view->gameObject().keptAcrossScenes());
  auto* visualizer = view->GetComponent<Common::PointcloudVisualizer>();
  ASSERT_NE(visualizer, nullptr) << "the template shows the point cloud";

  OpenSession();
  Frame();
  Frame();
  ASSERT_NE(visualizer->mesh(), nullptr);
  EXPECT_GT(visualizer->mesh()->vertexCount(), 0) << "the frame's points are shown";

  view->ShowPointCloud(false);
  EXPECT_FALSE(view->gameObject().activeSelf()) << "ShowPointCloud(false) hides the view";
  view->ShowPointCloud(true);
  EXPECT_TRUE(view->gameObject().activeSelf());
}

TEST_F(DebugViewsTest, AnAppTemplateOfTheSamePathWins) {
  // A data template for the plane view, with the controller by its type name.
  TrevanePlaneController::RegisterType();
  engine_->templates().RegisterData(
      TrevanePlaneController::kTemplatePath,
      {{"name", "MyPlaneView"}, {"components", {{{"type", "TrevanePlaneController"}}}}});
  TrevanePlaneController* planes = TrevanePlaneController::Instance();
  ASSERT_NE(planes, nullptr) << "the app's data template carries the controller";
  EXPECT_EQ(planes->gameObject().name(), "MyPlaneView(Clone)");

  int built = 0;
  engine_->templates().Register(TrevanePointCloudController::kTemplatePath, [&built](SceneObject& root) {
    ++built;
    root.AddComponent<TrevanePointCloudController>();
  });
  TrevanePointCloudController* view = TrevanePointCloudController::Instance();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(built, 1) << "the registered template is used";
  EXPECT_EQ(view->GetComponent<Common::PointcloudVisualizer>(), nullptr) << "not the built-in one";
}

}  // namespace
}  // namespace session_test
