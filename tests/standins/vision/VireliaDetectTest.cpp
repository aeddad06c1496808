// The 2D detector stand-in at the C level, loaded as a shared library: it finds the synthetic scene's
// recognisable objects by the class colours its model names, turns and scales the boxes into the output
// size, keeps track ids while an object stays in view, returns at most 20 results, and refuses every wrong
// size it is handed without touching the result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/native/NativeFunction.h"
#include "platform/native/abi/VireliaDetectAbi.h"
#include "standins/trevane/scenario/ObjectClassColour.h"
#include "standins/trevane/scenario/SyntheticScene.h"

namespace standin::vision::test {
namespace {

using namespace platform::native;
using standin::trevane::Quat;
using standin::trevane::SyntheticScene;
using standin::trevane::Vec3;

// None of these calls takes a handle, so instance, model, output size and tracks are state inside
// the library that carries over from call to call. Each name string must match the function in its
// decltype, which the compiler does not check.
const NativeFunction<decltype(getModInstance)> GetInstance(kVireliaDetectLibrary, "getModInstance");
const NativeFunction<decltype(destroyModInstance)> DestroyInstance(kVireliaDetectLibrary,
                                                                   "destroyModInstance");
const NativeFunction<decltype(loadCambricon)> Load(kVireliaDetectLibrary, "loadCambricon");
const NativeFunction<decltype(unloadCambricon)> Unload(kVireliaDetectLibrary, "unloadCambricon");
const NativeFunction<decltype(setOutputSize)> SetOutput(kVireliaDetectLibrary, "setOutputSize");
const NativeFunction<decltype(multiObjectsDetectNV21)> Detect(kVireliaDetectLibrary,
                                                              "multiObjectsDetectNV21");

constexpr int kW = 640, kH = 480;
constexpr int kClasses = 12;

// A camera 1.5 m above the ground looking north, and upright boxes 8 m ahead at the given east offsets.
struct Shot {
  // The scene and camera stay beside the image so that a test can work out where an object should
  // appear in it.
  SyntheticScene scene;
  SyntheticScene::Camera camera;
  std::vector<uint8_t> nv21;
};
// Every object's centre is 0.75 m up, half its height of 1.5 m, so it stands on the ground. At 8 m
// one metre covers 500 / 8 = 62.5 pixels, which gives the default width of 0.8 m about 50 pixels.
Shot Render(const std::vector<std::pair<double, int>>& objects, double width = 0.8) {
  Shot s;
  for (const auto& [east, cls] : objects)
    s.scene.recognisables.push_back({"o", {east, 8, 0.75}, {width, width, 1.5}, cls, 1, 12});
  // With x to the east, y to the north and z up, forward cross right is (0, 0, -1), which is down.
  // The camera's axes are therefore right, down and forward, matching image coordinates that grow
  // to the right and downwards.
  const Vec3 forward{0, 1, 0}, right{1, 0, 0};
  s.camera = {{Quat::FromAxes(right, forward.Cross(right), forward), {0, 0, 1.5}},
              500,
              500,
              kW / 2.0,
              kH / 2.0,
              kW,
              kH};
  // A full brightness plane and half as many colour bytes: 640 * 480 * 3 / 2 = 460800. The
  // renderer writes through a bare pointer, so the vector must have its size before the call.
  s.nv21.resize(static_cast<size_t>(kW) * kH * 3 / 2);
  s.scene.RenderNv21(s.camera, 1, s.nv21.data());
  return s;
}

class VireliaDetectTest : public ::testing::Test {
 protected:
  // The order counts: loading needs an instance, and detection needs both a model and an output
  // size.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("vessa_detect_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    model_ = (folder_ / "region_2d.model").string();
    WriteModel(model_, kClasses);
    ASSERT_EQ(GetInstance(), 0);
    ASSERT_EQ(Load(model_.c_str(), 0, kClasses), 0) << "a model of our format loads";
    SetOutput(kW, kH);
  }
  // Releases in the reverse order of SetUp. Some tests have already unloaded the model or
  // destroyed the instance, so both calls may find nothing to release.
  void TearDown() override {
    Unload();
    DestroyInstance();
    std::filesystem::remove_all(folder_);
  }
  // Writes the format marker, the class count and one line of index, y, u and v per class. The
  // stream closes when the function returns, so the file is complete before Load reads it.
  static void WriteModel(const std::string& path, int classes) {
    std::ofstream out(path);
    out << "VIRELIA-DETECT-MODEL 1\nclasses " << classes << "\n";
    for (int c = 0; c < classes; ++c) {
      const auto k = standin::trevane::ObjectClassColour(c);
      // The casts make the stream print numbers; a byte-sized integer would be written as a single
      // character.
      out << "class " << c << " " << int(k.y) << " " << int(k.u) << " " << int(k.v) << "\n";
    }
  }
  // Returns the number of objects on success and the status otherwise, so one comparison with the
  // expected count checks both. The length is worked out from w and h, which must fit the frame
  // handed in.
  static int Run(std::vector<uint8_t>& frame, MultiObjectResult& r, int orientation = 0, int w = kW,
                 int h = kH) {
    INPUT_IMAGE_DATA in{frame.data(), w * h * 3 / 2, w, h, orientation};
    // The count is read as well as written: Detect refuses a value outside 0 to 20, so it has to
    // be set before the call.
    int32_t n = 0;
    const int status = Detect(&in, &r, &n, 0);
    return status == 0 ? n : status;
  }

  std::filesystem::path folder_;
  std::string model_;
};

TEST_F(VireliaDetectTest, FindsEachObjectByItsClassColourAtItsPlaceInTheImage) {
  Shot shot = Render({{-2.0, 3}, {2.0, 5}});
  MultiObjectResult r{};
  ASSERT_EQ(Run(shot.nv21, r), 2) << "two objects of two classes in view";
  for (int i = 0; i < 2; ++i) {
    const OBJ_RECT& box = r.objRects[i];
    // The order of the results is not assumed; the class tells which object a box belongs to,
    // class 3 being the first one rendered.
    const auto& object = shot.scene.recognisables[r.classID[i] == 3 ? 0 : 1];
    // The object's centre, projected, lies inside its box.
    const Vec3 c = shot.camera.utmPose.Inverse().Apply(object.position);
    // For the first object the camera sees x = -2, y = 0.75, z = 8, so u = 500 * -2 / 8 + 320 =
    // 195 and v = 500 * 0.75 / 8 + 240 = 286.875.
    const double u = 500 * c.x / c.z + kW / 2.0, v = 500 * c.y / c.z + kH / 2.0;
    EXPECT_TRUE(u >= box.x && u <= box.x + box.width && v >= box.y && v <= box.y + box.height)
        << "class " << r.classID[i] << " box " << box.x << "," << box.y << " " << box.width << "x"
        << box.height;
    EXPECT_GT(box.width, 30) << "0.8 m at 8 m is 50 pixels wide";
    // The upper limit leaves room above 50 for the near face, which at 7.6 m is about 53 pixels
    // wide, and for the side that shows beside it.
    EXPECT_LT(box.width, 70);
  }
  EXPECT_NE(r.classID[0], r.classID[1]);
  EXPECT_NE(r.trackID[0], r.trackID[1]) << "two objects, two track ids";
}

TEST_F(VireliaDetectTest, BoxesAreTurnedByTheOrientationAndScaledToTheOutputSize) {
  Shot shot = Render({{-2.5, 3}});
  MultiObjectResult upright{};
  ASSERT_EQ(Run(shot.nv21, upright), 1);
  // The output size is still the image size here and the orientation is 0, so this box is in plain
  // image pixels and serves as the base for every expected one.
  const OBJ_RECT b = upright.objRects[0];
  // For a box at 140, 230 of 50 x 100, orientation 90 gives 230, 640 - 140 - 50 = 450 and a size
  // of 100 x 50. The entries for -90 and 89 expect the same boxes as 270 and 90, so negative
  // angles wrap round and near ones snap to a quarter turn.
  struct Case {
    int orientation, outW, outH;
    OBJ_RECT expected;
  };
  const Case cases[] = {
      // A camera rolled a quarter counter-clockwise (held in portrait) sees the scene turned clockwise: the
      // box turns back counter-clockwise, the image's right edge to the top, as the display turns the
      // picture.
      {0, kW / 2, kH / 2, {b.x / 2, b.y / 2, b.width / 2, b.height / 2}},
      {90, kH, kW, {b.y, kW - b.x - b.width, b.height, b.width}},
      {180, kW, kH, {kW - b.x - b.width, kH - b.y - b.height, b.width, b.height}},
      {270, kH, kW, {kH - b.y - b.height, b.x, b.height, b.width}},
      {-90, kH, kW, {kH - b.y - b.height, b.x, b.height, b.width}},
      {89, kH, kW, {b.y, kW - b.x - b.width, b.height, b.width}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    // The output size stays set until the next call, so each case sets its own. For quarter turns
    // the sides are swapped, which leaves the scale at 1 and tests the turn alone.
    SetOutput(c.outW, c.outH);
    MultiObjectResult r{};
    ASSERT_EQ(Run(shot.nv21, r, c.orientation), 1);
    // One pixel of tolerance allows for rounding when an edge is halved or turned.
    EXPECT_NEAR(r.objRects[0].x, c.expected.x, 1);
    EXPECT_NEAR(r.objRects[0].y, c.expected.y, 1);
    EXPECT_NEAR(r.objRects[0].width, c.expected.width, 1);
    EXPECT_NEAR(r.objRects[0].height, c.expected.height, 1);
  }
}

TEST_F(VireliaDetectTest, TrackIdsStayWhileAnObjectStaysInView) {
  Shot left = Render({{-2.0, 3}});
  // The shift of 0.2 m is 12.5 pixels, a quarter of the box's width, so the old and new boxes
  // overlap widely.
  Shot moved = Render({{-1.8, 3}});
  Shot empty = Render({});
  MultiObjectResult r{};
  ASSERT_EQ(Run(left.nv21, r), 1);
  const int32_t first = r.trackID[0];
  ASSERT_EQ(Run(moved.nv21, r), 1);
  EXPECT_EQ(r.trackID[0], first) << "an object that moves a little keeps its track id";
  // The runs form one sequence of frames, and a single frame without the object ends its track.
  // Showing the first image again then proves that the id does not follow from class and place.
  ASSERT_EQ(Run(empty.nv21, r), 0);
  ASSERT_EQ(Run(left.nv21, r), 1);
  EXPECT_NE(r.trackID[0], first) << "an object that was out of view comes back as a new track";
}

TEST_F(VireliaDetectTest, AtMostTwentyResultsTheLargestFirst) {
  std::vector<std::pair<double, int>> many;
  // The 26 objects run from -4.6 m to 4.4 m, which keeps them all in the picture. They stand 22.5
  // pixels apart and are about 12.5 wide, and neighbours differ in class, so they stay separate
  // boxes and the limit of 20 is what cuts the list.
  for (int i = 0; i < 26; ++i)
    many.push_back({-4.6 + i * 0.36, i % 2 == 0 ? 3 : 5});
  Shot shot = Render(many, 0.2);
  MultiObjectResult r{};
  EXPECT_EQ(Run(shot.nv21, r), kVireliaDetectMaxResults);
  // Areas must not grow from one entry to the next, except by up to 64 square pixels, since
  // objects of equal size can differ slightly once their edges fall on whole pixels.
  for (int i = 1; i < kVireliaDetectMaxResults; ++i)
    EXPECT_GE(r.objRects[i - 1].width * r.objRects[i - 1].height,
              r.objRects[i].width * r.objRects[i].height - 64)
        << "entry " << i;
}

TEST_F(VireliaDetectTest, EveryWrongSizeIsRefusedAndLeavesTheResultAlone) {
  Shot shot = Render({{0.0, 3}});
  std::vector<uint8_t>& f = shot.nv21;
  struct Case {
    const char* what;
    INPUT_IMAGE_DATA in;
    int32_t countIn;
    int32_t mode;
  };
  const int32_t good = kW * kH * 3 / 2;
  // Apart from the named field the entries agree with each other: the odd width comes with the
  // length that fits it, 639 * 480 * 3 / 2 = 460080. The case with half the height shows that a
  // buffer longer than needed is refused as well.
  const Case cases[] = {
      {"a length one byte short", {f.data(), good - 1, kW, kH, 0}, 0, 0},
      {"the length for twice the height", {f.data(), good, kW, kH / 2, 0}, 0, 0},
      {"an odd width", {f.data(), (kW - 1) * kH * 3 / 2, kW - 1, kH, 0}, 0, 0},
      {"a zero height", {f.data(), 0, kW, 0, 0}, 0, 0},
      {"no image bytes", {nullptr, good, kW, kH, 0}, 0, 0},
      {"a count above 20 handed in", {f.data(), good, kW, kH, 0}, 21, 0},
      {"a negative count handed in", {f.data(), good, kW, kH, 0}, -1, 0},
      {"an unknown detect mode", {f.data(), good, kW, kH, 0}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    INPUT_IMAGE_DATA in = c.in;
    MultiObjectResult r{};
    // A class number the models here do not have, so any write to the first entry would show.
    r.classID[0] = 77;
    int32_t n = c.countIn;
    EXPECT_EQ(Detect(&in, &r, &n, c.mode), kVireliaDetectBadSize);
    EXPECT_EQ(n, c.countIn) << "the count is left as it was";
    EXPECT_EQ(r.classID[0], 77) << "the result is left as it was";
  }
  INPUT_IMAGE_DATA in{f.data(), good, kW, kH, 0};
  int32_t n = 0;
  EXPECT_EQ(Detect(nullptr, nullptr, &n, 0), kVireliaDetectBadSize) << "missing records";
  SetOutput(0, 0);
  MultiObjectResult r{};
  EXPECT_EQ(Detect(&in, &r, &n, 0), kVireliaDetectBadSize) << "a refused output size leaves none set";
  // The same input succeeds once a size is set again, so the refusal before it came from the
  // output size alone.
  SetOutput(kW, kH);
  EXPECT_EQ(Detect(&in, &r, &n, 0), 0);
  Unload();
  EXPECT_EQ(Detect(&in, &r, &n, 0), kVireliaDetectNotLoaded) << "no detection without a model";
}

TEST_F(VireliaDetectTest, OnlyAModelOfOurFormatWithTheAskedClassCountLoads) {
  // The model from SetUp has to go first, so that each case starts with none loaded.
  Unload();
  const std::string bad = (folder_ / "bad.model").string();
  struct Case {
    const char* what;
    std::string text;
    int classes;
    int32_t status;
  };
  // Class numbers start at 0, so class 2 is out of range for a count of 2 while class 1 is
  // allowed. The last text is accepted as a model and fails only because 3 classes are asked for,
  // hence the size status in place of the model one.
  const Case cases[] = {
      {"another format", "vessa 2D detection model\nclasses 12\n", 12, kVireliaDetectBadModel},
      {"a class beyond the count", "VIRELIA-DETECT-MODEL 1\nclasses 2\nclass 2 80 40 200\n", 2,
       kVireliaDetectBadModel},
      {"a colour beyond 255", "VIRELIA-DETECT-MODEL 1\nclasses 2\nclass 1 80 40 300\n", 2,
       kVireliaDetectBadModel},
      {"no classes", "VIRELIA-DETECT-MODEL 1\nclasses 2\n", 2, kVireliaDetectBadModel},
      {"another class count asked", "VIRELIA-DETECT-MODEL 1\nclasses 2\nclass 1 80 40 200\n", 3,
       kVireliaDetectBadSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening the file again empties it, and the unnamed stream closes at the end of the
    // statement, so Load sees this case's text alone.
    std::ofstream(bad) << c.text;
    EXPECT_EQ(Load(bad.c_str(), 0, c.classes), c.status);
  }
  EXPECT_EQ(Load((folder_ / "missing.model").string().c_str(), 0, kClasses), kVireliaDetectBadModel);
  DestroyInstance();
  // The file is the good one from SetUp, so the missing instance is the only reason left for the
  // refusal.
  EXPECT_EQ(Load(model_.c_str(), 0, kClasses), kVireliaDetectNotLoaded) << "no model without an instance";
}

}  // namespace
}  // namespace standin::vision::test
