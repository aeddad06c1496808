// Fixture of the app-start and session-manager tests: the whole app as it starts on the phone — the start
// scene and the AR scene "Trevane" built from the component registry, the host stand-in on the engine's
// simulated clock, the tracking-engine stand-in on a scripted scenario — stepped frame by frame. The session
// driver itself opens and updates the AR session (unlike the data-provider tests, which drive ARSession by
// hand).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/SceneManager.h"
#include "session/TrevaneScenes.h"
#include "session/VireBackgroundRender.h"
#include "session/VireSessionManager.h"
#include "ui/UILobby.h"

namespace session_test {

class AppSceneFixture : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    // The session manager sets the log facade from the logging switch; these tests read log lines.
    VireSwitch::switchData().vireLog = 1;
    // A small screen: the camera image is converted to RGBA on the CPU every frame, and these tests look at
    // behaviour, not pixels.
    engine_->screen().SetResolution(360, 640);
  }

  // A host scenario with the camera permission granted and the given extra "host" members (JSON text
  // without braces, e.g. R"("gps": {...})").
  static std::string HostWith(const std::string& members) {
    std::string host = R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]})";
    if (!members.empty()) host += ", " + members;
    return host + "}}";
  }

  // Starts the host and (when given) the engine scenario, grants the fine-location permission, registers the
  // scenes and loads the start scene; returns once the AR scene is loaded (before the first foreground).
  void LoadApp(const std::string& hostScenario, const std::string& engineScenario,
               bool grantLocation = true) {
    StartHost(hostScenario);
    if (!engineScenario.empty()) LoadEngineScenario(engineScenario);
    if (grantLocation)
      engine_->permissions().SetAuthorized(platform::engine::Permissions::FineLocation, true);
    TrevaneScenes::Register(engine_->scenes());
    engine_->scenes().LoadScene(TrevaneScenes::kStartSceneName);
    for (int i = 0; i < 10 && VireSessionManager::Instance() == nullptr; ++i)
      AppFrame();
    ASSERT_NE(VireSessionManager::Instance(), nullptr) << "the AR scene must be loaded by the start scene";
  }

  // LoadApp, then the app's first activation (reported as a return to the foreground).
  void StartApp(const std::string& hostScenario, const std::string& engineScenario) {
    LoadApp(hostScenario, engineScenario);
    Foreground();
  }

  void Foreground() {
    engine_->lifecycle().SimulatePause(false);
    AppFrame();
  }
  void Background() {
    engine_->lifecycle().SimulatePause(true);
    AppFrame();
  }

  // One app frame: the host threads deliver what is due, then the engine runs the frame.
  void AppFrame() {
    ASSERT_TRUE(host_->Sync()) << "the host threads must settle";
    engine_->RunFrame();
  }
  // Frames until `seconds` of simulated time have passed.
  void RunFor(double seconds) {
    const double end = engine_->clock().time() + seconds;
    while (engine_->clock().time() < end - 1e-9)
      AppFrame();
  }

  VireSessionManager& Manager() { return *VireSessionManager::Instance(); }

  // The ids of "fireErrors" in the order the host received them.
  std::vector<int> HostErrors() const {
    std::vector<int> ids;
    for (const auto& m : host_->MessagesOf("fireErrors"))
      ids.push_back(m.args.at(0).asInt());
    return ids;
  }
  int Count(const std::vector<int>& ids, int id) const {
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
  }
};

}  // namespace session_test
