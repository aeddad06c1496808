// The sample site as built (build folder "site"): its bundles load and hold the models and content the
// worlds' descriptions name, the descriptions read into the world records, the GPS cover boxes hold the
// site's UTM areas, and the business stand-in serves the site's resource list with the content server's
// address in every description.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/VireSwitch.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/media/AudioFileFormat.h"
#include "platform/media/AudioType.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"
#include "recognition/RgbOcclusionChecker.h"
#include "standins/cloud/business/BusinessService.h"
#include "tools/projection/UtmProjection.h"
#include "ui/AppStatics.h"
#include "world/DigitalContentTypes.h"
#include "world/DigitalOnClickInfo.h"
#include "world/DigitalPictureControl.h"
#include "world/DigitalVideoControl.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"
#include "world/YawJudgerVisibleControl.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using platform::engine::SceneObject;
using vessa::tools::UtmProjection;

// Both paths are compiled in by the build. The tests take their expectations from the source
// site.json and compare them with the built folder, so a stale build shows up as a failure.
const fs::path kSite = VESSA_SITE_DIR;
const fs::path kSiteFile = fs::path(VESSA_SOURCE_DIR) / "assets/site/site.json";

std::string ReadText(const fs::path& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
  // string, which Json::parse then rejects with an exception, so a missing file still fails the
  // test.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Json SiteFile() {
  return Json::parse(ReadText(kSiteFile));
}

// Brings up an engine and registers the component types the bundles refer to. Registration has to
// come before any bundle object is loaded, because components are made by their registered type.
// The engine is a member, so it exists before SetUp and outlives TearDown.
class SiteData : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world list and similar state are static and shared by all tests in the process, so they
    // are reset on both sides of each test.
    AppStatics::ResetAll();
    DigitalContentTypes::Register();
    platform::physics::PhysicsComponentTypes::Register();
    RgbOcclusionChecker::RegisterType();
  }
  void TearDown() override { AppStatics::ResetAll(); }

  std::shared_ptr<platform::io::ContentBundle> Bundle(const std::string& file) {
    std::string why;
    // A failed load is recorded with its reason but does not end the test; the caller gets a null
    // pointer and must check it before use.
    auto bundle = platform::io::ContentBundle::LoadFromFile(kSite / "bundles" / file, &why);
    EXPECT_TRUE(bundle) << file << " must be a readable content bundle: " << why;
    return bundle;
  }

  // Triangles of every mesh under the object.
  static std::size_t Triangles(const SceneObject& object) {
    // Three indices make one triangle, and filters without a mesh count as nothing. Submeshes are
    // not told apart.
    std::size_t count = 0;
    for (auto* filter : object.GetComponentsInChildren<platform::render::MeshFilter>(true))
      if (filter->sharedMesh()) count += filter->sharedMesh()->triangles().size() / 3;
    return count;
  }

  platform::engine::Engine engine_;
};

TEST_F(SiteData, EveryBundleHoldsTheObjectsItsWorldNeeds) {
  struct Case {
    std::string bundle;
    std::string object;
    std::vector<std::string> children;  // paths below the object
  };
  // Each row names a bundle, the object tree to load from it and a few paths that must exist below
  // that tree. The paths are matched from the tree's root, so moving a node in the built content
  // breaks its row even if the node keeps its name.
  const std::vector<Case> cases = {
      {"gate-court_realworld.bundle", "realworld", {"ground", "gate_west", "gate_lintel", "danger/pond"}},
      {"gate-court_lod.bundle", "realworld_lodlow", {"ground", "gate_east", "danger/pond"}},
      {"hall-garden_realworld.bundle", "realworld", {"ground", "hall", "danger/steps_edge"}},
      {"hall-garden_lod.bundle", "realworld_lodlow", {"ground", "hall", "danger/steps_edge"}},
      {"gate-court_digital.bundle",
       "digital",
       {"sign_gate/Sprite1", "sign_court/Sprite1", "viewer_guide/sign_guide/Sprite1", "screen_intro",
        "danger_checker"}},
      {"hall-garden_digital.bundle",
       "digital",
       {"sign_hall/Sprite1", "sign_toilet/Sprite1", "statue/placeholder", "statue/panel_end",
        "shi_clock/shi_11/SM_Zi_Shi", "shi_clock/shi_00/Reflection", "fireworks/rocket_2",
        "walk_trigger/near", "stele", "stele_label"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    auto bundle = Bundle(c.bundle);
    // An unreadable bundle has already been reported, so the loop moves on and the remaining
    // bundles are still checked.
    if (!bundle) continue;
    auto object = bundle->LoadObject(c.object);
    ASSERT_TRUE(object) << c.bundle << " must hold the object tree \"" << c.object << "\"";
    for (const auto& path : c.children)
      EXPECT_NE(object->transform().Find(path), nullptr) << c.object << " must have the child " << path;
    // rfind with position 0 is a prefix test: it matches both realworld and realworld_lodlow and
    // leaves the digital trees out, which need not contain meshes.
    if (c.object.rfind("realworld", 0) == 0) {
      EXPECT_GT(Triangles(*object), 0u) << "a real-world model has meshes to occlude and collide with";
    }
  }
}

TEST_F(SiteData, HighDetailModelsAreFinerThanTheirLowDetailModels) {
  for (const std::string world : {"gate-court", "hall-garden"}) {
    SCOPED_TRACE(world);
    auto high = Bundle(world + "_realworld.bundle");
    auto low = Bundle(world + "_lod.bundle");
    if (!high || !low) continue;
    auto highModel = high->LoadObject("realworld");
    auto lowModel = low->LoadObject("realworld_lodlow");
    ASSERT_TRUE(highModel && lowModel);
    // The comparison is strict: a low-detail model of 500 triangles needs a high-detail one of at
    // least 2001.
    EXPECT_GT(Triangles(*highModel), 4 * Triangles(*lowModel))
        << "the high-detail model must be much finer than the low-detail one";
    // Both describe the same place: their bounds agree to a metre.
    auto bounds = [](const SceneObject& o) {
      // The limits start far outside any site, so the first vertex replaces all four. Height is
      // left out, and the vertices are taken in each mesh's own space with no transform applied,
      // so both models must be built around the same origin.
      float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
      for (auto* f : o.GetComponentsInChildren<platform::render::MeshFilter>(true))
        for (const auto& v : f->sharedMesh()->vertices()) {
          minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
          minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        }
      return std::array<float, 4>{minX, maxX, minZ, maxZ};
    };
    const auto a = bounds(*highModel), b = bounds(*lowModel);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(a[i], b[i], 1.0f) << "both detail levels cover the same area";
  }
}

TEST_F(SiteData, EveryTriangleFacesTheWayItsNormalsPoint) {
  // The scene draws, and mesh colliders are hit from, the side a triangle's corners turn clockwise on
  // (left-handed: the normal is (b - a) x (c - a)); it must be the side the model's normals point to, or
  // rays from outside pass through walls and ground.
  for (const std::string file :
       {"gate-court_realworld.bundle", "gate-court_lod.bundle", "hall-garden_realworld.bundle",
        "hall-garden_lod.bundle", "gate-court_digital.bundle"}) {
    auto bundle = Bundle(file);
    if (!bundle) continue;
    // Walks the stored mesh assets instead of an object tree, so a mesh is checked whether or not
    // some object uses it.
    for (const auto& name : bundle->AssetNames(platform::io::BundleAssetType::Mesh)) {
      auto mesh = bundle->LoadAsset<platform::io::BundleMesh>(name);
      ASSERT_TRUE(mesh) << name;
      // Must stop the test, because the loop below looks up normals with vertex indices.
      ASSERT_EQ(mesh->normals.size(), mesh->vertices.size()) << name << " carries a normal per vertex";
      std::size_t wrong = 0, triangles = 0;
      for (const auto& indices : mesh->submeshes)
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3, ++triangles) {
          const auto &a = mesh->vertices[indices[i]], &b = mesh->vertices[indices[i + 1]],
                     &c = mesh->vertices[indices[i + 2]];
          // The two edges that leave corner a; their cross product is perpendicular to the
          // triangle, and its sign follows the order of the corners.
          const std::array<float, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
              v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
          // For a = (0, 0, 0), b = (0, 0, 1) and c = (1, 0, 0) the edges are (0, 0, 1) and (1, 0,
          // 0) and the product is (0, 1, 0): this ground triangle faces up. Swapping b and c would
          // turn it down.
          const std::array<float, 3> cross{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                           u[0] * v[1] - u[1] * v[0]};
          // The first corner's normal stands for the whole triangle, so smooth normals are fine as
          // long as this one stays on the triangle's outer side.
          const auto& n = mesh->normals[indices[i]];
          // Zero counts as wrong too, so a triangle without area, whose cross product vanishes, is
          // reported along with the reversed ones.
          if (cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] <= 0) ++wrong;
        }
      EXPECT_GT(triangles, 0u) << name;
      EXPECT_EQ(wrong, 0u) << file << " " << name << ": " << wrong << " of " << triangles
                           << " triangles face against their normals";
    }
  }
}

// A yaw-check marker watches its area of the site in the scene frame the aligned camera moves in (counted
// from the site's origin, the first world's, towards the west and the south), and no point of the sample
// visit's walk, so that visit never runs the yaw check.
TEST_F(SiteData, YawCheckMarkersWatchTheirAreaAndStayOffTheSampleWalk) {
  // The fixture's SetUp does not register this type, and it has to be known before the digital
  // trees are loaded, or the markers would come without their component.
  YawJudgerVisibleControl::RegisterType();
  const Json site = SiteFile();
  // All worlds share the first world's origin, so a marker in the second world is also measured
  // from there and not from its own world's origin.
  const double siteE = site["worlds"][0]["origin"][0], siteN = site["worlds"][0]["origin"][1];
  auto scene = [&](double e, double n) {
    // The subtraction is done in double and only the small difference becomes a float: at a
    // northing near 3.4 million a float can only step by 0.25 m. With the origin first, x grows to
    // the west and z to the south, so a point 10 m east of the origin has x = -10. All test points
    // share the height 4.
    return platform::engine::Vector3(static_cast<float>(siteE - e), 4.0f, static_cast<float>(siteN - n));
  };
  // Counts the markers seen, so the test cannot pass merely because no world lists any.
  int markers = 0;
  for (const auto& world : site["worlds"]) {
    // The worlds are read through const references, where indexing an absent key is not allowed;
    // the optional list therefore has to be asked for with contains first.
    if (!world.contains("yawChecks")) continue;
    auto bundle = Bundle(world["name"].get<std::string>() + "_digital.bundle");
    ASSERT_TRUE(bundle);
    auto digital = bundle->LoadObject("digital");
    ASSERT_TRUE(digital);
    for (const auto& check : world["yawChecks"]) {
      ++markers;
      const std::string name = check["name"];
      SCOPED_TRACE(name);
      auto* marker = digital->transform().Find(name);
      ASSERT_NE(marker, nullptr) << "the digital pack carries the marker";
      auto* yaw = marker->gameObject().GetComponent<YawJudgerVisibleControl>();
      ASSERT_NE(yaw, nullptr) << "the marker carries the yaw-check component";
      // Min is the south-west corner and max the north-east one. The scene frame turns both axes
      // round, so the south-west corner ends up with the larger x and z.
      const double e0 = check["min"][0], n0 = check["min"][1], e1 = check["max"][0], n1 = check["max"][1];
      EXPECT_TRUE(yaw->CheckPoint(yaw->coverBox, scene((e0 + e1) / 2, (n0 + n1) / 2))) << "its centre";
      EXPECT_TRUE(yaw->CheckPoint(yaw->coverBox, scene(e0, n0))) << "its corners are in";
      EXPECT_TRUE(yaw->CheckPoint(yaw->coverBox, scene(e1, n1)));
      // One point for each side, half a metre out along one axis while the other stays on the
      // border. As the border itself counts as inside, each point can fail on one axis only.
      for (auto [e, n] : {std::pair{e0 - 0.5, n0}, std::pair{e1 + 0.5, n1}, std::pair{e0, n0 - 0.5},
                          std::pair{e1, n1 + 0.5}})
        EXPECT_FALSE(yaw->CheckPoint(yaw->coverBox, scene(e, n))) << "outside at E " << e << " N " << n;
      // The sample visit walks north along E 351200 to N 3456812, back to N 3456786 and east to E 351218.
      for (double n = 3456770; n <= 3456812; n += 0.5)
        EXPECT_FALSE(yaw->CheckPoint(yaw->coverBox, scene(351200, n))) << "on the sample walk at N " << n;
      // A step of 0.5 is exact in binary, so the loop does reach 351218: 37 points with both ends
      // included.
      for (double e = 351200; e <= 351218; e += 0.5)
        EXPECT_FALSE(yaw->CheckPoint(yaw->coverBox, scene(e, 3456786))) << "on the sample walk at E " << e;
    }
  }
  EXPECT_GE(markers, 1) << "the site has a yaw-check marker for the turn visit";
}

TEST_F(SiteData, PictureSignsAreClickableAndFindTheirPicturesInBothAtlases) {
  const Json site = SiteFile();
  // One atlas bundle serves all the worlds, so it is loaded once, outside the loop.
  auto atlases = Bundle("site_atlas.bundle");
  ASSERT_TRUE(atlases);
  for (const auto& world : site["worlds"]) {
    const std::string name = world["name"];
    auto bundle = Bundle(name + "_digital.bundle");
    ASSERT_TRUE(bundle);
    auto digitalTemplate = bundle->LoadObject("digital");
    ASSERT_TRUE(digitalTemplate);
    // A copy, as the hub makes one: the components wake in it.
    auto digital = platform::engine::EngineObject::Instantiate(*digitalTemplate);
    ASSERT_TRUE(digital);
    // Every world needs a signs list, even an empty one, since the lookup goes through a const
    // reference.
    for (const auto& sign : world["signs"]) {
      const std::string signName = sign["name"];
      SCOPED_TRACE(signName);
      auto* signTransform = digital->transform().Find(signName);
      ASSERT_NE(signTransform, nullptr);
      auto* picture = signTransform->gameObject().GetComponent<DigitalPictureControl>();
      ASSERT_NE(picture, nullptr) << "a sign carries its picture component";
      // The expected sprite is whatever follows the last underscore: sign_gate gives gate, and the
      // path viewer_guide/sign_guide gives guide. A name without an underscore would be used
      // whole, because npos + 1 wraps to 0.
      EXPECT_EQ(picture->spriteName, signName.substr(signName.rfind('_') + 1))
          << "the sprite name comes from the sign's name";
      auto* child = signTransform->Find("Sprite1");
      ASSERT_NE(child, nullptr);
      auto* click = child->gameObject().GetComponent<DigitalOnClickInfo>();
      ASSERT_NE(click, nullptr) << "the sign's picture is clickable";
      // The method and its argument are compared with the site file as plain text, so a click
      // keeps its target only if the build copies both unchanged.
      EXPECT_EQ(click->onClickMethod, sign["click"]["method"].get<std::string>());
      EXPECT_EQ(click->onClickArgs, sign["click"]["args"].get<std::string>());
      EXPECT_EQ(child->gameObject().layer(), 12) << "clickable content is on layer 12, where taps are cast";
      EXPECT_NE(child->gameObject().GetComponent<platform::physics::BoxCollider>(), nullptr)
          << "a tap's ray needs a collider to hit";
      auto* checker = signTransform->gameObject().GetComponent<RgbOcclusionChecker>();
      // Checked in both directions: a range in the site file must produce a checker with that
      // range, and a sign without one must not carry a checker.
      if (sign.contains("occlusionRange")) {
        ASSERT_NE(checker, nullptr) << "a sign with an occlusion range carries the occlusion checker";
        EXPECT_EQ(checker->range, sign["occlusionRange"].get<int>());
      } else {
        EXPECT_EQ(checker, nullptr) << "only signs with an occlusion range switch occlusion on";
      }
      // The same sign is shown from both atlases in turn, as happens when the language changes, so
      // each atlas must hold a sprite under the same name.
      for (const std::string atlasName : {"atlas_cn", "atlas_en"}) {
        auto atlas = atlases->LoadAsset<platform::render::SpriteAtlas>(atlasName);
        ASSERT_TRUE(atlas) << atlasName;
        picture->Show(atlas);
        auto* renderer = child->gameObject().GetComponent<platform::render::SpriteRenderer>();
        ASSERT_NE(renderer, nullptr);
        // Must be an ASSERT, since the next line reads the sprite's name. A sprite missing from
        // the atlas shows up here.
        ASSERT_TRUE(renderer->sprite) << atlasName << " must hold the picture " << picture->spriteName;
        EXPECT_EQ(renderer->sprite->name, picture->spriteName);
      }
    }
  }
}

TEST_F(SiteData, DescriptionsReadIntoWorldsWhoseContentIsServed) {
  const Json site = SiteFile();
  for (const auto& world : site["worlds"]) {
    const std::string name = world["name"];
    SCOPED_TRACE(name);
    // The first argument selects the kind of description: 1 fills realworld_info and 0 adds a pack
    // to digital_info. Both calls use the same name, so they end up in a single world record.
    WorldControl::AddWorldInfoList(1, ReadText(kSite / "worlds" / name / "realworld.json"), name, 0);
    WorldControl::AddWorldInfoList(0, ReadText(kSite / "worlds" / name / "digital.json"), name, 0);
    auto info = WorldControl::FindWorld(name);
    ASSERT_TRUE(info && info->realworld_info) << "the real-world description reads";
    const auto& real = *info->realworld_info;
    EXPECT_EQ(real.utm, site["utmCode"].get<std::string>());
    ASSERT_EQ(real.utmOffset.size(), 2u);
    // Compared without a tolerance, so an origin rounded during the build would fail here.
    EXPECT_EQ(real.utmOffset[0], world["origin"][0].get<double>());
    EXPECT_EQ(real.utmOffset[1], world["origin"][1].get<double>());
    // The two cover boxes have different shapes: the GPS box is two opposite corners, the model
    // box four points.
    EXPECT_EQ(real.gpsCoverBox.size(), 2u) << "the GPS cover box reads as two corners";
    EXPECT_EQ(real.modelCoverBox.size(), 4u);
    for (const std::string asset : {"realworld", "realworld_lodlow"}) {
      const auto* entry = real.sceneobjectDataDic.Find(asset);
      ASSERT_NE(entry, nullptr) << asset;
      // The description read from disk holds addresses relative to the site folder. They must not
      // begin with a slash, because joining an absolute path would drop kSite and look in the
      // wrong place.
      EXPECT_TRUE(fs::exists(kSite / entry->bundleUrl)) << entry->bundleUrl << " is served";
    }
    // Guards the access to the first pack. Reading one digital description must add exactly one
    // entry.
    ASSERT_EQ(info->digital_info.size(), 1u) << "one digital pack";
    const auto& pack = *info->digital_info[0];
    ASSERT_NE(pack.sceneobjectDataDic.Find("digital"), nullptr);
    EXPECT_TRUE(fs::exists(kSite / pack.sceneobjectDataDic.Find("digital")->bundleUrl));
    for (const std::string atlas : {"atlas_cn", "atlas_en"})
      EXPECT_NE(pack.atlasDataDic.Find(atlas), nullptr) << atlas;
    EXPECT_EQ(pack.gpsCoverBox.size(), 2u);
    // The key screens has to exist in every world, though its list may be empty; a world without a
    // screen needs no video. Only the first screen's video is looked up.
    if (!world["screens"].empty()) {
      const std::string* video = pack.videoUrlDic.Find(world["screens"][0]["videoKey"].get<std::string>());
      ASSERT_NE(video, nullptr) << "the screen's video key is listed";
      EXPECT_TRUE(fs::exists(kSite / *video)) << *video << " is served";
    }
  }
}

TEST_F(SiteData, LocalModeConfigurationNamesEverySiteWorldAndItsServedDescriptions) {
  const Json config =
      Json::parse(ReadText(fs::path(VESSA_SOURCE_DIR) / "assets/Resources/Config/config.json"));
  // The names are collected in file order, because the comparison at the end covers the order as
  // well as the set of worlds.
  std::vector<std::string> configured;
  for (const auto& entry : config["WorldInfos"]) {
    const std::string name = entry["name"];
    configured.push_back(name);
    // The address is joined to the site folder, which plays the part of the content base address
    // here.
    EXPECT_TRUE(fs::exists(kSite / entry["realworld_url"].get<std::string>()))
        << name << ": the real-world description is served from the content base address";
    for (const auto& url : entry["digital_url"])
      EXPECT_TRUE(fs::exists(kSite / url.get<std::string>())) << name << ": " << url;
  }
  std::vector<std::string> sited;
  const Json site = SiteFile();
  for (const auto& world : site["worlds"])
    sited.push_back(world["name"]);
  // Comparing the vectors whole catches a missing world, an extra one and a changed order alike.
  EXPECT_EQ(configured, sited) << "local mode knows the same worlds, in the site's order";
}

// Strictly inside, the border excluded, as the world check tests a point.
bool InBox(const std::vector<WorldControl::coverBox>& box, double longitude, double latitude) {
  // A box that did not read as two corners contains nothing, so a broken description fails the
  // check for its own world instead of reading past the end.
  if (box.size() < 2) return false;
  // The two differences have opposite signs only when the value lies between the corners,
  // whichever corner comes first. For corners at 121.1 and 121.3, the longitude 121.2 gives -0.1 x
  // 0.1, which is negative, while 121.1 itself gives 0 and is outside. Point element 0 is the
  // longitude and element 1 the latitude.
  return (box[0].point[0] - longitude) * (box[1].point[0] - longitude) < 0 &&
         (box[0].point[1] - latitude) * (box[1].point[1] - latitude) < 0;
}

TEST_F(SiteData, GpsCoverBoxesHoldTheirWorldsAreaAndNotTheNeighbours) {
  const Json site = SiteFile();
  const int zone = site["utmZone"];
  // All the boxes are read first, because every world's points are tested against every other
  // world's box as well as its own.
  std::vector<std::pair<std::string, std::vector<WorldControl::coverBox>>> boxes;
  for (const auto& world : site["worlds"]) {
    const std::string name = world["name"];
    WorldControl::AddWorldInfoList(1, ReadText(kSite / "worlds" / name / "realworld.json"), name, 0);
    boxes.emplace_back(name, WorldControl::FindWorld(name)->realworld_info->gpsCoverBox);
  }
  for (const auto& world : site["worlds"]) {
    const std::string name = world["name"];
    const double e0 = world["area"]["min"][0], n0 = world["area"]["min"][1];
    const double e1 = world["area"]["max"][0], n1 = world["area"]["max"][1];
    // The corners are moved one metre inwards, since InBox does not count the border as inside.
    const struct {
      const char* where;
      double e, n;
    } points[] = {{"centre", (e0 + e1) / 2, (n0 + n1) / 2},
                  {"one metre inside the south-west corner", e0 + 1, n0 + 1},
                  {"one metre inside the north-east corner", e1 - 1, n1 - 1}};
    for (const auto& p : points) {
      // The areas are given in UTM metres and the boxes in degrees, so each point is converted in
      // the site's zone before the test.
      const auto gps = UtmProjection::ToGps({p.e, p.n}, zone);
      // One expectation covers both rules: the result must be true for the world's own box and
      // false for any other. An overlap between neighbours would make a position ambiguous and
      // fails here.
      for (const auto& [other, box] : boxes)
        EXPECT_EQ(InBox(box, gps.longitude, gps.latitude), other == name)
            << "the " << p.where << " of " << name << (other == name ? " lies in " : " must not lie in ")
            << other << "'s GPS box";
    }
  }
}

TEST_F(SiteData, BusinessStandInServesTheResourceListWithTheContentAddress) {
  standins::cloud::business::BusinessServiceOptions options;
  options.apiKey = "";
  options.pageSize = 3;  // the site's four resources take two pages
  standins::cloud::business::BusinessService service(options);
  service.Start();
  const std::string contentUrl = "http://127.0.0.1:1/content/";
  service.ServeSite(kSite / "resources.json", contentUrl);

  // The list handling below is the cloud path, so the test stops at once if the build is set to
  // local mode.
  ASSERT_TRUE(ResourceManager::m_OpenCloudService()) << "the default build runs in cloud mode";
  httplib::Client client(service.baseUrl());
  int start = 0;
  bool complete = false;
  int pages = 0;
  // The limit of ten pages ends the loop if completion is never reported; the page count checked
  // afterwards then fails instead of the test hanging.
  while (!complete && pages < 10) {
    // This request carries the start index and the position as strings, whereas the
    // point-of-interest request further down sends numbers.
    Json body{{"startIndex", std::to_string(start)}, {"longitude", "121.4376"}, {"latitude", "31.2357"}};
    auto answer = client.Post(standins::cloud::business::BusinessService::kResourceListPath, body.dump(),
                              "application/json");
    ASSERT_TRUE(answer) << "the business stand-in answers on 127.0.0.1";
    ASSERT_EQ(answer->status, 200) << answer->body;
    ++pages;
    // The callback has to run before the call returns: the loop reads both variables straight
    // away, and an unchanged start would ask for the same page again.
    WorldControl::DealCloudServiceResourceList(start, answer->body, [&](bool done, int next) {
      complete = done;
      start = next;
    });
  }
  // Four resources at three a page make one page of three and one of a single resource.
  EXPECT_EQ(pages, 2);
  // Guards the two lookups below. The order matters as well, because the first world listed
  // supplies the site's origin.
  ASSERT_EQ(WorldControl::curWorldInfoList.size(), 2u) << "both worlds are current";
  EXPECT_EQ(WorldControl::curWorldInfoList[0]->name, "gate-court") << "the first listed world is the site";
  EXPECT_EQ(WorldControl::curWorldInfoList[1]->name, "hall-garden");
  for (const auto& world : WorldControl::curWorldInfoList) {
    ASSERT_TRUE(world->realworld_info);
    for (const auto& [asset, entry] : world->realworld_info->sceneobjectDataDic) {
      EXPECT_EQ(entry.bundleUrl.rfind(contentUrl, 0), 0u)
          << entry.bundleUrl << " is served by the content server";
      EXPECT_FALSE(entry.uploadTime.empty()) << "cloud entries carry their upload time";
    }
    ASSERT_EQ(world->digital_info.size(), 1u);
    for (const auto& [key, url] : world->digital_info[0]->videoUrlDic)
      EXPECT_EQ(url.rfind(contentUrl, 0), 0u) << url;
  }
  service.Stop();
}

TEST_F(SiteData, ThePointOfInterestListIsServedWithItsPicturesAndAudioOnTheContentServer) {
  standins::cloud::business::BusinessServiceOptions options;
  options.apiKey = "";
  options.pageSize = 2;  // the site's three points take two pages
  standins::cloud::business::BusinessService service(options);
  service.Start();
  const std::string contentUrl = "http://127.0.0.1:1/content/";
  service.ServePois(kSite / "pois.json", contentUrl);
  httplib::Client client(service.baseUrl());
  // The table is static, so it is emptied here and again at the end; entries from another test
  // would spoil the count of three.
  NavigationManager::ResetNavigationDicNew();
  int start = 0;
  bool complete = false;
  int pages = 0;
  while (!complete && pages < 10) {
    Json body{{"startIndex", start}, {"keyWord", ""}, {"location", {{"lon", 121.4376}, {"lat", 31.2357}}}};
    auto answer = client.Post(standins::cloud::business::BusinessService::kPoiListPath, body.dump(),
                              "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    ++pages;
    // Here completion is the return value and the callback only delivers the next start index,
    // unlike the resource list, where the callback reports both.
    complete = NavigationManager::LoadNavigationJsonNew(answer->body, [&](int next) { start = next; });
  }
  // Three points at two a page: a page of two, then a page of one.
  EXPECT_EQ(pages, 2);
  const auto& table = NavigationManager::m_NavigationDicNew;
  ASSERT_EQ(table.size(), 3u) << "every point of the site is read";
  // at() throws when the key is absent, so a missing point fails the test instead of adding an
  // empty entry.
  const NavigationDestinationInfoNew& hall = table.at("hall");
  EXPECT_EQ(hall.title, "大殿");
  EXPECT_DOUBLE_EQ(hall.utmY, 3456816) << "at the hall door";
  // Pointers keep the identity of each field, which the loop uses further down to tell the audio
  // address from the two pictures.
  for (const std::string* url :
       {&hall.backGroundImageUrl, &hall.fullScreenImageUrl, &hall.AudiodownloadURL}) {
    ASSERT_EQ(url->rfind(contentUrl, 0), 0u) << *url << " is served by the content server";
    // Cutting off the content address leaves the path relative to the site folder. The prefix was
    // asserted just before, and it ends in a slash, so the remainder does not start with one.
    const fs::path file = kSite / url->substr(contentUrl.size());
    ASSERT_TRUE(fs::exists(file)) << file;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (url == &hall.AudiodownloadURL) {
      const auto header = platform::media::AudioFileFormat::Parse(bytes);
      ASSERT_TRUE(header) << "the audio guide is an audio file";
      EXPECT_EQ(header->type, platform::media::AudioType::MPEG);
      EXPECT_GT(header->length, 1.0);
    } else {
      platform::render::Texture2D picture(2, 2);
      EXPECT_TRUE(picture.LoadImage(bytes)) << file << " is a picture";
    }
  }
  // A point may lack a picture or its audio. The field must then stay empty and not become the
  // bare content address, which would look like something to download.
  EXPECT_FALSE(table.at("gate").backGroundImageUrl.empty());
  EXPECT_TRUE(table.at("gate").fullScreenImageUrl.empty());
  EXPECT_TRUE(table.at("garden").AudiodownloadURL.empty()) << "a point without audio has none";

  // The keyword filter reads the titles.
  Json body{{"startIndex", 0}, {"keyWord", "大门"}, {"location", {{"lon", 121.4376}, {"lat", 31.2357}}}};
  auto answer =
      client.Post(standins::cloud::business::BusinessService::kPoiListPath, body.dump(), "application/json");
  ASSERT_TRUE(answer);
  const Json list = Json::parse(answer->body);
  // Only the gate's title contains the keyword, so the filter must cut the three points down to
  // one.
  ASSERT_EQ(list["poiList"].size(), 1u);
  EXPECT_EQ(list["poiList"][0]["otherAttrs"]["objectId"], "gate");
  // The list is read when it is handed over, so a missing file is reported by this call and not by
  // a later request.
  EXPECT_THROW(service.ServePois(kSite / "missing.json", contentUrl), std::runtime_error);
  NavigationManager::ResetNavigationDicNew();
  service.Stop();
}

// Needs neither an engine nor a running service, so it does without the fixture and calls the
// static reader directly.
TEST(SiteResources, UnreadableListsAreRefusedWithTheReason) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("site-resources-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The second and third texts give the same reason although one is valid JSON and the other is
  // cut off. The last is a proper array whose json field is an object where text is expected, so
  // the reason has to name that field.
  const struct {
    const char* name;
    const char* text;  // nullptr: no file
    const char* reason;
  } cases[] = {
      {"missing.json", nullptr, "cannot read"},
      {"object.json", R"({"resourceName": "a/b/c.json"})", "not a JSON array"},
      {"broken.json", R"([{"resourceName": )", "not a JSON array"},
      {"no-text.json", R"([{"resourceName": "a/b/c.json", "json": {"loadList": []}, "resourceType": "1"}])",
       "\"json\""},
  };
  for (const auto& c : cases) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    if (c.text) std::ofstream(dir / c.name) << c.text;
    // A try block is used because the message has to be checked too. Only runtime_error is caught:
    // the JSON library's parse errors do not derive from it, so the reader must translate them or
    // the test fails.
    try {
      standins::cloud::business::BusinessService::ReadSiteResources(dir / c.name, "http://127.0.0.1:1/");
      ADD_FAILURE() << c.name << " must be refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // Every placeholder of a description is replaced, not only the first.
  std::ofstream(dir / "two.json")
      << R"([{"resourceName": "s/w/d.json", "json": "{contentUrl}a {contentUrl}b", "resourceType": "0"}])";
  const auto resources =
      standins::cloud::business::BusinessService::ReadSiteResources(dir / "two.json", "http://h/");
  // The address goes in exactly where the placeholder stood, with no separator added, so it has to
  // end in a slash itself.
  EXPECT_EQ(resources[0]["json"], "http://h/a http://h/b");
  fs::remove_all(dir);
}

TEST(SiteProjection, UtmAndGpsRoundTripAndMeetTheCentralMeridian) {
  // On a zone's central meridian the easting is the false easting and the equator has northing 0.
  const auto equator = UtmProjection::ToUtm({0.0, 123.0}, 51);
  // ToUtm takes latitude before longitude. Zone 51 has its central meridian at 51 x 6 - 183 = 123
  // degrees, the longitude used here.
  EXPECT_NEAR(equator.easting, 500000.0, 1e-6);
  EXPECT_NEAR(equator.northing, 0.0, 1e-6);
  // One degree of latitude on the meridian is about 110.6 km near the equator.
  EXPECT_NEAR(UtmProjection::ToUtm({1.0, 123.0}, 51).northing, 110574.0 * 0.9996, 5.0);
  // Zones are 6 degrees wide and counted from -180: (121.44 + 180) / 6 = 50.24 lies in the 51st.
  // The other two values pin both ends of the range, zones 1 and 60.
  EXPECT_EQ(UtmProjection::ZoneOf(121.44), 51);
  EXPECT_EQ(UtmProjection::ZoneOf(-180.0), 1);
  EXPECT_EQ(UtmProjection::ZoneOf(179.99), 60);
  // The points cover the site itself, one just west of the central meridian and close to the
  // equator, and one 200 km east of the meridian far to the north.
  for (const auto& [e, n] :
       {std::pair{351200.0, 3456780.0}, std::pair{499999.0, 10.0}, std::pair{700000.0, 5e6}}) {
    const auto gps = UtmProjection::ToGps({e, n}, 51);
    const auto back = UtmProjection::ToUtm(gps, 51);
    // The tolerance is one millimetre, far finer than anything the site's boxes depend on.
    EXPECT_NEAR(back.easting, e, 1e-3) << "round trip of " << e << ", " << n;
    EXPECT_NEAR(back.northing, n, 1e-3) << "round trip of " << e << ", " << n;
  }
  // East of the central meridian the easting grows, north the northing.
  const auto a = UtmProjection::ToUtm({31.2357, 121.4376}, 51);
  // Both coordinates are 0.0001 degrees larger than in a, so swapped axes or a reversed sign would
  // break one of the two comparisons.
  const auto b = UtmProjection::ToUtm({31.2358, 121.4377}, 51);
  EXPECT_GT(b.easting, a.easting);
  EXPECT_GT(b.northing, a.northing);
}

}  // namespace

namespace {

// The behaviours of the hall-garden content come as registered components: none of them is skipped as an
// unknown type, and their object references name parts of the same tree.
TEST_F(SiteData, TheContentBehavioursLoadAsTheirTypes) {
  std::vector<std::string> warnings;
  // Subscribed before the bundle is loaded, because the complaints to catch are logged during the
  // load. Ordinary log lines are ignored.
  const int id = platform::engine::EngineLog::Global().Subscribe(
      [&warnings](const std::string& m, const std::string&, platform::engine::LogType type) {
        if (type == platform::engine::LogType::Warning || type == platform::engine::LogType::Error)
          warnings.push_back(m);
      });
  auto bundle = platform::io::ContentBundle::LoadFromFile(kSite / "bundles" / "hall-garden_digital.bundle");
  ASSERT_TRUE(bundle);
  auto digital = bundle->LoadObject("digital");
  ASSERT_TRUE(digital);
  // The callback writes into a local vector, so it is removed before that vector is read and well
  // before it goes out of scope.
  platform::engine::EngineLog::Global().Unsubscribe(id);
  for (const auto& w : warnings)
    ADD_FAILURE() << "the content loads without complaint: " << w;
  struct Case {
    const char* path;
    const char* type;
  };
  // The types are looked up by their registered names, so renaming a registration without
  // rebuilding the content fails here.
  const Case cases[] = {{"statue", "ShuiFo_controller"},
                        {"shi_clock", "TheBundTimerControl"},
                        {"fireworks", "TheBundFireworkControl"},
                        {"walk_trigger", "TriggerShow"},
                        {"stele", "AutoLook"},
                        {"stele_label", "AutoDirection"}};
  for (const Case& c : cases) {
    auto* node = digital->transform().Find(c.path);
    // Must stop the test, since the next line goes through the node to reach its components.
    ASSERT_NE(node, nullptr) << c.path;
    EXPECT_NE(node->gameObject().GetComponent(c.type), nullptr) << c.path << " carries " << c.type;
  }
}

}  // namespace
