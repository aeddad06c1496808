// The recognition orchestrator: region sampling, a whole visit of a region against the content-server
// stand-in (configuration, record, downloads, recognisers, detection camera, leaving and coming back), the
// region reader's refusals, and the download table.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RecognitionFixture.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "platform/render/Camera.h"
#include "recognition/DetectCameraCom.h"
#include "recognition/DetectManager.h"
#include "recognition/FileLoader.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"
#include "session/TrevaneDataProvider.h"
#include "world/ResourceManager.h"

namespace recognition_test {
namespace {

using Json = nlohmann::ordered_json;
using Region = DetectManager::regionInfo;

// The record of region "north" as the configuration holds it.
Json NorthRecord() {
  // The record sits on the edge of what the reader accepts. The two mappings are equally long, the
  // 3D ids 0 to 2 just fit classNum3D 3, and each id has one effect name, so raising an id by one
  // or dropping a name makes it a refused record. Class 4 appears twice, so a 2D class may stand
  // for more than one 3D id.
  return Json::parse(
      R"({"classNum2D": 30, "classNum3D": 3, "file2D": "north_2d.model", "file3D": "north_3d.db",
    "mapping2D": [4, 4, 9], "mapping3D": [0, 1, 2], "effectBundle": "north_fx.bundle",
    "effectName": ["lion_fx.unity3d", "drum_fx.unity3d", "bell_fx.unity3d"]})");
}

// RunUntil and RunFor step through the virtual Frame(), so overriding it here puts the marker's
// report into every frame they run. Tests steer a visit with reporting_ alone.
class OrchestratorTest : public RecognitionFixture {
 protected:
  void SetUp() override {
    RecognitionFixture::SetUp();
    // Read after the base SetUp has pointed the engine at its scratch data folder.
    root_ = DetectManager::ROOT_DIR();
  }
  // A marker reports "north" in range in every frame while reporting_ is set.
  void Frame() override {
    // The report comes before the frame, so the frame step that follows already finds it. With
    // reporting_ off nothing is reported, which is how the tests play a phone that has left the
    // region.
    if (reporting_) DetectManager::Instance()->Check(true, "north");
    engine_.RunFrame();
  }
  static DetectManager& M() { return *DetectManager::Instance(); }

  std::string root_;
  bool reporting_ = false;
};

// Sample() is called by hand and no frame runs, so the result depends on the order of the samples
// and not on the clock.
TEST_F(OrchestratorTest, FivePositiveSamplesEnterAndFiveNegativeOnesLeave) {
  DetectManager& m = M();
  const auto sample = [&](bool positive) {
    // Set anew for each sample, so the test does not rely on what Sample() leaves in the flag.
    m.startDetect = positive;
    m.Sample();
  };
  for (int i = 0; i < 4; ++i)
    sample(true);
  // One opposite sample must restart the count. If the four positive ones were kept, the first
  // sample of the next loop would already enter; instead it takes five more.
  sample(false);
  EXPECT_FALSE(m.enterBox) << "four positive samples and a negative one do not enter";
  for (int i = 0; i < 4; ++i)
    sample(true);
  EXPECT_FALSE(m.enterBox);
  sample(true);
  EXPECT_TRUE(m.enterBox) << "the fifth consecutive positive sample enters";
  for (int i = 0; i < 4; ++i)
    sample(false);
  // The same rule on the way out: this sample cancels the four negative ones, so the next four
  // still do not leave and only the fifth does.
  sample(true);
  EXPECT_TRUE(m.enterBox) << "four negative samples and a positive one keep the region";
  for (int i = 0; i < 4; ++i)
    sample(false);
  EXPECT_TRUE(m.enterBox);
  EXPECT_TRUE(m.enterBoxBake);
  sample(false);
  EXPECT_FALSE(m.enterBox) << "the fifth consecutive negative sample leaves";
  // enterBoxBake holds the state from before the latest sample, so the two flags differ right
  // after a change.
  EXPECT_TRUE(m.enterBoxBake) << "the sample remembers it was inside just before";
  m.Check(false, "south");
  EXPECT_TRUE(DetectManager::Active()) << "a report out of range still makes recognition active";
  EXPECT_NE(m.nameNow, "south") << "but names no region";
}

// Follows one region through entering, a failed and repeated configuration download, reading the
// record, fetching its files, running detection, leaving with a reset, and coming back to what is
// stored on disk. Each stage starts from the state the one before left, so the order of the blocks
// matters.
TEST_F(OrchestratorTest, AWholeVisitOfARegionAgainstTheContentServer) {
  // The configuration is one object keyed by region name; "north" must be the name the marker
  // reports in Frame().
  server_.Put("detection/detectionInfo.json", Json{{"north", NorthRecord()}}.dump());
  server_.Put("detection/north_2d.model", "2D model bytes");
  server_.Put("detection/north_3d.db", "3D database bytes");
  server_.Put("detection/north_fx.bundle", BundleBytes("north_fx"));
  // This address is entered without its ".json" ending, which the manager adds itself. The entries
  // for the region's files below are complete addresses.
  DetectManager::AddDetectListDic("config", server_.Url("detection/detectionInfo"));
  for (const char* name : {"north_2d.model", "north_3d.db", "north_fx.bundle"})
    DetectManager::AddDetectListDic(name, server_.Url(std::string("detection/") + name));
  // The configuration's first download fails: it is retried after 2 s.
  standins::cloud::kit::KitFailure failure;
  // The number of failures is left at its default, which covers one request: the total expected
  // further down is two, one failed and one answered.
  failure.status = 503;
  server_.kit().InjectFailure("/detection/detectionInfo.json", failure);
  // The scene's detection camera and the per-frame data provider.
  auto cameraObject = platform::engine::SceneObject::Create("DetectCamera");
  // The Camera is added first, so it is already on the object when DetectCameraCom joins it and
  // makes it available as detectCamera.
  cameraObject->AddComponent<platform::render::Camera>();
  cameraObject->AddComponent<DetectCameraCom>();
  platform::engine::SceneObject::Create("Trevane")->AddComponent<Virelia::Trevane::TrevaneDataProvider>();
  EXPECT_FALSE(cameraObject->activeSelf()) << "the detection camera starts switched off";
  EXPECT_EQ(DetectCameraCom::detectCamera->farClipPlane, VireSwitch::switchData().farClippingPlane);

  reporting_ = true;
  // At 0.3 s apart, 1.1 s has room for four samples at most (0, 0.3, 0.6 and 0.9), one short of
  // entering.
  RunFor(1.1);
  EXPECT_FALSE(M().enterBox) << "fewer than five samples were taken";
  ASSERT_TRUE(RunUntil([&] { return M().enterBox; }));
  // Five intervals of 0.3 s make 1.5 s. The tolerance of 0.2 is smaller than one interval, so
  // entering a sample early or late would fail.
  EXPECT_NEAR(engine_.clock().time(), 1.5, 0.2) << "the fifth sample, 0.3 s apart, enters";
  EXPECT_TRUE(Recognition3DManager::init3DDatabase) << "an in-range report allows the 3D database load";

  // Every marker out of range while the configuration is still awaited: the region is kept.
  reporting_ = false;
  // Long enough for five negative samples (5 x 0.3 = 1.5 s), which would normally leave the
  // region, yet shorter than the 2 s before the retry, so the configuration is still outstanding.
  RunFor(1.6);
  EXPECT_TRUE(M().enterBox) << "the region is not left while its configuration is being fetched";
  EXPECT_FALSE(M().downLoadOver);
  EXPECT_EQ(M().configURL, server_.Url("detection/detectionInfo.json")) << "the table's entry + \".json\"";

  // Reports must resume before the configuration arrives, because the pending fetch is what has
  // kept the region up to now.
  reporting_ = true;
  // getRegionFromDic only says that the record has been read. The files are requested after that
  // and arrive one by one, so the wait looks for each of them on disk as well.
  const auto ready = [&] {
    return M().getRegionFromDic && platform::io::Files::IsRegularFile(root_ + "north_2d.model") &&
           platform::io::Files::IsRegularFile(root_ + "north_3d.db") &&
           platform::io::Files::IsRegularFile(root_ + "north_fx.bundle");
  };
  ASSERT_TRUE(RunUntil(ready)) << "the configuration, then the region's three files are downloaded";
  EXPECT_EQ(server_.RequestCount("detection/detectionInfo.json"), 2u) << "one failure, one success";
  EXPECT_TRUE(platform::io::Files::IsRegularFile(root_ + "detectionInfo.json"));
  const Region& region = M().regionInfoNow;
  EXPECT_EQ(region.name, "north");
  EXPECT_EQ(region.file2D, "north_2d.model");
  EXPECT_EQ(region.mapping2D, (std::vector<int>{4, 4, 9}));
  EXPECT_EQ(region.effectNameList.size(), 3u);
  EXPECT_EQ(SUInteractiveManager::Instance()->list3DRecord.size(), 3u) << "the switch's tables are sized";
  EXPECT_EQ(M().effectSaveDir, root_);
  EXPECT_EQ(M().LoadedEffectBundle, nullptr) << "the bundle was not there yet when the region was read";
  // A few more frames, so that the recognisers and the camera have taken up the new state before
  // it is checked.
  RunFor(0.2);
  EXPECT_TRUE(Recognition2DManager::checkRecon2D) << "in 2D mode with the phone still, 2D detection runs";
  EXPECT_FALSE(Recognition3DManager::checkRecon3D);
  EXPECT_FALSE(M().SystemCleared);
  EXPECT_TRUE(cameraObject->activeSelf()) << "the detection camera runs inside the region";
  EXPECT_FLOAT_EQ(DetectCameraCom::detectCamera->nearClipPlane, 0.1f);
  EXPECT_FLOAT_EQ(DetectCameraCom::detectCamera->farClipPlane, VireSwitch::switchData().farClippingPlane);

  reporting_ = false;
  // Leaving takes five negative samples in a row, so this wait runs over several sampling
  // intervals.
  ASSERT_TRUE(RunUntil([&] { return !M().enterBox; }));
  // Half a second outside the region gives the reset time to happen and would also show one that
  // repeats in each frame.
  RunFor(0.5);
  EXPECT_EQ(Count("DetectManager resetALL"), 1) << "leaving the region resets recognition once";
  EXPECT_FALSE(Recognition2DManager::checkRecon2D);
  EXPECT_FALSE(M().getRegionFromDic);
  EXPECT_TRUE(M().SystemCleared);
  EXPECT_FALSE(cameraObject->activeSelf()) << "the detection camera is switched off outside";
  EXPECT_EQ(M().nameNow, "north") << "the reset keeps the region's name";
  EXPECT_EQ(M().regionInfoNow.file3D, "north_3d.db") << "... and its record";

  reporting_ = true;
  // The reset cleared getRegionFromDic, so it turns true again only when the record has been read
  // anew on this second visit.
  ASSERT_TRUE(RunUntil([&] { return M().getRegionFromDic; }));
  EXPECT_NE(M().LoadedEffectBundle, nullptr) << "coming back, the stored effect bundle is loaded";
  EXPECT_EQ(server_.RequestCount("detection/detectionInfo.json"), 2u) << "the stored configuration is reused";
  // The counts cover both visits, so 1 means that the second visit found the files on disk and
  // sent no request.
  for (const char* name : {"north_2d.model", "north_3d.db", "north_fx.bundle"})
    EXPECT_EQ(server_.RequestCount(std::string("detection/") + name), 1u) << name << " is downloaded once";
}

// Only the configuration has an entry in the table here. The record is still read and taken, so a
// missing address for the region's own files does not stop the region from being recognised.
TEST_F(OrchestratorTest, LocalModeFetchesTheConfigurationBesideTheContent) {
  VireSwitch::switchData().cloudService = 0;
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->ResourcesUrl = {{"standin", server_.contentUrl()}};
  // The content address is looked up through this static configuration, so it must be in place
  // before GetDetectInfo is asked for a relative entry.
  ResourceManager::m_GameConfig = config;
  server_.Put("detection/detectionInfo.json", Json{{"north", NorthRecord()}}.dump());
  DetectManager::AddDetectListDic("config", "detection/detectionInfo");
  EXPECT_EQ(DetectManager::GetDetectInfo("config"), server_.Url("detection/detectionInfo"))
      << "with the cloud service off, an entry is taken relative to the content address";
  reporting_ = true;
  ASSERT_TRUE(RunUntil([&] { return M().getRegionFromDic; }));
  EXPECT_EQ(server_.RequestCount("detection/detectionInfo.json"), 1u);
  EXPECT_EQ(M().regionInfoNow.name, "north");
}

TEST_F(OrchestratorTest, AStoredConfigurationIsUsedWithoutADownload) {
  // Nothing has been downloaded in this test, so the folder is made by hand before the file is
  // written into it.
  std::filesystem::create_directories(root_);
  ASSERT_TRUE(platform::io::Files::WriteAtomically(root_ + "detectionInfo.json",
                                                   Json{{"north", NorthRecord()}}.dump()));
  DetectManager::AddDetectListDic("config", server_.Url("detection/detectionInfo"));
  reporting_ = true;
  ASSERT_TRUE(RunUntil([&] { return M().enterBox; }));
  // Much shorter than a retry delay: with the file on disk, the record must be read within a few
  // frames of entering.
  RunFor(0.2);
  EXPECT_TRUE(M().downLoadOver) << "a stored configuration counts as downloaded at once";
  EXPECT_TRUE(M().getRegionFromDic);
  EXPECT_EQ(server_.RequestCount("detection/detectionInfo.json"), 0u);
}

// Works on the table alone. No frame runs, so none of these addresses is contacted.
TEST_F(OrchestratorTest, TheDownloadTableTakesPlainFileNamesOnly) {
  DetectManager::AddDetectListDic("config", "http://127.0.0.1:1/c");
  DetectManager::AddDetectListDic("north_2d.model", "http://127.0.0.1:1/m");
  // The four names climb out, are absolute, name a sub-folder or are empty. They all carry an
  // address, so the name alone decides the refusal.
  for (const char* bad : {"../north_2d.model", "/abs.model", "a/b.model", ""})
    DetectManager::AddDetectListDic(bad, "http://127.0.0.1:1/x");
  EXPECT_EQ(DetectManager::detectListDic.size(), 2u)
      << "an asset name that is not a plain file name is refused";
  DetectManager::AddDetectListDic("north_2d.model", "http://127.0.0.1:1/m2");
  EXPECT_EQ(DetectManager::GetDetectInfo("north_2d.model"), "http://127.0.0.1:1/m2") << "a key is replaced";
  EXPECT_EQ(DetectManager::GetDetectInfo("missing"), "");
}

// The region reader on the configuration file: each case is read by a frame step as after entering a region
// whose previous record was another region's.
TEST_F(OrchestratorTest, TheRegionReaderRefusesUnsafeNamesBadCountsAndHalfBadRecords) {
  struct Case {
    const char* what;
    std::string key;  // "" for the whole record
    Json value;       // the key's value (null with remove = true: the key is left out)
    // Needed because a null value would otherwise put the key into the record with null in it,
    // which is a different case from a key that is absent.
    bool remove = false;
    std::string error;  // "" when the record is taken
  };
  // Every row but the first changes one field of the sound record, so the error must name that
  // field or its clash with the others. Class 30 fails because 30 classes end at 29, and 3D id 3
  // because 3 end at 2. 99999999999 does not fit an int, while 100000000 does and is refused by
  // the range check.
  const std::vector<Case> cases = {
      {"a sound record", "", NorthRecord(), false, ""},
      {"integers as decimal texts", "classNum3D", "3", false, ""},
      {"mapping entries as texts", "mapping2D", Json::array({"4", "4", "9"}), false, ""},
      {"a 2D model name that climbs out", "file2D", "../escape.model", false,
       "file2D is not a plain file name"},
      {"an absolute 3D database name", "file3D", "/etc/passwd", false, "file3D is not a plain file name"},
      {"an effect bundle in a sub-folder", "effectBundle", "fx/north.bundle", false,
       "effectBundle is not a plain file name"},
      {"a backslash name", "file3D", "a\\b.db", false, "file3D is not a plain file name"},
      {"an empty file name", "file2D", "", false, "file2D is not a plain file name"},
      {"a negative 3D class count", "classNum3D", -1, false, "classNum3D -1 is outside"},
      {"a huge 3D class count", "classNum3D", 100000000, false, "classNum3D 100000000 is outside"},
      {"a count beyond int", "classNum2D", 99999999999LL, false, "classNum2D is out of range"},
      {"a count that is no number", "classNum3D", "12x", false, "classNum3D is not a decimal integer"},
      {"mapping3D shorter than mapping2D", "mapping3D", Json::array({0, 1}), false,
       "mapping3D has 2 entries for the 3 of mapping2D"},
      {"a 3D id beyond the 3D classes", "mapping3D", Json::array({0, 1, 3}), false,
       "mapping3D id 3 is outside"},
      {"a 2D class beyond the model", "mapping2D", Json::array({4, 4, 30}), false,
       "mapping2D class 30 is outside"},
      {"a mapped id without an effect", "effectName", Json::array({"a", "b"}), false, "has no effect name"},
      {"a missing key", "effectName", nullptr, true, "has no \"effectName\""},
      {"a half-bad record: all sound but the last key", "effectName", 7, false, "effectName is not an array"},
  };
  std::filesystem::create_directories(root_);
  // Without these entries an accepted record would have no addresses for its files, and the check
  // for three queued downloads could not hold.
  for (const char* name : {"north_2d.model", "north_3d.db", "north_fx.bundle"})
    DetectManager::AddDetectListDic(name, server_.Url(std::string("detection/") + name));
  DetectManager& m = M();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json record = NorthRecord();
    // An empty key matches neither branch and leaves the record whole, as the first row needs.
    if (c.remove)
      record.erase(c.key);
    else if (!c.key.empty())
      record[c.key] = c.value;
    ASSERT_TRUE(
        platform::io::Files::WriteAtomically(root_ + "detectionInfo.json", Json{{"r", record}}.dump()));
    // The previous region's record, and the state of a region just entered with its configuration present.
    m.regionInfoNow = Region{"before", "old.model", "old.db", "old.bundle", 2, 2, {0}, {1}, {"x", "y"}};
    // Setting the flags directly skips the five samples and the download. The configuration counts
    // as present and the record as unread, so the next frame step goes straight to reading the
    // file. All the flags are set again in each round because the round before has changed them.
    m.enterBox = true;
    m.getConfigFinished = true;
    m.startDownJson = false;
    m.downLoadOver = false;
    m.getRegionFromDic = false;
    // An accepted record leaves its three requests waiting; without this they would be counted in
    // the next case.
    FileLoader::Instance()->LoadDic.clear();
    // The log grows over all the cases, so each one is measured against the number of lines before
    // it.
    const int failuresBefore = Count("qmr_fatal_error:detectionPreLoad Json加载失败，需要重置识别系统 ");
    // Names the region "r", the key the file was just written with. reporting_ stays off in this
    // test, so Frame() does not replace it with "north".
    m.Check(true, "r");
    Frame();
    // True for refused records too: the flag says that the reading was done, not that it
    // succeeded. A refused region is recognised by its empty record.
    ASSERT_TRUE(m.getRegionFromDic) << "the frame step read the record";
    const Region& got = m.regionInfoNow;
    if (c.error.empty()) {
      EXPECT_EQ(got.name, "r");
      // This holds for the row that gives the count as the text "3" as well, so texts must end up
      // as the same integers.
      EXPECT_EQ(got.classNum3D, 3);
      EXPECT_EQ(got.mapping2D, (std::vector<int>{4, 4, 9}));
      EXPECT_EQ(got.effectBundleName, "north_fx.bundle");
      EXPECT_EQ(FileLoader::Instance()->LoadDic.size(), 3u) << "the region's three files are requested";
      continue;
    }
    EXPECT_TRUE(got.name.empty() && got.file2D.empty() && got.file3D.empty() &&
                got.effectBundleName.empty() && got.classNum2D == 0 && got.classNum3D == 0 &&
                got.mapping2D.empty() && got.mapping3D.empty() && got.effectNameList.empty())
        << "a refused record leaves the empty record: neither a part of it nor the previous region's";
    // These are all the failure lines so far; a refusal must add exactly one, and only the newest
    // belongs to this case.
    const auto lines = LinesStartingWith("qmr_fatal_error:detectionPreLoad Json加载失败，需要重置识别系统 ");
    ASSERT_EQ(static_cast<int>(lines.size()), failuresBefore + 1);
    // The expected text is a fragment that may stand anywhere in the line, and the whole line is
    // printed if it is missing.
    EXPECT_NE(lines.back().find(c.error), std::string::npos) << lines.back();
    EXPECT_TRUE(FileLoader::Instance()->LoadDic.empty()) << "a refused region requests no download";
  }
}

}  // namespace
}  // namespace recognition_test
