// The sample session driver against the tracking-engine and host stand-ins: the foreground sequence, the
// pending install retried at the next foreground, the start errors that show a red label and quit 0.5 s
// later, the mesh check on the accepted items, pause, resume and quit, the callbacks' values; and the
// toast's 1.5 s.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/GuiLabels.h"
#include "platform/ui/Text.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARFatalException.h"
#include "sdk/ARFrame.h"
#include "sdk/ARUnSupportedConfigurationException.h"
#include "sdk/ARUnavailableConnectServerTimeOutException.h"
#include "sdk/ARUnavailableDeviceNotCompatibleException.h"
#include "sdk/ARUnavailableServiceApkTooOldException.h"
#include "sdk/ARUnavailableServiceNotInstalledException.h"
#include "sdk/ARUnavailableUserDeclinedInstallationException.h"
#include "sdk/ARUnavailableZelkNotCompatibleException.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "sdk/samples/scenes/SessionComponent.h"
#include "sdk/samples/scenes/Toast.h"
#include "tests/sdk/SampleSceneFixture.h"

namespace sdk_test {
namespace {

using Common::SessionComponent;
using platform::engine::Handle;
using platform::engine::SceneObject;

// Wraps a default-constructed E in an exception_ptr, so errors of unrelated types fit one field of
// the case table. The concrete type survives inside the pointer and comes out again when it is
// rethrown.
template <class E>
std::exception_ptr Error() {
  return std::make_exception_ptr(E());
}

TEST(SampleSessionErrors, StartErrorsHaveTheirTexts) {
  using namespace OrvaneARSDK;
  // Each row names the message function to call, because the text depends on the step as well as
  // on the error. A server timeout has a text during install but gives "" during connect, and an
  // incompatible device is worded differently in the two steps.
  const struct {
    const char* step;
    std::string (*table)(const std::exception_ptr&);
    std::exception_ptr error;
    const char* message;
  } cases[] = {
      {"install", &SessionComponent::InitErrorMessage, Error<ARUnavailableConnectServerTimeOutException>(),
       "Network is not available, retry later!"},
      {"install", &SessionComponent::InitErrorMessage, Error<ARUnavailableDeviceNotCompatibleException>(),
       "This Device does not support AR!"},
      {"install", &SessionComponent::InitErrorMessage, Error<ARUnavailableZelkNotCompatibleException>(),
       "This ZELK does not support AR!"},
      {"install", &SessionComponent::InitErrorMessage,
       Error<ARUnavailableUserDeclinedInstallationException>(), "User decline installation right now, quit"},
      {"install", &SessionComponent::InitErrorMessage, Error<ARUnavailableServiceNotInstalledException>(),
       ""},
      {"install", &SessionComponent::InitErrorMessage, Error<ARFatalException>(), ""},
      {"connect", &SessionComponent::ConnectErrorMessage, Error<ARCameraPermissionDeniedException>(),
       "This app require camera permission"},
      {"connect", &SessionComponent::ConnectErrorMessage, Error<ARUnavailableDeviceNotCompatibleException>(),
       "This device does not support AR"},
      {"connect", &SessionComponent::ConnectErrorMessage, Error<ARUnavailableServiceApkTooOldException>(),
       "This Trevane is too old, please update"},
      {"connect", &SessionComponent::ConnectErrorMessage, Error<ARUnavailableServiceNotInstalledException>(),
       "This app depend on Trevane.apk, please install it"},
      {"connect", &SessionComponent::ConnectErrorMessage, Error<ARUnSupportedConfigurationException>(),
       "This config is not supported on this device, exit now."},
      {"connect", &SessionComponent::ConnectErrorMessage, Error<ARUnavailableConnectServerTimeOutException>(),
       ""},
      {"connect", &SessionComponent::ConnectErrorMessage, std::make_exception_ptr(std::runtime_error("x")),
       ""},
  };
  // The step name is streamed into the failure text, since one error type can appear under both
  // steps and the message alone would not tell which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(c.table(c.error), c.message) << c.step << " error table (\"\": the error propagates)";
}

class SampleSessionTest : public SampleSceneFixture {
 protected:
  // The driver on the scene's object "ARSession" with `config` (none: no configuration set in the scene).
  SessionComponent& AddDriver(std::shared_ptr<OrvaneARSDK::ARConfigBase> config) {
    auto& driver = SceneObject::Create("ARSession")->AddComponent<SessionComponent>();
    // Config is set only after AddComponent has returned, so work done while the component is
    // being added cannot see it. It has to be in place before the first Foreground, which starts
    // the session from it.
    driver.Config = std::move(config);
    return driver;
  }

  // A new host app with this scenario (the permission class answers on its own thread).
  void RestartHost(const std::string& json) {
    // The old host is stopped and the permission class reset before the replacement is built, so
    // no request or answer of the first host carries over into the new scenario.
    host_->Stop();
    OrvaneARSDK::AndroidPermissionsRequest::Reset();
    // The time is passed as a function that reads clock_ on each call, not as a value, so the new
    // host sees later changes of the fixture's clock.
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText(json),
        standins::host::HostAppOptions{[this] { return clock_; }, std::chrono::milliseconds(5000)});
    host_->Start();
  }

  // One app frame: the host follows the engine's clock and delivers what is due, then the engine frame runs
  // (the driver runs the task queue and the session update itself).
  void AppFrame() {
    // The host is moved first so that an answer due by now, such as a permission result, is
    // delivered before the driver's update in the same frame.
    AdvanceHostTo(engine_->clock().time());
    engine_->RunFrame();
  }
  void RunFor(double seconds) {
    const double end = engine_->clock().time() + seconds;
    // The small tolerance absorbs rounding in the summed frame times. If the clock stood at
    // 0.1999999999999 for an end of 0.2, a plain comparison would run one frame too many.
    while (engine_->clock().time() < end - 1e-9)
      AppFrame();
  }
  // The lifecycle change is followed by one frame, so a test can check the driver's reaction
  // directly after the call. That frame also counts towards the simulated time.
  void Foreground() {
    engine_->lifecycle().SimulatePause(false);
    AppFrame();
  }
  void Background() {
    engine_->lifecycle().SimulatePause(true);
    AppFrame();
  }

  // The driver's error label of the last frame.
  const platform::render::GuiLabel* ErrorLabel() const {
    // The driver's label is recognised by its font size of 45, so another label of that size drawn
    // earlier would be taken instead. The pointer refers into the shared label list, so fetch it
    // again after running a frame.
    for (const auto& label : platform::render::GuiLabels::labels())
      if (label.fontSize == 45) return &label;
    return nullptr;
  }
  bool QuitRequested() { return engine_->lifecycle().quitRequested(); }
};

TEST_F(SampleSessionTest, ForegroundOpensAndDrivesTheSession) {
  auto config = std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>();
  // The flag is switched on here so that its copy in the static isEnableMask can be told from a
  // driver that never read the configuration.
  config->EnableMask = true;
  SessionComponent& driver = AddDriver(config);
  EXPECT_EQ(engine_->screen().sleepTimeout(), platform::engine::SleepTimeout::NeverSleep)
      << "the screen never dims while the driver lives";
  Foreground();
  EXPECT_TRUE(driver.isSessionCreated);
  EXPECT_FALSE(driver.isFirstConnect) << "connect and callbacks run once";
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING) << "opened and updated in the same frame";
  EXPECT_TRUE(SessionComponent::isEnableMask) << "the configuration's mask flag is copied";
  // AppFrame does not update the session itself, so a later timestamp after the next frame proves
  // that the driver did.
  const int64_t before = OrvaneARSDK::ARFrame::GetTimestampNs();
  AppFrame();
  EXPECT_GT(OrvaneARSDK::ARFrame::GetTimestampNs(), before) << "every frame updates the session";
  const auto* label = ErrorLabel();
  ASSERT_NE(label, nullptr) << "the error label is drawn every frame";
  EXPECT_EQ(label->text, "");
  EXPECT_FALSE(QuitRequested());
}

TEST_F(SampleSessionTest, CallbacksKeepTheSlamStateAndTheImageWidth) {
  LoadEngineScenario(
      R"({"engine": {"onlineIntrinsicsEveryFrames": 2, "reasons": [{"t": 0.1, "reason": "FAST_MOTION"}]}})");
  AddDriver(std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>());
  // These starting values double as the "nothing received yet" marks of the wait loop below. They
  // are static, so the test depends on the class-wide reset in the fixture's SetUp.
  EXPECT_EQ(SessionComponent::width, 10);
  EXPECT_EQ(SessionComponent::flag, 1);
  Foreground();
  // Half a second passes the motion event at 0.1 s and many two-frame intrinsics intervals. The
  // wait loop that follows gives up after 5000 sleeps of 1 ms, so a lost event fails the
  // expectations and does not hang the test.
  RunFor(0.5);
  // The events come on the engine's notify thread: wait (generously) until both were received.
  for (int i = 0; i < 5000 && (SessionComponent::width == 10 || SessionComponent::flag == 1); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(SessionComponent::width, 640) << "the online intrinsics' image width is kept";
  EXPECT_EQ(SessionComponent::flag, 3) << "the last SLAM state received is kept";
}

TEST_F(SampleSessionTest, InstallRequestStopsTheSequenceUntilTheNextForeground) {
  // The install answers are used in order: the first foreground gets "requested" and the second
  // gets "installed".
  LoadEngineScenario(R"({"engine": {"availability": {"install": ["requested", "installed"]}}})");
  SessionComponent& driver = AddDriver(std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>());
  Foreground();
  EXPECT_TRUE(driver.installRequested);
  EXPECT_FALSE(driver.isSessionCreated) << "nothing is created while the install is pending";
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  // One second is twice the 0.5 s quit delay, so a pending install wrongly handled as a start
  // error would have requested the quit by now.
  RunFor(1);
  EXPECT_FALSE(QuitRequested()) << "a pending install is no start error";
  Background();
  Foreground();
  EXPECT_TRUE(driver.isSessionCreated) << "the next foreground asks again and connects";
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
}

// One way for the start to fail. The field created tells how far the sequence got: it is false
// when the error comes before the session exists, and true for the mesh check, which needs a
// created session to look at the accepted items.
struct FatalStartCase {
  const char* name;
  const char* engineScenario;
  const char* host;  // "" keeps the camera granted
  bool meshWanted;
  const char* message;
  bool created;
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
const FatalStartCase kFatalStartCases[] = {
    {"NoTrackingEngineOnTheDevice", R"({"engine": {"availability": {"engines": 0}}})", "", false,
     "This device does not support Trevane. Exit.", false},
    {"CameraPermissionRefused", "{}",
     R"({"host": {"permissions": {"answers": {"android.permission.CAMERA": false}, "answerDelay": 0.1}}})",
     false, "This app require camera permission", false},
    // The default capabilities accept depth but not the mesh: the mesh asked for cannot be served.
    {"MeshAskedForButNotAccepted", "{}", "", true, "This config is not supported on this device, exit now.",
     true},
};

class SampleSessionFatalTest : public SampleSessionTest,
                               public ::testing::WithParamInterface<FatalStartCase> {};

TEST_P(SampleSessionFatalTest, ShowsTheLabelAndQuitsHalfASecondLater) {
  const FatalStartCase& c = GetParam();
  // The engine scenario, and the host where the case has one, are replaced before the driver is
  // added, so its first foreground already meets the failing conditions.
  LoadEngineScenario(c.engineScenario);
  // Tests the first character of the text, not the pointer, so "" leaves the fixture's host
  // running.
  if (*c.host) RestartHost(c.host);
  auto config = std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>();
  config->EnableMesh = c.meshWanted;
  SessionComponent& driver = AddDriver(config);
  Foreground();
  // The refused permission is answered after 0.1 s, so 0.2 s is long enough for the error to
  // appear and still short of the 0.5 s quit delay. The later 0.4 s brings the total to 0.6 s,
  // which together with the frame run by Foreground covers both an immediate error and the delayed
  // refusal.
  RunFor(0.2);
  EXPECT_EQ(driver.errorMessage, c.message);
  EXPECT_FALSE(QuitRequested()) << "the quit comes 0.5 s after the error";
  ASSERT_NE(ErrorLabel(), nullptr);
  EXPECT_EQ(ErrorLabel()->text, c.message) << "the error is shown as the label";
  EXPECT_EQ(ErrorLabel()->color, platform::engine::Color(1, 0, 0, 1)) << "in red";
  // The position is derived from the current screen height: on a screen 1920 pixels high the
  // label's rectangle has y = 1820.
  EXPECT_EQ(ErrorLabel()->rect.y, engine_->screen().height() - 100.0f);
  EXPECT_EQ(driver.isSessionCreated, c.created);
  EXPECT_FALSE(driver.installRequested) << "no install is requested on these paths";
  RunFor(0.4);
  EXPECT_TRUE(QuitRequested());
}

INSTANTIATE_TEST_SUITE_P(StartErrors, SampleSessionFatalTest, ::testing::ValuesIn(kFatalStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SampleSessionTest, PauseResumeAndQuit) {
  SessionComponent& driver = AddDriver(std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>());
  Foreground();
  RunFor(0.2);
  Background();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::PAUSED);
  Foreground();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING) << "resumed, not created again";
  // The quit is only requested here; the frame after it lets the driver stop the session. The two
  // flags then return to their starting values, so a new start would connect and register the
  // callbacks again.
  engine_->lifecycle().RequestQuit();
  AppFrame();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  EXPECT_TRUE(driver.isFirstConnect);
  EXPECT_FALSE(driver.isSessionCreated);
}

TEST_F(SampleSessionTest, HoldingTheBackKeyQuitsHalfASecondLater) {
  AddDriver(std::make_shared<OrvaneARSDK::ARWorldTrackingConfig>());
  Foreground();
  engine_->input().QueueKeyDown(platform::engine::KeyCode::Escape);
  AppFrame();
  // The key is released after one frame, well before the delay ends, so the quit must go on
  // without the key being held. The checks fall at about 0.3 s and 0.6 s, on either side of 0.5 s.
  engine_->input().QueueKeyUp(platform::engine::KeyCode::Escape);
  AppFrame();
  RunFor(0.3);
  EXPECT_FALSE(QuitRequested());
  RunFor(0.3);
  EXPECT_TRUE(QuitRequested());
}

class ToastTest : public SampleSceneFixture {
 protected:
  // Builds the panel with its image and text children first and adds the Toast last, so the whole
  // tree exists when the component arrives. The handles are kept so that tests can look at the
  // three objects separately.
  Common::Toast& MakeToast() {
    panel_ = SceneObject::Create("Toast");
    Handle<SceneObject> image = SceneObject::Create("Image");
    image->transform().SetParent(&panel_->transform(), false);
    Handle<SceneObject> text = SceneObject::Create("Text");
    text->transform().SetParent(&panel_->transform(), false);
    text->AddComponent<platform::ui::Text>();
    image_ = image;
    text_ = text;
    return panel_->AddComponent<Common::Toast>();
  }
  // activeSelf is an object's own flag and does not follow its parent, so the three are checked
  // one by one. Shown and Hidden are not opposites: with only some of the objects active, both
  // return false.
  bool Shown() const { return panel_->activeSelf() && image_->activeSelf() && text_->activeSelf(); }
  bool Hidden() const { return !panel_->activeSelf() && !image_->activeSelf() && !text_->activeSelf(); }
  void RunFor(double seconds) {
    const double end = engine_->clock().time() + seconds;
    while (engine_->clock().time() < end - 1e-9)
      engine_->RunFrame();
  }

  Handle<SceneObject> panel_, image_, text_;
};

TEST_F(ToastTest, MessageShowsForOneAndAHalfSeconds) {
  Common::Toast& toast = MakeToast();
  // The toast hides its panel when it starts, so this frame must run before ShowToast; otherwise
  // that start would come after the message and hide it.
  engine_->RunFrame();
  EXPECT_FALSE(panel_->activeSelf()) << "the panel is hidden once the toast starts";
  toast.ShowToast("saved");
  EXPECT_TRUE(Shown());
  EXPECT_EQ(text_->GetComponent<platform::ui::Text>()->text(), "saved");
  // The checks fall at 1.4 s and 1.6 s, close on both sides of the 1.5 s limit, with room for
  // frame-sized steps.
  RunFor(1.4);
  EXPECT_TRUE(Shown());
  RunFor(0.2);
  EXPECT_TRUE(Hidden()) << "panel, image and text go after 1.5 s";
}

TEST_F(ToastTest, ANewMessageRestartsTheTime) {
  Common::Toast& toast = MakeToast();
  engine_->RunFrame();
  toast.ShowToast("one");
  RunFor(1.0);
  // The first message would expire at 1.5 s. The second one, shown at 1.0 s, moves the end to 2.5
  // s, so the toast is still up at 2.0 s and gone at 2.6 s. A first timer left running would fail
  // the middle check.
  toast.ShowToast("two");
  RunFor(1.0);
  EXPECT_TRUE(Shown()) << "2 s after the first message, 1 s after the second";
  EXPECT_EQ(text_->GetComponent<platform::ui::Text>()->text(), "two");
  RunFor(0.6);
  EXPECT_TRUE(Hidden()) << "hidden 1.5 s after the second";
}

}  // namespace
}  // namespace sdk_test
