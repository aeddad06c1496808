// The AR session driver: the foreground sequence against the tracking-engine and host stand-ins, the install
// request that is pending and retried at the next foreground, the start errors that quit the app, the
// messages of its error tables, pause and quit.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "AppSceneFixture.h"
#include "platform/engine/Input.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARFatalException.h"
#include "sdk/ARSessionStatus.h"
#include "sdk/ARUnSupportedConfigurationException.h"
#include "sdk/ARUnavailableConnectServerTimeOutException.h"
#include "sdk/ARUnavailableDeviceNotCompatibleException.h"
#include "sdk/ARUnavailableServiceApkTooOldException.h"
#include "sdk/ARUnavailableServiceNotInstalledException.h"
#include "sdk/ARUnavailableUserDeclinedInstallationException.h"
#include "sdk/ARUnavailableZelkNotCompatibleException.h"

namespace session_test {
namespace {

using OrvaneARSDK::ARSessionStatus;
using Virelia::Trevane::TrevaneSession;

template <class E>
std::exception_ptr Error() {
  return std::make_exception_ptr(E());
}

TEST(SessionDriverErrors, InitErrorsHaveTheirMessages) {
  using namespace OrvaneARSDK;
  const struct {
    std::exception_ptr error;
    const char* message;
  } cases[] = {
      {Error<ARUnavailableConnectServerTimeOutException>(), "Network is not available, retry later!"},
      {Error<ARUnavailableDeviceNotCompatibleException>(), "This Device does not support AR!"},
      {Error<ARUnavailableZelkNotCompatibleException>(), "This ZELK does not support AR!"},
      {Error<ARUnavailableUserDeclinedInstallationException>(), "User decline installation right now, quit"},
      // Not a start error of the device check or install request: it goes up to the foreground step.
      {Error<ARUnavailableServiceNotInstalledException>(), ""},
      {Error<ARFatalException>(), ""},
      {std::make_exception_ptr(std::runtime_error("x")), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrevaneSession::InitErrorMessage(c.error), c.message);
}

TEST(SessionDriverErrors, ConnectErrorsHaveTheirMessages) {
  using namespace OrvaneARSDK;
  const struct {
    std::exception_ptr error;
    const char* message;
  } cases[] = {
      {Error<ARCameraPermissionDeniedException>(), "This app require camera permission"},
      {Error<ARUnavailableDeviceNotCompatibleException>(), "This device does not support AR"},
      {Error<ARUnavailableServiceApkTooOldException>(), "This Trevane is too old, please update"},
      {Error<ARUnavailableServiceNotInstalledException>(),
       "This app depend on Trevane.apk, please install it"},
      {Error<ARUnSupportedConfigurationException>(),
       "This config is not supported on this device, exit now."},
      {Error<ARUnavailableConnectServerTimeOutException>(), ""},
      {Error<ARFatalException>(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrevaneSession::ConnectErrorMessage(c.error), c.message);
}

class SessionDriverTest : public AppSceneFixture {
 protected:
  TrevaneSession& Driver() { return *TrevaneSession::Instance(); }
};

TEST_F(SessionDriverTest, FirstForegroundOpensTheSessionAndAnnouncesIt) {
  StartApp(HostWith(""), "");
  EXPECT_TRUE(Driver().isSessionCreated);
  EXPECT_FALSE(Driver().isFirstConnect) << "the connection sequence runs once";
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING)
      << "opened at the foreground and updated by the driver in the same frame";
  EXPECT_TRUE(VireSessionManager::session_enabled) << "the session manager is told the session is enabled";
  EXPECT_EQ(engine_->screen().sleepTimeout(), platform::engine::SleepTimeout::NeverSleep);
  EXPECT_FALSE(engine_->lifecycle().quitRequested());
}

TEST_F(SessionDriverTest, InstallRequestedStopsAndIsRetriedAtTheNextForeground) {
  LoadApp(HostWith(""), R"({"engine": {"availability": {"install": ["requested", "installed"]}}})");
  Foreground();
  EXPECT_FALSE(Driver().isSessionCreated) << "nothing is created while the install request is pending";
  EXPECT_TRUE(Driver().isFirstConnect);
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  EXPECT_FALSE(VireSessionManager::session_enabled);
  RunFor(1);
  EXPECT_FALSE(engine_->lifecycle().quitRequested()) << "a pending install is not a start error";

  Background();
  Foreground();
  EXPECT_TRUE(Driver().isSessionCreated) << "the next foreground checks again and, installed, connects";
  EXPECT_TRUE(VireSessionManager::session_enabled);
  AppFrame();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
}

TEST_F(SessionDriverTest, UnsupportedDeviceQuitsHalfASecondLater) {
  LoadApp(HostWith(""), R"({"engine": {"availability": {"engines": 0}}})");
  Foreground();
  RunFor(0.4);
  EXPECT_FALSE(engine_->lifecycle().quitRequested()) << "the quit is scheduled 0.5 s ahead";
  RunFor(0.2);
  EXPECT_TRUE(engine_->lifecycle().quitRequested());
  EXPECT_EQ(Driver().errorMessage, "This device does not support Trevane. Exit.");
  EXPECT_TRUE(LoggedStartingWith("This device does not support Trevane. Exit.", LogType::Error));
  EXPECT_FALSE(Driver().isSessionCreated);
}

TEST_F(SessionDriverTest, RefusedCameraPermissionQuits) {
  LoadApp(
      R"({"host": {"permissions": {"answers": {"android.permission.CAMERA": false}, "answerDelay": 0.1}}})",
      "");
  Foreground();
  RunFor(1);
  EXPECT_TRUE(engine_->lifecycle().quitRequested());
  EXPECT_EQ(Driver().errorMessage, "This app require camera permission");
  EXPECT_FALSE(Driver().isSessionCreated);
}

TEST_F(SessionDriverTest, GrantedCameraPermissionAnswerConnects) {
  LoadApp(
      R"({"host": {"permissions": {"answers": {"android.permission.CAMERA": true}, "answerDelay": 0.1}}})",
      "");
  Foreground();
  EXPECT_FALSE(Driver().isSessionCreated) << "the session waits for the permission answer";
  RunFor(1);
  EXPECT_TRUE(Driver().isSessionCreated);
  EXPECT_TRUE(VireSessionManager::session_enabled);
  EXPECT_FALSE(engine_->lifecycle().quitRequested());
}

TEST_F(SessionDriverTest, BackKeyHeldSchedulesTheQuit) {
  StartApp(HostWith(""), "");
  engine_->input().QueueKeyDown(platform::engine::KeyCode::Escape);
  AppFrame();
  AppFrame();
  engine_->input().QueueKeyUp(platform::engine::KeyCode::Escape);
  AppFrame();
  EXPECT_FALSE(engine_->lifecycle().quitRequested());
  RunFor(0.6);
  EXPECT_TRUE(engine_->lifecycle().quitRequested()) << "holding the back key quits 0.5 s later";
}

TEST_F(SessionDriverTest, PauseAndQuit) {
  StartApp(HostWith(""), "");
  RunFor(0.5);
  Background();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::PAUSED);
  EXPECT_EQ(OrvaneARSDK::VireBackgroundRender::timeFirstGetTexture, "")
      << "pausing makes the next camera image the first after the resume";
  Foreground();
  AppFrame();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING) << "the session is created only once";
  engine_->lifecycle().RequestQuit();
  AppFrame();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  EXPECT_TRUE(Driver().isFirstConnect);
  EXPECT_FALSE(Driver().isSessionCreated);
}

TEST_F(SessionDriverTest, SessionSetEnabledFalseRegistersNothing) {
  StartApp(HostWith(""), "");
  Driver()._OnSessionSetEnabled(false);
  EXPECT_FALSE(VireSessionManager::session_enabled);
}

TEST_F(SessionDriverTest, OnlineIntrinsicsAreKeptWhole) {
  StartApp(HostWith(""), R"({"engine": {"onlineIntrinsicsEveryFrames": 2}})");
  RunFor(0.5);
  const auto intrinsics = TrevaneSession::onlineARCameraIntrinsics();
  EXPECT_FLOAT_EQ(intrinsics.ARFocalLength.x, 500.0f) << "the online-intrinsics notification is registered";
  EXPECT_EQ(intrinsics.ARImageDimensions[0], 640);
  EXPECT_EQ(intrinsics.ARDistortion.size(), 5u);
}

}  // namespace
}  // namespace session_test
