// World selection and placement: cover-box tests, the world check in cloud and local mode (which worlds
// are current, the site offset, which detail level loads), the names, activity and positions of what is
// placed, the real-world set-up (layers, colliders, materials, shadows, the shadow copy), hiding and showing
// again, and a failed bundle download asked for again. Bundles come from the content-server stand-in on
// 127.0.0.1 through the real resource hub; the world check runs once per simulated second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "foundation/Posed.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/io/Json.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UITestDriver.h"
#include "session/VireConversion.h"
#include "ui/BatteryTest.h"
#include "world/DangerAreaChecker.h"
#include "world/DigitalVideoControl.h"
#include "world/PanoramaControl.h"
#include "world/RBCoverBoxControl.h"

namespace worldtest {
namespace {

using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::Vector3;
using platform::io::BundleObjectNode;
using platform::io::ordered_json;
using platform::render::Material;
using platform::render::MeshRenderer;
using platform::render::ShadowCastingMode;
using Json = ordered_json;

// A flat square of `half` metres around the node's origin, facing up (clockwise seen from above).
platform::io::BundleMesh Ground(const std::string& name, float half) {
  platform::io::BundleMesh mesh;
  mesh.name = name;
  // Vertex 0 is the corner with the smallest x and z, and the camera comparison further down reads
  // exactly this vertex. The side is twice half, so half = 50 gives a ground 100 m wide.
  mesh.vertices = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
  mesh.submeshes = {{0, 1, 2, 0, 2, 3}};
  return mesh;
}

// Meshes and materials are referred to by asset name, so the writer of the same bundle has to add
// the mesh and "stone" as well. Shadows are received here on purpose: the set-up is expected to
// turn that off on the occluder, and the shadow copy to keep it.
BundleObjectNode MeshNode(const std::string& name, const std::string& mesh, bool active = true) {
  BundleObjectNode node;
  node.name = name;
  node.active = active;
  node.components = {{"MeshFilter", Json{{"mesh", Json{{"asset", mesh}}}}},
                     {"MeshRenderer", Json{{"materials", Json::array({Json{{"asset", "stone"}}})},
                                           {"receiveShadows", true}}}};
  return node;
}

// One bundle with a real-world model ("building" ground, a "danger" pit, an inactive "shed"), its
// low-detail model, and a digital content object with a sign and a cover-box trigger.
std::string SiteBundle(const std::string& bundleName) {
  // The caller chooses the bundle name, but the content is the same for every site. Differences
  // between worlds in the tests thus come from their descriptions and not from their models.
  platform::io::ContentBundleWriter writer(bundleName);
  writer.AddMesh(Ground("ground", 50));
  writer.AddMesh(Ground("pit", 2));
  platform::io::BundleMaterial stone;
  stone.name = "stone";
  stone.shader = "Standard";
  writer.AddMaterial(stone);

  BundleObjectNode model;
  model.name = "realworld";
  model.position = {3, 4, 5};  // the asset's own pose, kept until the first placement
  model.children.push_back(MeshNode("building", "ground"));
  BundleObjectNode danger;
  danger.name = "danger";
  // The pit floats 0.5 m above the ground and covers x and z from 8 to 12. It hangs below a node
  // named "danger", which is what puts it on the danger layer, since the pit has no marking of its
  // own.
  BundleObjectNode pit = MeshNode("pit", "pit");
  pit.position = {10, 0.5f, 10};
  danger.children.push_back(pit);
  model.children.push_back(danger);
  // An inactive part checks the limits of the set-up: it must get no collider and no layer, but is
  // still marked static with the rest of the model.
  model.children.push_back(MeshNode("shed", "pit", false));
  writer.AddObject(model);

  BundleObjectNode low;
  low.name = "realworld_lodlow";
  low.children.push_back(MeshNode("block", "ground"));
  writer.AddObject(low);

  BundleObjectNode digital;
  digital.name = "digital";
  BundleObjectNode sign;
  sign.name = "sign";
  // The trigger area is a square from 0 to 4 m in x and z. The board is a child of the sign
  // because the trigger switches children and leaves its own object alone.
  sign.components = {
      {"RBCoverBoxControl",
       Json{{"coverBox", Json{{"points", Json::array({Json::array({0, 0, 0}), Json::array({4, 0, 0}),
                                                      Json::array({4, 0, 4}), Json::array({0, 0, 4})})}}}}}};
  BundleObjectNode board;
  board.name = "board";
  sign.children.push_back(board);
  digital.children.push_back(sign);
  writer.AddObject(digital);

  BundleObjectNode panorama;
  panorama.name = "panorama";
  // A position other than zero makes the reset visible: once the panorama hangs under the viewer,
  // its local position has to be (0, 0, 0).
  panorama.position = {7, 7, 7};
  for (const char* side : {"east", "west"}) {
    BundleObjectNode sphere;
    sphere.name = side;
    panorama.children.push_back(sphere);
  }
  writer.AddObject(panorama);
  auto bytes = writer.Build();
  return std::string(bytes.begin(), bytes.end());
}

// Runs the world check against real bundle downloads. A test describes worlds with Pass, calls
// Check as often as the stage it needs requires, and then looks at the objects made through Made
// and MadeDigital.
class PlacementTest : public WorldFixture {
 protected:
  // The order counts: the camera must exist before the resource manager is first used, because the
  // manager looks for it then. The bundles are on the server before a test can ask for one.
  void SetUp() override {
    WorldFixture::SetUp();
    camera_ = SceneObject::Create("VireCamera");
    ResourceManager::Instance();  // finds the camera, makes the roots
    // The materials are created here so that tests can tell by pointer which one a renderer was
    // given: depth for occluders, shadow for the copy, default when the real world is shown.
    ResourceManager::m_ArDepthMat = std::make_shared<Material>("ARDepth");
    ResourceManager::m_ArShadowMat = std::make_shared<Material>("ARShadow");
    ResourceManager::m_DefaultMat = std::make_shared<Material>("Default");
    world_ = WorldControl::Instance();
    server_.Put("bundles/site_a.bundle", SiteBundle("site_a"));
    server_.Put("bundles/site_b.bundle", SiteBundle("site_b"));
  }

  // A real-world description: box [lon0, lon1] x [lat0, lat1], origin (easting, northing).
  std::string Realworld(const std::string& bundle, double lon0, double lat0, double lon1, double lat1,
                        double easting, double northing, bool withLow = true) const {
    // High and low detail name the same bundle address, so one download serves both. Passing
    // withLow = false gives a world that has no low-detail model to load.
    Json list = Json::array();
    list.push_back({{"assetName", "realworld"}, {"bundleUrl", server_.Url(bundle)}, {"uploadTime", "7"}});
    if (withLow)
      list.push_back(
          {{"assetName", "realworld_lodlow"}, {"bundleUrl", server_.Url(bundle)}, {"uploadTime", "7"}});
    return Json{
        {"loadList", list},
        {"utm", "50"},
        {"utmOffset", Json::array({easting, northing})},
        {"gpsCoverBox", Json::array({Json{{"point", {lon0, lat0}}}, Json{{"point", {lon1, lat1}}}})},
        {"modelCoverBox", Json::array({Json{{"point", {-20, 0, -20}}}, Json{{"point", {20, 0, 20}}}})}}
        .dump();
  }
  // The pack has a box of its own, separate from the real-world box of its world. That lets a test
  // place the phone inside one and outside the other.
  std::string Digital(const std::string& bundle, double lon0, double lat0, double lon1, double lat1) const {
    return Json{{"loadList",
                 Json::array({Json{
                     {"assetName", "digital"}, {"bundleUrl", server_.Url(bundle)}, {"uploadTime", "7"}}})},
                {"gpsCoverBox", Json::array({Json{{"point", {lon0, lat0}}}, Json{{"point", {lon1, lat1}}}})}}
        .dump();
  }
  static std::string Resource(const std::string& name, int type, const std::string& description) {
    return Json{{"resourceName", name}, {"json", description}, {"resourceType", std::to_string(type)}}.dump();
  }
  // Sends a complete cloud pass in a single page: start index 0 empties the current list, and
  // without a next index nothing follows. A world missing from the argument therefore stops being
  // current, although its record stays in the table.
  void Pass(const std::vector<std::string>& resources) {
    Json page = {{"retCode", "0"}, {"resourceList", Json::array()}};
    for (const auto& r : resources)
      page["resourceList"].push_back(Json::parse(r));
    WorldControl::DealCloudServiceResourceList(0, page.dump(), nullptr);
  }

  // One world check, then frames until the hub has nothing outstanding (downloads and copies).
  void Check(double lon, double lat, float range = WorldControl::visible_range) {
    // Content needs up to three calls: the first asks for the bundles, the second queues the
    // copies and the third places them. Tests that need placed content call this three times,
    // while two are enough when the object merely has to exist.
    world_->AutoCheckWorldInfoList(lon, lat, range);
    // A failed ASSERT here ends this helper but not the calling test, so the test's own checks
    // still run and may fail as well.
    ASSERT_TRUE(RunUntil([this] { return !Hub().IsloadingResource(); })) << "the hub finishes its loads";
    Frames(1);
  }

  // Returns null for every step that can be missing: the world, its real-world record, the asset
  // entry, or the object. A null therefore covers "not made yet" as well as "removed again", which
  // the switching test relies on.
  static SceneObject* Made(const std::string& world, const std::string& asset) {
    auto info = WorldControl::FindWorld(world);
    if (!info || !info->realworld_info) return nullptr;
    auto* entry = info->realworld_info->sceneobjectDataDic.Find(asset);
    return entry ? entry->obj.get() : nullptr;
  }
  // Looks at the first pack only, which is enough because the worlds in these tests are given a
  // single digital description. The null cases match those of Made.
  static SceneObject* MadeDigital(const std::string& world) {
    auto info = WorldControl::FindWorld(world);
    if (!info || info->digital_info.empty()) return nullptr;
    auto* entry = info->digital_info[0]->sceneobjectDataDic.Find("digital");
    return entry ? entry->obj.get() : nullptr;
  }
  // The path is relative to the object and uses slashes, as in "danger/pit". Inactive children are
  // found too, which the checks on the shed and the hidden panorama sphere need.
  static SceneObject* Child(SceneObject& object, const std::string& path) {
    Transform* found = object.transform().Find(path);
    return found ? &found->gameObject() : nullptr;
  }
  static std::vector<std::string> CurrentNames() {
    std::vector<std::string> names;
    for (const auto& w : WorldControl::curWorldInfoList)
      names.push_back(w->name);
    return names;
  }

  platform::engine::Handle<SceneObject> camera_;
  WorldControl* world_ = nullptr;
};

// --- Cover boxes ---------------------------------------------------------------------------------------

TEST(CoverBoxTest, StrictlyInsideBothSpans) {
  using Box = std::vector<WorldControl::coverBox>;
  // The first point is the lower corner and the second the upper one, as BoundingBoxOf returns
  // them. The check expects this order and does not sort the corners itself.
  const Box box = {{{2.1, 45.4}}, {{2.3, 45.7}}};
  const Box negative = WorldControl::BoundingBoxOf({{-1.0, -1.0}, {-0.5, -0.2}});
  struct Case {
    const char* what;
    Box box;
    double lon, lat;
    bool inside;
  } cases[] = {
      {"a point well inside", box, 2.2, 45.5, true},
      {"on the west border", box, 2.1, 45.5, false},
      {"on the north border", box, 2.2, 45.7, false},
      {"on a corner", box, 2.3, 45.4, false},
      {"east of the box", box, 2.31, 45.5, false},
      {"south of the box", box, 2.2, 45.3, false},
      {"a box whose extremes reach -1 degrees", negative, -0.7, -0.5, true},
      {"a zero-size box from one point", WorldControl::BoundingBoxOf({{2.2, 45.5}}), 2.2, 45.5, false},
      {"a box with one point", Box{{{2.1, 45.4}}}, 2.2, 45.5, false},
      {"no box", Box{}, 2.2, 45.5, false},
  };
  // The borders do not belong to the box: longitude 2.1 is equal to the west side and is therefore
  // outside. It follows that a box made from one point contains nothing, not even that point, and
  // a box with fewer than two points is treated as empty.
  for (const auto& c : cases)
    EXPECT_EQ(WorldControl::CheckInCoverBox(c.box, c.lon, c.lat), c.inside) << c.what;
  EXPECT_FALSE(WorldControl::CheckInDigitalCoverBox(nullptr, 2.2, 45.5)) << "a missing pack holds nothing";
}

// --- Cloud mode ----------------------------------------------------------------------------------------

TEST_F(PlacementTest, CloudModeTheFirstListedWorldIsTheSiteAndTheBoxesChooseTheDetail) {
  // A: box far away; B: the phone stands in B's box and B's digital box.
  Pass({Resource("sites/A/real.json", 1,
                 Realworld("bundles/site_a.bundle", 10, 10, 11, 11, 500000.0, 4400000.0)),
        Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500120.7, 4400055.3)),
        Resource("sites/B/digital.json", 0, Digital("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7))});
  // In cloud mode being listed makes a world current, even A, whose box is far from the phone. The
  // boxes come into play later, when the check chooses the detail level.
  ASSERT_EQ(CurrentNames(), (std::vector<std::string>{"A", "B"}));

  Check(2.2, 45.5);  // asks for the bundles
  EXPECT_TRUE(ResourceManager::m_PositionOffset.active) << "the first listed world fixes the site offset";
  // The site offset is kept in single precision. Both values used here are whole numbers that a
  // float holds exactly, so the comparison can be exact.
  EXPECT_EQ(ResourceManager::m_PositionOffset.offset.x, 500000.0f);
  EXPECT_EQ(ResourceManager::m_PositionOffset.offset.y, 4400000.0f);
  EXPECT_EQ(Made("B", "realworld"), nullptr) << "nothing is made before the bundle is there";
  // The bundles have arrived by now, but no copy has been made. The flag follows content found by
  // a check, so a finished download must not set it.
  EXPECT_FALSE(WorldControl::m_IsResourceLoaded);

  Check(2.2, 45.5);  // queues the copies; the hub makes them one per frame
  SceneObject* high = Made("B", "realworld");
  SceneObject* low = Made("A", "realworld_lodlow");
  SceneObject* digital = MadeDigital("B");
  ASSERT_NE(high, nullptr) << "inside its box, B loads its high-detail model";
  ASSERT_NE(low, nullptr) << "outside its box, A (the site) loads its low-detail model";
  ASSERT_NE(digital, nullptr) << "the digital pack whose box holds the phone loads";
  EXPECT_EQ(Made("A", "realworld"), nullptr) << "A's high-detail model is not loaded outside its box";
  EXPECT_EQ(high->name(), "realworld_B");
  EXPECT_EQ(low->name(), "realworld_low_A");
  EXPECT_EQ(high->transform().parent(), &ResourceManager::m_RealWorldRoot->transform());
  EXPECT_EQ(digital->transform().parent(), &ResourceManager::m_VitualWorldRoot->transform());
  // The pose stored in the asset shows that making and placing are separate steps. If the copy
  // were placed at once, the position would already be the offset between the two worlds.
  EXPECT_EQ(high->transform().localPosition(), Vector3(3, 4, 5)) << "a new copy keeps the asset's pose";

  Check(2.2, 45.5);  // places
  EXPECT_TRUE(WorldControl::m_IsResourceLoaded) << "a check that finds made content publishes it";
  // The same conversion as the camera's and the route's: the world's offset is not rounded to single
  // precision first (near a northing of 4,400,000 m that would move the content 0.2 m against the camera).
  const Vector3 expected(static_cast<float>(500000.0 - 500120.7), 0.0f,
                         static_cast<float>(4400000.0 - 4400055.3));
  // The result is about (-120.7, 0, -55.3). Near 4,400,000 a float moves in steps of 0.5, so
  // rounding 4400055.3 first would give 4400055.5 and place the model at z -55.5. Subtracting in
  // double and converting the small difference avoids this.
  EXPECT_EQ(high->transform().localPosition(), expected)
      << "placed at (site offset - world UTM offset), the camera's sign, as UTM points are in the scene";
  EXPECT_EQ(digital->transform().localPosition(), expected)
      << "digital content is placed by its world's offset";
  EXPECT_EQ(low->transform().localPosition(), Vector3(0, 0, 0))
      << "the site's own content sits at the origin";
  EXPECT_TRUE(high->transform().localRotation() == platform::engine::Quaternion::identity());
  // The three lines belong to B's high-detail model, A's low-detail model and B's digital pack. A
  // higher count would mean that a later check set the same object up again.
  EXPECT_EQ(debug_.size(), 3u) << "one debug line per set-up";
  EXPECT_NE(std::find(debug_.begin(), debug_.end(), "auto load realworld: B"), debug_.end());
  EXPECT_NE(std::find(debug_.begin(), debug_.end(), "auto load digital: B"), debug_.end());
  EXPECT_EQ(server_.RequestCount("bundles/site_b.bundle"), 1u)
      << "the assets of one world that share a bundle share one download";
  EXPECT_EQ(WorldControl::UTMCode(), "50");
  // Comparing addresses proves that the function returns the list itself and not a copy, so a
  // caller sees the values of the record and must not keep the reference beyond the record's life.
  EXPECT_EQ(&WorldControl::UTMOffSet(), &WorldControl::FindWorld("A")->realworld_info->utmOffset)
      << "the offset list of the first current world itself";
}

TEST_F(PlacementTest, AModelPointOfASecondWorldLandsWhereTheCameraSeesItsUtmPoint) {
  // A is the site; B's origin lies 100 m east and 50 m north of it. Both bundles are built in their own
  // world's frame (x = origin easting - easting, z = origin northing - northing): the pit's corner vertex,
  // model point (8, 0.5, 8), is the UTM point (origin - 8) at 0.5 m.
  const double siteE = 500000, siteN = 4400000, worldE = 500100, worldN = 4400050;
  Pass({Resource("sites/A/real.json", 1,
                 Realworld("bundles/site_a.bundle", 2.1, 45.4, 2.3, 45.7, siteE, siteN)),
        Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, worldE, worldN))});
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  ASSERT_EQ(ResourceManager::m_PositionOffset.offset.x, static_cast<float>(siteE));
  engine_.screen().SetOrientation(platform::engine::ScreenOrientation::Portrait);
  struct Case {
    const char* world;
    double originE, originN;
  } cases[] = {{"A", siteE, siteN}, {"B", worldE, worldN}};
  // For B the model is placed at (-100, 0, -50), so model point (8, 0.5, 8) lands at (-92, 0.5,
  // -42). Seen from the camera the same UTM point is (500092, 4400042), and site minus point gives
  // -92 and -42 again. Site A checks the same with an offset of zero.
  for (const Case& c : cases) {
    SceneObject* model = Made(c.world, "realworld");
    ASSERT_NE(model, nullptr) << c.world;
    SceneObject* pit = Child(*model, "danger/pit");
    ASSERT_NE(pit, nullptr) << c.world;
    const auto* filter = pit->GetComponent<platform::render::MeshFilter>();
    ASSERT_TRUE(filter && filter->sharedMesh()) << c.world;
    // Vertex 0 of the pit is (-2, 0, -2) in its own frame. With the pit at (10, 0.5, 10) this
    // becomes model point (8, 0.5, 8), and TransformPoint adds the placement of the world.
    const Vector3 vertex = pit->transform().TransformPoint(filter->sharedMesh()->vertices().at(0));

    // UTM positions are given as easting, northing and height, while the scene has the height in
    // y. The subtraction of 8 follows from the mirrored axes: a larger model x means a smaller
    // easting.
    const Posed utm{{c.originE - 8, c.originN - 8, 0.5}, Quaterniond::identity};
    const Vector3 seen =
        Virelia::Utility::VireConversion::VpsPose2VessaPose(utm, ResourceManager::m_PositionOffset.offset)
            .position;
    EXPECT_LT(Vector3::Distance(vertex, seen), 1e-3f)
        << "world " << c.world << ": a model point is drawn where the camera sees its UTM point (vertex at "
        << vertex << ", the camera's scene point " << seen << ")";

    // The pit's collider is there too: a ray down at the camera's scene point of the pit's centre hits it.
    const Vector3 centre = Virelia::Utility::VireConversion::VpsPose2VessaPose(
                               Posed{{c.originE - 10, c.originN - 10, 0.5}, Quaterniond::identity},
                               ResourceManager::m_PositionOffset.offset)
                               .position;
    platform::physics::RaycastHit hit;
    // The ray starts 10 m above the pit and may travel 20 m, so it reaches the surface with room
    // to spare. The layer mask leaves out the ground, which could otherwise answer for a pit that
    // is in the wrong place.
    ASSERT_TRUE(platform::physics::Physics::Raycast(centre + Vector3(0, 10, 0), Vector3::down(), hit, 20,
                                                    DangerAreaChecker::kDangerLayerMask))
        << "world " << c.world << ": the danger area is found at its UTM place";
    // Both worlds have a pit of the same shape. Comparing the object hit, and not just the fact of
    // a hit, makes sure that the ray did not meet the pit of the other world.
    EXPECT_EQ(hit.gameObject(), pit) << "world " << c.world << ": the ray meets this world's pit";
  }
}

TEST_F(PlacementTest, RealWorldSetUpMakesAnOccluderWithCollidersAndAShadowCopy) {
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000))});
  // Two checks are enough here: the first fetches the bundle and the second makes the model, and
  // layers, colliders and materials are applied when it is made. Placement is needed later, for
  // the rays.
  Check(2.2, 45.5);
  Check(2.2, 45.5);
  SceneObject* model = Made("B", "realworld");
  ASSERT_NE(model, nullptr);
  SceneObject* building = Child(*model, "building");
  SceneObject* pit = Child(*model, "danger/pit");
  SceneObject* shed = Child(*model, "shed");
  // The shadow copy is a child of the model it was taken from, so it moves and is hidden together
  // with it. Its own local pose must be neutral, otherwise the shadows would be shifted against
  // the occluder.
  SceneObject* copy = Child(*model, "Shadow_RealWorld");
  ASSERT_TRUE(building && pit && shed && copy);

  EXPECT_EQ(building->layer(), WorldControl::kRealWorldLayer) << "real-world meshes go on the collider layer";
  EXPECT_EQ(pit->layer(), WorldControl::kDangerAreaLayer) << "meshes under \"danger\" go on the danger layer";
  EXPECT_NE(building->GetComponent<platform::physics::MeshCollider>(), nullptr);
  ASSERT_NE(pit->GetComponent<platform::physics::MeshCollider>(), nullptr) << "danger meshes collide too";
  EXPECT_EQ(pit->GetComponent<platform::physics::MeshCollider>()->sharedMesh()->name, "pit")
      << "the collider takes the renderer's mesh";
  EXPECT_EQ(shed->GetComponent<platform::physics::MeshCollider>(), nullptr)
      << "inactive parts get no collider";
  EXPECT_EQ(shed->layer(), 0);
  // Only the two active parts are examined. They must draw depth alone: casting or receiving
  // shadows on an invisible occluder would darken the camera picture, and that job belongs to the
  // copy.
  for (SceneObject* part : {building, pit}) {
    auto* renderer = part->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial(), ResourceManager::m_ArDepthMat) << part->name() << " occludes only";
    EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(renderer->receiveShadows);
    EXPECT_TRUE(part->isStatic());
    EXPECT_TRUE(renderer->isPartOfStaticBatch()) << "the real-world root is static-batched";
  }
  EXPECT_TRUE(shed->isStatic()) << "the whole model is marked static";

  EXPECT_EQ(copy->transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(copy->transform().localScale(), Vector3(1, 1, 1));
  // Taking the copy first is what keeps it free of colliders and special layers. A copy taken
  // after the set-up would carry a second set of colliders at the same place.
  EXPECT_EQ(copy->layer(), 0) << "the copy is made before the changes";
  EXPECT_EQ(Child(*copy, "building")->GetComponent<platform::physics::MeshCollider>(), nullptr);
  auto* shadowRenderer = Child(*copy, "building")->GetComponent<MeshRenderer>();
  EXPECT_EQ(shadowRenderer->sharedMaterial(), ResourceManager::m_ArShadowMat)
      << "the copy shows shadows only";
  EXPECT_EQ(shadowRenderer->shadowCastingMode, ShadowCastingMode::Off);
  EXPECT_TRUE(shadowRenderer->receiveShadows) << "the high-detail copy receives shadows by default";
  EXPECT_TRUE(copy->isStatic());

  // The switch works on objects already made: the renderer fetched above changes its material in
  // place, and nothing is loaded again. The same holds for the shadow switch that follows.
  WorldControl::ShowRealWorld(true);
  EXPECT_EQ(shadowRenderer->sharedMaterial(), ResourceManager::m_DefaultMat) << "shown: the visible material";
  WorldControl::SetShadowRealWorld(false);
  EXPECT_FALSE(shadowRenderer->receiveShadows);

  // Once placed, a ray from above hits the ground on the collider layer; the danger ray finds the pit.
  Check(2.2, 45.5);
  // The check before this placed the model at the origin, since B is the site. Until then it stood
  // at the asset's own (3, 4, 5), where the expected positions of ground and pit would not match.
  platform::physics::RaycastHit hit;
  // The mask 1 << 10 selects the single layer 10. The ground spans 50 m to either side of the
  // origin, so a ray falling at x = z = 0 meets it well away from the pit.
  EXPECT_TRUE(platform::physics::Physics::Raycast(Vector3(0, 10, 0), Vector3::down(), hit, 20, 1 << 10))
      << "the ground is hit on layer 10";
  EXPECT_TRUE(platform::physics::Physics::Raycast(Vector3(10, 10, 10), Vector3::down(), hit, 20,
                                                  DangerAreaChecker::kDangerLayerMask))
      << "the pit is hit on layer 17";
  WorldControl::HideMeshCollider();
  EXPECT_FALSE(platform::physics::Physics::Raycast(Vector3(0, 10, 0), Vector3::down(), hit, 20, 1 << 10))
      << "hidden colliders are not hit";
}

TEST_F(PlacementTest, PlacedContentTriggersFollowTheCamera) {
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000)),
        Resource("sites/B/digital.json", 0, Digital("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7))});
  // The camera starts outside the sign's square, x = -10 against an area from 0 to 4, so the board
  // must be hidden as soon as the trigger has run.
  camera_->transform().SetPosition(Vector3(-10, 1.6f, 2));
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  SceneObject* digital = MadeDigital("B");
  ASSERT_NE(digital, nullptr);
  SceneObject* board = Child(*digital, "sign/board");
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->activeSelf()) << "the bundle's cover-box trigger hides its children outside its area";
  // B is the site and its content sits at the origin, so the trigger square covers 0 to 4 in scene
  // coordinates as well. The steps enter it, go close to the far corner at 3.9, leave at x = 4.5
  // and come back, which shows that the trigger can switch on more than once.
  struct Step {
    Vector3 camera;
    bool shown;
  } walk[] = {
      {{1, 1.6f, 2}, true}, {{3.9f, 1.6f, 3.9f}, true}, {{4.5f, 1.6f, 2}, false}, {{2, 1.6f, 2}, true}};
  for (const auto& step : walk) {
    camera_->transform().SetPosition(step.camera);
    // The trigger reacts when a frame runs, not when the camera moves, so one frame is needed
    // before the board is examined.
    Frames(1);
    EXPECT_EQ(board->activeSelf(), step.shown) << "camera at x " << step.camera.x << " z " << step.camera.z;
  }
}

// A digital pack with picture signs and video screens, its atlas in the same bundle.
std::string SignsBundle() {
  // The atlas, its texture and the objects that use them are in one bundle. The pack still lists
  // the atlas as a separate entry, and both entries carry the same address.
  platform::io::ContentBundleWriter writer("signs");
  platform::render::Texture2D texture(8, 8);
  writer.AddTexture("atlas_tex", texture.EncodeToPNG());
  platform::io::BundleAtlas atlas;
  atlas.name = "atlas_cn";
  atlas.texture = "atlas_tex";
  atlas.sprites = {{"gate", {0, 0, 4, 4}, {0.5f, 0.5f}}};
  writer.AddAtlas(atlas);
  BundleObjectNode face;
  face.name = "face";
  face.components = {{"SpriteRenderer", Json::object()}};
  BundleObjectNode sign;
  // The sign sits two levels below the content root, under "signs", so the set-up has to search
  // deeper than the direct children. The picture itself appears on the renderer of the child
  // "face".
  sign.name = "sign_gate";
  sign.components = {{"DigitalPictureControl", Json::object()}};
  sign.children.push_back(face);
  BundleObjectNode signs;
  signs.name = "signs";
  signs.children.push_back(sign);
  BundleObjectNode screen;
  screen.name = "screen";
  // The component carries a key and no address. The set-up looks the key up in the pack's video
  // list; "intro" is listed there, while the key of the next object is not.
  screen.components = {{"DigitalVideoControl", Json{{"videoKey", "intro"}}}};
  BundleObjectNode stray;
  stray.name = "stray";
  stray.components = {{"DigitalVideoControl", Json{{"videoKey", "missing"}}}};
  BundleObjectNode digital;
  digital.name = "digital";
  digital.children = {signs, screen, stray};
  writer.AddObject(digital);
  auto bytes = writer.Build();
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(PlacementTest, DigitalSetUpAppliesTheAtlasAndTheVideoAddresses) {
  server_.Put("bundles/signs.bundle", SignsBundle());
  const std::string url = server_.Url("bundles/signs.bundle");
  // The list holds a normal and an _HD entry for the same key. Neither is downloaded in this test,
  // which checks just the addresses handed to the screen.
  const Json digital = {
      {"loadList", Json::array({Json{{"assetName", "digital"}, {"bundleUrl", url}, {"uploadTime", "7"}},
                                Json{{"assetName", "atlas_cn"}, {"bundleUrl", url}, {"uploadTime", "7"}}})},
      {"gpsCoverBox", Json::array({Json{{"point", {2.1, 45.4}}}, Json{{"point", {2.3, 45.7}}}})},
      {"videoList",
       Json::array({Json{{"assetName", "intro"}, {"bundleUrl", "http://127.0.0.1:1/intro.mp4"}},
                    Json{{"assetName", "intro_HD"}, {"bundleUrl", "http://127.0.0.1:1/intro_hd.mp4"}}})}};
  // The real-world box is far from the phone while the digital box holds it. The pack must load
  // all the same, because each pack is chosen by its own box.
  Pass({Resource("sites/B/real.json", 1, Realworld("bundles/site_b.bundle", 10, 10, 11, 11, 500000, 4400000)),
        Resource("sites/B/digital.json", 0, digital.dump())});
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  SceneObject* content = MadeDigital("B");
  ASSERT_NE(content, nullptr);
  auto* face = Child(*content, "signs/sign_gate/face")->GetComponent<platform::render::SpriteRenderer>();
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->sprite, nullptr) << "signs two levels below the content show their atlas sprite";
  EXPECT_EQ(face->sprite->name, "gate");
  auto* screen = Child(*content, "screen")->GetComponent<DigitalVideoControl>();
  // One key fills two fields: "intro" gives the normal address and "intro_HD" the high-definition
  // one. For the key without an entry the address stays empty.
  EXPECT_EQ(screen->videoUrl, "http://127.0.0.1:1/intro.mp4");
  EXPECT_EQ(screen->videoUrl_HD, "http://127.0.0.1:1/intro_hd.mp4");
  EXPECT_TRUE(Child(*content, "stray")->GetComponent<DigitalVideoControl>()->videoUrl.empty());
  EXPECT_TRUE(Logged("没有找到对应的视频文件: missing")) << "a key without an address is reported";
  EXPECT_EQ(server_.RequestCount("bundles/signs.bundle"), 1u)
      << "the atlas comes from the bundle already there";
}

TEST_F(PlacementTest, PanoramaSpheresAreShownByNameUnderTheViewer) {
  // The empty GPS box contains no position, so the world check does not load this pack by itself.
  // The panorama is made when GetPanorama asks for it.
  const Json pack = {{"loadList", Json::array({Json{{"assetName", "panorama"},
                                                    {"bundleUrl", server_.Url("bundles/site_b.bundle")},
                                                    {"uploadTime", "7"}}})},
                     {"gpsCoverBox", Json::array()}};
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000)),
        Resource("sites/B/pano.json", 0, pack.dump())});
  Check(2.2, 45.5);  // the world's bundle is there now
  world_->GetPanorama("west");
  // Two frames are enough because the panorama's bundle is the one the real-world model has
  // already brought in. What remains to be done is the copy.
  Frames(2);
  auto* entry = WorldControl::FindWorld("B")->digital_info[0]->sceneobjectDataDic.Find("panorama");
  SceneObject* panorama = entry->obj.get();
  ASSERT_NE(panorama, nullptr) << "the panorama object is made on request";
  EXPECT_EQ(panorama->name(), "panorama");
  EXPECT_EQ(panorama->transform().parent(), &PanoramaControl::Instance()->transform());
  // The asset was stored at (7, 7, 7). Under the panorama control it has to be at zero, so that
  // the spheres surround the viewer.
  EXPECT_EQ(panorama->transform().localPosition(), Vector3(0, 0, 0));
  EXPECT_TRUE(panorama->activeSelf());
  EXPECT_TRUE(Child(*panorama, "west")->activeSelf());
  EXPECT_FALSE(Child(*panorama, "east")->activeSelf()) << "only the sphere of the name shows";

  // While the panorama is showing, a request for another name is ignored. To change the sphere it
  // has to be switched off first, as the next lines do, and the existing object is then used
  // again.
  world_->GetPanorama("east");
  EXPECT_TRUE(Child(*panorama, "west")->activeSelf()) << "an active panorama is left as it is";
  panorama->SetActive(false);
  world_->GetPanorama("east");
  EXPECT_TRUE(panorama->activeSelf());
  EXPECT_TRUE(Child(*panorama, "east")->activeSelf());
  EXPECT_FALSE(Child(*panorama, "west")->activeSelf());
}

TEST_F(PlacementTest, APanoramaPackOfItsOwnIsMadeWhenItsBundleArrives) {
  // This panorama has a bundle that no other entry refers to. The request can therefore not be
  // served from content already there and has to wait for a download.
  server_.Put("bundles/pano_b.bundle", SiteBundle("pano_b"));
  const Json pack = {{"loadList", Json::array({Json{{"assetName", "panorama"},
                                                    {"bundleUrl", server_.Url("bundles/pano_b.bundle")},
                                                    {"uploadTime", "7"}}})},
                     {"gpsCoverBox", Json::array()}};
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000)),
        Resource("sites/B/pano.json", 0, pack.dump())});
  Check(2.2, 45.5);
  EXPECT_EQ(server_.RequestCount("bundles/pano_b.bundle"), 0u) << "the pack loads only on request";
  world_->GetPanorama("west");  // one request: the bundle is fetched and the sphere made when it arrives
  auto* entry = WorldControl::FindWorld("B")->digital_info[0]->sceneobjectDataDic.Find("panorama");
  // GetPanorama is called once and not repeated while waiting. The name asked for must be
  // remembered until the bundle arrives, which the check on the "west" sphere confirms.
  ASSERT_TRUE(RunUntil([&] { return entry->obj.get() != nullptr; }, 400))
      << "a single request makes the panorama once its bundle is there";
  SceneObject* panorama = entry->obj.get();
  EXPECT_EQ(panorama->transform().parent(), &PanoramaControl::Instance()->transform());
  EXPECT_TRUE(Child(*panorama, "west")->activeSelf()) << "with the sphere asked for";
  EXPECT_FALSE(Child(*panorama, "east")->activeSelf());
  EXPECT_EQ(server_.RequestCount("bundles/pano_b.bundle"), 1u);
}

TEST_F(PlacementTest, ModelsMadeWhileTheRootsAreOffStillGetTheirColliders) {
  // The content roots are off until the camera is placed (no localisation yet); content loads anyway.
  ResourceManager::m_RealWorldRoot->SetActive(false);
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000))});
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  SceneObject* model = Made("B", "realworld");
  ASSERT_NE(model, nullptr);
  // Whether a part counts as active has to be judged within the model. If the state of the
  // switched-off root were included, every part would look inactive and none would get a collider.
  EXPECT_NE(Child(*model, "building")->GetComponent<platform::physics::MeshCollider>(), nullptr)
      << "the active parts of a model get colliders whatever the root's state";
  EXPECT_EQ(Child(*model, "danger/pit")->layer(), WorldControl::kDangerAreaLayer);
  ResourceManager::m_RealWorldRoot->SetActive(true);
  platform::physics::RaycastHit hit;
  // The collider was made while the root was off, so it has to start working when the root is
  // switched on, without another set-up of the model.
  EXPECT_TRUE(platform::physics::Physics::Raycast(Vector3(0, 10, 0), Vector3::down(), hit, 20, 1 << 10))
      << "once the root is on, the ground is hit";
}

TEST_F(PlacementTest, WorldsNoLongerListedAreHiddenAndShownAgain) {
  // The same two texts are used in several passes. A known resource is not read again, so the
  // worlds keep their records and the objects made from them, and only the list of current worlds
  // changes.
  const auto a = Resource("sites/A/real.json", 1,
                          Realworld("bundles/site_a.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000));
  const auto b = Resource("sites/B/real.json", 1,
                          Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500010, 4400020));
  Pass({a, b});
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  SceneObject* modelB = Made("B", "realworld");
  ASSERT_NE(modelB, nullptr);
  ASSERT_TRUE(modelB->activeSelf());

  Pass({b});  // A drops out; B becomes the site
  // A single check is enough here because the models already exist. It has to hide A, take over
  // the new site offset and move B.
  Check(2.2, 45.5);
  EXPECT_FALSE(Made("A", "realworld")->activeSelf()) << "a world no longer current is hidden";
  EXPECT_TRUE(modelB->activeSelf());
  EXPECT_EQ(modelB->transform().localPosition(), Vector3(0, 0, 0)) << "a change of site offset moves content";

  Pass({a, b});
  Check(2.2, 45.5);
  SceneObject* modelA = Made("A", "realworld");
  // Reactivation is combined with the request count below: the model is back after one check and
  // without a second download, so it cannot have been built anew from the server.
  EXPECT_TRUE(modelA->activeSelf()) << "showing again reactivates the object made before";
  EXPECT_EQ(server_.RequestCount("bundles/site_a.bundle"), 1u) << "nothing is fetched again";
  // Model B has been at three places by now: (-10, 0, -20) with A as the site, the origin while B
  // was the site itself, and back again. A position that was set once and then left alone would
  // fail here.
  EXPECT_EQ(modelB->transform().localPosition(), Vector3(-10, 0, -20))
      << "A is the site again: B, 10 m east and 20 m north of it, moves back to scene (-10, -20)";
}

TEST_F(PlacementTest, AFailedDownloadIsAskedForAgainAtTheNextCheck) {
  server_.Remove("bundles/site_b.bundle");
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000))});
  Check(2.2, 45.5);
  auto world = WorldControl::FindWorld("B");
  // The dropped entry is what makes a retry possible. If it stayed, the next check would take the
  // bundle for requested and wait for an answer that does not come.
  EXPECT_FALSE(world->bundleDic.Contains(server_.Url("bundles/site_b.bundle")))
      << "a failed download forgets the bundle entry";
  server_.Put("bundles/site_b.bundle", SiteBundle("site_b"));
  Check(2.2, 45.5);
  // The check before this one repeats the download, and this one makes the model from it.
  Check(2.2, 45.5);
  EXPECT_NE(Made("B", "realworld"), nullptr) << "a later check asks again and makes the model";
  // The count of two includes the failed attempt, so there was exactly one new request after the
  // bundle became available.
  EXPECT_EQ(server_.RequestCount("bundles/site_b.bundle"), 2u);
}

TEST_F(PlacementTest, PlacementFailsAtEachCheckForAWorldWithoutATwoValueOffset) {
  Json broken = Json::parse(Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 1, 2));
  // Reading accepts a list with one value; the error appears when the world is to be placed and
  // both easting and northing are needed. Everything else in the description is valid, so the box
  // does hold the phone.
  broken["utmOffset"] = Json::array({500000});
  Pass({Resource("sites/B/real.json", 1, broken.dump())});
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  EXPECT_FALSE(ResourceManager::m_PositionOffset.active) << "no site offset from one value";
  EXPECT_TRUE(LoggedStartingWith("loadGameObjectData error: world_info name: B message: "))
      << "placement logs the error and the check goes on";
}

TEST_F(PlacementTest, CloudModeWithGpsSelectionOffLoadsLowDetailAndNoPacks) {
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000)),
        Resource("sites/B/digital.json", 0, Digital("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7))});
  WorldControl::SwitchDefaultWorldInfo();
  // Switching to the default world turns the selection by GPS off. From then on the check runs at
  // position (0, 0), which lies outside the boxes of this world and its pack.
  EXPECT_FALSE(ResourceManager::m_AutoCheckGPSCoverBox);
  // The wait replaces Check() on purpose: the frames themselves have to run the world check. The
  // low-detail model follows from the position being outside the world's box.
  ASSERT_TRUE(RunUntil([] { return Made("B", "realworld_lodlow") != nullptr; }))
      << "the per-frame check at (0, 0) loads the low-detail model";
  // The extra frames give a wrongly chosen high-detail model or pack time to appear before their
  // absence is checked.
  Frames(3);
  EXPECT_EQ(Made("B", "realworld"), nullptr);
  EXPECT_EQ(MadeDigital("B"), nullptr) << "no digital pack holds (0, 0)";
  EXPECT_NE(std::find(debug_.begin(), debug_.end(), "manual load realworld_lodlow: B"), debug_.end());
}

// --- Local mode ----------------------------------------------------------------------------------------

class LocalPlacementTest : public PlacementTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the server content and the resource manager;
    // the switch to local mode and the manifest entries build on that.
    PlacementTest::SetUp();
    LocalMode();
    // Local-mode bundle URLs are relative to the content address and versioned by the manifest.
    ResourceManager::abTimeStampDic["bundles/site_a.bundle"] = "1";
    ResourceManager::abTimeStampDic["bundles/site_b.bundle"] = "1";
    ResourceManager::abTimeStampDic["bundles/site_c.bundle"] = "1";
    server_.Put("bundles/site_c.bundle", SiteBundle("site_c"));
  }
  // Takes the same text as the cloud tests and registers it directly under a name and an index.
  // The index becomes the world's id, and the order of the calls is the order in which the local
  // check finds the worlds.
  void Describe(const std::string& name, int index, std::string real) {
    // Local descriptions name bundles relative to the content address.
    Json json = Json::parse(real);
    // Cutting off as many characters as the content address has leaves "bundles/site_a.bundle",
    // the form used as key in the manifest table. This works because the builder put that address
    // in front.
    for (auto& entry : json["loadList"])
      entry["bundleUrl"] = entry["bundleUrl"].get<std::string>().substr(server_.contentUrl().size());
    WorldControl::AddWorldInfoList(1, json.dump(), name, index);
  }
};

TEST_F(LocalPlacementTest, TheFirstWorldFoundInsideIsTheSite) {
  Describe("A", 0, Realworld("bundles/site_a.bundle", 10, 10, 11, 11, 500000, 4400000));
  Describe("B", 1, Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500300, 4400400));
  Describe("C", 2, Realworld("bundles/site_c.bundle", 2.0, 45.0, 2.5, 46.0, 500310, 4400440));
  // The rows run one after another on the same worlds, so each one also tests the change from the
  // row before. The last row has to clear a site offset that the earlier rows had set.
  struct Case {
    const char* what;
    double lon, lat;
    std::vector<std::string> current;
    bool offset;
    float x, y;
  } cases[] = {
      {"inside B and C: B registered first is the site", 2.2, 45.5, {"B", "C"}, true, 500300, 4400400},
      {"on B's border: only C", 2.1, 45.5, {"C"}, true, 500310, 4400440},
      {"outside every box", 3.0, 45.5, {}, false, 0, 0},
  };
  for (const auto& c : cases) {
    Check(c.lon, c.lat);
    EXPECT_EQ(CurrentNames(), c.current) << c.what;
    EXPECT_EQ(ResourceManager::m_PositionOffset.active, c.offset) << c.what;
    // The offset values are compared only while the offset is active. For the row outside every
    // box there is no rule about what the fields contain.
    if (c.offset) {
      EXPECT_EQ(ResourceManager::m_PositionOffset.offset.x, c.x) << c.what;
      EXPECT_EQ(ResourceManager::m_PositionOffset.offset.y, c.y) << c.what;
    }
  }
  // The last row left no current world. Both functions must then return empty values, where taking
  // the first element of the list would have nothing to refer to.
  EXPECT_EQ(WorldControl::UTMCode(), "") << "no current world";
  EXPECT_TRUE(WorldControl::UTMOffSet().empty()) << "no current world: an empty offset list";
}

TEST_F(LocalPlacementTest, NeighboursLoadLowDetailAfterAlignmentAndOthersAreHidden) {
  Describe("A", 0, Realworld("bundles/site_a.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000));
  // B's model box (40 m square) is centred 100 m east (scene x -100); D's 30 m from the camera below, but
  // D has no low-detail model.
  Describe("B", 1, Realworld("bundles/site_b.bundle", 10, 10, 11, 11, 500100, 4400000));
  // D differs from B in one respect that matters: it has no low-detail entry. It lies at scene
  // (-60, 0, -30), nearer to the camera than B, so distance cannot be the reason for leaving it
  // out.
  Describe("D", 2, Realworld("bundles/site_c.bundle", 10, 10, 11, 11, 500060, 4400030, false));
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"A"})) << "no neighbours before the first alignment";

  // This flag stands for the first alignment. Before it the camera's scene position means nothing,
  // so neighbours cannot be chosen by their distance.
  WorldControl::check_lodLow_model = true;
  camera_->transform().SetPosition(Vector3(-60, 0, 0));  // 40 m from B's centre: within 20 + 30
  // The range is given as 30 m. B's centre is at scene x -100 and the camera at -60, a distance of
  // 40 m, which is inside the 20 m half-width of the model box plus the range.
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5, 30.0f);
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"A", "B"}))
      << "a near world becomes current with its low-detail model; one without it does not";
  SceneObject* lowB = Made("B", "realworld_lodlow");
  ASSERT_NE(lowB, nullptr);
  EXPECT_EQ(lowB->transform().localPosition(), Vector3(-100, 0, 0))
      << "100 m east of the site is scene x -100";

  camera_->transform().SetPosition(Vector3(200, 0, 0));
  // The camera is now 300 m from B's centre, far beyond the 50 m limit. B leaves the current list
  // and its model is switched off but kept.
  Check(2.2, 45.5, 30.0f);
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"A"}));
  EXPECT_FALSE(lowB->activeSelf()) << "a neighbour out of range is hidden";
}

TEST_F(LocalPlacementTest, GpsSelectionOffMakesTheDefaultWorldCurrentWithAllItsPacks) {
  Describe("A", 0, Realworld("bundles/site_a.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000));
  Describe("B", 1, Realworld("bundles/site_b.bundle", 10, 10, 11, 11, 500300, 4400400));
  Json pack = Json::parse(Digital("bundles/site_b.bundle", 10, 10, 11, 11));
  // Digital() writes the complete address, while local mode expects one relative to the content
  // address, so the entry is replaced here. Describe does this just for real-world texts.
  pack["loadList"][0]["bundleUrl"] = "bundles/site_b.bundle";
  WorldControl::AddWorldInfoList(0, pack.dump(), "B", 1);
  // The index refers to B, which was described second. Picking B and not the first world shows
  // that the setting is followed, and both of B's boxes are far from the positions used elsewhere.
  ResourceManager::m_DefaultWorldInfoIndex = 1;
  WorldControl::SwitchDefaultWorldInfo();
  // The position is part of the condition because a new copy starts at the asset's (3, 4, 5).
  // Reaching the origin means that it has been placed as well, with B itself as the site.
  ASSERT_TRUE(RunUntil([] {
    SceneObject* model = Made("B", "realworld");
    return model && MadeDigital("B") && model->transform().localPosition() == Vector3(0, 0, 0);
  })) << "the per-frame check makes and places the default world's model and packs, whatever the GPS";
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(ResourceManager::m_PositionOffset.offset.x, 500300.0f) << "the default world is the site";
  EXPECT_EQ(Made("A", "realworld"), nullptr);
}

TEST_F(LocalPlacementTest, WorldsStayCurrentWithoutModelsWhenRealWorldLoadingIsOff) {
  // The switch is set before the world is described and checked, so that no check can start a
  // download. The world must still become current and fix the site offset, as digital content and
  // the camera depend on it.
  VireSwitch::switchData().loadRealWorld = 0;
  Describe("A", 0, Realworld("bundles/site_a.bundle", 2.1, 45.4, 2.3, 45.7, 500000, 4400000));
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  EXPECT_EQ(CurrentNames(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(ResourceManager::m_PositionOffset.active);
  EXPECT_EQ(Made("A", "realworld"), nullptr) << "no model while real-world loading is off";
  EXPECT_EQ(server_.RequestCount("bundles/site_a.bundle"), 0u);
}

TEST_F(LocalPlacementTest, MissingRecordsAndOffsetsAreReportedByTheLocalBoxTest) {
  // The box test is called directly with a record built by hand, since a world read from a
  // description would already have its real-world part.
  WorldControl::WorldInfo bare;
  bare.name = "bare";
  EXPECT_FALSE(WorldControl::CheckInWorldInfoQuorCoverBox(bare, 2.2, 45.5));
  EXPECT_TRUE(Logged("CheckInWorldInfoQuorCoverBox error: realworld_info is null. world_info name: bare"));
  bare.realworld_info = std::make_shared<WorldControl::RealworldInfo>();
  // The box is valid and holds the position, so the refusal can only come from the offset list
  // with its single value. A box test that ignored the offset would return true here.
  bare.realworld_info->gpsCoverBox = {{{2.1, 45.4}}, {{2.3, 45.7}}};
  bare.realworld_info->utmOffset = {1.0};
  EXPECT_FALSE(WorldControl::CheckInWorldInfoQuorCoverBox(bare, 2.2, 45.5));
  EXPECT_TRUE(Logged(
      "CheckInWorldInfoQuorCoverBox error: realworld_info.utmOffset.Count < 2. world_info name: bare"));
  // Neither of the failed tests may leave a site offset behind, because later content would be
  // placed relative to it.
  EXPECT_FALSE(ResourceManager::m_PositionOffset.active);
}

// The debug switch page's loading switches: content goes, the content roots stay (emptied and off) so the
// world check and the loaders keep finding them, and switching loading on again loads the content again.
TEST_F(PlacementTest, SwitchingLoadingOffEmptiesTheRootsAndSwitchingItOnLoadsAgain) {
  Pass({Resource("sites/B/real.json", 1,
                 Realworld("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7, 500000.0, 4400000.0)),
        Resource("sites/B/digital.json", 0, Digital("bundles/site_b.bundle", 2.1, 45.4, 2.3, 45.7))});
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  ASSERT_NE(Made("B", "realworld"), nullptr);
  ASSERT_NE(MadeDigital("B"), nullptr);

  // A small copy of the page is built by hand, with the object names and nesting that BatteryTest
  // expects. The whole tree has to be there before Init is called, and the driver paths below
  // start at the page's name.
  auto page = platform::ui::UIObject::Create("BatteryTestModel");
  for (const char* name : {"LoadRealWorldBtn", "LoadDigitalBtn"}) {
    auto button = platform::ui::UIObject::Create(name, &page->transform());
    button->AddComponent<platform::ui::Button>();
    platform::ui::UIObject::Create("Select", &button->transform());
  }
  auto remove = platform::ui::UIObject::Create("rmdigital", &page->transform());
  platform::ui::UIObject::Create("InputField", &remove->transform())
      ->AddComponent<platform::ui::InputField>();
  platform::ui::UIObject::Create("Button", &remove->transform())->AddComponent<platform::ui::Button>();
  page->AddComponent<BatteryTest>().Init();

  // Removing digital objects by name: each direct child of that name of the current digital content.
  ASSERT_NE(Child(*MadeDigital("B"), "sign"), nullptr);
  ASSERT_TRUE(platform::ui::UITestDriver::TypeInto("BatteryTestModel/rmdigital/InputField", "sign", true));
  ASSERT_TRUE(platform::ui::UITestDriver::ClickButton("BatteryTestModel/rmdigital/Button"));
  // A removed object is gone after the next frame, so the checks wait for one. The same applies
  // after the two loading buttons.
  Frames(1);
  EXPECT_EQ(Child(*MadeDigital("B"), "sign"), nullptr) << "the named object is removed";
  EXPECT_NE(MadeDigital("B"), nullptr) << "its parent stays";

  ASSERT_TRUE(platform::ui::UITestDriver::ClickButton("BatteryTestModel/LoadRealWorldBtn"));
  ASSERT_TRUE(platform::ui::UITestDriver::ClickButton("BatteryTestModel/LoadDigitalBtn"));
  Frames(1);
  // The loop goes over pointers to the root handles, so each check sees the handle's present
  // state. A root that had been destroyed would fail the first ASSERT before its children are
  // counted.
  for (const auto* root : {&ResourceManager::m_RealWorldRoot, &ResourceManager::m_VitualWorldRoot}) {
    ASSERT_TRUE(*root) << "a content root outlives loading switched off";
    EXPECT_EQ((*root)->transform().childCount(), 0) << "its content is gone";
    EXPECT_FALSE((*root)->activeSelf()) << "and the root is off";
  }
  EXPECT_EQ(Made("B", "realworld"), nullptr);
  EXPECT_EQ(MadeDigital("B"), nullptr);
  // A check with the phone inside the box would normally load the content again. It runs here to
  // show that the switch holds back the world check too and does not just clear the roots.
  Check(2.2, 45.5);
  EXPECT_EQ(Made("B", "realworld"), nullptr) << "nothing loads while loading is off";

  // The same buttons switch loading on again. The models have to be copied and placed anew because
  // the old objects were destroyed, which is why the full three checks follow.
  ASSERT_TRUE(platform::ui::UITestDriver::ClickButton("BatteryTestModel/LoadRealWorldBtn"));
  ASSERT_TRUE(platform::ui::UITestDriver::ClickButton("BatteryTestModel/LoadDigitalBtn"));
  for (int i = 0; i < 3; ++i)
    Check(2.2, 45.5);
  SceneObject* model = Made("B", "realworld");
  SceneObject* digital = MadeDigital("B");
  ASSERT_NE(model, nullptr) << "switched on again, the real-world model loads again";
  ASSERT_NE(digital, nullptr) << "and so does the digital content";
  EXPECT_EQ(model->transform().parent(), &ResourceManager::m_RealWorldRoot->transform());
  EXPECT_EQ(digital->transform().parent(), &ResourceManager::m_VitualWorldRoot->transform());
  // Switching loading off removes the objects but not the downloaded bundle, so one request covers
  // both rounds of loading.
  EXPECT_EQ(server_.RequestCount("bundles/site_b.bundle"), 1u) << "from the bundle already there";
}

}  // namespace
}  // namespace worldtest
