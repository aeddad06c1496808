// Fixture of the localisation tests that run the whole app: the app scene (AppSceneFixture) with the cloud
// business service and the positioning stand-in on 127.0.0.1, the configuration pointed at them, the
// persistent data folder in a fresh temporary folder, automatic scans off, and helpers that bring the app to
// Ready and run frames until an answer has been handled.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "AppSceneFixture.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/VireLog.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/WorkerPool.h"
#include "platform/io/HttpClient.h"
#include "session/LODVPSPredetecionProvider.h"
#include "session/QUORSemanticProvider.h"
#include "session/QuorApi.h"
#include "session/QuorParam.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/positioning/PositioningService.h"
#include "world/WorldControl.h"

namespace session_test {

// A GPS fix every 0.2 s (good at the default accuracy) and outdoor indoor-location readings (environment
// 1). The reading at 2 s counts 11 fixes and 4 readings, enough for Ready even when the GPS is weak.
inline std::string GoodLocationMembers(double accuracy = 5, int env = 1) {
  std::string indoor;
  for (const char* t : {"0", "0.2", "0.4", "2.0"})
    indoor += std::string(indoor.empty() ? "" : ", ") + R"({"t": )" + t + R"(, "env": )" +
              std::to_string(env) + R"(, "envConfidence": 90})";
  return R"("gps": {"tracks": [{"every": 0.2, "accuracy": )" + std::to_string(accuracy) +
         R"(, "until": 600, "points": [{"t": 0, "latitude": 31.2304, "longitude": 121.4737, "altitude": 4}]}]},
         "indoor": [)" +
         indoor + "]";
}

// A walk towards a tall facade 80 m ahead, the camera pitched up 12 degrees, with 30 SLAM points on the
// facade: a frame the pre-detection and the semantic pre-check let through.
inline std::string FacadeWalk() {
  std::string points;
  for (int i = 0; i < 30; ++i)
    points += std::string(i ? ", " : "") + R"({"appearFrame": 1, "position": [)" + std::to_string(i - 15) +
              R"(, 2, -80]})";
  return R"({"engine": {"trajectory": [
      {"t": 0, "position": [351200, 3456780, 5.6], "yawDeg": 0, "pitchDeg": 12},
      {"t": 20, "position": [351200, 3456790, 5.6], "yawDeg": 0, "pitchDeg": 12}],
    "trackables": {"points": [)" +
         points + R"(]},
    "scene": {"groundZ": 4.0, "buildings": [{"from": [351000, 3456860], "to": [351400, 3456860], "height": 120}]}}})";
}

class VpsAppFixture : public AppSceneFixture {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override {
    AppSceneFixture::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("vessa_vps_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    engine_->resources().SetPersistentDataPath(folder_);
    VireSwitch::switchData().autoVpsScan = 0;
    VireSwitch::switchData().vpsPredetection = 0;  // tests that want a pre-check choose it
    business_.Start();
    UsePositioningScenario("");
  }

  // The positioning stand-in answering from the ground truth of `engineScenario` ("" for the default
  // visit); call before the app starts when the engine plays another scenario.
  void UsePositioningScenario(const std::string& engineScenario) {
    if (positioning_) positioning_->StopDirect();
    positioning_ = std::make_unique<standins::cloud::positioning::PositioningService>(
        engineScenario.empty()
            ? standin::trevane::TrevaneScenario::Default()
            : standins::cloud::positioning::PositioningService::ScenarioFromJson(engineScenario));
    positioning_->Attach(business_);
    positioning_->StartDirect();
  }

  void TearDown() override {
    AppSceneFixture::TearDown();
    business_.Stop();
    positioning_->StopDirect();
    AppStatics::ResetAll();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The pre-detection library's model file in the persistent data folder (its init fails without it).
  void InstallPredetectionModel() {
    std::filesystem::create_directories(folder_ / "LODVPSPredetection/Model");
    std::ofstream(folder_ / "LODVPSPredetection/Model/lodvps_prepro.om") << "model";
  }

  static std::string GoodLocation(double accuracy = 5, int env = 1) {
    return GoodLocationMembers(accuracy, env);
  }

  // The configuration read at creation, pointed at the stand-ins (the business service for the cloud path,
  // the positioning stand-in's direct door for the multipart path).
  void UseStandIns() {
    auto config = ResourceManager::m_GameConfig
                      ? std::make_shared<ResourceManager::GameConfig>(*ResourceManager::m_GameConfig)
                      : std::make_shared<ResourceManager::GameConfig>();
    config->CloudServiceUrl = business_.baseUrl();
    config->CloudServiceUrl2 = business_.baseUrl();
    config->QuorServices = {{"stand-in", positioning_->directUrl(), false, "vps-test"}};
    ResourceManager::m_GameConfig = config;
  }

  // Loads the app (engine scenario "" keeps the stand-in's default visit), points it at the stand-ins,
  // brings it to the foreground and runs it until Ready (at most `seconds` of simulated time).
  void StartToReady(const std::string& hostMembers, const std::string& engine = "", double seconds = 4) {
    LoadApp(HostWith(hostMembers), engine);
    UseStandIns();
    Foreground();
    const double end = engine_->clock().time() + seconds;
    while (Manager().SessionStatus() != VireSessionStatus::Ready && engine_->clock().time() < end)
      AppFrame();
    ASSERT_EQ(Manager().SessionStatus(), VireSessionStatus::Ready) << "the scripted visit reaches Ready";
  }

  // Frames until `done` holds. Before each frame the run waits for the work off the main thread to end (see
  // Settle), so the simulated clock does not run ahead of it however loaded the machine is. Gives up after
  // 120 s of real time: only a guard against a hang, generous because a whole-app frame under the thread
  // sanitizer costs many times what it does in an optimised build.
  bool RunUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      Settle();
      AppFrame();
    }
    return true;
  }

  // Waits until no loopback request is undecided, no engine worker job is queued or running and no semantic
  // check is computing: on the phone each of these takes a moment of the visit's time, here it would take as
  // many frames as the machine is slow. A wait is bounded by 5 s of real time; a request still undecided then
  // is waiting on purpose (a scripted delay or time-out) and is not waited for again until it ends.
  void Settle() {
    const auto begin = std::chrono::steady_clock::now();
    while (true) {
      const bool http = platform::io::HttpClient::PendingInProcess() > 0;
      const bool workers = engine_->workers().queued() > 0 || engine_->workers().running() > 0;
      const QUORSemanticProvider* semantic = QUORSemanticProvider::Instance();
      const bool checking = semantic != nullptr && semantic->checking();
      if (!http) requestWaitedOut_ = false;
      if (!workers && !checking && (!http || requestWaitedOut_)) return;
      if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(5)) {
        requestWaitedOut_ = http;
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  // Log lines (type Log) that start with `prefix`, in order, with the prefix cut off.
  std::vector<std::string> LinesAfter(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : Logged(LogType::Log))
      if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
  }
  std::vector<std::string> Notices() const { return LinesAfter("VireSessionManager notice: "); }

  std::size_t RequestsTo(const std::string& path) {
    std::size_t count = 0;
    for (const auto& request : business_.kit().requests())
      if (request.path == path) ++count;
    return count;
  }

  std::string FileText(const std::string& name) const {
    std::ifstream in(folder_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The host messages of one method with their scenario times (seconds).
  std::vector<std::pair<double, std::string>> Timed(const std::string& method) const {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& m : host_->MessagesOf(method))
      out.emplace_back(m.time, m.args.empty() ? std::string() : m.args.at(0).valueText());
    return out;
  }

  std::filesystem::path folder_;
  standins::cloud::business::BusinessService business_{
      standins::cloud::business::BusinessServiceOptions{"", {}, 2}};
  std::unique_ptr<standins::cloud::positioning::PositioningService> positioning_;
  bool requestWaitedOut_ = false;  // Settle waited its bound for the request(s) still undecided
};

// The app fixture with the session's test log lines switched on, for tests that read what was logged.
class LoggedVpsAppFixture : public VpsAppFixture {
 protected:
  void SetUp() override {
    VpsAppFixture::SetUp();
    VireLog::m_testLogSwitch = true;
  }
  void TearDown() override {
    VireLog::m_testLogSwitch = false;
    VpsAppFixture::TearDown();
  }
};

}  // namespace session_test
