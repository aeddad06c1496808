// The 2D detector and the 3D recognition driver on the real stack: the tracking-engine stand-in (through the
// SDK) films a scene with recognisable objects, the detector stand-in "VireliaDetect" reads its HD frames,
// and the engine recognises the objects its loaded database names. The session manager's status is set by the
// test (Tracking); the region record is the orchestrator's, set by the test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GlobalStatic.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "platform/native/NativeLibrary.h"
#include "platform/native/abi/VireliaDetectAbi.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "recognition/DetectManager.h"
#include "recognition/FileLoader.h"
#include "recognition/Recognition2DAPI.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DAPI.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/RecognitionClock.h"
#include "recognition/SUInteractiveManager.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARFrame.h"
#include "session/VireSessionManager.h"
#include "standins/cloud/content/ContentServer.h"
#include "standins/trevane/scenario/ObjectClassColour.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tests/session/SessionFixture.h"
#include "ui/UILobby.h"

namespace {

using platform::engine::SceneObject;
using TrackingState = OrvaneARSDK::ARTrackable::TrackingState;

constexpr int kClasses2D = 30;

// The phone stands 1.5 m above the ground looking north at a drum (class 3, database object 1) 6 m away
// `objects` lets a test put others beside it), turns east at 10-10.5 s (out of view, in range) and walks
// 30 m south at 14-15 s (out of range). The engine's recognition estimates carry no error here, so that the
// system's chain from the recognised pose to the effect is checked exactly (the engine's error model is the
// stand-in's own test).
std::string Scene(const std::string& objects =
                      R"({"name": "drum", "position": [500000, 4000006, 0.75], "size": [1, 1, 1.5],
                          "class2D": 3, "index3D": 1, "range": 12})",
                  const std::string& trackables = "") {
  return R"({"engine": {
    "slamOrigin": {"position": [500000, 4000000, 1.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 1.5], "yawDeg": 0},
                   {"t": 10, "position": [500000, 4000000, 1.5], "yawDeg": 0},
                   {"t": 10.5, "position": [500000, 4000000, 1.5], "yawDeg": 90},
                   {"t": 14, "position": [500000, 4000000, 1.5], "yawDeg": 90},
                   {"t": 15, "position": [500000, 3999970, 1.5], "yawDeg": 90}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
    "recognition": {"positionErrorPerMetre": 0, "yawErrorDegPerMetre": 0},)" +
         trackables + R"(
    "scene": {"groundZ": 0, "recognisables": [)" +
         objects + R"(]}}})";
}

double TruthSeconds() {
  VxStandinFrameTruth truth{};
  VxStandin_GetLastFrameTruth(&truth);
  return truth.scenarioSeconds;
}

class RecognitionStack : public session_test::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    VireSwitch::switchData().vireLog = 1;  // the session manager keeps the log facade on
    VireLog::m_updateLogSwitch = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-reco-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    data_ = pattern;
    engine_->resources().SetPersistentDataPath(data_);
    root_ = DetectManager::ROOT_DIR();
    std::filesystem::create_directories(root_);
    std::ofstream model(root_ + "r_2d.model");
    model << "VIRELIA-DETECT-MODEL 1\nclasses " << kClasses2D << "\n";
    for (int c = 0; c < kClasses2D; ++c) {
      const auto k = standin::trevane::ObjectClassColour(c);
      model << "class " << c << " " << int(k.y) << " " << int(k.u) << " " << int(k.v) << "\n";
    }
    model.close();
    const auto db = standin::trevane::WriteObjectDatabase({{1, "drum"}, {2, "bell"}});
    std::ofstream(root_ + "r_3d.db", std::ios::binary)
        .write(reinterpret_cast<const char*>(db.data()), static_cast<std::streamsize>(db.size()));
    platform::io::ContentBundleWriter writer("r_fx");
    for (const char* name : {"drum", "bell"}) {
      platform::io::BundleObjectNode node;
      node.name = name;
      writer.AddObject(node);
    }
    const auto bundle = writer.Build();
    std::ofstream(root_ + "r_fx.bundle", std::ios::binary)
        .write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
  }
  void TearDown() override {
    ForceCount(0, false);
    // What recognition holds of the engine (effects' anchors, the last frame's objects) goes before the
    // session's handles are counted.
    if (driver_ != nullptr) driver_->ClearObjects();
    Recognition3DAPI::ResetStatics();
    SessionFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }

  static DetectManager::regionInfo Region() {
    DetectManager::regionInfo r;
    r.name = "r";
    r.file2D = "r_2d.model";
    r.file3D = "r_3d.db";
    r.effectBundleName = "r_fx.bundle";
    r.classNum2D = kClasses2D;
    r.classNum3D = 2;
    r.mapping2D = {3, 5};
    r.mapping3D = {0, 1};
    r.effectNameList = {"drum.unity3d", "bell.unity3d"};
    return r;
  }

  void Open(const std::string& scenario) {
    StartHost();
    LoadEngineScenario(scenario);
    AddProvider();
    OpenSession();
    Frame();
    // The background camera, held as the background renderer holds it (at the tracked pose): the 2D
    // detector turns its boxes onto the screen by this camera's roll about its view axis.
    const OrvaneARSDK::Pose pose = OrvaneARSDK::ARFrame::GetPose();
    SceneObject::Create("ARCamera")->transform().SetPositionAndRotation(pose.position, pose.rotation);
    manager_ = &SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    manager_->setSessionStatus(VireSessionStatus::Tracking);
    VireSessionManager::session_enabled = true;
    config3D_ = std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>(config_);
    Recognition3DAPI::CreateInstance(config3D_);
    DetectManager& detect = *DetectManager::Instance();
    detect.regionInfoNow = Region();
    detect.effectSaveDir = root_;
    auto object = SceneObject::Create("Recognition");
    detector_ = &object->AddComponent<Recognition2DManager>();
    driver_ = &object->AddComponent<Recognition3DManager>();
  }
  // Loads the region's object database as the driver does once a marker reported in range.
  void LoadDatabase() {
    Recognition3DManager::init3DDatabase = true;
    for (int i = 0; i < 400 && !Recognition3DAPI::API_READY; ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(Recognition3DAPI::API_READY) << "the region's database loads";
  }
  // The switch in 3D for `enterClass`, with the region's mapping and tables.
  void EnterThreeD(int enterClass) {
    SUInteractiveManager& s = Switch();
    s.initID(Region().mapping2D, Region().mapping3D);
    s.InitNum3D();
    s.SUIndicator = 2;
    s.classID_2D_enter3D = enterClass;
    s.timeStart3D = RecognitionClock::NowTicks();
    driver_->resetWaitClock();
  }
  void FramesUntil(double scenarioSeconds) {
    while (TruthSeconds() < scenarioSeconds - 1e-9)
      Frame();
  }
  // Frames until `done` or `frames` frames ran.
  bool FramesUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i)
      Frame();
    return done();
  }
  static SUInteractiveManager& Switch() { return *SUInteractiveManager::Instance(); }
  static void ForceCount(int32_t count, bool on) {
    auto* force = reinterpret_cast<void (*)(int32_t, int32_t)>(
        platform::native::NativeLibrary::Get(platform::native::kVireliaDetectLibrary)
            .Symbol("VireliaDetectStandin_ForceResultCount"));
    ASSERT_NE(force, nullptr) << "the detector stand-in's control call";
    force(count, on ? 1 : 0);
  }
  SceneObject* Effect(int id) {
    auto it = driver_->mVirtualContents.find(id);
    return it == driver_->mVirtualContents.end() ? nullptr : it->second.obj.get();
  }

  std::filesystem::path data_;
  std::string root_;
  VireSessionManager* manager_ = nullptr;
  std::shared_ptr<OrvaneARSDK::ARWorldTrackingConfig> config3D_;
  Recognition2DManager* detector_ = nullptr;
  Recognition3DManager* driver_ = nullptr;
};

// --- 2D ----------------------------------------------------------------------------------------------

TEST_F(RecognitionStack, DetectModeZeroDetectsEveryFrameModeOneEveryTenth) {
  Open(Scene());
  Recognition2DManager::checkRecon2D = true;
  auto refreshed = [&] {
    Switch().numObjects = -1;
    Frame();
    return Switch().numObjects >= 0;
  };
  ASSERT_TRUE(refreshed()) << "the first step finds the model, loads the detector and detects";
  EXPECT_EQ(detector_->InitFlag, 1);
  EXPECT_EQ(detector_->resultsNum, 1) << "the drum is in view";
  EXPECT_EQ(detector_->results.classID[0], 3);
  for (int i = 0; i < 12; ++i)
    EXPECT_TRUE(refreshed()) << "detect mode 0: frame " << i;
  detector_->detectMode = 1;
  int runs = 0;
  for (int i = 0; i < 30; ++i) {
    const bool ran = refreshed();
    EXPECT_EQ(ran, engine_->clock().frameCount() % 10 == 0) << "frame " << engine_->clock().frameCount();
    runs += ran ? 1 : 0;
  }
  EXPECT_EQ(runs, 3) << "detect mode 1 detects every tenth frame";
}

TEST_F(RecognitionStack, TheDetectorLoadsWithItsModelStaysLoadedThroughAFailedGateAndUnloadsWhenSwitchedOff) {
  Open(Scene());
  std::filesystem::rename(root_ + "r_2d.model", root_ + "later.model");
  Recognition2DManager::checkRecon2D = true;
  for (int i = 0; i < 3; ++i) {
    Switch().numObjects = -1;
    Frame();
    EXPECT_EQ(Switch().numObjects, -1) << "no model file: no detection and no switch refresh";
    EXPECT_EQ(detector_->InitFlag, 0);
  }
  std::filesystem::rename(root_ + "later.model", root_ + "r_2d.model");
  Frame();
  ASSERT_EQ(detector_->InitFlag, 1) << "loaded at the first step that finds the file";
  EXPECT_EQ(Switch().dicIDMapping.size(), 2u) << "loading sets the switch's mapping up";

  manager_->setSessionStatus(VireSessionStatus::Ready);
  Switch().numObjects = -1;
  Frame();
  EXPECT_EQ(Switch().numObjects, -1) << "a failed status gate: no detection";
  EXPECT_EQ(detector_->InitFlag, 1) << "... and the detector stays loaded";
  manager_->setSessionStatus(VireSessionStatus::Tracking);

  Recognition2DManager::checkRecon2D = false;
  Frame();
  EXPECT_EQ(detector_->InitFlag, 0) << "switched off after detection ran: unloaded";
  EXPECT_TRUE(Switch().dicIDMapping.empty()) << "unloading empties the mapping";
  Recognition2DManager::checkRecon2D = true;
  Frame();
  EXPECT_EQ(detector_->InitFlag, 1) << "switched on again: loaded at the next step";
}

// Two objects in view, of classes a and b; the fixed template's clone after one detection.
class FixedTemplate : public RecognitionStack {
 protected:
  SceneObject* AfterOneDetection(int a, int b) {
    const auto at = [](double east, int cls, const char* name) {
      return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(500000 + east) +
             R"(, 4000006, 0.75], "size": [0.8, 0.8, 1.5], "class2D": )" + std::to_string(cls) + "}";
    };
    engine_->templates().RegisterData(Recognition2DManager::kTemplatePath,
                                      nlohmann::ordered_json{{"name", "wubaiqiangdao"}});
    Open(Scene(at(-1.5, a, "left") + "," + at(1.5, b, "right")));
    Recognition2DManager::checkRecon2D = true;
    Frame();
    EXPECT_EQ(detector_->resultsNum, 2);
    return detector_->obj.get();
  }
};

TEST_F(FixedTemplate, TwoDistinctTemplateClassesShowItAtItsPoseUntilAResultWithoutThem) {
  SceneObject* shown = AfterOneDetection(23, 29);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->activeSelf()) << "classes 23 and 29 show the template";
  const auto p = shown->transform().position();
  EXPECT_NEAR(p.x, -483.959f, 1e-3);
  EXPECT_NEAR(p.y, 1273.66f, 1e-3);
  EXPECT_NEAR(p.z, -584.471f, 1e-3);
  EXPECT_NEAR(shown->transform().eulerAngles().y, 15.31f, 1e-2);
  EXPECT_NEAR(shown->transform().localScale().x, 0.1f, 1e-6);
  ForceCount(0, true);
  Frame();
  EXPECT_FALSE(shown->activeSelf()) << "a result without two distinct template classes hides it";
}

TEST_F(FixedTemplate, OneTemplateClassTwiceDoesNotShowIt) {
  SceneObject* shown = AfterOneDetection(23, 23);
  EXPECT_TRUE(shown == nullptr || !shown->activeSelf());
}

TEST(Recognition2DRecords, TheNativeRecordsHaveTheirLayoutAndTheManagedCopiesKeepTwentyEntries) {
  Recognition2DAPI::MultiObjectResult managed = Recognition2DAPI::InitMultiObjectResult();
  managed.objRects[19] = {1, 2, 3, 4};
  managed.trackID[0] = 5;
  managed.classID[19] = 6;
  managed.trackID.resize(3);  // a short array leaves the rest of its part zero
  const ::MultiObjectResult native = Recognition2DAPI::ToNative(managed);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&native);
  auto at = [&](std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes + offset, 4);
    return v;
  };
  EXPECT_EQ(sizeof(::MultiObjectResult), 480u);
  EXPECT_EQ(at(19 * 16 + 8), 3) << "rectangle 19's width at 312";
  EXPECT_EQ(at(320), 5) << "track ids from 320";
  EXPECT_EQ(at(320 + 4 * 19), 0);
  EXPECT_EQ(at(400 + 4 * 19), 6) << "class ids from 400";
  const Recognition2DAPI::MultiObjectResult back = Recognition2DAPI::FromNative(native);
  EXPECT_EQ(back.objRects.size(), 20u);
  EXPECT_EQ(back.trackID.size(), 20u) << "three new arrays of 20 entries";
  EXPECT_EQ(back.classID[19], 6);
  EXPECT_EQ(back.objRects[19].height, 4);
  const ::INPUT_IMAGE_DATA input{nullptr, 7, 8, 9, 10};
  std::int32_t fields[4];
  std::memcpy(fields, reinterpret_cast<const unsigned char*>(&input) + 8, sizeof fields);
  EXPECT_EQ(sizeof input, 24u);
  EXPECT_EQ(fields[0], 7) << "length at 8";
  EXPECT_EQ(fields[3], 10) << "orientation at 20";
}

// --- 3D ----------------------------------------------------------------------------------------------

TEST_F(RecognitionStack, TheStatusGateOpensAtTheSixthGoodFrameAndRecognitionStartsInTheNext) {
  Open(Scene());
  LoadDatabase();
  EnterThreeD(3);
  Recognition3DManager::checkRecon3D = true;
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(driver_->waitClock, 5);
  manager_->setSessionStatus(VireSessionStatus::Ready);
  Frame();
  EXPECT_EQ(driver_->waitClock, 0) << "a failed status check starts the count again";
  manager_->setSessionStatus(VireSessionStatus::Tracking);
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_FALSE(driver_->flagWaitFinished) << "five good frames do not open the gate";
  Frame();
  EXPECT_TRUE(driver_->flagWaitFinished) << "the sixth does";
  EXPECT_FALSE(driver_->APIStarted);
  EXPECT_FALSE(config3D_->EnableObjectRecognition) << "recognition starts only in the next frame";
  Frame();
  EXPECT_TRUE(driver_->APIStarted || Switch().Have3DObject()) << "object recognition switched on";
}

TEST_F(RecognitionStack, AMappedObjectShowsItsEffectAtItsCentreAndEndsThreeD) {
  Open(Scene());
  LoadDatabase();
  EnterThreeD(3);
  Recognition3DManager::checkRecon3D = true;
  ASSERT_TRUE(FramesUntil([&] { return Switch().Have3DObject(); }, 30)) << "the drum is recognised";
  EXPECT_EQ(Switch().SUIndicator, 1) << "a success returns to 2D in the same frame";
  EXPECT_EQ(Switch().classID_ensure3D, 0);
  EXPECT_FALSE(config3D_->EnableObjectRecognition) << "... and switches object recognition off";
  SceneObject* effect = Effect(0);
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->activeSelf());
  // The drum's centre in the scene (the engine's frame with z mirrored): 6 m ahead, 0.75 m below the camera.
  const auto p = effect->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-3);
  EXPECT_NEAR(p.y, -0.75, 1e-3);
  EXPECT_NEAR(p.z, 6, 1e-3);
  EXPECT_NE(driver_->mVirtualContents[0].objectAnchor, nullptr) << "the effect has its anchor on the drum";
}

TEST_F(RecognitionStack, AnUnmappedObjectIsLoggedAndTheWindowEndsThreeD) {
  Open(Scene());
  LoadDatabase();
  EnterThreeD(5);  // class 5 stands for 3D id 1 (the bell); the drum is id 0
  Recognition3DManager::checkRecon3D = true;
  FramesUntil(5.5 + TruthSeconds());
  EXPECT_TRUE(LoggedStartingWith("QMR_WRONG_ID_MAPPING_FAILED,ID = 0", platform::engine::LogType::Log));
  EXPECT_TRUE(driver_->mVirtualContents.empty())
      << "no effect for an id the entering class does not stand for";
  EXPECT_FALSE(Switch().Have3DObject());
  EXPECT_EQ(Switch().SUIndicator, 1) << "the 5 s window ends 3D";
  EXPECT_TRUE(Switch().flagPersistence3D);
}

TEST_F(RecognitionStack, PausedLeavesTheEffectStoppedHidesItAndAnEffectIsReused) {
  Open(Scene());
  LoadDatabase();
  EnterThreeD(3);
  Recognition3DManager::checkRecon3D = true;
  ASSERT_TRUE(FramesUntil([&] { return Effect(0) != nullptr; }, 30));
  SceneObject* effect = Effect(0);
  const auto anchor = driver_->mVirtualContents[0].objectAnchor;
  ASSERT_NE(anchor, nullptr);
  const auto placed = effect->transform().position();

  // Recognition is switched off by the success and on again by the next 3D frames: the anchor stays.
  FramesUntil(2.0);
  EXPECT_EQ(Effect(0), effect) << "the same id seen again: the effect is moved, not made again";
  EXPECT_EQ(driver_->mVirtualContents.size(), 1u);
  EXPECT_EQ(driver_->mVirtualContents[0].objectAnchor, anchor) << "the anchor is kept across a re-enable";
  EXPECT_EQ(anchor->GetTrackingState(), static_cast<int32_t>(TrackingState::TRACKING));

  FramesUntil(12.0);  // turned away: PAUSED
  ASSERT_EQ(Effect(0), effect);
  EXPECT_TRUE(effect->activeSelf()) << "a PAUSED object leaves its effect as it is";
  EXPECT_NEAR(effect->transform().position().z, placed.z, 1e-3);
  FramesUntil(15.5);  // walked away: STOPPED
  EXPECT_FALSE(effect->activeSelf()) << "a STOPPED object hides its effect";
}

TEST_F(RecognitionStack, TheWaitingSignFollowsTheEnteringClassBoxAndEndsAfterSixMisses) {
  Open(Scene());
  UILobby* lobby = UILobby::Instance();
  ASSERT_NE(lobby, nullptr);
  auto texture = std::make_shared<platform::render::Texture2D>(4, 4);
  for (const char* name : {"a", "b", "c"}) {
    auto sprite = platform::render::Sprite::Create(texture, {0, 0, 4, 4});
    sprite->name = name;
    lobby->detectSprite.push_back(sprite);
  }
  LoadDatabase();
  Recognition2DManager::checkRecon2D = true;  // the 2D results keep coming in 3D
  Frame();
  EnterThreeD(3);
  Switch().initID({3}, {1});  // class 3 looks for the bell: the drum is never shown, the sign keeps going
  Recognition3DManager::checkRecon3D = true;
  ASSERT_TRUE(FramesUntil([&] { return driver_->waitEffectControl.alreadyStarted; }, 30))
      << "six consecutive sightings with no effect start the sign";
  SceneObject* sign = lobby->waitingEffect.get();
  ASSERT_NE(sign, nullptr);
  EXPECT_FALSE(sign->activeSelf()) << "shown only after 0.2 s";
  std::vector<std::string> shown;
  for (int i = 0; i < 12; ++i) {
    Frame();
    if (!sign->activeSelf()) continue;
    const auto* image = sign->GetComponent<platform::ui::Image>();
    if (image != nullptr && image->sprite() && (shown.empty() || shown.back() != image->sprite()->name))
      shown.push_back(image->sprite()->name);
  }
  ASSERT_TRUE(sign->activeSelf());
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0] + shown[1] + shown[2], "abc") << "the sprites in order, one a frame of 1/30 s";
  // Over the drum's box, straight ahead: the middle of the screen, somewhat below its centre.
  const auto& screen = engine_->screen();
  EXPECT_TRUE(driver_->waitEffectControl.detectFlag);
  EXPECT_NEAR(sign->transform().position().x, screen.width() / 2.0, screen.width() * 0.05);
  EXPECT_LT(sign->transform().position().y, screen.height() / 2.0) << "y counts up from the bottom";

  ForceCount(0, true);  // the class goes out of the 2D results
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_TRUE(driver_->waitEffectControl.alreadyStarted) << "five misses keep it running";
  Frame();
  EXPECT_FALSE(driver_->waitEffectControl.alreadyStarted) << "the sixth ends it";
  for (int i = 0; i < 3; ++i)
    Frame();
  EXPECT_FALSE(sign->activeSelf()) << "the routine hides the sign at its next step";
}

// --- Bad indexes ---------------------------------------------------------------------------------------

TEST_F(RecognitionStack, ResultCountsOutsideTheRecordAreRefused) {
  Open(Scene());
  Recognition2DManager::checkRecon2D = true;
  for (int count : {21, -1, 1000}) {
    SCOPED_TRACE(count);
    ForceCount(count, true);
    Switch().numObjects = -1;
    Frame();
    EXPECT_EQ(detector_->resultsNum, 0) << "refused";
    EXPECT_EQ(Switch().numObjects, 0) << "the switch sees no entry";
  }
  EXPECT_TRUE(LoggedStartingWith("Recognition2DManager refuses the detector's result count 21",
                                 platform::engine::LogType::Error));
  EXPECT_TRUE(LoggedStartingWith("Recognition2DManager refuses the detector's result count -1",
                                 platform::engine::LogType::Error));
}

TEST_F(RecognitionStack, AnEngineIdOfZeroGivesNoThreeDId) {
  // A scripted object of database index 0 beside the drum.
  Open(Scene(R"({"name": "drum", "position": [500000, 4000006, 0.75], "class2D": 3, "index3D": 1})",
             R"("trackables": {"objects": [{"name": "zero", "index": 0, "center": [1, 0, -5]}]},)"));
  LoadDatabase();
  EnterThreeD(3);
  Recognition3DManager::checkRecon3D = true;
  ASSERT_TRUE(FramesUntil([&] { return Switch().Have3DObject(); }, 30));
  EXPECT_TRUE(LoggedStartingWith("Recognition3DAPI refuses the recognised object zero of engine id 0",
                                 platform::engine::LogType::Error));
  for (const Recon3DObject& o : Recognition3DAPI::GetInstance()->Recon3DResults)
    EXPECT_GE(o.ObjectId, 0) << "no object is listed with a negative 3D id";
  EXPECT_EQ(driver_->mVirtualContents.count(-1), 0u);
}

TEST_F(RecognitionStack, AnIdOutsideTheTablesAfterTheirSizeChangedIsNotRecorded) {
  Open(Scene());
  LoadDatabase();
  EnterThreeD(3);
  DetectManager::Instance()->regionInfoNow.classNum3D = 0;
  Switch().InitNum3D();  // the tables shrink while the switch is in 3D
  Recognition3DManager::checkRecon3D = true;
  ASSERT_TRUE(FramesUntil([&] { return Effect(0) != nullptr; }, 30)) << "the effect still shows";
  EXPECT_FALSE(Switch().Have3DObject()) << "an id outside the tables is never recorded";
  EXPECT_TRUE(LoggedStartingWith("SUInteractiveManager sucessAndQuit3D: 3D id 0 is outside the id tables",
                                 platform::engine::LogType::Error));
}

TEST_F(RecognitionStack, EffectNamesThatCannotBeUsedGiveNoEffect) {
  Open(Scene());
  struct Case {
    const char* name;
    std::vector<std::string> effects;
    int id;
    const char* logged;
  };
  const Case cases[] = {
      {"an id beyond the effect names", {"drum.unity3d"}, 1, "Recognition3DManager refuses 3D id 1"},
      {"a negative id", {"drum.unity3d"}, -1, "Recognition3DManager refuses 3D id -1"},
      {"a name shorter than its ending",
       {"drum"},
       0,
       "Recognition3DManager refuses the effect name \"drum\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetectManager::Instance()->regionInfoNow.effectNameList = c.effects;
    EXPECT_FALSE(driver_->CreatObject(c.id));
    EXPECT_TRUE(LoggedStartingWith(c.logged, platform::engine::LogType::Error));
  }
  DetectManager::Instance()->regionInfoNow.effectNameList = Region().effectNameList;
  EXPECT_TRUE(driver_->CreatObject(1)) << "a usable name gives the bell's effect";
}

// --- A whole run of a region -------------------------------------------------------------------------

// The orchestrator runs the region from the markers' reports, against the content server: it fetches the
// configuration and the region's three files, the detector sees the drum and the switch enters 3D. The 3D
// database the server serves does not load.
class WholeRegionRun : public RecognitionStack {
 protected:
  void SetUp() override {
    RecognitionStack::SetUp();
    server_.Start();
    // The region's files come from the server, not from the folder the stack wrote them in.
    const auto bytes = [&](const char* name) {
      const auto read = platform::io::Files::ReadBytes(root_ + name);
      return read ? std::string(read->begin(), read->end()) : std::string();
    };
    for (const char* name : {"r_2d.model", "r_fx.bundle"}) {
      server_.Put(std::string("detection/") + name, bytes(name));
      std::filesystem::remove(root_ + name);
    }
    good3D_ = bytes("r_3d.db");
    std::filesystem::remove(root_ + "r_3d.db");
    server_.Put("detection/r_3d.db", "not an object database");
    nlohmann::ordered_json record{
        {"classNum2D", kClasses2D},      {"classNum3D", 2},
        {"file2D", "r_2d.model"},        {"file3D", "r_3d.db"},
        {"mapping2D", {3, 5}},           {"mapping3D", {0, 1}},
        {"effectBundle", "r_fx.bundle"}, {"effectName", {"drum.unity3d", "bell.unity3d"}}};
    server_.Put("detection/detectionInfo.json", nlohmann::ordered_json{{"r", record}}.dump());
    DetectManager::AddDetectListDic("config", server_.Url("detection/detectionInfo"));
    for (const char* name : {"r_2d.model", "r_3d.db", "r_fx.bundle"})
      DetectManager::AddDetectListDic(name, server_.Url(std::string("detection/") + name));
  }
  void TearDown() override {
    server_.Stop();
    RecognitionStack::TearDown();
  }
  // One frame with the region's marker reporting in range, once the requests in flight have been answered,
  // so the simulated clock never runs ahead of a download.
  void RegionFrame() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (platform::io::HttpClient::PendingInProcess() > 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "a download never ended";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DetectManager::Instance()->Check(true, "r");
    Frame();
  }
  double Now() const { return engine_->clock().realtimeSinceStartup(); }
  // Region frames until the switch enters 3D; the time it did, or -1 when it did not within 30 s.
  double UntilThreeD() {
    for (int i = 0; i < 900; ++i) {
      RegionFrame();
      if (Switch().SUIndicator == 2) return Now();
    }
    return -1;
  }

  standins::cloud::content::ContentServer server_;
  std::string good3D_;  // the database the stack wrote: loads in the engine
};

TEST_F(WholeRegionRun, ADatabaseThatDoesNotLoadIsDownloadedAgainOnceAndThreeDEndsInItsWindow) {
  Open(Scene());
  const double entered = UntilThreeD();
  ASSERT_GE(entered, 0) << "the steadily seen drum makes the switch enter 3D";
  EXPECT_FALSE(Recognition3DAPI::API_READY) << "the damaged database does not load";
  double left = -1;
  for (int i = 0; i < 300 && left < 0; ++i) {
    RegionFrame();
    if (Switch().SUIndicator == 1) left = Now();
  }
  ASSERT_GE(left, 0) << "without a database 3D still ends";
  EXPECT_LE(left - entered, 5.0 + 0.1) << "3D recognition ends within its 5 s window";
  RegionFrame();
  EXPECT_FALSE(Recognition3DManager::checkRecon3D) << "coupling is free again: 3D recognition is off";
  EXPECT_FALSE(Switch().Have3DObject()) << "... and holds no recognised object";
  EXPECT_EQ(server_.RequestCount("detection/r_3d.db"), 2u)
      << "a database that does not load is deleted and downloaded again, once a run";
  EXPECT_TRUE(platform::io::Files::IsRegularFile(root_ + "r_3d.db"))
      << "the copy that fails again stays for the next run to replace";
}

// The damaged database was said to be deleted, and to be downloaded again, whether or not the storage let it
// go; a file that stays is never downloaded again. A removal the storage refuses (a read-only data folder) is
// said so, with what follows: this run goes on without the database.
TEST_F(WholeRegionRun, ADamagedDatabaseTheStorageWillNotDeleteIsSaidToStay) {
  std::filesystem::create_directories(root_);
  std::ofstream(root_ + "r_3d.db") << "not an object database";
  server_.Put("detection/r_3d.db", good3D_);
  GlobalStatic::RefuseRemovalsForTest(true);
  Open(Scene());
  const std::string said = "Recognition3DManager: the 3D database " + root_ + "r_3d.db does not load";
  const auto lines = [&] {
    std::vector<std::string> found;
    for (const std::string& m : Logged(platform::engine::LogType::Error))
      if (m.rfind(said, 0) == 0) found.push_back(m);
    return found;
  };
  for (int i = 0; i < 600 && lines().empty(); ++i)
    RegionFrame();
  for (int i = 0; i < 30; ++i)
    RegionFrame();
  GlobalStatic::RefuseRemovalsForTest(false);
  ASSERT_EQ(lines().size(), 1u) << "the failed load is logged once";
  EXPECT_EQ(lines()[0].rfind(said + " and could not be deleted (", 0), 0u) << lines()[0];
  EXPECT_NE(lines()[0].find("); 3D recognition runs without it"), std::string::npos) << lines()[0];
  EXPECT_EQ(server_.RequestCount("detection/r_3d.db"), 0u) << "a file that stays is not downloaded again";
  EXPECT_FALSE(Recognition3DAPI::API_READY);
  EXPECT_TRUE(platform::io::Files::IsRegularFile(root_ + "r_3d.db")) << "the file the storage kept";
}

TEST_F(WholeRegionRun, ADamagedDatabaseLeftByAnEarlierRunIsReplacedAndLoads) {
  std::filesystem::create_directories(root_);
  std::ofstream(root_ + "r_3d.db") << "not an object database";
  server_.Put("detection/r_3d.db", good3D_);
  Open(Scene());
  for (int i = 0; i < 600 && !Recognition3DAPI::API_READY; ++i)
    RegionFrame();
  EXPECT_TRUE(Recognition3DAPI::API_READY) << "the copy downloaded again loads";
  EXPECT_EQ(server_.RequestCount("detection/r_3d.db"), 1u)
      << "the orchestrator found a file and fetched none; the failed load fetched it once";
  for (int i = 0; i < 900 && !Switch().Have3DObject(); ++i)
    RegionFrame();
  EXPECT_TRUE(Switch().Have3DObject()) << "with the database loaded, 3D recognition recognises the drum";
}

}  // namespace
