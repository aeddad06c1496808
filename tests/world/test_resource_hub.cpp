// The resource hub: creation, the built-in configuration and its errors, the local-mode manifest table and
// its failures, the test address, materials and atlases, and the loading-animation timer as the host
// stand-in records its messages.
#include <filesystem>
#include <fstream>
#include <optional>

#include "WorldFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/SpriteAtlas.h"

namespace worldtest {
namespace {

namespace fs = std::filesystem;

// Drives the resource hub with configuration texts and manifests made by each test. Much of the
// hub's state is static, so tests that loop over cases must reset by hand what an earlier case may
// have left.
class HubTest : public WorldFixture {
 protected:
  // Built-in resources in a folder of the test, holding only the configuration text given.
  void UseConfigText(const std::string& text) {
    const fs::path root = engine_.resources().persistentDataPath() / "builtin";
    fs::create_directories(root / "Config");
    // Opening the stream empties an existing file, so a second call replaces the text. The
    // temporary stream closes at the end of the statement, and the file is complete before the
    // root is switched.
    std::ofstream(root / "Config" / "config.json") << text;
    // From here on resources come from this folder alone, so shipped materials and atlases are no
    // longer found. Some tests below rely on that.
    engine_.resources().SetRoot(root);
  }
  // A small valid configuration with one ResourcesUrl entry that points at the test server and one
  // world. With a single entry, index 0 is the one that works.
  std::string ConfigText() const {
    return R"({"ResourcesUrl": [{"name": "standin", "url": ")" + server_.contentUrl() +
           R"("}], "WorldInfos": [{"name": "w", "realworld_url": "w/real.json", "digital_url": ["w/d.json"]}],
               "CloudServiceUrl2": "http://127.0.0.1:9/"})";
  }
};

TEST_F(HubTest, CreationMakesRootsFindsCamerasAndKeepsTheHubAcrossScenes) {
  // Must exist before Hub() is called, because cameras are looked up when the hub is created. No
  // AR camera is made, so that field has to stay empty.
  platform::engine::SceneObject::Create("VireCamera");
  ResourceManager& hub = Hub();
  EXPECT_EQ(&hub, ResourceManager::Instance()) << "the hub is created once";
  ASSERT_NE(hub.m_ResourceLoader, nullptr) << "the loader sits on the hub's object";
  // Addresses are compared, so the loader must sit on the same object and not on one that merely
  // looks alike.
  EXPECT_EQ(&hub.m_ResourceLoader->gameObject(), &hub.gameObject());
  EXPECT_EQ(hub.gameObject().name(), "ResourceManager");
  EXPECT_TRUE(ResourceManager::m_VireCamera) << "the scene's VireCamera is found";
  EXPECT_FALSE(ResourceManager::m_ARCamera) << "a camera the scene lacks stays empty";
  ASSERT_TRUE(ResourceManager::m_VitualWorldRoot);
  ASSERT_TRUE(ResourceManager::m_RealWorldRoot);
  EXPECT_EQ(ResourceManager::m_VitualWorldRoot->name(), "VirtualWorldRoot");
  EXPECT_EQ(ResourceManager::m_RealWorldRoot->name(), "RealWorldRoot");
  EXPECT_TRUE(platform::render::ShaderRegistry::Instance().Contains("Vessa/ARDepth"))
      << "the shaders of the built-in folder Shaders are registered";
}

// Loads the shipped configuration, with no replacement text, so an edit to that file that drops
// one of these keys fails here.
TEST_F(HubTest, BuiltInConfigurationFillsEveryKey) {
  Hub().LoadConfig();
  ASSERT_TRUE(ResourceManager::m_GameConfig) << "the built-in Config/config must parse";
  const auto& c = *ResourceManager::m_GameConfig;
  EXPECT_FALSE(c.QuorServices.empty());
  EXPECT_FALSE(c.ResourcesUrl.empty());
  for (const auto& r : c.ResourcesUrl)
    EXPECT_EQ(r.url.back(), '/') << "content base addresses end in /: " << r.url;
  EXPECT_FALSE(c.WorldInfos.empty());
  EXPECT_FALSE(c.NavigationUrl.empty());
  EXPECT_FALSE(c.CloudServiceUrl2.empty());
  // The value is held as text, hence the comparison with "15" and not with a number.
  EXPECT_EQ(c.RedPackageRainLastTime, "15");
}

// Leaves the cloudService switch untouched, unlike the local-mode tests, which set it to 0 first.
TEST_F(HubTest, DefaultSwitchesMakeNoManifestRequestAndHandNoWorlds) {
  UseConfigText(ConfigText());
  Hub().LoadConfig();
  // Ten frames give a manifest request made by mistake time to reach the server before the count
  // is read.
  Frames(10);
  ASSERT_TRUE(ResourceManager::m_GameConfig);
  EXPECT_EQ(ResourceManager::m_GameConfig->ResourcesUrl.at(0).url, server_.contentUrl());
  EXPECT_EQ(server_.kit().requestCount(), 0u) << "cloud mode (the default) requests no manifest";
  EXPECT_EQ(WorldControl::m_InitWorldInfoListCalls, 0) << "cloud mode hands no configured worlds over";
}

TEST_F(HubTest, ConfigurationErrorsStopLoadConfig) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // none: no Config/config at all
    // Becomes m_DefaultResourceUrlIndex, the entry whose address the manifest request is built
    // from.
    int resourceIndex;
    // Tells the two kinds of failure apart: an error while reading leaves no configuration, a
    // later one leaves it stored.
    bool configStored;
  };
  // The first three fail before there is a configuration to store. The last one parses, but index
  // 3 lies past its single ResourcesUrl entry, so it fails when the manifest address is needed.
  const Case cases[] = {
      {"missing", std::nullopt, 0, false},
      {"not json", "{ QuorServices: ", 0, false},
      {"wrong type", R"({"QuorServices": [{"placelimit": "yes"}]})", 0, false},
      {"no such ResourcesUrl entry", ConfigText(), 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The configuration is static, so one left from an earlier case would look as if the failing
    // text had been stored.
    ResourceManager::m_GameConfig.reset();
    WorldControl::m_InitWorldInfoListCalls = 0;
    // The local-mode value. In cloud mode no manifest is requested, and the case with the bad
    // index would not reach its error.
    VireSwitch::switchData().cloudService = 0;
    ResourceManager::m_DefaultResourceUrlIndex = c.resourceIndex;
    // A folder for each case, so that "missing" really has no file and does not pick up a text
    // written for another case.
    const fs::path root = engine_.resources().persistentDataPath() / (std::string("cfg-") + c.name);
    fs::create_directories(root / "Config");
    if (c.config) std::ofstream(root / "Config" / "config.json") << *c.config;
    engine_.resources().SetRoot(root);
    Hub().LoadConfig();
    Frames(5);
    EXPECT_TRUE(LoggedStartingWith("load config error: ")) << "a bad configuration is logged";
    EXPECT_EQ(static_cast<bool>(ResourceManager::m_GameConfig), c.configStored)
        << "the configuration is stored before the manifest request is built, not before";
    EXPECT_EQ(WorldControl::m_InitWorldInfoListCalls, 0) << "no hand-over after an error";
  }
  // The count covers the four cases together, so a single stray request in one of them is enough
  // to fail.
  EXPECT_EQ(server_.kit().requestCount(), 0u) << "no manifest request after an error";
}

TEST_F(HubTest, LocalModeReadsTheManifestAndHandsTheWorldsOver) {
  struct Case {
    const char* name;
    std::string manifest;
    // Two kinds of "no timestamp" are kept apart: an empty text means the path is listed without
    // one, an empty optional means the path is not in the table.
    std::vector<std::pair<std::string, std::optional<std::string>>> expected;  // path -> timestamp
    bool debugError;
  };
  // A path with "lodLow" is also entered under "lodlow", and the first entry for a key wins. So
  // lodLow_x gives two keys with 7. For y, lodlow_y is already there with 9, so the later lodLow_y
  // adds itself with 8 and leaves the 9 alone. The element's name does not matter, as the x
  // element shows.
  const std::string lodAll =
      R"(<data><item path="a.bundle" timestamp="1"/><item path="a.bundle" timestamp="2"/>)"
      R"(<x path="m/lodLow_x.bundle" timestamp="7" other="z"/>)"
      R"(<item path="m/lodlow_y.bundle" timestamp="9"/><item path="m/lodLow_y.bundle" timestamp="8"/>)"
      R"(<item path="no-ts.bundle"/></data>)";
  // A broken manifest keeps what was read before the fault: in the last case a.bundle is stored,
  // the text child then stops the reading, and b.bundle is never entered.
  const Case cases[] = {
      {"first path wins and lodLow doubles",
       lodAll,
       {{"a.bundle", "1"},
        {"m/lodLow_x.bundle", "7"},
        {"m/lodlow_x.bundle", "7"},
        {"m/lodlow_y.bundle", "9"},
        {"m/lodLow_y.bundle", "8"},
        {"no-ts.bundle", ""},
        {"missing.bundle", std::nullopt}},
       false},
      {"not xml", "<data><item path=", {{"a.bundle", std::nullopt}}, true},
      {"no data element",
       R"(<other><item path="a.bundle" timestamp="1"/></other>)",
       {{"a.bundle", std::nullopt}},
       true},
      {"text child stops the reading",
       R"(<data><item path="a.bundle" timestamp="1"/>text<item path="b.bundle" timestamp="2"/></data>)",
       {{"a.bundle", "1"}, {"b.bundle", std::nullopt}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is static and the first path wins, so entries of the previous case would hide the
    // new ones and also end the wait below too early.
    ResourceManager::abTimeStampDic.clear();
    debug_.clear();
    WorldControl::m_InitWorldInfoListCalls = 0;
    server_.Put(ContentServer::kManifestPath, c.manifest);
    UseConfigText(ConfigText());
    VireSwitch::switchData().cloudService = 0;
    // The server counts over the whole test, so each case compares against its own starting value.
    const std::size_t before = server_.RequestCount(ContentServer::kManifestPath);
    Hub().LoadConfig();
    // Checked before any frame has run, which proves that the hand-over does not depend on the
    // manifest's answer.
    EXPECT_EQ(WorldControl::m_InitWorldInfoListCalls, 1) << "the worlds are handed over without waiting";
    // Fatal, since the next line reads the first element.
    ASSERT_EQ(WorldControl::m_PreWorldInfos.size(), 1u);
    EXPECT_EQ(WorldControl::m_PreWorldInfos[0].digital_url, std::vector<std::string>{"w/d.json"});
    // Waits for either sign, because a manifest that is broken from the start leaves the table
    // empty and shows itself in the debug log alone.
    ASSERT_TRUE(RunUntil([&] { return !ResourceManager::abTimeStampDic.empty() || !debug_.empty(); }))
        << "the manifest answer arrives";
    Frames(2);
    EXPECT_EQ(server_.RequestCount(ContentServer::kManifestPath), before + 1) << "one manifest request";
    for (const auto& [path, timestamp] : c.expected)
      EXPECT_EQ(ResourceManager::GetAbTimeStamp(path), timestamp) << path;
    // rfind with start position 0 can match at the very beginning only, so this is a test for the
    // prefix.
    const bool logged = std::any_of(debug_.begin(), debug_.end(), [](const std::string& m) {
      return m.rfind("read manifest error:", 0) == 0;
    });
    EXPECT_EQ(logged, c.debugError) << "a broken manifest goes to the debug log";
  }
  EXPECT_TRUE(Logged("ResourceManager::GetAbTimeStamp key: a.bundle timeStamp: 1"));
}

TEST_F(HubTest, FailingManifestAsksForTheMessageBox) {
  // The failure is set on the server before LoadConfig, which sends the request. The answer is an
  // HTTP error and not a broken text, so it takes another path than the cases above.
  server_.kit().InjectFailure("/AssetBundles/manifest.xml", {.status = 503, .body = "down"});
  UseConfigText(ConfigText());
  VireSwitch::switchData().cloudService = 0;
  ResourceManager& hub = Hub();
  hub.LoadConfig();
  // Waiting on error_msg makes the empty table below meaningful: the answer has been handled by
  // then and is not just late.
  ASSERT_TRUE(RunUntil([&] { return !hub.error_msg.empty(); })) << "a failed manifest sets error_msg";
  EXPECT_EQ(hub.error_msg, ResourceManager::kManifestErrorText);
  EXPECT_TRUE(Logged(ResourceManager::kManifestErrorText)) << "the message box is asked for with the text";
  EXPECT_TRUE(ResourceManager::abTimeStampDic.empty()) << "the manifest table stays empty";
  EXPECT_EQ(WorldControl::m_InitWorldInfoListCalls, 1) << "the worlds are handed over anyway";
}

// The address is worked out on each call from the current switches, so changing the index or the
// test flag takes effect at once.
TEST_F(HubTest, TestResourcesAddressIsTheDataFolderWhateverTheConfiguration) {
  ResourceManager::m_GameConfig = ConfigFor(server_);
  EXPECT_EQ(ResourceManager::RESOURCES_URL(), server_.contentUrl());
  ResourceManager::m_DefaultResourceUrlIndex = 1;
  EXPECT_EQ(ResourceManager::RESOURCES_URL(), "http://127.0.0.1:1/");
  ResourceManager::m_TestResourcesDownload = true;
  // Far outside the configured entries on purpose: while the test flag is set, the call must not
  // look at the list at all.
  ResourceManager::m_DefaultResourceUrlIndex = 9;
  EXPECT_EQ(ResourceManager::RESOURCES_URL(),
            "file://" + engine_.resources().persistentDataPath().string() + "/vobj/");
  ResourceManager::m_TestResourcesDownload = false;
  // The same index with the flag off goes back to the list and is refused there, so a bad index
  // surfaces on use and not when it is set.
  EXPECT_THROW(ResourceManager::RESOURCES_URL(), std::out_of_range);
}

TEST_F(HubTest, MaterialsAndAtlasesFromTheBuiltInResources) {
  ResourceManager& hub = Hub();
  hub.LoadMaterials();
  hub.LoadAtlas();
  ASSERT_TRUE(ResourceManager::m_ArDepthMat);
  ASSERT_TRUE(ResourceManager::m_ArShadowMat);
  ASSERT_TRUE(ResourceManager::m_DefaultMat);
  EXPECT_EQ(ResourceManager::m_ArDepthMat->shaderName(), "Vessa/ARDepth");
  EXPECT_TRUE(ResourceManager::m_ArDepthMat->shader()) << "the material's shader is registered";
  EXPECT_FLOAT_EQ(ResourceManager::m_ArShadowMat->GetFloat("_ShadowStrength"), 0.6f);
  ASSERT_TRUE(ResourceManager::m_UIAtlas_CN);
  ASSERT_TRUE(ResourceManager::m_UIAtlas_EN);
  EXPECT_TRUE(ResourceManager::m_UIAtlas_CN->GetSprite("btn_scan"));
  EXPECT_EQ(ResourceManager::m_UIAtlas(), ResourceManager::m_UIAtlas_CN);
  EXPECT_EQ(ResourceManager::m_DigitalAtlasName(), "atlas_cn");
  // The atlas and its name are chosen on each call, so switching the language needs no reload
  // while both atlases are held.
  ResourceManager::IsEnglishVersion = true;
  EXPECT_EQ(ResourceManager::m_UIAtlas(), ResourceManager::m_UIAtlas_EN);
  EXPECT_EQ(ResourceManager::m_DigitalAtlasName(), "atlas_en");

  // Missing resources leave their fields empty.
  UseConfigText("{}");
  // The fields are still filled from the first load, so this checks that a failed load clears them
  // and does not leave the old resource in place.
  hub.LoadMaterials();
  hub.LoadAtlas();
  EXPECT_FALSE(ResourceManager::m_DefaultMat);
  EXPECT_FALSE(ResourceManager::m_UIAtlas_CN);
}

// A built-in atlas that does not load is a fault the caller hears of: the hub logs it and leaves only that
// atlas empty; a content behaviour that names it (the frame animation) refuses its field.
TEST_F(HubTest, AnAtlasWithAnUnreadablePictureStaysEmptyAndItsFaultIsLogged) {
  // The hub is created before the root is switched, so its creation still finds the shipped
  // resources.
  ResourceManager& hub = Hub();
  UseConfigText("{}");
  // Must be the same folder that UseConfigText() has just made the root, since the atlas files are
  // added to it afterwards.
  const fs::path root = engine_.resources().persistentDataPath() / "builtin";
  const fs::path shipped = fs::path(VESSA_SOURCE_DIR) / "assets/Resources/Atlas";
  fs::create_directories(root / "Atlas");
  fs::copy_file(shipped / "ui_atlas_en.json", root / "Atlas/ui_atlas_en.json");
  fs::copy_file(shipped / "ui_atlas_en_tex.png", root / "Atlas/ui_atlas_en_tex.png");
  // The description itself is valid, so the one thing that can fail is decoding the picture it
  // names.
  std::ofstream(root / "Atlas/ui_atlas_cn.json")
      << R"({"texture": "Atlas/ui_atlas_cn_tex", "sprites": [{"name": "btn_scan", "rect": [0, 0, 16, 16]}]})";
  std::ofstream(root / "Atlas/ui_atlas_cn_tex.png") << "not a picture";
  // The Chinese atlas fails and the English one is intact, so one call shows both the logging and
  // that a fault does not stop the other load.
  hub.LoadAtlas();
  EXPECT_FALSE(ResourceManager::m_UIAtlas_CN) << "an atlas whose picture does not decode stays empty";
  ASSERT_TRUE(ResourceManager::m_UIAtlas_EN) << "the other atlas loads all the same";
  EXPECT_TRUE(ResourceManager::m_UIAtlas_EN->GetSprite("btn_scan"));
  EXPECT_TRUE(LoggedStartingWith("load atlas error: atlas \"Atlas/ui_atlas_cn\": unreadable picture"))
      << "the fault is logged, naming the atlas";
  // LoadAtlas() turns this exception into a log line and an empty field, while a direct caller
  // gets the exception itself.
  EXPECT_THROW(ResourceManager::AtlasResource("Atlas/ui_atlas_cn"), std::invalid_argument)
      << "the one loader refuses the atlas; its callers decide what that means";
  EXPECT_EQ(ResourceManager::AtlasResource("Atlas/ui_atlas_en")->name, "ui_atlas_en")
      << "an atlas is named by its resource's last part, as a bundle names its atlases";
}

// Each case is a script of actions, and after each one the full list of animation messages is
// compared, with 0 for shown and 1 for hidden.
TEST_F(HubTest, LoadingAnimationTimerAgainstTheHostMessages) {
  StartHost();
  Hub();
  struct Step {
    std::function<void()> action;
    // The whole list since the case began, not just what this step added, so {0, 1} after {0, 1}
    // means that nothing new was sent.
    std::vector<int> messages;  // what the host has received afterwards
  };
  // Turns a number of frames into a step. The count is copied into the lambda, because the action
  // runs after this call has returned.
  auto frames = [this](int n) { return [this, n] { Frames(n); }; };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A show during a running one sends no second 0 but replaces the remaining time: after 10 and
  // then 0.5 seconds, the end falls between frame 12 and frame 20. The 30 frames that follow prove
  // that the 1 is sent once. After a hide, the next show sends a 0 again.
  const Case cases[] = {
      {"hide while nothing shown", {{[] { ResourceManager::HideResLoaingAni(); }, {}}, {frames(3), {}}}},
      {"a shorter second show cuts the time",
       {{[] { ResourceManager::ShowResLoaingAni(10); }, {0}},
        {[] { ResourceManager::ShowResLoaingAni(0.5f); }, {0}},
        {frames(12), {0}},
        {frames(8), {0, 1}},
        {frames(30), {0, 1}}}},
      {"explicit hide",
       {{[] { ResourceManager::ShowResLoaingAni(5); }, {0}},
        {frames(3), {0}},
        {[] { ResourceManager::HideResLoaingAni(); }, {0, 1}},
        {frames(3), {0, 1}}}},
      {"show again after a hide",
       {{[] { ResourceManager::ShowResLoaingAni(0.1f); }, {0}},
        {frames(10), {0, 1}},
        {[] { ResourceManager::ShowResLoaingAni(1); }, {0, 1, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends an animation a previous case may have left running. The hide can itself send a 1, so
    // the host's list is cleared after it and not before.
    ResourceManager::HideResLoaingAni();
    host_->hub().clear();
    int i = 0;
    for (const auto& step : c.steps) {
      step.action();
      EXPECT_EQ(AniMessages(), step.messages) << "after step " << i;
      ++i;
    }
  }
}

}  // namespace
}  // namespace worldtest
