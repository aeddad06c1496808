#include "app/SimRunner.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "app/SimCloud.h"
#include "app/SimScenario.h"
#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "sdk/ARSession.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "session/VireSessionManager.h"
#include "session/VireSessionStatus.h"
#include "standins/host/HostApp.h"
#include "standins/host/HostScenario.h"
#include "standins/trevane/VxStandin.h"
#include "ui/UILobby.h"
#include "world/ResourceManager.h"

#if __has_include("session/TrevaneScenes.h")
#include "session/TrevaneScenes.h"
#define VESSA_SIM_HAS_SCENES 1
#else
#define VESSA_SIM_HAS_SCENES 0
#endif

namespace vessa::app {

namespace {

using Clock = std::chrono::steady_clock;
using platform::engine::Permissions;

// The runtime permissions the phone's one permission store holds for both the host app and the engine.
constexpr std::array<const char*, 6> kPermissions = {
    Permissions::Camera,         Permissions::Microphone,          Permissions::FineLocation,
    Permissions::CoarseLocation, Permissions::ExternalStorageRead, Permissions::ExternalStorageWrite};

// A fresh data folder for a run without --data; removed when the run ends.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-sim-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary data folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Host messages as the hub records them (on the sending thread), taken by the main thread after each frame.
class MessageInbox {
 public:
  void Push(const standins::host::HostMessage& m) {
    std::lock_guard lock(mutex_);
    messages_.push_back(m);
  }
  std::deque<standins::host::HostMessage> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
  }

 private:
  std::mutex mutex_;
  std::deque<standins::host::HostMessage> messages_;
};

// On the phone the host app and the engine read one permission store. The two stand-ins keep their own, so
// the app keeps them equal: what the scenario grants at start, the host's answers (host thread) and the
// user's scripted answers to the engine's own requests.
void ShareStartPermissions(const standins::host::HostScenario& scenario, platform::engine::Engine& engine,
                           standins::host::HostApp& host, double frameTime) {
  for (const auto& name : scenario.permissions.granted)
    engine.permissions().SetAuthorized(name, true);
  const int delayFrames = frameTime > 0 ? static_cast<int>(scenario.permissions.answerDelay / frameTime) : 0;
  for (const char* name : kPermissions) {
    const auto answer = scenario.permissions.answers.find(name);
    const bool grant =
        answer != scenario.permissions.answers.end() ? answer->second : scenario.permissions.defaultAnswer;
    engine.permissions().ScriptAnswer(
        name,
        grant ? platform::engine::PermissionAnswer::Granted : platform::engine::PermissionAnswer::Denied,
        delayFrames);
  }
  Permissions* permissions = &engine.permissions();
  host.SetPermissionListener([permissions](const std::string& name, bool granted) {
    if (granted) permissions->SetAuthorized(name, true);
  });
}

// Grants the engine answered since the last frame reach the host's store too.
void MirrorEngineGrants(platform::engine::Engine& engine, standins::host::HostApp& host) {
  for (const char* name : kPermissions)
    if (engine.permissions().HasUserAuthorizedPermission(name) && !host.permissions().isGranted(name))
      host.permissions().setGranted(name, true);
}

// The class-wide state of the system as a new app process starts with it, so that a second run in one
// process (the tests play several visits) does not inherit the first one's host link, session or settings.
void StartAsANewAppRun() {
  VireSwitch::Init();
  PreferenceManager::ResetStatics();
  ResourceManager::ResetStatics();
  VireSessionManager::ResetStatics();
  Virelia::Utility::VireConversion::ResetStatics();
  Virelia::Trevane::TrevaneDataProvider::ResetStatics();
  Virelia::Trevane::TrevaneSession::ResetStatics();
  VireCameraCom::ResetStatics();
  UILobby::ResetStatics();
  AndroidBridge::Reset();
  APITest::ResetStatics();
  OrvaneARInternal::ARSessionAdapter::ResetNotifyState();
  OrvaneARSDK::AndroidPermissionsRequest::Reset();
}

std::string StatusText(bool haveManager) {
  if (!haveManager) return "no session manager";
  return ToString(VireSessionManager::Instance()->SessionStatus());
}

}  // namespace

int SimRunner::Run(std::ostream& out, bool interactive) {
  SimReport report(out, interactive);
  summary_ = {};
  summary_.realtime = options_.realtime;
  summary_.scenario = options_.scenario.empty() ? SimCommandLine::DefaultScenarioPath() : options_.scenario;
  auto cannotStart = [&](const std::string& why) {
    report.Notice(why);
    summary_.exitStatus = 2;
    return 2;
  };

  // --- The visit ---
  SimScenario scenario;
  standins::host::HostScenario hostScenario;
  try {
    scenario = SimScenario::Load(summary_.scenario);
    hostScenario = standins::host::HostScenario::FromText(scenario.text);
  } catch (const std::exception& e) {
    return cannotStart(e.what());
  }
  summary_.site = scenario.siteName;
  summary_.readyBefore = scenario.readyBefore;

  // --- The data folder ---
  std::unique_ptr<TemporaryFolder> temporary;
  std::filesystem::path dataDir = options_.dataDir;
  try {
    if (dataDir.empty()) {
      temporary = std::make_unique<TemporaryFolder>();
      dataDir = temporary->path();
    } else {
      std::filesystem::create_directories(dataDir);
    }
  } catch (const std::exception& e) {
    return cannotStart(std::string("cannot use data folder ") + dataDir.string() + ": " + e.what());
  }

  StartAsANewAppRun();

  // --- The tracking engine: the visit's engine section, frames stepped at the app's frame time ---
  const double frameTime = platform::engine::EngineClock::kDefaultFrameTime;
  VxStandin_Reset();
  if (scenario.hasEngine && VxStandin_LoadScenarioJson(scenario.text.c_str()) != 0)
    return cannotStart(scenario.origin + ": " + VxStandin_LastError());
  VxStandin_SetStepSeconds(frameTime);

  // --- The cloud ---
  SimCloud cloud;
  try {
    cloud.Start(options_.cloudUrl, hostScenario.apiKey, hostScenario.account.token,
                std::string(VESSA_SOURCE_DIR) + "/assets/sim/content");
  } catch (const std::exception& e) {
    return cannotStart(std::string("cannot start the cloud stand-ins: ") + e.what());
  }
  summary_.cloudUrl = cloud.businessUrl();
  summary_.cloudEmbedded = cloud.embedded();

  // --- The engine and the host app on its clock ---
  platform::engine::EngineOptions engineOptions;
  engineOptions.frameTime = frameTime;
  if (options_.realtime) engineOptions.clockMode = platform::engine::ClockMode::Realtime;
  platform::engine::Engine engine(engineOptions);
  engine.log().SetEchoToStderr(options_.log);
  platform::engine::EngineLog::Global().SetEchoToStderr(options_.log);
  engine.resources().SetPersistentDataPath(dataDir);

  standins::host::HostApp host(std::move(hostScenario),
                               standins::host::HostAppOptions{[&engine] { return engine.clock().time(); }});
  MessageInbox inbox;
  host.AddMessageListener([&inbox](const standins::host::HostMessage& m) { inbox.Push(m); });
  try {
    host.Start();
  } catch (const std::exception& e) {
    return cannotStart(std::string("the host app cannot start: ") + e.what());
  }
  ShareStartPermissions(host.scenario(), engine, host, frameTime);

  report.Notice(fmt::format("playing {}{} for {:.3f} s, cloud {} ({})", scenario.origin,
                            scenario.siteName.empty() ? "" : " (" + scenario.siteName + ")",
                            scenario.duration, cloud.businessUrl(),
                            cloud.embedded() ? "embedded stand-in" : "outside service"));

  // --- The app's scenes ---
  std::string arSceneName;
#if VESSA_SIM_HAS_SCENES
  TrevaneScenes::Register(engine.scenes());
  engine.scenes().LoadScene(TrevaneScenes::kStartSceneName);
  arSceneName = TrevaneScenes::kArSceneName;
#else
  summary_.missingParts.push_back("the app's scenes (start scene and \"Trevane\"): session/TrevaneScenes.h");
  report.Notice("part not there yet: " + summary_.missingParts.back() + "; running frames without them");
#endif

  // --- The frames ---
  auto& lifecycle = engine.lifecycle();
  const auto start = Clock::now();
  std::chrono::duration<double, std::milli> busy{0};  // frame work, without the real-time pacing
  double maxFrameMs = 0;
  bool foregroundReported = false;
  bool everHadManager = false;
  double nextProgress = 0;
  const double progressEvery = interactive ? 0.5 : 5.0;  // scenario seconds between progress lines
  bool hostSettled = true;

  auto frame = [&] {
    if (!host.Sync()) {
      hostSettled = false;
      report.Notice("the host threads did not settle within their time-out");
    }
    const auto frameStart = Clock::now();
    engine.RunFrame();
    const std::chrono::duration<double, std::milli> cost = Clock::now() - frameStart;
    busy += cost;
    if (cost.count() > maxFrameMs) maxFrameMs = cost.count();
    cloud.Route();
    MirrorEngineGrants(engine, host);
    const auto frameNumber = engine.clock().frameCount();
    for (const auto& m : inbox.Take())
      report.HostMessage(frameNumber, m);
  };

  while (engine.clock().time() + 1e-9 < scenario.duration && !lifecycle.quitRequested() && hostSettled) {
    if (options_.realtime)
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<Clock::duration>(
                      std::chrono::duration<double>(engine.clock().frameCount() * frameTime)));
    frame();
    // The phone's first return to the foreground: once the AR scene (or, without the scenes, the first
    // frame) is there, so the components that open the host link and the session are alive to receive it.
    if (!foregroundReported &&
        (arSceneName.empty() || engine.scenes().GetSceneByName(arSceneName).IsValid())) {
      lifecycle.SimulatePause(false);
      foregroundReported = true;
    }
    const bool haveManager = VireSessionManager::Instance() != nullptr;
    everHadManager = everHadManager || haveManager;
    if (haveManager && !summary_.readyTime &&
        VireSessionManager::Instance()->SessionStatus() != VireSessionStatus::None) {
      summary_.readyTime = engine.clock().time();
      summary_.readyFrame = engine.clock().frameCount();
      report.Notice(fmt::format("Ready at {:.3f} s (frame {})", *summary_.readyTime, *summary_.readyFrame));
    }
    if (engine.clock().time() + 1e-9 >= nextProgress) {
      report.Progress(engine.clock().frameCount(), engine.clock().time(), scenario.duration,
                      StatusText(haveManager));
      nextProgress += progressEvery;
    }
  }
  // The host ends the app: the quit arrives with one more frame (OnApplicationQuit, settings saved).
  if (!lifecycle.quitRequested()) lifecycle.SimulateQuit();
  frame();

  summary_.frames = engine.clock().frameCount();
  summary_.seconds = engine.clock().time();
  summary_.meanFrameMs = summary_.frames > 0 ? busy.count() / static_cast<double>(summary_.frames) : 0.0;
  summary_.maxFrameMs = maxFrameMs;
  if (VESSA_SIM_HAS_SCENES && !everHadManager)
    summary_.missingParts.push_back("the session manager (VireSessionManager) in the \"Trevane\" scene");

  // --- Expectations ---
  summary_.expectationsChecked = summary_.missingParts.empty();
  if (summary_.expectationsChecked) {
    summary_.expectationFailures = host.CheckExpectations();
    if (scenario.readyBefore) {
      if (!summary_.readyTime)
        summary_.expectationFailures.push_back(
            fmt::format("Ready reached by {:.3f} s: never reached", *scenario.readyBefore));
      else if (*summary_.readyTime > *scenario.readyBefore + 1e-9)
        summary_.expectationFailures.push_back(fmt::format("Ready reached by {:.3f} s: reached at {:.3f} s",
                                                           *scenario.readyBefore, *summary_.readyTime));
    }
  }
  if (!hostSettled) summary_.expectationFailures.push_back("the host threads settle at every frame");
  if (lifecycle.exitCode() != 0)
    summary_.expectationFailures.push_back(fmt::format("the app quit with status {}", lifecycle.exitCode()));
  summary_.hostThreadFailures = host.HostThreadErrors();

  // --- Teardown: the session's native handles, the host threads, the servers ---
  OrvaneARSDK::ARSession::Stop();
  host.Stop();
  cloud.Stop();
  for (const auto& m : inbox.Take())
    report.HostMessage(summary_.frames, m);
  summary_.hostMessages = report.hostMessages();
  summary_.hostErrors = report.hostErrors();

  summary_.exitStatus = summary_.expectationFailures.empty() && summary_.hostThreadFailures.empty() ? 0 : 1;
  report.Summary(summary_);
  if (!options_.outDir.empty()) {
    std::string error;
    if (!SimReport::WriteJson(summary_, options_.outDir, error)) {
      report.Notice(error);
      summary_.exitStatus = 2;
      return 2;
    }
    report.Notice("summary written to " +
                  (std::filesystem::path(options_.outDir) / SimReport::kSummaryFile).string());
  }
  return summary_.exitStatus;
}

}  // namespace vessa::app
