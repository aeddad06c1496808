// The visit's top-down drawing (SimSvg) on a small fixture, and what SimContent takes from the world
// tables and the click path: planned taps, content positions in UTM, taps matched to the object they hit
// and the operation reached.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimContent.h"
#include "app/SimSvg.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/ui/RectTransform.h"
#include "tools/projection/UtmProjection.h"
#include "ui/AppStatics.h"
#include "world/ClickMethodControl.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using platform::engine::SceneObject;
using vessa::app::SimContent;
using vessa::app::SimContentObject;
using vessa::app::SimPathPoint;
using vessa::app::SimSvg;
using vessa::app::SimSvgInput;
using vessa::app::SimTapRecord;
using vessa::app::SimWorldContent;
using vessa::tools::UtmProjection;

// A GPS box of two corners around a UTM rectangle of zone 51.
std::vector<std::array<double, 2>> GpsBox(double e0, double n0, double e1, double n1) {
  // Longitude comes first in each pair, the same order as the points of gpsCoverBox in the world
  // tables.
  const auto a = UtmProjection::ToGps({e0, n0}, 51), b = UtmProjection::ToGps({e1, n1}, 51);
  return {{a.longitude, a.latitude}, {b.longitude, b.latitude}};
}

// A point in the drawing's own coordinates, where y grows downwards as in any SVG.
struct Pt {
  double x, y;
};
// Splits the value of an SVG points attribute: "10,20 30,40" becomes {10, 20} and {30, 40}. Pairs
// are separated by white space, so a space after a comma would leave an empty number and std::stod
// would throw.
std::vector<Pt> Points(const std::string& text) {
  std::vector<Pt> out;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    const auto comma = pair.find(',');
    out.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
  }
  return out;
}

// Builds a visit whose distances are easy to check by hand. Four path points lie 20 m apart on E
// 351200, and two boxes of 60 m by 40 m meet at N 3456800, so the walk runs up the middle of both
// with two points in each. The tests copy this input and add to it, so a changed number here
// shifts the expected values in several of them.
SimSvgInput Fixture() {
  SimSvgInput input;
  // The title holds characters that XML reserves, and the first world's name below holds some too,
  // so that both element text and attribute values need escaping.
  input.title = "walk <north> & \"back\"";
  // Three seconds north along E 351200; the camera is not shown at the middle point.
  input.path = {
      SimPathPoint{0, {351200, 3456770}, {351200.5, 3456770}, std::array<double, 2>{351200.2, 3456770}},
      SimPathPoint{1, {351200, 3456790}, {351201, 3456790}, std::nullopt},
      SimPathPoint{2, {351200, 3456810}, {351202, 3456810}, std::array<double, 2>{351200.4, 3456810}},
      SimPathPoint{3, {351200, 3456830}, {351203, 3456830}, std::array<double, 2>{351200.5, 3456830}}};
  SimWorldContent south{"gate<court>", true, GpsBox(351170, 3456760, 351230, 3456800), {}, {}};
  // The model carries the ground rectangle its meshes cover, 60 m by 30 m, and is expected as a
  // rectangle; the sign below has none and is expected as a mark with a centre.
  south.models.push_back(SimContentObject{"realworld_gate",
                                          "realworld",
                                          true,
                                          {351170, 3456760, 0},
                                          3.0,
                                          std::array<double, 4>{351170, 3456760, 351230, 3456790}});
  south.digital.push_back(
      SimContentObject{"sign_gate", "digital", true, {351200, 3456792, 5.5}, 4.0, std::nullopt});
  SimWorldContent north{"hall-garden", false, GpsBox(351170, 3456800, 351230, 3456840), {}, {}};
  input.worlds = {south, north};
  // The tap shares its time and place with the third path point, and its handler is the text
  // expected in the label.
  SimTapRecord tap;
  tap.t = 2;
  tap.at = std::array<double, 2>{351200, 3456810};
  tap.relayed = true;
  tap.object = "sign_gate/Sprite1";
  tap.handler = "UILobby.ShowPictureWindow";
  input.taps = {tap};
  return input;
}

TEST(VisitDrawing, DrawsPathsBoxesContentAndTapsInOneNorthUpFrame) {
  const std::string svg = SimSvg::Render(Fixture());
  pugi::xml_document doc;
  const auto parsed = doc.load_string(svg.c_str());
  ASSERT_TRUE(parsed) << "the drawing must be well-formed XML: " << parsed.description();
  EXPECT_EQ(svg.find("nan"), std::string::npos) << "no coordinate may be NaN";
  EXPECT_EQ(svg.find("inf"), std::string::npos) << "no coordinate may be infinite";
  EXPECT_STREQ(doc.child("svg").child("title").text().get(), "walk <north> & \"back\"")
      << "texts are escaped and read back as given";

  // Compares the whole class attribute, so "tap-label" does not match an element whose class is
  // "tap-label listed".
  auto byClass = [&](const char* cls) {
    return doc.select_nodes((std::string("//*[@class='") + cls + "']").c_str());
  };
  const auto truth = byClass("path-truth");
  ASSERT_EQ(truth.size(), 1u);
  // The four points of the true path are the ruler for the rest of this test: scale, boxes and
  // content are measured against them.
  const auto truthPoints = Points(truth.first().node().attribute("points").value());
  ASSERT_EQ(truthPoints.size(), 4u) << "every path point is drawn";
  for (std::size_t i = 1; i < truthPoints.size(); ++i) {
    EXPECT_LT(truthPoints[i].y, truthPoints[i - 1].y) << "north is up: walking north goes up the drawing";
    EXPECT_NEAR(truthPoints[i].x, truthPoints[0].x, 1e-6) << "a walk along one easting stays on one column";
  }
  EXPECT_EQ(byClass("path-tracked").size(), 1u);
  // The second path point has no aligned position. That leaves the first one alone, with no line
  // to draw, and the last two joined in a single line of two points.
  EXPECT_EQ(byClass("path-aligned").size(), 1u)
      << "the aligned path is broken where the camera was not shown (a lone point is no line)";
  const auto aligned = Points(byClass("path-aligned").first().node().attribute("points").value());
  EXPECT_EQ(aligned.size(), 2u);
  // The first two path points are 20 m apart in the fixture, and y falls going north, so the
  // difference is positive.
  const double scale = (truthPoints[0].y - truthPoints[1].y) / 20.0;  // pixels per metre
  // The first point of the remaining line belongs to the third path point, whose aligned easting
  // is 351200.4 against a true 351200, hence 0.4 m to the right.
  EXPECT_NEAR(aligned[0].x - truthPoints[2].x, 0.4 * scale, 0.15) << "east is right, at the path's scale";

  // Each world's cover box surrounds the part of the walk inside it.
  const auto boxes = byClass("cover-box");
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    const auto corners = Points(box.node().attribute("points").value());
    ASSERT_EQ(corners.size(), 4u);
    // Starts beyond any coordinate the drawing is expected to use, so the first corner replaces
    // all four bounds.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& c : corners)
      minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y),
      maxY = std::max(maxY, c.y);
    // Lines of latitude and longitude lean by the grid convergence (under a degree here), which widens the
    // drawn box's bounds by up to two metres.
    EXPECT_NEAR(maxX - minX, 60 * scale, 2 * scale) << "a box 60 m wide";
    EXPECT_NEAR(maxY - minY, 40 * scale, 2 * scale) << "a box 40 m tall";
    // The parser gives the attribute back unescaped, so it is compared with the raw name, angle
    // brackets included.
    const bool south = std::string(box.node().attribute("data-world").value()) == "gate<court>";
    // The southern box spans N 3456760 to 3456800 and the northern one N 3456800 to 3456840, so
    // each chosen point lies well away from the shared edge.
    const Pt inside = south ? truthPoints[1] : truthPoints[3];  // N 3456790 and N 3456830
    EXPECT_TRUE(minX < inside.x && inside.x < maxX && minY < inside.y && inside.y < maxY)
        << box.node().attribute("data-world").value() << "'s box must hold the path point inside its area";
  }

  // Content: the sign at its UTM position, 2 m north of the second path point.
  const auto digital = byClass("digital");
  ASSERT_EQ(digital.size(), 1u);
  EXPECT_NEAR(digital.first().node().attribute("cx").as_double(), truthPoints[0].x, 1e-6);
  // The sign is at N 3456792 and the second path point at N 3456790; being further north means a
  // smaller y.
  EXPECT_NEAR(digital.first().node().attribute("cy").as_double(), truthPoints[1].y - 2 * scale, 0.15);
  const auto model = byClass("model");
  ASSERT_EQ(model.size(), 1u);
  EXPECT_NEAR(model.first().node().attribute("width").as_double(), 60 * scale, 0.15)
      << "a model is drawn over the ground its meshes cover";
  EXPECT_NEAR(model.first().node().attribute("height").as_double(), 30 * scale, 0.15);
  // The rectangle's left edge is E 351170, 30 m west of the walk.
  EXPECT_NEAR(model.first().node().attribute("x").as_double(), truthPoints[0].x - 30 * scale, 0.15);
  const auto tap = byClass("tap-label");
  ASSERT_EQ(tap.size(), 1u);
  EXPECT_NE(std::string(tap.first().node().text().get()).find("UILobby.ShowPictureWindow"),
            std::string::npos);
}

// A label must be readable: no cover box's line runs through it. Each edge is walked in small steps, apart
// from how the drawing keeps labels off the lines.
TEST(VisitDrawing, NoLabelIsCrossedByACoverBoxLine) {
  SimSvgInput crowded = Fixture();
  // Objects right by the boxes' edges, whose labels would fall across them.
  for (int i = 0; i < 6; ++i)
    crowded.worlds[0].digital.push_back(SimContentObject{"edge_sign_" + std::to_string(i),
                                                         "digital",
                                                         true,
                                                         {351171.0 + 10 * i, 3456799.0, 5},
                                                         4.0,
                                                         std::nullopt});
  // The plain fixture runs beside the crowded one, so a failure tells whether crowding is needed
  // to bring it about.
  for (const auto& [name, input] : {std::pair{"fixture", Fixture()}, std::pair{"crowded", crowded}}) {
    SCOPED_TRACE(name);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(SimSvg::Render(input).c_str()));
    // The lines are read from the rendered text and the label boxes from Layout, so both must come
    // from the same input and share one coordinate system.
    const auto layout = SimSvg::Layout(input);
    int checked = 0;
    for (const auto& box : doc.select_nodes("//*[@class='cover-box']")) {
      const auto corners = Points(box.node().attribute("points").value());
      for (const auto& label : layout.labels) {
        // A label without text shows nothing that a line could cross.
        if (label.text.empty()) continue;
        // Counted so that the test cannot pass merely because no box or no label was found.
        ++checked;
        bool crossed = false;
        for (std::size_t i = 0; i < corners.size() && !crossed; ++i) {
          // The remainder closes the outline: after the fourth corner comes the first again.
          const Pt a = corners[i], b = corners[(i + 1) % corners.size()];
          // With 400 steps a side of 60 m is tried about every 0.15 m. The comparisons are strict,
          // so a line that just touches a label's border does not count as crossing it.
          for (int step = 0; step <= 400 && !crossed; ++step) {
            const double x = a.x + (b.x - a.x) * step / 400.0, y = a.y + (b.y - a.y) * step / 400.0;
            crossed = x > label.box.x0 && x < label.box.x1 && y > label.box.y0 && y < label.box.y1;
          }
        }
        EXPECT_FALSE(crossed) << "the line of " << box.node().attribute("data-world").value()
                              << "'s cover box runs through the label \"" << label.text << "\"";
      }
    }
    EXPECT_GT(checked, 0) << "the drawing has cover boxes and labels to check";
  }
}

// The legend explains what the drawing shows: the start dot always, the route only when one was drawn.
TEST(VisitDrawing, TheLegendListsTheStartAndARouteOnlyWhenThereIsOne) {
  SimSvgInput routed = Fixture();
  // The route's last point and its separate end position are the same place, 10 m east and 10 m
  // north of where it starts.
  routed.routes.push_back(
      {1.0, {{351200, 3456790}, {351210, 3456800}}, std::array<double, 2>{351210, 3456800}});
  const struct {
    const char* name;
    SimSvgInput input;
    bool route;
  } cases[] = {{"no route", Fixture(), false}, {"a route", routed, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(SimSvg::Render(c.input).c_str()));
    std::string legend;
    // Joins an element's own text with that of a text child, so an entry is read whether the class
    // stands on the text itself or on a group around it.
    for (const auto& node : doc.select_nodes("//*[@class='legend']"))
      legend += std::string(node.node().child_value()) + node.node().child("text").child_value() + "\n";
    EXPECT_NE(legend.find("start: where the walk began"), std::string::npos) << "the start dot is explained\n"
                                                                             << legend;
    // Searches the whole legend for the word, so no other entry may contain "route" when none was
    // drawn.
    EXPECT_EQ(legend.find("route") != std::string::npos, c.route)
        << "the route is in the legend only when one was drawn\n"
        << legend;
    // The drawing has to agree with its legend: a route element exists exactly when the entry
    // does.
    EXPECT_EQ(doc.select_nodes("//*[@class='route']").empty(), !c.route);
  }
}

// Without points there is no extent to derive a scale from, so bounds or divisions worked out from
// nothing would show up as nan or inf in the text.
TEST(VisitDrawing, AnEmptyVisitStillDrawsAValidFrame) {
  const std::string svg = SimSvg::Render(SimSvgInput{});
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(svg.c_str()));
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_TRUE(doc.select_nodes("//polyline").empty());
}

TEST(VisitDrawing, WriteReplacesTheFileOrSaysWhyNot) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("visit-svg-" + std::to_string(::getpid()));
  // Clears what an earlier process with the same id may have left, so that the first write starts
  // without an output folder.
  fs::remove_all(dir);
  std::string error;
  // Neither the folder nor its parent exists yet, so Write has to create both.
  ASSERT_TRUE(SimSvg::Write(Fixture(), dir / "out", error)) << error;
  ASSERT_TRUE(fs::exists(dir / "out" / SimSvg::kFile));
  // The second input is empty and its drawing differs from the first, so any bytes left over from
  // the old file would break the comparison below.
  ASSERT_TRUE(SimSvg::Write(SimSvgInput{}, dir / "out", error)) << error;
  std::ifstream in(dir / "out" / SimSvg::kFile);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), SimSvg::Render(SimSvgInput{})) << "a second write replaces the drawing whole";
  // The unnamed stream closes at the end of the statement, so the file is complete before Write is
  // pointed at it as a folder.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(SimSvg::Write(Fixture(), dir / "file", error)) << "a file where the folder should be";
  EXPECT_NE(error.find((dir / "file").string()), std::string::npos) << error;
  fs::remove_all(dir);
}

TEST(VisitTaps, ScenarioTapsReadSortedOrAreRefusedByKey) {
  // The later tap is written first to show the sorting: t = 14 comes out ahead of t = 28. The tap
  // with y = 1 also shows that the screen's edge is still allowed, while 1.5 is refused below.
  const auto taps =
      SimContent::ReadTaps(Json::parse(R"({"sim": {"taps": [{"t": 28, "x": 0.25, "y": 1}, {"t": 14}]}})"));
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[0].t, 14);
  EXPECT_EQ(taps[0].x, 0.5) << "the screen's centre by default";
  EXPECT_EQ(taps[1].x, 0.25);
  EXPECT_EQ(taps[1].y, 1.0);
  // A scenario without a taps list is valid and plans none.
  EXPECT_TRUE(SimContent::ReadTaps(Json::parse(R"({"sim": {"duration": 3}})")).empty());
  EXPECT_EQ(SimContent::ReadTaps(Json::parse(R"({"sim": {"taps": [{"t": 1, "ui": "UILobby/Exit"}]}})"))[0].ui,
            "UILobby/Exit");
  // Each faulty scenario is paired with the key its error must begin with. The index is the tap's
  // place as written: the entry with t = -2 is reported as taps[1], although sorting by time would
  // put it first.
  const struct {
    const char* text;
    const char* key;
  } bad[] = {{R"({"sim": {"taps": {"t": 1}}})", "sim.taps"},
             {R"({"sim": {"taps": [{"x": 0.5}]}})", "sim.taps[0].t"},
             {R"({"sim": {"taps": [{"t": 1}, {"t": -2}]}})", "sim.taps[1].t"},
             {R"({"sim": {"taps": [{"t": 1, "y": 1.5}]}})", "sim.taps[0].y"},
             {R"({"sim": {"taps": [{"t": 1, "x": "left"}]}})", "sim.taps[0].x"},
             {R"({"sim": {"taps": [{"t": 1, "ui": ""}]}})", "sim.taps[0].ui"}};
  for (const auto& c : bad) {
    // Only errors of the std::runtime_error family are caught. The JSON library's own exceptions
    // are not of that family, so a wrong type has to be turned into a named error by ReadTaps, or
    // the test fails.
    try {
      SimContent::ReadTaps(Json::parse(c.text));
      // Records the failure without ending the test, so the remaining cases still run.
      ADD_FAILURE() << c.text << " must be refused";
    } catch (const std::runtime_error& e) {
      // A search from the back limited to position 0 finds the key only as a prefix, so a key
      // mentioned later in the message does not count.
      EXPECT_EQ(std::string(e.what()).rfind(c.key, 0), 0u) << "the error names " << c.key << ": " << e.what();
    }
  }
}

// Builds a planned tap without going through a scenario. x and y are fractions of the screen, and
// a non-empty ui names an element whose position is used instead of them.
vessa::app::SimTapPlan Tap(double t, double x = 0.5, double y = 0.5, std::string ui = "") {
  vessa::app::SimTapPlan plan;
  plan.t = t, plan.x = x, plan.y = y, plan.ui = std::move(ui);
  return plan;
}

// These tests work on static state shared by the whole process, such as the world list, the site
// offset and the click relay, so it is reset on both sides of each test.
class VisitContent : public ::testing::Test {
 protected:
  void SetUp() override { AppStatics::ResetAll(); }
  void TearDown() override { AppStatics::ResetAll(); }
  platform::engine::Engine engine_;
};

// Puts hand-made objects into the world tables and samples them three times: before the site
// offset is known, after it is set, and after the sign is hidden. Later looks must fill in
// positions and visibility while the time of first showing stays.
TEST_F(VisitContent, ContentPositionsAreReadInUtmThroughTheSiteOffset) {
  const std::string real =
      R"({"loadList": [{"assetName": "realworld", "bundleUrl": "b/r.bundle", "uploadTime": "1"}],
          "utm": "51R", "utmOffset": [351170, 3456760],
          "gpsCoverBox": [{"point": [121.437, 31.235]}, {"point": [121.438, 31.236]}]})";
  const std::string digital =
      R"({"loadList": [{"assetName": "digital", "bundleUrl": "b/d.bundle", "uploadTime": "1"}],
          "gpsCoverBox": [{"point": [121.437, 31.235]}, {"point": [121.438, 31.236]}]})";
  // The 1 goes with the real-world text and the 0 with the digital one. Both use the same name, so
  // a single world ends up holding realworld_info and digital_info.
  WorldControl::AddWorldInfoList(1, real, "gate-court", 0);
  WorldControl::AddWorldInfoList(0, digital, "gate-court", 0);
  auto world = WorldControl::FindWorld("gate-court");
  ASSERT_TRUE(world);
  // Membership in this list is what the test later expects to read back as the world being
  // current.
  WorldControl::curWorldInfoList.push_back(world);

  auto model = SceneObject::Create("realworld_gate-court");
  auto content = SceneObject::Create("digital");
  auto sign = SceneObject::Create("sign_gate");
  sign->transform().SetParent(&content->transform(), false);
  // Scene x = offset x - east, z = offset y - north.
  sign->transform().SetLocalPosition({-30.0f, 5.5f, -32.0f});
  // A model of one 10 m x 4 m slab, 20 m east and 6 m north of the site origin (scene x and z negated).
  auto slab = SceneObject::Create("slab");
  slab->transform().SetParent(&model->transform(), false);
  auto mesh = std::make_shared<platform::render::Mesh>();
  // With both axes negated, x from -20 to -30 becomes E 351190 to 351200, and z from -6 to -10
  // becomes N 3456766 to 3456770. The lower scene value is the higher UTM value, so the bounds
  // have to be ordered anew.
  mesh->SetVertices({{-20, 0, -6}, {-30, 0, -6}, {-30, 0, -10}, {-20, 0, -10}});
  mesh->SetTriangles({0, 2, 1, 0, 3, 2});
  slab->AddComponent<platform::render::MeshFilter>().SetSharedMesh(mesh);
  // The objects are placed in the tables by hand where loaded ones would stand, so no bundle has
  // to exist for this test.
  world->realworld_info->sceneobjectDataDic.Find("realworld")->obj = model;
  world->digital_info[0]->sceneobjectDataDic.Find("digital")->obj = content;

  SimContent watch;
  watch.Sample(1.0);  // no site offset yet: positions unknown, objects seen
  ResourceManager::m_PositionOffset.active = true;
  // These are floats, but both values are whole and below 2 to the power of 24, so they are held
  // exactly.
  ResourceManager::m_PositionOffset.offset = {351170.0f, 3456760.0f};
  watch.Sample(2.0);
  sign->SetActive(false);
  // Sampled after the sign is switched off: its state must change to hidden while the first
  // showing stays at 1.0.
  watch.Sample(3.0);

  ASSERT_EQ(watch.worlds().size(), 1u);
  const auto& w = watch.worlds()[0];
  EXPECT_TRUE(w.current);
  EXPECT_EQ(w.gpsCoverBox.size(), 2u);
  ASSERT_EQ(w.models.size(), 1u);
  EXPECT_EQ(w.models[0].asset, "realworld");
  // The model's own object was never moved, so its position is the site offset itself.
  EXPECT_NEAR(w.models[0].utm[0], 351170, 1e-3);
  EXPECT_NEAR(w.models[0].utm[1], 3456760, 1e-3);
  ASSERT_TRUE(w.models[0].footprint) << "a model's footprint comes from its meshes";
  // The order is least easting, least northing, greatest easting, greatest northing.
  const std::array<double, 4> slabGround{351190, 3456766, 351200, 3456770};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR((*w.models[0].footprint)[i], slabGround[i], 1e-3) << "footprint bound " << i;
  ASSERT_EQ(w.digital.size(), 1u) << "the digital pack's content object's children are its objects";
  const auto& s = w.digital[0];
  EXPECT_EQ(s.name, "sign_gate");
  EXPECT_NEAR(s.utm[0], 351200, 1e-2);
  EXPECT_NEAR(s.utm[1], 3456792, 1e-2);
  EXPECT_NEAR(s.utm[2], 5.5, 1e-4);
  // The state is that of the latest look, not of the one that first saw the object.
  EXPECT_FALSE(s.active) << "an object hidden since is reported hidden";
  ASSERT_TRUE(s.firstShown);
  EXPECT_EQ(*s.firstShown, 1.0) << "first shown at the first look that saw it active";
  ASSERT_TRUE(watch.siteOffset());

  const Json json = watch.ToJson();
  EXPECT_EQ(json["worlds"][0]["digital"][0]["name"], "sign_gate");
  EXPECT_EQ(json["siteOffset"][0], 351170.0);
  std::ostringstream text;
  watch.Print(text);
  EXPECT_NE(text.str().find("sign_gate [digital] hidden at E 351200.00 N 3456792.00"), std::string::npos)
      << text.str();
}

// Calls the relay and the dispatcher's observer directly, in the order a real click would reach
// them, so matching is tested without hit testing. Two taps are made in one frame; the first click
// must go to the newer one and the second click to the one left over.
TEST_F(VisitContent, TapsAreMatchedToTheObjectHitAndTheOperationReached) {
  std::vector<std::string> relayed;
  // This stands in for the application's relay and must be set before AfterFrame, which wraps
  // whatever is installed at that moment.
  StaticEventCall::OnClickCall = [&](const std::string& m, const std::string& a, SceneObject* o) {
    relayed.push_back(m + "|" + a + "|" + (o ? o->name() : ""));
  };
  SimContent watch({Tap(0.0), Tap(0.0, 0.1, 0.9), Tap(5.0)});
  watch.AfterFrame(engine_, engine_.clock().time());  // wraps the relay, queues the two taps due at t = 0
  ASSERT_EQ(watch.taps().size(), 2u) << "taps due are made, later ones wait";
  // The planned fraction is turned into pixels: x = 0.1 means a tenth of the screen's width.
  EXPECT_NEAR(watch.taps()[1].screen[0], 0.1 * engine_.screen().width(), 1e-6);

  // Three levels, because the reported path leaves out the content object at the top and joins the
  // names below it.
  auto root = SceneObject::Create("digital");
  auto sign = SceneObject::Create("sign_gate");
  auto child = SceneObject::Create("Sprite1");
  sign->transform().SetParent(&root->transform(), false);
  child->transform().SetParent(&sign->transform(), false);
  // The click notes method, argument and object on the tap; the dispatcher's report that follows
  // adds the operation reached to that same tap.
  StaticEventCall::OnClickCall("picturewindow", "2", child.get());
  ASSERT_TRUE(ClickMethodControl::Dispatched) << "SimContent observes the dispatcher";
  ClickMethodControl::Dispatched("picturewindow", "2", "UILobby.ShowPictureWindow");
  EXPECT_EQ(relayed, std::vector<std::string>{"picturewindow|2|Sprite1"}) << "the wrapped relay still runs";

  // The session manager installing its relay again is wrapped again, once.
  StaticEventCall::OnClickCall = [&](const std::string& m, const std::string&, SceneObject*) {
    relayed.push_back("second " + m);
  };
  watch.AfterFrame(engine_, engine_.clock().time());
  // The second call finds its own wrapper in place and must leave it alone; wrapping again would
  // report one click twice.
  watch.AfterFrame(engine_, engine_.clock().time());
  // The second tap is already matched, so this click falls to the first. It has no object, and no
  // dispatcher report follows, which is why the handler stays empty.
  StaticEventCall::OnClickCall("j5", "", nullptr);
  EXPECT_EQ(relayed.back(), "second j5");

  const auto& taps = watch.taps();
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_TRUE(taps[1].relayed) << "the click goes to the latest tap not yet matched";
  EXPECT_EQ(taps[1].object, "sign_gate/Sprite1") << "the object's path below its content object";
  EXPECT_EQ(taps[1].handler, "UILobby.ShowPictureWindow");
  EXPECT_TRUE(taps[0].relayed);
  EXPECT_EQ(taps[0].method, "j5");
  EXPECT_EQ(taps[0].handler, "") << "a recognised name without action reaches no operation";
  std::ostringstream text;
  watch.Print(text);
  EXPECT_NE(text.str().find("sign_gate/Sprite1 \"picturewindow\" \"2\" -> UILobby.ShowPictureWindow"),
            std::string::npos)
      << text.str();
  // The tap planned for t = 5 is not due, so it counts as planned but not as made.
  EXPECT_NE(text.str().find("3 planned, 2 made"), std::string::npos) << text.str();
}

// Covers the three outcomes of a tap that names an element: shown and pressed, absent from the
// application, and present but hidden. Only the first presses anything, yet all three stay in the
// record.
TEST_F(VisitContent, ATapOnAUiElementPressesItsCentreOrSaysItIsNotShown) {
  auto panel = SceneObject::Create("Panel");
  auto& rect = panel->AddComponent<platform::ui::RectTransform>();
  rect.SetAnchorMin({0, 0});
  rect.SetAnchorMax({0, 0});
  rect.SetPivot({0, 0});
  rect.SetSizeDelta({40, 20});
  rect.SetAnchoredPosition({100, 200});
  auto hidden = SceneObject::Create("Hidden");
  hidden->AddComponent<platform::ui::RectTransform>();
  hidden->transform().SetParent(&panel->transform(), false);
  hidden->SetActive(false);
  // The fractions are just the defaults here; the place pressed comes from the named element.
  std::vector<vessa::app::SimTapPlan> plan = {
      Tap(0.0, 0.5, 0.5, "Panel"), Tap(0.0, 0.5, 0.5, "Panel/Missing"), Tap(0.0, 0.5, 0.5, "Panel/Hidden")};
  // The index is the tap's place in the scenario, carried along because sorting can move it. The
  // error expected below names taps[1] from it.
  plan[1].index = 1;
  SimContent watch(plan);
  // The origin becomes the first part of the scenario error, so it has to be set before the error
  // is asked for.
  watch.SetOrigin("visit.json");
  watch.AfterFrame(engine_, engine_.clock().time());
  ASSERT_EQ(watch.taps().size(), 3u);
  EXPECT_EQ(watch.ScenarioError(), "visit.json: sim.taps[1].ui: the app has no UI element \"Panel/Missing\"")
      << "an element the app does not have is a fault of the scenario, named by its key";
  EXPECT_EQ(watch.taps()[2].ui, "Panel/Hidden (not shown)");
  EXPECT_EQ(SimContent::LookUp("Panel/Hidden"), SimContent::UiPlace::Hidden)
      << "an element that is there but hidden is no fault: the tap is not made";
  EXPECT_EQ(SimContent::LookUp("UILobby/PictureWindow/ExitBtn"), SimContent::UiPlace::NotMade)
      << "a panel not made yet that has the element in its template";
  EXPECT_EQ(SimContent::LookUp("UILobby/PictureWindow/NoSuchButton"), SimContent::UiPlace::Missing);
  EXPECT_EQ(SimContent::LookUp("NoSuchPanel/Button"), SimContent::UiPlace::Unknown)
      << "no panel of that name is made or known: decided at the visit's end";
  // The expected place is taken from the element's own rectangle, so it follows the size and
  // position set above.
  const auto centre = rect.worldRect().center();
  EXPECT_NEAR(watch.taps()[0].screen[0], centre.x, 1e-4) << "pressed at the element's centre";
  EXPECT_NEAR(watch.taps()[0].screen[1], centre.y, 1e-4);
  EXPECT_EQ(watch.taps()[1].ui, "Panel/Missing (not shown)") << "a missing element is named, not pressed";
  EXPECT_FALSE(watch.taps()[1].relayed);
  EXPECT_TRUE(watch.taps()[0].made);
  EXPECT_FALSE(watch.taps()[1].made) << "a tap on an element that is not shown is not made";
  // The record holds three taps but this count leaves out the two that pressed nothing, and the
  // printed summary has to agree with it.
  EXPECT_EQ(watch.madeTaps(), 1u);
  EXPECT_EQ(watch.ToJson()["taps"][1]["made"], false);
  std::ostringstream text;
  watch.Print(text);
  EXPECT_NE(text.str().find("taps: 3 planned, 1 made"), std::string::npos)
      << "the summary counts only the taps made\n"
      << text.str();
  EXPECT_NE(text.str().find("not made, Panel/Missing (not shown)"), std::string::npos) << text.str();
}

// The first instance is destroyed before the second starts, but its wrapper may still sit in the
// relay chain. A click must then pass through without touching the dead instance and reach the
// original relay exactly once.
TEST_F(VisitContent, ALaterInstanceAloneReportsAndTheRelayStaysUsable) {
  int calls = 0;
  StaticEventCall::OnClickCall = [&](const std::string&, const std::string&, SceneObject*) { ++calls; };
  {
    // The inner scope ends this instance's life after it has wrapped the relay.
    SimContent first({Tap(0.0)});
    first.AfterFrame(engine_, engine_.clock().time());
  }
  EXPECT_FALSE(ClickMethodControl::Dispatched) << "the observer leaves with its SimContent";
  SimContent second({Tap(0.0)});
  // Wraps what the first instance left behind, so this instance is now the one to see the click.
  second.AfterFrame(engine_, engine_.clock().time());
  StaticEventCall::OnClickCall("j2", "", nullptr);
  EXPECT_EQ(calls, 1) << "the relay runs once, through both wrappers";
  ASSERT_EQ(second.taps().size(), 1u);
  EXPECT_TRUE(second.taps()[0].relayed);
}

// Both taps fall due together, and the one on the hidden button is the later of the two. Choosing
// simply the latest unmatched tap would give it the click, so the choice must pass over taps that
// were not made.
TEST_F(VisitContent, AContentClickGoesToTheTapMadeThereNotToATapOfTheSameFrameThatWasNotMade) {
  // A relay that does nothing is enough here: it is there to be wrapped.
  StaticEventCall::OnClickCall = [](const std::string&, const std::string&, SceneObject*) {};
  // A content tap and, in the same frame, a tap on a panel's button that is not shown.
  auto panel = SceneObject::Create("Panel");
  panel->AddComponent<platform::ui::RectTransform>();
  auto button = SceneObject::Create("Button");
  button->AddComponent<platform::ui::RectTransform>();
  button->transform().SetParent(&panel->transform(), false);
  // The button exists but is not shown, so its tap is recorded as not made and nothing is pressed
  // for it.
  button->SetActive(false);
  SimContent watch({Tap(0.0, 0.3, 0.6), Tap(0.0, 0.5, 0.5, "Panel/Button")});
  watch.AfterFrame(engine_, engine_.clock().time());
  engine_.input().BeginFrame();  // the click's press arrives with the next frame
  auto root = SceneObject::Create("digital");
  auto sign = SceneObject::Create("sign_gate");
  sign->transform().SetParent(&root->transform(), false);
  StaticEventCall::OnClickCall("playvideo", "court", sign.get());
  ASSERT_EQ(watch.taps().size(), 2u);
  EXPECT_TRUE(watch.taps()[0].relayed) << "the content click is the content tap's";
  EXPECT_EQ(watch.taps()[0].object, "sign_gate");
  EXPECT_FALSE(watch.taps()[1].relayed) << "a tap that was not made pressed nothing";
  std::ostringstream text;
  watch.Print(text);
  // The tap that was made found its object and the other was never pressed, so neither may be
  // reported as a press that hit nothing.
  EXPECT_EQ(text.str().find("no content hit"), std::string::npos) << text.str();
}

TEST(VisitDrawingLabels, NoLabelCoversAnotherLabelOrAMarkAndThoseThatDoNotFitAreListed) {
  // The gate sign with a tap where the walker stood beside it, a stele and its label a metre apart, and a
  // crowd of taps at one place: the labels must move apart.
  SimSvgInput input = Fixture();
  // The two objects are 0.6 m and 0.4 m apart along the axes, too close for both labels to keep
  // the same place beside their marks.
  input.worlds[0].digital.push_back(
      SimContentObject{"stele", "digital", true, {351203, 3456792, 5.5}, 4.0, std::nullopt});
  input.worlds[0].digital.push_back(
      SimContentObject{"stele_label", "digital", true, {351203.6, 3456792.4, 5.5}, 4.0, std::nullopt});
  for (int i = 0; i < 30; ++i) {
    // Thirty taps at one spot, 0.3 m east and 0.2 m north of the gate sign, give far more labels
    // than there is room for around it.
    SimTapRecord tap;
    tap.t = 10 + i;
    tap.at = std::array<double, 2>{351200.3, 3456792.2};
    tap.ui = "Mask";
    input.taps.push_back(tap);
  }
  const auto layout = SimSvg::Layout(input);
  // The three objects are the digital ones; the gate model adds no label. The 31 taps are the
  // fixture's own and the 30 added here, and labels moved to the list are counted as well.
  ASSERT_EQ(layout.labels.size(), 2u + 3u + 31u) << "two world names, three objects, 31 taps";
  int listed = 0;
  for (std::size_t i = 0; i < layout.labels.size(); ++i) {
    const auto& a = layout.labels[i];
    // A non-empty listed text marks a label that found no room on the map and was moved to the
    // list beside it.
    listed += a.listed.empty() ? 0 : 1;
    // Starting after i compares each pair once and never a label with itself. Listed labels take
    // part too, so the list's own rows must not overlap either.
    for (std::size_t j = i + 1; j < layout.labels.size(); ++j)
      EXPECT_FALSE(a.box.Overlaps(layout.labels[j].box))
          << "\"" << a.text << "\" covers \"" << layout.labels[j].text << "\"";
    for (const auto& mark : layout.marks)
      EXPECT_FALSE(a.box.Overlaps(mark)) << "\"" << a.text << "\" covers a mark";
  }
  EXPECT_GT(listed, 0) << "a crowd of taps does not fit beside its marks: some are listed beside the map";
  const std::string svg = SimSvg::Render(input);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(svg.c_str()));
  // The class is matched in full, so tap labels that kept their place on the map are not counted.
  // The number must equal what Layout reported, which ties the drawing to the layout.
  const auto list = doc.select_nodes("//*[@class='tap-label listed']");
  EXPECT_EQ(static_cast<int>(list.size()), listed) << "each one that did not fit is in the list";
  EXPECT_NE(svg.find("taps: where the walker stood"), std::string::npos) << "the legend names the taps";
  // Rendering again must give the same text byte for byte, so placement may not depend on anything
  // that varies between two calls.
  EXPECT_EQ(svg, SimSvg::Render(input)) << "one input, one drawing";
}

}  // namespace
