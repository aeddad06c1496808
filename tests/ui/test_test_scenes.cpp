// The developer test scenes, loaded by name as a developer loads them: the resource test scene (the
// movement pad turning and moving the virtual-world camera frame by frame while a button is held, the typed
// test position, the content source toggles, the world picker and the engine log in files), the world test
// scene (the relays reach the real overlay, message boxes and click dispatcher; the main screen opens), the
// cloud-service test panel (its requests and headers as the business-service stand-in receives them) and
// the CPU-limit panel (the typed limits as the host's location service receives them).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "UIFixture.h"
#include "foundation/AndroidBridge.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/GlobalStatic.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostValue.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITestDriver.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/host/HostApp.h"
#include "ui/LimitCpu.h"
#include "ui/ResourceTest.h"
#include "ui/TestScenes.h"
#include "ui/UIController.h"
#include "ui/UIDebug.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace uitest {
namespace {

using Json = nlohmann::ordered_json;
using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::ui::UITestDriver;

// Gives each test a data folder of its own, makes it the engine's persistent data path and
// registers the test scenes, all before a scene is loaded. The scene fixtures below build on it:
// their SetUp runs this one first, then calls Load, and the tests drive the scene through object
// paths.
class TestSceneFixture : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    // The process id and the test name make the folder unique, so test processes running side by
    // side do not read each other's log files or caches.
    data_ = std::filesystem::temp_directory_path() /
            ("vessa_test_scenes_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left a folder of the same name, and its old log
    // entries would be read as this test's.
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    engine_.resources().SetPersistentDataPath(data_);
    TestScenes::Register(engine_.scenes());
  }
  void TearDown() override {
    // The base teardown comes first, so the folder still exists for whatever runs during it.
    UIFixture::TearDown();
    std::filesystem::remove_all(data_);
  }
  // Loads the scene and runs its first frames (the scene load, then the components' first frame).
  void Load(const char* scene) {
    engine_.scenes().LoadScene(scene);
    engine_.RunFrames(2);
  }
  // A missing object or text component gives a placeholder naming the path instead of a crash, so
  // a failed comparison prints which path was wrong.
  static std::string TextAt(const std::string& path) {
    SceneObject* object = UITestDriver::FindByPath(path);
    auto* text = object ? object->GetComponent<platform::ui::Text>() : nullptr;
    return text ? text->text() : "<no text at " + path + ">";
  }
  // Looks at the object's own active flag only, not at its parents'. A path that finds nothing
  // also counts as not shown, so a negative check relies on the path being spelled right.
  static bool Shown(const std::string& path) {
    SceneObject* object = UITestDriver::FindByPath(path);
    return object && object->activeSelf();
  }
  // A file that does not exist reads as an empty string, so a check that some text is absent also
  // holds when the file was never written.
  std::string FileText(const char* name) const {
    std::ifstream in(data_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs frames until `done` holds, with a short real pause for answers from other threads.
  bool RunUntilTrue(const std::function<bool()>& done) {
    // The limit is 20 seconds of real time, not engine time, because the awaited answers come from
    // threads that do not follow the frame count.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first frame, so a condition that already holds runs no
    // frame at all.
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      engine_.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::filesystem::path data_;
};

// --- The resource test scene ------------------------------------------------------------------------------

class ResourceTestScene : public TestSceneFixture {
 protected:
  static constexpr const char* kPanel = "ResourceTestPanel";
  void SetUp() override {
    TestSceneFixture::SetUp();
    Load(TestScenes::kResourceTestScene);
    // The camera belongs to the loaded scene, so it can be looked up only after Load, and the raw
    // pointer is good only while that scene stays loaded. If the assertion below fails in SetUp,
    // gtest skips the test body, so tests use camera_ without checking it.
    camera_ = SceneObject::Find("VireCamera").get();
    ASSERT_NE(camera_, nullptr);
  }
  // Holds a pad button down for `frames` frames, then lets it go, as the event system delivers a press.
  void Hold(const char* button, int frames) {
    SceneObject* pad = UITestDriver::FindByPath(std::string(kPanel) + "/UIControl/" + button);
    // An assertion in a helper leaves only the helper: the test goes on without the movement, and
    // the streamed button name tells which press failed.
    ASSERT_NE(pad, nullptr) << button;
    platform::ui::PointerEventData event;
    platform::ui::ExecuteEvents::Execute<platform::ui::IPointerDownHandler>(
        *pad, [&](platform::ui::IPointerDownHandler& h) { h.OnPointerDown(event); });
    // The button counts as held only during these frames, so the number of frames is the number of
    // movement steps: 90 frames of "Left" turn 90 degrees.
    engine_.RunFrames(frames);
    platform::ui::ExecuteEvents::Execute<platform::ui::IPointerUpHandler>(
        *pad, [&](platform::ui::IPointerUpHandler& h) { h.OnPointerUp(event); });
  }
  // Heading in degrees about the vertical axis: 0 along +z, positive towards +x. A camera turned
  // fully left looks along (-1, 0, 0), and atan2(-1, 0) gives -90.
  static double Yaw(const Vector3& forward) { return std::atan2(forward.x, forward.z) * 180.0 / M_PI; }

  SceneObject* camera_ = nullptr;
};

TEST_F(ResourceTestScene, HoldingLeftForNinetyFramesTurnsNinetyDegreesAndReleasingStopsAtOnce) {
  const Vector3 start = camera_->transform().forward();
  EXPECT_NEAR(Yaw(start), 0.0, 1e-4) << "the camera starts looking along +z";
  Hold("Left", 90);
  const Vector3 turned = camera_->transform().forward();
  // The tolerance is wider than for the start heading because rounding adds up over 90 separate
  // turns.
  EXPECT_NEAR(Yaw(turned), -90.0, 0.01) << "one degree a frame to the left (about the camera's up axis)";
  EXPECT_NEAR(turned.y, 0.0, 1e-5) << "a turn about the up axis keeps the view level";
  engine_.RunFrames(10);
  EXPECT_NEAR(Yaw(camera_->transform().forward()), -90.0, 0.01) << "released: no further turn";

  // Forward now moves along the turned view, in the camera's own axes; up and down along its up axis.
  Hold("Forward", 5);
  // At a heading of -90 the view direction is (-1, 0, 0), so five frames at one unit each lead to
  // x = -5 and leave z at 0. Movement along the world's axes would have changed z instead.
  EXPECT_NEAR(camera_->transform().position().x, -5.0, 1e-3);
  EXPECT_NEAR(camera_->transform().position().z, 0.0, 1e-3);
  Hold("Up", 3);
  Hold("Down", 1);
  // Three steps up and one down leave y at 2.
  EXPECT_NEAR(camera_->transform().position().y, 2.0, 1e-4);
  Hold("Right", 90);
  Hold("Back", 2);
  // The 90 steps to the right cancel the earlier turn, so the two steps back run along -z and end
  // at z = -2, with x still at -5 from before.
  EXPECT_NEAR(Yaw(camera_->transform().forward()), 0.0, 0.01);
  EXPECT_NEAR(camera_->transform().position().z, -2.0, 1e-3);
  // Hold returns right after the release; one more frame lets the label catch up with the position
  // reached by the last step.
  engine_.RunFrame();
  EXPECT_EQ(TextAt(std::string(kPanel) + "/CameraInfo"), "(-5.0, 2.0, -2.0)")
      << "the camera position with one decimal each";
}

// Typing goes through the input fields as a user's would, and the parsed values are read from the
// component. A text that gives no usable number leaves the last good value, which need not be the
// default.
TEST_F(ResourceTestScene, ATypedPositionOfZeroOrNotANumberKeepsThePreviousOne) {
  auto* test = UITestDriver::FindByPath(kPanel)->GetComponent<ResourceTest>();
  ASSERT_NE(test, nullptr);
  EXPECT_DOUBLE_EQ(test->mLongitude, test->defaultLongitude)
      << "the default position goes through the fields";
  EXPECT_DOUBLE_EQ(test->mLatitude, test->defaultLatitude);
  const std::string longitude = std::string(kPanel) + "/Gps/InputField1";
  ASSERT_TRUE(UITestDriver::TypeInto(longitude, "0", true));
  EXPECT_DOUBLE_EQ(test->mLongitude, test->defaultLongitude) << "0 keeps the longitude";
  // The field passes through "1", "12" and "12a". The first two are stored in turn and the third
  // is rejected, so 12 remains rather than the default longitude.
  ASSERT_TRUE(UITestDriver::TypeInto(longitude, "12a", true));
  EXPECT_DOUBLE_EQ(test->mLongitude, 12.0) << "each change is read: \"12\" was typed before the \"a\"";
  // 31.25 has an exact binary form, so the comparison does not depend on how the text is parsed or
  // rounded.
  ASSERT_TRUE(UITestDriver::TypeInto(std::string(kPanel) + "/Gps/InputField2", "31.25", true));
  EXPECT_DOUBLE_EQ(test->mLatitude, 31.25);

  // The flag and its check mark are tested as a pair before and after the click, since either
  // could change without the other.
  EXPECT_FALSE(test->check_gps);
  EXPECT_FALSE(Shown(std::string(kPanel) + "/Gps/Toggle/Check"));
  ASSERT_TRUE(UITestDriver::ClickButton(std::string(kPanel) + "/Gps/Toggle"));
  EXPECT_TRUE(test->check_gps);
  EXPECT_TRUE(Shown(std::string(kPanel) + "/Gps/Toggle/Check"));
}

// The two toggles behave as a pair of radio buttons. Both check marks are tested after each click,
// because turning one on must also turn the other off, in both directions.
TEST_F(ResourceTestScene, TheSecondSourceToggleTakesContentFromTheDataFolderAndShowsOnlyItsCheck) {
  const std::string group = std::string(kPanel) + "/ToggleGroup/";
  EXPECT_TRUE(Shown(group + "ServerToggle/Check")) << "at start the check of the current mode shows";
  EXPECT_FALSE(Shown(group + "LocalToggle/Check"));
  ASSERT_TRUE(UITestDriver::ClickButton(group + "LocalToggle"));
  EXPECT_TRUE(ResourceManager::m_TestResourcesDownload);
  EXPECT_EQ(ResourceManager::RESOURCES_URL(), "file://" + data_.string() + "/vobj/")
      << "content addresses point into the app's data folder";
  EXPECT_TRUE(Shown(group + "LocalToggle/Check"));
  EXPECT_FALSE(Shown(group + "ServerToggle/Check"));
  ASSERT_TRUE(UITestDriver::ClickButton(group + "ServerToggle"));
  EXPECT_FALSE(ResourceManager::m_TestResourcesDownload);
  EXPECT_TRUE(Shown(group + "ServerToggle/Check"));
  EXPECT_FALSE(Shown(group + "LocalToggle/Check"));
}

TEST_F(ResourceTestScene, StartSetsLocalModeAndFillsTheWorldPickerFromTheConfiguration) {
  EXPECT_EQ(VireSwitch::switchData().cloudService, 0) << "the test scene works in local mode";
  EXPECT_TRUE(WorldControl::check_lodLow_model);
  EXPECT_TRUE(ResourceManager::m_ShowRealWorld);
  ASSERT_TRUE(ResourceManager::m_GameConfig) << "the built-in configuration is read";
  const auto& worlds = ResourceManager::m_GameConfig->WorldInfos;
  // The test picks the second world further down, so the configuration must hold at least two.
  ASSERT_GE(worlds.size(), 2u);
  const std::string grid = std::string(kPanel) + "/InfoScrollView/Viewport/Content/Grid";
  EXPECT_TRUE(Shown(std::string(kPanel) + "/InfoScrollView"));
  EXPECT_FALSE(Shown(std::string(kPanel) + "/StartBtn"));
  auto& rows = UITestDriver::FindByPath(grid)->transform();
  // There is one row per world in the order of the configuration; the loop relies on this when it
  // compares row i with world i.
  ASSERT_EQ(rows.childCount(), static_cast<int>(worlds.size()));
  for (int i = 0; i < rows.childCount(); ++i) {
    SceneObject& row = rows.GetChild(i)->gameObject();
    EXPECT_EQ(
        row.transform().Find("InputField")->gameObject().GetComponent<platform::ui::InputField>()->text(),
        worlds[static_cast<std::size_t>(i)].name);
    // Before any click the mark is on row 0 alone.
    EXPECT_EQ(row.transform().Find("Button/Select")->gameObject().activeSelf(), i == 0) << "row " << i;
  }
  // The path search by this name lands on the second row, which is why index 1 is expected and the
  // mark moves from row 0 to row 1.
  ASSERT_TRUE(UITestDriver::ClickButton(grid + "/Row(Clone)/Button"));
  EXPECT_EQ(ResourceManager::m_DefaultWorldInfoIndex, 1);
  EXPECT_FALSE(rows.GetChild(0)->Find("Button/Select")->gameObject().activeSelf());
  EXPECT_TRUE(rows.GetChild(1)->Find("Button/Select")->gameObject().activeSelf());
  EXPECT_FALSE(ResourceManager::m_AutoCheckGPSCoverBox) << "a picked world switches GPS selection off";
}

// All three lines are logged before any file is read. The warning must be missing from both files,
// while the error and the info line each reach the file of their own type.
TEST_F(ResourceTestScene, AWarningLeavesNoFileEntryAndAnErrorGoesToTheErrorFile) {
  EngineLog::Global().LogWarning("a warning line");
  EngineLog::Global().LogError("an error line");
  EngineLog::Global().Log("an info line");
  EXPECT_EQ(FileText("error.txt").find("a warning line"), std::string::npos);
  EXPECT_EQ(FileText("log.txt").find("a warning line"), std::string::npos);
  const std::string errors = FileText("error.txt");
  // The time stamp varies from run to run, so only the fixed part after it is matched: the closing
  // bracket, the message and the start of the trace line. A match also proves the text is not
  // empty, which back() below needs.
  ASSERT_NE(errors.find(") ==> an error line\ntrace ==>"), std::string::npos) << errors;
  // With start position 0, rfind can match only at the very beginning, so this is a starts-with
  // test.
  EXPECT_EQ(errors.rfind("log (", 0), 0u) << "each entry opens with the time stamp";
  EXPECT_EQ(errors.back(), '\n');
  EXPECT_NE(FileText("log.txt").find(") ==> an info line\ntrace ==>"), std::string::npos);

  // The relays of this scene only log.
  StaticEventCall::AddMessageBoxMsg("box text");
  StaticEventCall::AddUIDebugMsg("debug text");
  // Exactly one line is expected; a count of two would mean the message was relayed twice.
  EXPECT_EQ(Logged("UIMessageBoxMsg: box text"), 1);
  EXPECT_EQ(Logged("UIDebugLogMsg: debug text"), 1);
}

TEST_F(ResourceTestScene, TheClearButtonEmptiesTheDownloadCacheAndTheLoaderProgressIsShown) {
  // The cache folder is asked for after the fixture has set the data path and loaded the scene, so
  // the file is planted where the button will clear.
  const std::filesystem::path cache = GlobalStatic::AssetCachesDir();
  std::filesystem::create_directories(cache / "Image");
  // The temporary stream closes at the end of this statement, so the file is fully on disk before
  // the button is clicked.
  std::ofstream(cache / "Image" / "0123456789abcdef") << "picture";
  ASSERT_TRUE(UITestDriver::ClickButton(std::string(kPanel) + "/ClearCacheBtn"));
  EXPECT_FALSE(std::filesystem::exists(cache / "Image" / "0123456789abcdef"))
      << "the whole download cache goes";

  ASSERT_TRUE(ResourceLoader::m_FrameLoadProgressCallBack) << "the panel shows the loader's progress";
  // The callback is called directly, so no download is needed. Whole numbers lose their decimals
  // in the label: 2.0 appears as "2", while 5.5 stays "5.5".
  ResourceLoader::m_FrameLoadProgressCallBack(2.0f, 5.5f, "bundles/a.bundle");
  EXPECT_EQ(TextAt(std::string(kPanel) + "/LoadingInfo"), "2 5.5 bundles/a.bundle");
}

// These helpers are static and depend on their arguments alone, so the test needs neither engine
// nor scene and can use a fixed time stamp to compare the whole entry.
TEST(ResourceTestLog, EntryForm) {
  EXPECT_EQ(ResourceTest::LogEntry("2026/01/01 08:00:00", "m", "t"),
            "log (2026/01/01 08:00:00) ==> m\ntrace ==>t\n");
  // A null name means that this log type is written to no file. The other names begin with a
  // slash, ready to be appended to a folder path.
  EXPECT_EQ(ResourceTest::LogFileOf(platform::engine::LogType::Warning), nullptr);
  EXPECT_STREQ(ResourceTest::LogFileOf(platform::engine::LogType::Exception), "/exception.txt");
  EXPECT_STREQ(ResourceTest::LogFileOf(platform::engine::LogType::Assert), "/assert.txt");
}

// --- The world test scene ---------------------------------------------------------------------------------

class WorldTestScene : public TestSceneFixture {};

// One message is sent through each relay and looked for at its far end, so a relay that was never
// installed, or leads elsewhere, fails here.
TEST_F(WorldTestScene, TheRelaysReachTheOverlayTheMessageBoxesAndTheClickDispatcherAndTheMainScreenOpens) {
  Load(TestScenes::kWorldTestScene);
  EXPECT_NE(UILobby::Instance(), nullptr);
  EXPECT_TRUE(UITestDriver::FindByPath("UILobby") != nullptr) << "the main screen is made";
  ASSERT_TRUE(ResourceManager::m_GameConfig) << "the configuration is read";

  StaticEventCall::AddUIDebugMsg("to the overlay");
  // The overlay's lines are read only after a frame has run, which gives the overlay its turn to
  // take up the message.
  engine_.RunFrame();
  ASSERT_NE(UIDebug::Instance(), nullptr);
  const auto& lines = UIDebug::Instance()->m_LogResults();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "to the overlay"), lines.end());

  // The switch has to be set before the message is sent, since the box is expected as soon as the
  // relay returns, with no frame in between.
  VireSwitch::switchData().vireMessageBoxLog = 1;  // boxes are drawn
  StaticEventCall::AddMessageBoxMsg("to a box");
  UIMessageBox* service = UIMessageBox::Instance();
  ASSERT_NE(service, nullptr);
  ASSERT_FALSE(service->m_NormalBoxPool.empty()) << "the relay opened a normal box";
  SceneObject& box = *service->m_NormalBoxPool[0];
  EXPECT_TRUE(box.activeSelf());
  EXPECT_EQ(box.transform().Find("Text")->gameObject().GetComponent<platform::ui::Text>()->text(),
            "to a box");

  ASSERT_TRUE(StaticEventCall::OnClickCall) << "the click relay is installed";
  StaticEventCall::OnClickCall("not a method", "", nullptr);  // ignored by the dispatcher, no failure
  // A picture-window click reaches the main screen through the dispatcher (a sign without a picture is
  // refused there, by name).
  auto sign = SceneObject::Create("bare_sign");
  // The new object has no sprite renderer, so the refusal logged with its name can come only from
  // a click that travelled the whole way with this sender.
  StaticEventCall::OnClickCall("picturewindow", "2", sign.get());
  EXPECT_TRUE(ErrorLogged("UILobby ShowPictureWindow error: no sprite renderer on \"bare_sign\""))
      << "the click relay leads to the dispatcher and the main screen";
}

// --- The cloud-service test panel -------------------------------------------------------------------------

class CloudServiceTestScene : public TestSceneFixture {
 protected:
  // The order matters: the service must run before its address is known, and the configuration,
  // environment and app config must be in place before Load, because the panel shows the service
  // address in a field as soon as it is up.
  void SetUp() override {
    TestSceneFixture::SetUp();
    service_.Start();
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->CloudServiceUrl = config->CloudServiceUrl2 = service_.baseUrl();
    ResourceManager::m_GameConfig = config;
    // These values come back in the request headers that the tests check: "host-app", "en" and
    // "key-1".
    Json scenario = {
        {"host", {{"environment", {{"appId", "host-app"}, {"lang", "en"}}}, {"apiKey", "key-1"}}}};
    host_ = std::make_unique<standins::host::HostApp>(standins::host::HostScenario::FromJson(scenario));
    host_->Start();
    auto activity = host_->Activity();
    AndroidBridge::SetAppEnvironment(activity->call("getAppEnvironment").asObject());
    AndroidBridge::SetAppConfig(activity->call("getAppConfig").asObject());
    Load(TestScenes::kCloudServiceTestScene);
  }
  void TearDown() override {
    host_->Stop();
    service_.Stop();
    TestSceneFixture::TearDown();
  }
  // Presses the button and waits for the request's reply in "Result".
  standins::cloud::kit::KitRequest PressAndWait(const std::string& button) {
    // Request count and shown text are both noted before the click, so a fast reply cannot slip in
    // between and be missed.
    const std::size_t before = service_.kit().requestCount();
    const std::string shown = TextAt("CloudServiceTester/Result");
    EXPECT_TRUE(UITestDriver::ClickButton("CloudServiceTester/" + button)) << button;
    // The count rises when the service receives the request, the text changes only when the reply
    // is shown, so both are awaited. A reply whose text equals the one already shown would never
    // satisfy this and would run into the time limit.
    EXPECT_TRUE(RunUntilTrue([&] {
      return service_.kit().requestCount() > before && TextAt("CloudServiceTester/Result") != shown;
    })) << "the reply of "
        << button << " reaches Result";
    // Buttons are pressed one at a time and each reply is awaited, so the newest recorded request
    // belongs to this press.
    return service_.kit().requests().back();
  }

  standins::cloud::business::BusinessService service_;
  std::unique_ptr<standins::host::HostApp> host_;
};

TEST_F(CloudServiceTestScene, TheFiveRequestsWithTheirPathsBodiesAndHeadersAsTheServiceSeesThem) {
  EXPECT_EQ(UITestDriver::FindByPath("CloudServiceTester/DEFAULT_QUOR_URL")
                ->GetComponent<platform::ui::InputField>()
                ->text(),
            service_.baseUrl());
  EXPECT_EQ(
      UITestDriver::FindByPath("CloudServiceTester/scene")->GetComponent<platform::ui::InputField>()->text(),
      CloudServiceApi::kInitialScene);
  ASSERT_TRUE(UITestDriver::TypeInto("CloudServiceTester/scene", "tester-scene", true));
  ASSERT_TRUE(UITestDriver::TypeInto("CloudServiceTester/appId", "typed-app", true));
  EXPECT_EQ(CloudServiceApi::appId, "typed-app") << "an edit writes the header value at once";

  // Bodies are compared as raw text, so key order and spacing count as well as the values.
  const std::string transferBody =
      R"({"requestUrl":"QUOR","service":"QUOR","serviceVersion":"v1.0.0","signature":"","payload":""})";
  struct Case {
    const char* button;
    std::string path;
    std::string body;
  };
  // The signature request carries three keys; transfer, draw and awards add an empty signature and
  // payload; the last one sends an empty object.
  const Case cases[] = {
      {"SignatureBtn", CloudServiceApi::kSignaturePath,
       R"({"requestUrl":"QUOR","service":"QUOR","serviceVersion":"v1.0.0"})"},
      {"TransferBtn", CloudServiceApi::kTransferPath, transferBody},
      {"DrawBtn", CloudServiceApi::kLotteryDrawPath, transferBody},
      {"awardsButton", "/lens/v1/business/award/user/awards", transferBody},
      {"invoveBtn", CloudServiceApi::kActivityInvolvePath, "{}"},
  };
  for (const Case& c : cases) {
    // Adds the button name to any failure in this round, since all five cases share the same
    // checks.
    SCOPED_TRACE(c.button);
    const auto request = PressAndWait(c.button);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.body, c.body) << "all values are JSON strings, keys in order";
    // A missing header turns into an empty string, so it fails the comparison with a readable
    // message.
    EXPECT_EQ(request.header("scene").value_or(""), "tester-scene") << "the edited scene reaches the service";
    EXPECT_EQ(request.header("appId").value_or(""), "host-app") << "the host's app id, not the edited text";
    EXPECT_EQ(request.header("lang").value_or(""), "en");
    EXPECT_EQ(request.header("Authorization").value_or(""), "key-1") << "no access token: the API key";
    // Absence is tested directly here, because a header sent with an empty value would be a
    // different result.
    EXPECT_FALSE(request.header("deviceId").has_value()) << "no device id";
  }
  const std::string result = TextAt("CloudServiceTester/Result");
  EXPECT_FALSE(result.empty()) << "the last reply is shown as it comes";
}

TEST_F(CloudServiceTestScene, AFailedRequestShowsTheClientsFailureText) {
  // The failure is tied to the signature path and must be set before the press. PressAndWait still
  // works, as the failure text also changes what Result shows.
  service_.kit().InjectFailure(CloudServiceApi::kSignaturePath, {.status = 503, .body = "busy"});
  PressAndWait("SignatureBtn");
  const std::string result = TextAt("CloudServiceTester/Result");
  EXPECT_NE(result.find("http error: "), std::string::npos) << result;
  EXPECT_NE(result.find("busy"), std::string::npos) << result;
}

// --- The CPU-limit panel ----------------------------------------------------------------------------------

class LimitCpuScene : public TestSceneFixture {
 protected:
  void SetUp() override {
    TestSceneFixture::SetUp();
    // The host takes its time from the engine's simulated clock, so both advance together frame by
    // frame. The captured engine_ belongs to the base class and therefore outlives host_.
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText("{}"),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    host_->Start();
    engine_.permissions().SetAuthorized(platform::engine::Permissions::FineLocation, true);
    Load(TestScenes::kLimitCpuTestScene);
    // The provider comes with the loaded scene, so it is fetched after Load and the pointer is
    // good only until that scene is unloaded.
    provider_ = Virelia::VxApi::VxApiProvider::Instance();
    ASSERT_NE(provider_, nullptr);
    provider_->startVxSniffer();
  }
  void TearDown() override {
    engine_.scenes().LoadScene(TestScenes::kWorldTestScene);  // unloads the provider while the host answers
    // As in Load, the scene change needs frames to take effect; stopping the host before them
    // would leave the provider to shut down without its partner. provider_ must not be used from
    // here on.
    engine_.RunFrames(2);
    host_->Stop();
    TestSceneFixture::TearDown();
  }
  // Each control sits under a parent named after its field, so "Big_Low" becomes
  // LimitCpu/Big_Low/Big_LowControl.
  void Type(const char* field, const char* text) {
    ASSERT_TRUE(
        UITestDriver::TypeInto(std::string("LimitCpu/") + field + "/" + field + "Control", text, true));
  }
  std::unique_ptr<standins::host::HostApp> host_;
  Virelia::VxApi::VxApiProvider* provider_ = nullptr;
};

// The four limits all differ, so two fields swapped on their way to the host would show up in the
// argument checks.
TEST_F(LimitCpuScene, StartSendsTheTypedLimitsAndStopReleasesThem) {
  Type("Middle_Low", "700000");
  Type("Middle_High", "800000");
  Type("Big_Low", "1200000");
  Type("Big_High", "1300000");
  ASSERT_TRUE(UITestDriver::ClickButton("LimitCpu/Start/StartControl"));
  const auto bind = host_->location().callsOf("startBind2FreqService");
  // Exactly one call is required, which also makes reading bind[0] valid.
  ASSERT_EQ(bind.size(), 1u);
  // The limits follow the first argument in the order middle low, middle high, big low, big high.
  EXPECT_EQ(bind[0].args.at(1).asInt(), 700000);
  EXPECT_EQ(bind[0].args.at(2).asInt(), 800000);
  EXPECT_EQ(bind[0].args.at(3).asInt(), 1200000);
  EXPECT_EQ(bind[0].args.at(4).asInt(), 1300000);
  ASSERT_TRUE(UITestDriver::ClickButton("LimitCpu/Stop/StopControl"));
  EXPECT_EQ(host_->location().callsOf("stopBind2FreqService").size(), 1u);
}

// Start reads the fields in order and stores each as it goes, and the request comes only after all
// four. With "12.5" in the third field, 700000 and 800000 are kept, while both big limits stay at
// their defaults even though 1300000 is valid.
TEST_F(LimitCpuScene, AFieldThatIsNoWholeNumberStopsStartThereAndNoLimitIsAsked) {
  Type("Middle_Low", "700000");
  Type("Middle_High", "800000");
  Type("Big_Low", "12.5");
  Type("Big_High", "1300000");
  ASSERT_TRUE(UITestDriver::ClickButton("LimitCpu/Start/StartControl"));
  EXPECT_TRUE(host_->location().callsOf("startBind2FreqService").empty()) << "no limit is requested";
  EXPECT_EQ(provider_->middle_low, 700000) << "the fields before the bad one are stored";
  EXPECT_EQ(provider_->middle_hight, 800000);
  EXPECT_EQ(provider_->big_low, Virelia::VxApi::VxApiProvider::kBigLow)
      << "the bad field and those after it are not";
  EXPECT_EQ(provider_->big_high, Virelia::VxApi::VxApiProvider::kBigHigh);
  // The host's call list covers the whole test, so the check after this second press shows that
  // neither press sent a request.
  Type("Big_Low", "");
  ASSERT_TRUE(UITestDriver::ClickButton("LimitCpu/Start/StartControl"));
  EXPECT_TRUE(host_->location().callsOf("startBind2FreqService").empty()) << "an empty field stops it too";
}

}  // namespace
}  // namespace uitest
