#include "app/SimRunner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/SimActivity.h"
#include "app/SimAlignment.h"
#include "app/SimCloud.h"
#include "app/SimContent.h"
#include "app/SimNavigation.h"
#include "app/SimObservers.h"
#include "app/SimOutcomeExpectations.h"
#include "app/SimRequests.h"
#include "app/SimScenario.h"
#include "app/SimSvg.h"
#include "app/SimTraffic.h"
#include "app/SimWallClock.h"
#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/WorkerPool.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpTap.h"
#include "platform/render/ExternalTextureRegistry.h"
#include "sdk/ARSession.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/AndroidPermissionsRequest.h"
#include "session/AngleYawJudger.h"
#include "session/AutoVpsScanCom.h"
#include "session/LODVPSPredetecionProvider.h"
#include "session/QUORSemanticProvider.h"
#include "session/QuorApi.h"
#include "session/TrevaneCoupling.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneScenes.h"
#include "session/TrevaneSession.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "session/VireSessionManager.h"
#include "session/VireSessionStatus.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/positioning/PositioningService.h"
#include "standins/host/HostApp.h"
#include "standins/host/HostScenario.h"
#include "standins/trevane/VxStandin.h"
#include "standins/vision/VxVisionStandin.h"
#include "ui/AppStatics.h"
#include "ui/TakePhoto.h"
#include "ui/UIDebug.h"
#include "ui/UILobby.h"

namespace vessa::app {

namespace {

// A phone's frame at 30 frames a second: a frame over it is reported with its cause.
constexpr double kPhoneFrameMs = 33.0;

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

// Every "{contentUrl}" in the text arguments of the host's commands becomes the content server's address.
void ReplaceContentUrl(standins::host::HostScenario& scenario, const std::string& contentUrl) {
  static const std::string kPlaceholder = "{contentUrl}";
  for (auto& command : scenario.commands)
    for (auto& arg : command.args) {
      if (!arg.is_string()) continue;
      std::string text = arg.get<std::string>();
      for (auto at = text.find(kPlaceholder); at != std::string::npos;
           at = text.find(kPlaceholder, at + contentUrl.size()))
        text.replace(at, kPlaceholder.size(), contentUrl);
      arg = text;
    }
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
  AppStatics::ResetAll();
}

// What the yaw judge and the coupling component counted of the turns that asked for a new localisation;
// none when neither is in the scene.
std::optional<SimYawRelocalisations> GatherYawRelocalisations() {
  const auto* judge = platform::engine::EngineObject::FindObjectOfType<AngleYawJudger>(true);
  const auto* coupling =
      platform::engine::EngineObject::FindObjectOfType<Virelia::Trevane::TrevaneCoupling>(true);
  if (judge == nullptr && coupling == nullptr) return std::nullopt;
  SimYawRelocalisations yaw;
  if (judge != nullptr) yaw.outOfBounds = judge->m_OutOfBoundaryTimes;
  if (coupling != nullptr) yaw.requests = coupling->m_YawRequestTimes;
  return yaw;
}

std::string StatusText(bool haveManager) {
  if (!haveManager) return "no session manager";
  return ToString(VireSessionManager::Instance()->SessionStatus());
}

double SteadySeconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

struct SimRunner::Visit {
  Visit(SimReport& report, bool interactive) : report(report), progressEvery(interactive ? 0.5 : 5.0) {}
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

  // The visit's scenario time: the engine's clock, plus the time the app spent with its frames stopped: a
  // paused phone runs no frames (its engine's time stands still), while the host and the cloud live on.
  double Now() { return engine->clock().time() + stoppedSeconds; }
  platform::engine::AppLifecycle& lifecycle() { return engine->lifecycle(); }
  SimMoment Moment() { return SimMoment{*engine, *host, Now(), engine->clock().frameCount(), dataDir}; }
  // The observer of type T, or nullptr.
  template <class T>
  T* Observer() {
    for (auto& o : observers)
      if (auto* t = dynamic_cast<T*>(o.get())) return t;
    return nullptr;
  }

  SimReport& report;

  // --- The visit as its file describes it ---
  SimScenario scenario;
  standins::host::HostScenario hostScenario;  // moved into the host app at start-up
  SimOutcomeExpectations outcomes;
  // What the visit watches (SimObservers): each part of it, and its section of the summary.
  std::vector<std::unique_ptr<SimObserver>> observers;
  // The HTTP the system exchanges, as it sees it (the process's HTTP tap while the visit runs).
  std::shared_ptr<SimTraffic> traffic = std::make_shared<SimTraffic>();

  // --- The data folder ---
  std::unique_ptr<TemporaryFolder> temporary;
  std::filesystem::path dataDir;

  // --- The outside world and the app, in the order they start ---
  const double frameTime = platform::engine::EngineClock::kDefaultFrameTime;
  SimCloud cloud;
  std::int64_t stoppedTicks = 0;
  double stoppedSeconds = 0;
  std::optional<platform::engine::Engine> engine;
  std::optional<standins::host::HostApp> host;
  MessageInbox inbox;
  std::string arSceneName;

  // --- The frames ---
  Clock::time_point start;
  std::chrono::duration<double, std::milli> busy{0};  // frame work, without the real-time pacing
  double maxFrameMs = 0;
  std::vector<double> frameCosts;    // ms, per frame: the system's own work
  std::vector<double> standInCosts;  // ms, per frame: the stand-ins' own work on the main thread
  std::int64_t longestFrame = 0;
  double longestFrameTime = 0;
  std::string longestFrameCause;
  std::vector<SimSummary::LongFrame> longFrames;
  std::int64_t localisationFrames = 0;
  std::optional<SimSummary::LongFrame> longestLocalisationFrame;
  bool foregroundReported = false;  // also: the AR scene was there
  bool everHadManager = false;
  VireSessionStatus lastStatus = VireSessionStatus::None;
  double nextProgress = 0;
  const double progressEvery;  // scenario seconds between progress lines
  bool hostSettled = true;

  // The phone's local clock on the visit's time.
  std::optional<SimWallClock::Scope> wallClock;
  // The business-service client the visit's clock was given to (a new app run makes a new one).
  platform::engine::Handle<CloudServiceApi> clockGiven;

  // What the run measures after each frame: the virtual-world camera against ground truth while it is
  // shown at Tracking, the engine's drift, the coupling records it accepted and the path once a second.
  SimErrorAccumulator alignment;
  SimErrorAccumulator drift;
  std::int64_t couplingsSeen = 0;
  double nextPathPoint = 0;
  SimVec3 slamOriginPosition{};
  SimQuat slamOriginRotation{0, 0, 0, 1};

  // The waiting between frames (Settle): for worker jobs and the tracking engine's notify events.
  bool waitForWorkers = false;
  struct InFlight {
    Clock::time_point since;  // real time the request was first seen in flight
    double at = 0;            // scenario time then
    bool told = false;
  };
  std::optional<InFlight> inFlight;

  // The scripted lifecycle (PlayLifecycle).
  bool quitScripted = false;
  bool paused = false;
  std::size_t nextPause = 0;
};

int SimRunner::Run(std::ostream& out, bool interactive, std::ostream& errors) {
  SimReport report(out, interactive, errors);
  summary_ = {};
  summary_.realtime = options_.realtime;
  summary_.scenario = options_.scenario.empty() ? SimCommandLine::DefaultScenarioPath() : options_.scenario;
  Visit visit(report, interactive);
  if (!StartUp(visit)) return summary_.exitStatus;
  PlayFrames(visit);
  EndVisit(visit);
  GatherSummary(visit);
  CheckExpectations(visit);
  TearDown(visit);
  const int status = WriteOutputs(visit);
  report.ExitStatus(status);
  return status;
}

// --- Start-up ---

bool SimRunner::CannotStart(Visit& visit, const std::string& why) {
  visit.report.Refusal(why);
  summary_.exitStatus = 2;
  return false;
}

bool SimRunner::StartUp(Visit& visit) {
  return ReadScenario(visit) && PrepareFolders(visit) && BringUpWorld(visit);
}

bool SimRunner::ReadScenario(Visit& visit) {
  SimScenario& scenario = visit.scenario;
  try {
    scenario = SimScenario::Load(summary_.scenario);
  } catch (const std::exception& e) {
    return CannotStart(visit, e.what());
  }
  // A file that declares nothing would play the stand-ins' defaults and check nothing: no visit to pass.
  if (std::all_of(scenario.document.begin(), scenario.document.end(),
                  [](const SimScenario::Json& section) { return section.is_object() && section.empty(); }))
    return CannotStart(visit, scenario.origin +
                                  ": an empty scenario: it declares no visit to play and no expectation to "
                                  "check (standins/README.md describes the sections of a visit)");
  try {
    // The document read once: a large file is not parsed again.
    visit.hostScenario = standins::host::HostScenario::FromJson(scenario.document);
  } catch (const std::exception& e) {
    // "scenario host.commands[0].method: ..." names the key; the file goes in front of it.
    std::string what = e.what();
    if (what.rfind("scenario ", 0) == 0) what.erase(0, 9);
    return CannotStart(visit, scenario.origin + ": " + what);
  }
  try {
    visit.outcomes = SimOutcomeExpectations::Read(scenario.document, scenario.origin);
    visit.observers = SimObservers::Make(scenario);
  } catch (const std::exception& e) {
    return CannotStart(visit, e.what());
  }
  summary_.site = scenario.siteName;
  summary_.readyBefore = scenario.readyBefore;
  summary_.trackingBefore = scenario.trackingBefore;
  summary_.coupling = options_.coupling;
  return true;
}

bool SimRunner::PrepareFolders(Visit& visit) {
  // Where the summary goes: found unwritable before the visit, not after it.
  if (!options_.outDir.empty()) {
    std::string error;
    if (!SimReport::CheckWritable(options_.outDir, error)) return CannotStart(visit, "--out: " + error);
  }
  // The data folder.
  visit.dataDir = options_.dataDir;
  try {
    if (visit.dataDir.empty()) {
      visit.temporary = std::make_unique<TemporaryFolder>();
      visit.dataDir = visit.temporary->path();
      summary_.dataTemporary = true;
      if (options_.frameData)
        visit.report.Notice(
            "--frame-data without --data: the capture file is written in the run's temporary "
            "data folder " +
            visit.dataDir.string() + ", which is removed as the run ends");
    } else {
      std::filesystem::create_directories(visit.dataDir);
      // A user's relative folder is taken from where vessa-sim started; the phone's folders (data, shared
      // storage below it) are absolute, and the system joins them into paths and file addresses.
      visit.dataDir = std::filesystem::absolute(visit.dataDir).lexically_normal();
    }
  } catch (const std::exception& e) {
    return CannotStart(visit,
                       std::string("cannot use data folder ") + visit.dataDir.string() + ": " + e.what());
  }
  return true;
}

bool SimRunner::BringUpWorld(Visit& visit) {
  const SimScenario& scenario = visit.scenario;
  const double frameTime = visit.frameTime;
  StartAsANewAppRun();
  // The comparison run: cloud poses align the view but are never fed back into tracking.
  if (!options_.coupling) VireSwitch::switchData().vpsCoupling = 0;
  // --frame-data: the debug overlay keeps every frame and answer and writes them at quit.
  PreferenceManager::m_SaveFrameData = options_.frameData;
  summary_.frameCapture = options_.frameData;
  // --log shows the system's own log lines too (they are off unless the logging switch is on).
  if (options_.log) VireSwitch::switchData().vireLog = 1;

  // --- The tracking engine: the visit's engine section, frames stepped at the app's frame time ---
  VxStandin_Reset();
  if (scenario.hasEngine && VxStandin_LoadScenarioJson(scenario.text.c_str()) != 0)
    return CannotStart(visit, scenario.origin + ": " + VxStandin_LastError());
  VxStandin_SetStepSeconds(frameTime);
  // As fast as it can, the engine's notify events (an ask for a pose, online intrinsics) reach the app
  // between frames, released by Settle: an event raised during a frame lands before the next one.
  VxStandin_HoldNotifyEvents(options_.realtime ? 0 : 1);

  // --- The cloud ---
  SimCloud& cloud = visit.cloud;
  // The sample site's content, once the build has made it; else the main job's own folder.
  const std::filesystem::path siteRoot = std::filesystem::path(VESSA_BINARY_DIR) / "site";
  const bool haveSite = std::filesystem::exists(siteRoot / "site.stamp");
  const std::filesystem::path contentRoot =
      haveSite ? siteRoot : std::filesystem::path(VESSA_SOURCE_DIR) / "assets/sim/content";
  try {
    cloud.Start(options_.cloudUrl, visit.hostScenario.apiKey, visit.hostScenario.account.token,
                contentRoot.string(), scenario.text, scenario.positioning, scenario.routeAnswers,
                options_.contentPort);
    // The positioning stand-in reads the frame a picture shows from its mark: frames come at this step.
    if (cloud.positioning()) cloud.positioning()->SetFrameSeconds(frameTime);
    if (haveSite && cloud.embedded())
      cloud.business()->ServeSite(siteRoot / "resources.json", cloud.contentUrl());
    if (haveSite && cloud.embedded() && std::filesystem::exists(siteRoot / "pois.json"))
      cloud.business()->ServePois(siteRoot / "pois.json", cloud.contentUrl());
    if (cloud.embedded()) SimActivity::Apply(scenario.activity, *cloud.business());
    // Host commands name the content server as "{contentUrl}" (its port is chosen when it starts).
    ReplaceContentUrl(visit.hostScenario, cloud.contentUrl());
  } catch (const std::exception& e) {
    // A port the user chose is the user's to change: named by its option.
    const std::string what = e.what();
    if (what.rfind("--content-port", 0) == 0) return CannotStart(visit, what);
    return CannotStart(visit, "cannot start the cloud stand-ins: " + what);
  }
  summary_.cloudUrl = cloud.businessUrl();
  summary_.cloudEmbedded = cloud.embedded();

  // --- The engine and the host app on the visit's clock ---
  platform::engine::EngineOptions engineOptions;
  engineOptions.frameTime = frameTime;
  if (options_.realtime) engineOptions.clockMode = platform::engine::ClockMode::Realtime;
  platform::engine::Engine& engine = visit.engine.emplace(engineOptions);
  // Each long frame is reported with the callback that took most of it, on the frame cost's split: the
  // stand-ins' own work inside a callback is no more the callback's than the frame's.
  engine.SetCallbackTiming(true, &SimRunner::StandInSeconds);
  // On real time the engine does not count the time its frames were stopped, as on the phone.
  if (options_.realtime)
    engine.clock().SetRealTimeSource([&visit] { return SteadySeconds() - visit.stoppedSeconds; });
  engine.log().SetEchoToStderr(options_.log);
  platform::engine::EngineLog::Global().SetEchoToStderr(options_.log);
  engine.resources().SetPersistentDataPath(visit.dataDir);
  // The phone's shared storage, where photos are saved, lies in the run's data folder.
  TakePhoto::SetPhotoStorageRoot((visit.dataDir / "storage").string());
  if (scenario.screenWidth && scenario.screenHeight)
    engine.screen().SetResolution(*scenario.screenWidth, *scenario.screenHeight);

  standins::host::HostApp& host = visit.host.emplace(
      std::move(visit.hostScenario), standins::host::HostAppOptions{[&visit] { return visit.Now(); }});
  MessageInbox& inbox = visit.inbox;
  host.AddMessageListener([&inbox](const standins::host::HostMessage& m) { inbox.Push(m); });
  try {
    host.Start();
  } catch (const std::exception& e) {
    return CannotStart(visit, scenario.origin + ": the host app cannot start: " + e.what());
  }
  ShareStartPermissions(host.scenario(), engine, host, frameTime);

  visit.report.Notice(fmt::format("playing {}{} for {:.3f} s, cloud {} ({})", scenario.origin,
                                  scenario.siteName.empty() ? "" : " (" + scenario.siteName + ")",
                                  scenario.duration, cloud.businessUrl(),
                                  cloud.embedded() ? "embedded stand-in" : "outside service"));

  // --- The app's scenes ---
  TrevaneScenes::Register(engine.scenes());
  engine.scenes().LoadScene(TrevaneScenes::kStartSceneName);
  visit.arSceneName = TrevaneScenes::kArSceneName;

  // --- Ready for the frames ---
  // The time of day the app reads follows the visit: the scenario's start instant in its zone.
  visit.wallClock.emplace(
      std::make_shared<SimWallClock>(host.scenario().site.startUtcMillis, scenario.utcOffsetMinutes));
  visit.start = Clock::now();
  // From here on the system's HTTP is seen as it goes.
  platform::io::HttpTap::Install(visit.traffic);
  const SimMoment now = visit.Moment();
  for (auto& observer : visit.observers)
    observer->Begin(now);
  VxStandin_GetSlamOrigin(visit.slamOriginPosition.data(), visit.slamOriginRotation.data());
  visit.waitForWorkers = !options_.realtime;
  return true;
}

// --- The frame loop ---

void SimRunner::PlayFrames(Visit& visit) {
  while (visit.hostSettled && !ScenarioFault(visit)) {
    PlayLifecycle(visit);
    if (visit.lifecycle().quitRequested() || visit.Now() + 1e-9 >= visit.scenario.duration) break;
    Step(visit);
  }
}

bool SimRunner::ScenarioFault(Visit& visit) {
  if (!summary_.scenarioFault.empty()) return true;
  for (const auto& observer : visit.observers)
    if (std::string fault = observer->ScenarioError(); !fault.empty()) {
      summary_.scenarioFault = std::move(fault);
      visit.report.Refusal(summary_.scenarioFault + "; the visit stops here");
      return true;
    }
  return false;
}

void SimRunner::Step(Visit& visit) {
  platform::engine::Engine& engine = *visit.engine;
  SimReport& report = visit.report;
  Pace(visit);
  Frame(visit);
  // The phone's first return to the foreground: once the AR scene is there, so the components that open
  // the host link and the session are alive to receive it.
  if (!visit.foregroundReported && engine.scenes().GetSceneByName(visit.arSceneName).IsValid()) {
    visit.lifecycle().SimulatePause(false);
    visit.foregroundReported = true;
  }
  const bool haveManager = VireSessionManager::Instance() != nullptr;
  visit.everHadManager = visit.everHadManager || haveManager;
  const VireSessionStatus status =
      haveManager ? VireSessionManager::Instance()->SessionStatus() : VireSessionStatus::None;
  if (haveManager && status != visit.lastStatus) {
    summary_.statusChanges.push_back({visit.Now(), engine.clock().frameCount(), ToString(status)});
    visit.lastStatus = status;
  }
  if (haveManager && !summary_.readyTime && status != VireSessionStatus::None) {
    summary_.readyTime = visit.Now();
    summary_.readyFrame = engine.clock().frameCount();
    report.Notice(fmt::format("Ready at {:.3f} s (frame {})", *summary_.readyTime, *summary_.readyFrame));
  }
  if (haveManager && !summary_.trackingTime && status == VireSessionStatus::Tracking) {
    summary_.trackingTime = visit.Now();
    summary_.trackingFrame = engine.clock().frameCount();
    report.Notice(
        fmt::format("Tracking at {:.3f} s (frame {})", *summary_.trackingTime, *summary_.trackingFrame));
  }
  Measure(visit, status == VireSessionStatus::Tracking);
  Progress(visit, StatusText(haveManager));
}

// Seconds the main thread has spent in the stand-ins' own work: the tracking stand-in's
// (VxStandin_GetCallingThreadSeconds), waiting for its camera texture, and the vision stand-ins'
// (segmentation, the occlusion library, pre-detection and 2D detection, which a phone runs on its AI
// accelerator).
double SimRunner::StandInSeconds() {
  return VxStandin_GetCallingThreadSeconds() +
         platform::render::ExternalTextureRegistry::ThreadPromiseWaitSeconds() +
         VxVisionStandin_GetCallingThreadSeconds();
}

void SimRunner::Frame(Visit& visit) {
  platform::engine::Engine& engine = *visit.engine;
  SyncHost(visit);
  if (visit.wallClock)
    visit.wallClock->clock().SetScenarioSeconds(visit.Now() + (options_.realtime ? 0.0 : visit.frameTime));
  const auto frameStart = Clock::now();
  const double standInBefore = StandInSeconds();
  const int localisationsBefore = QuorApi::m_VpsRequestCount;
  engine.RunFrame();
  // The frame's cost is the system's: the stand-ins' own work on this thread (the tracking stand-in's
  // pictures drawn on first read, its frame production, the camera texture waited for; the vision
  // stand-ins' models) is counted apart.
  const std::chrono::duration<double, std::milli> standIn{(StandInSeconds() - standInBefore) * 1000.0};
  const std::chrono::duration<double, std::milli> cost = Clock::now() - frameStart - standIn;
  visit.standInCosts.push_back(standIn.count());
  visit.busy += cost;
  visit.frameCosts.push_back(cost.count());
  const bool longFrame = cost.count() > kPhoneFrameMs;
  const bool localisationFrame = QuorApi::m_VpsRequestCount != localisationsBefore;
  if (localisationFrame) ++visit.localisationFrames;
  const bool longestLocalisation = localisationFrame && (!visit.longestLocalisationFrame ||
                                                         cost.count() > visit.longestLocalisationFrame->ms);
  if (longFrame || cost.count() > visit.maxFrameMs || longestLocalisation) {
    const auto& engineCause = engine.lastFrameCause();
    const std::string cause =
        (localisationFrame ? "a localisation request: the HD camera image and its JPEG; "
                           : (engine.clock().frameCount() <= 1 ? "the first frame: the scenes load; " : "")) +
        (engineCause.what.empty() ? std::string("frame work")
                                  : fmt::format("{} {:.1f} ms", engineCause.what, engineCause.milliseconds));
    if (longestLocalisation)
      visit.longestLocalisationFrame =
          SimSummary::LongFrame{engine.clock().frameCount(), visit.Now(), cost.count(), cause};
    if (longFrame)
      visit.longFrames.push_back({engine.clock().frameCount(), visit.Now(), cost.count(), cause});
    if (cost.count() > visit.maxFrameMs) {
      visit.maxFrameMs = cost.count();
      visit.longestFrame = engine.clock().frameCount();
      visit.longestFrameTime = visit.Now();
      visit.longestFrameCause = cause;
    }
  }
  visit.cloud.Route();
  MirrorEngineGrants(engine, *visit.host);
  GiveClock(visit);
  Settle(visit);
  Observe(visit, true);
}

void SimRunner::Observe(Visit& visit, bool frameRan) {
  const SimMoment now = visit.Moment();
  for (const SimTraffic::Event& event : visit.traffic->Take(now.t, now.frame)) {
    const SimExchange& exchange = visit.traffic->exchanges()[event.index];
    if (!event.answer && SimRequests::IsLocalisation(SimRequests::KindOf(exchange)))
      summary_.localisations.push_back({now.t, now.frame});
    for (auto& observer : visit.observers)
      event.answer ? observer->Answered(now, exchange) : observer->Sent(now, exchange);
  }
  for (const auto& m : visit.inbox.Take()) {
    visit.report.HostMessage(now.frame, m);
    for (auto& observer : visit.observers)
      observer->HostMessage(now, m);
  }
  if (!frameRan) return;
  for (auto& observer : visit.observers)
    observer->Frame(now);
}

// The signature age of the business-service client runs on the visit's clock: a fast visit ages its
// signatures as the phone would, and the stopped time of a pause counts, as on a phone's monotonic clock.
// The client is the system's to make; it is given the clock after the frame that made it, before any
// signature it fetches can have come back.
void SimRunner::GiveClock(Visit& visit) {
  if (visit.clockGiven) return;
  auto* api = platform::engine::EngineObject::FindObjectOfType<CloudServiceApi>(true);
  if (api == nullptr) return;
  api->SetMonotonicClock([&visit] { return visit.Now(); });
  visit.clockGiven = api;
}

// On real time each frame (or stopped frame time) starts at its time; as fast as it can, at once.
void SimRunner::Pace(Visit& visit) {
  if (!options_.realtime) return;
  std::this_thread::sleep_until(
      visit.start +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
          static_cast<double>(visit.engine->clock().frameCount() + visit.stoppedTicks) * visit.frameTime)));
}

// On the simulated clock frames run as fast as they can, so work off the main thread (HTTP requests to
// the stand-ins, worker jobs such as the pre-detection) would take as many frames as the machine is slow.
// Between frames the run waits for that work to end, so each of it takes the same scenario time on any
// machine: its answer is there at the next frame.
// - Worker jobs are our own CPU work: one that does not end within kSettleLimit ends the waiting for
//   worker jobs for the rest of the run. The limit is generous so that a loaded sanitizer build, whose
//   stand-in answers can take seconds, still plays the visit frame for frame.
// - An HTTP request still in flight after kSettleLimit is waiting on a service that takes real time (an
//   outside service, a scripted delay). The simulated clock must not run ahead of it: from then on frames
//   run only as fast as the real time since the request went out, so its answer, or the time-out the HTTP
//   layer measures in real time, lands at the scenario time it would on the phone.
void SimRunner::Settle(Visit& visit) {
  constexpr auto kSettleLimit = std::chrono::seconds(5);
  if (options_.realtime) return;
  platform::engine::Engine& engine = *visit.engine;
  auto& inFlight = visit.inFlight;
  const auto begin = Clock::now();
  while (true) {
    VxStandin_ReleaseNotifyEvents();
    const bool http = platform::io::HttpClient::PendingInProcess() > 0;
    // Our own CPU work off the main thread: worker jobs, and the tracking engine's notify events the frame
    // raised (an ask for a pose after a tracking loss reaches the app on the engine's notify thread).
    const bool workers =
        visit.waitForWorkers && (engine.workers().queued() > 0 || engine.workers().running() > 0 ||
                                 VxStandin_GetPendingNotifyEventCount() > 0);
    if (!http) inFlight.reset();
    if (!http && !workers) return;
    const auto realNow = Clock::now();
    if (workers && realNow - begin >= kSettleLimit) {
      visit.waitForWorkers = false;
      VxStandin_HoldNotifyEvents(0);
      visit.report.Notice(
          "worker jobs or engine events did not end within 5 s; the following frames do not wait for them");
      continue;
    }
    if (http && !workers) {
      if (!inFlight) inFlight = Visit::InFlight{realNow, visit.Now()};
      const std::chrono::duration<double> waited = realNow - inFlight->since;
      if (waited >= kSettleLimit) {
        if (!inFlight->told) {
          visit.report.Notice(
              fmt::format("a request sent at {:.3f} s is still in flight after 5 s: the simulated "
                          "clock follows real time until it ends",
                          inFlight->at));
          inFlight->told = true;
        }
        // The next frame may run once the real time since the request covers its scenario time.
        if (waited.count() + 1e-9 >= visit.Now() + visit.frameTime - inFlight->at) return;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void SimRunner::SyncHost(Visit& visit) {
  if (!visit.host->Sync()) {
    visit.hostSettled = false;
    visit.report.Notice("the host threads did not settle within their time-out");
  }
}

void SimRunner::Progress(Visit& visit, const std::string& status) {
  if (visit.Now() + 1e-9 < visit.nextProgress) return;
  visit.report.Progress(visit.engine->clock().frameCount(), visit.Now(), visit.scenario.duration, status);
  visit.nextProgress += visit.progressEvery;
}

// --- The scripted events ---

bool SimRunner::QuitDue(Visit& visit) const {
  return visit.scenario.quitAt && !visit.quitScripted && visit.Now() + 1e-9 >= *visit.scenario.quitAt;
}

// The host's side of the lifecycle, as the scenario scripts it, played before the frame that follows the
// time it is due (as the host's commands are).
void SimRunner::PlayLifecycle(Visit& visit) {
  SimReport& report = visit.report;
  const SimScenario& scenario = visit.scenario;
  auto& lifecycle = visit.lifecycle();
  if (QuitDue(visit)) {
    visit.quitScripted = true;
    summary_.quit = SimQuit{visit.Now(), false, true};
    report.Notice(fmt::format("the host quits the app at {:.3f} s", visit.Now()));
    lifecycle.SimulateQuit();
    return;
  }
  if (visit.paused && visit.Now() + 1e-9 >= scenario.pauses[visit.nextPause - 1].to) {
    visit.paused = false;
    report.Notice(fmt::format("the host brings the app back to the foreground at {:.3f} s", visit.Now()));
    lifecycle.SimulatePause(false);
  }
  // A pause due before the app's first foreground starts with it.
  if (visit.paused || !visit.foregroundReported || visit.nextPause >= scenario.pauses.size() ||
      visit.Now() + 1e-9 < scenario.pauses[visit.nextPause].from)
    return;
  const SimPause& pause = scenario.pauses[visit.nextPause++];
  visit.paused = true;
  report.Notice(fmt::format("the host sends the app to the background at {:.3f} s until {:.3f} s (frames {})",
                            visit.Now(), pause.to, pause.framesRun ? "running" : "stopped"));
  lifecycle.SimulatePause(true);
  if (pause.framesRun) return;
  // The pause arrives with one more frame; then the app runs none until it is back, while the host and
  // the cloud go on at the frame rate.
  Step(visit);
  while (visit.Now() + 1e-9 < pause.to && visit.Now() + 1e-9 < scenario.duration && !QuitDue(visit) &&
         visit.hostSettled && !lifecycle.quitRequested()) {
    Pace(visit);
    ++visit.stoppedTicks;
    visit.stoppedSeconds = static_cast<double>(visit.stoppedTicks) * visit.frameTime;
    SyncHost(visit);
    Observe(visit, false);
    Progress(visit, "paused, no frames");
  }
  if (visit.Now() + 1e-9 >= pause.to) {
    visit.paused = false;
    report.Notice(fmt::format("the host brings the app back to the foreground at {:.3f} s", visit.Now()));
    lifecycle.SimulatePause(false);
  }
}

// --- Measurement ---

void SimRunner::Measure(Visit& visit, bool tracking) {
  VxStandinFrameTruth truth{};
  if (VxStandin_GetLastFrameTruth(&truth) != 0) return;
  const double t = truth.scenarioSeconds;
  const SimVec3 truthPosition{truth.utmPosition[0], truth.utmPosition[1], truth.utmPosition[2]};
  const SimUtmCamera truthCamera = SimAlignment::FromGroundTruth(
      truthPosition,
      {truth.utmRotation[0], truth.utmRotation[1], truth.utmRotation[2], truth.utmRotation[3]});
  SimErrorSample slamError;
  slamError.t = t;
  slamError.positionMetres =
      std::hypot(truth.driftPosition[0], truth.driftPosition[1], truth.driftPosition[2]);
  slamError.yawDeg = std::abs(truth.driftYawDeg);
  visit.drift.Add(slamError);

  std::optional<SimUtmCamera> seen;
  VireCameraCom* camera = VireCameraCom::Instance();
  if (tracking && camera != nullptr && camera->gameObject().activeInHierarchy()) {
    const auto& transform = camera->transform();
    const auto p = transform.position();
    const auto f = transform.forward();
    seen = SimAlignment::FromScene({p.x, p.y, p.z}, {f.x, f.y, f.z}, SimAlignment::SystemSiteOffset().offset);
    visit.alignment.Add(SimAlignment::Compare(t, *seen, truthCamera));
  }
  if (t + 1e-9 >= visit.nextPathPoint) {
    SimPathPoint point;
    point.t = t;
    point.truth = {truthPosition[0], truthPosition[1]};
    const SimVec3 tracked =
        SimAlignment::SlamToUtm({truth.slamPosition[0], truth.slamPosition[1], truth.slamPosition[2]},
                                visit.slamOriginPosition, visit.slamOriginRotation);
    point.tracked = {tracked[0], tracked[1]};
    if (seen) point.aligned = std::array<double, 2>{seen->position[0], seen->position[1]};
    summary_.path.push_back(point);
    visit.nextPathPoint += 1.0;
  }
  const std::int64_t couplings = VxStandin_GetCouplingRecordCount();
  if (couplings > visit.couplingsSeen) {
    platform::native::SlamVpsCouplingRecord record{};
    VxStandin_GetLastCouplingRecord(&record);
    // One record a localisation answer: more than one in a frame is not expected, but each is counted.
    for (; visit.couplingsSeen < couplings; ++visit.couplingsSeen)
      summary_.couplingRecords.push_back({t, record.couplingType});
    visit.report.Notice(
        fmt::format("coupling record {} (type {}) at {:.3f} s", couplings, record.couplingType, t));
  }
}

// --- The end of the visit and the summary ---

void SimRunner::EndVisit(Visit& visit) {
  auto& lifecycle = visit.lifecycle();
  // The app asked to quit by itself (the camera permission denied, say).
  if (lifecycle.quitRequested() && !visit.quitScripted) {
    const bool expected = visit.scenario.quitBefore && visit.Now() <= *visit.scenario.quitBefore + 1e-9;
    summary_.quit = SimQuit{visit.Now(), true, expected};
    visit.report.Notice(fmt::format("the app quit at {:.3f} s", visit.Now()));
  }
  // What the scene counted, read before the quit frame takes the scene down.
  if (auto* scans = platform::engine::EngineObject::FindObjectOfType<AutoVpsScanCom>(true))
    summary_.autoScans = scans->m_ScanCount;
  summary_.finalStatus = visit.everHadManager ? ToString(visit.lastStatus) : "";
  summary_.yawRelocalisations = GatherYawRelocalisations();
  // The host ends the app: the quit arrives with one more frame (OnApplicationQuit, settings saved).
  if (!lifecycle.quitRequested()) lifecycle.SimulateQuit();
  Frame(visit);
  // The observers have seen the quit frame; the scene is still there (it goes with the engine).
  const SimMoment now = visit.Moment();
  for (auto& observer : visit.observers)
    observer->Finish(now);
  ScenarioFault(visit);
  // What the quit frame's save of the capture did (a file of the same name may be an earlier run's).
  if (options_.frameData) {
    using Kind = UIDebug::FrameDataOutcome::Kind;
    const UIDebug::FrameDataOutcome& saved = UIDebug::m_FrameDataOutcome;
    summary_.frameDataOutcome = saved.kind == Kind::Written           ? "written"
                                : saved.kind == Kind::NothingCaptured ? "nothing captured"
                                : saved.kind == Kind::Failed          ? "failed"
                                                                      : "not saved";
    if (saved.kind == Kind::Written) summary_.frameDataFile = saved.file;
    if (saved.kind == Kind::Failed) summary_.frameDataError = saved.file + ": " + saved.why;
  }
}

void SimRunner::GatherSummary(Visit& visit) {
  summary_.alignment = visit.alignment.stats();
  summary_.slamDrift = visit.drift.stats();
  summary_.localisationRequests = static_cast<int>(summary_.localisations.size());
  summary_.contentRequests = visit.cloud.ContentRequests();
  summary_.frames = visit.engine->clock().frameCount();
  summary_.seconds = visit.Now();
  summary_.meanFrameMs =
      summary_.frames > 0 ? visit.busy.count() / static_cast<double>(summary_.frames) : 0.0;
  summary_.maxFrameMs = visit.maxFrameMs;
  if (!visit.frameCosts.empty()) {
    std::vector<double> costs = visit.frameCosts;
    std::sort(costs.begin(), costs.end());
    const auto at = [&costs](double q) {
      return costs[std::min(costs.size() - 1,
                            static_cast<std::size_t>(q * static_cast<double>(costs.size())))];
    };
    summary_.p50FrameMs = at(0.50);
    summary_.p95FrameMs = at(0.95);
    summary_.p99FrameMs = at(0.99);
    std::vector<double> standIn = visit.standInCosts;
    std::sort(standIn.begin(), standIn.end());
    summary_.standInFrameMs.mean =
        std::accumulate(standIn.begin(), standIn.end(), 0.0) / static_cast<double>(standIn.size());
    summary_.standInFrameMs.p50 = standIn[standIn.size() / 2];
    summary_.standInFrameMs.max = standIn.back();
  }
  summary_.longestFrame = visit.longestFrame;
  summary_.longestFrameTime = visit.longestFrameTime;
  summary_.longestFrameCause = visit.longestFrameCause;
  summary_.longFrames = visit.longFrames;
  summary_.localisationFrames = visit.localisationFrames;
  summary_.longestLocalisationFrame = visit.longestLocalisationFrame;
  if (summary_.longestFrameCause.empty()) {
    // A localisation request reaches the stand-in a frame or two after the frame that took its snapshot.
    const bool snapshot = std::any_of(
        summary_.localisations.begin(), summary_.localisations.end(), [&](const SimLocalisation& l) {
          return l.frame >= visit.longestFrame && l.frame <= visit.longestFrame + 5;
        });
    summary_.longestFrameCause =
        snapshot ? "a localisation snapshot: the HD camera image and its JPEG" : "frame work";
  }
}

void SimRunner::CheckExpectations(Visit& visit) {
  const SimScenario& scenario = visit.scenario;
  const std::string& arSceneName = visit.arSceneName;
  auto& failures = summary_.expectationFailures;
  // The scenario's own expectations first, each named by its key and counted: at most one failure each.
  failures = visit.host->CheckExpectations();
  int declared = scenario.hostExpectations;
  for (auto& failure : visit.outcomes.Check(summary_))
    failures.push_back(std::move(failure));
  declared += (visit.outcomes.autoScans ? 1 : 0) + (visit.outcomes.yawRelocalisations ? 1 : 0);
  for (const auto& observer : visit.observers) {
    declared += observer->Expectations();
    for (auto& failure : observer->Check())
      failures.push_back(std::move(failure));
  }
  if (scenario.trackingBefore) {
    ++declared;
    if (!summary_.trackingTime)
      failures.push_back(fmt::format("expect.tracking: Tracking reached by {:.3f} s: never reached",
                                     *scenario.trackingBefore));
    else if (*summary_.trackingTime > *scenario.trackingBefore + 1e-9)
      failures.push_back(fmt::format("expect.tracking: Tracking reached by {:.3f} s: reached at {:.3f} s",
                                     *scenario.trackingBefore, *summary_.trackingTime));
  }
  if (scenario.readyBefore) {
    ++declared;
    if (!summary_.readyTime)
      failures.push_back(
          fmt::format("expect.ready: Ready reached by {:.3f} s: never reached", *scenario.readyBefore));
    else if (*summary_.readyTime > *scenario.readyBefore + 1e-9)
      failures.push_back(fmt::format("expect.ready: Ready reached by {:.3f} s: reached at {:.3f} s",
                                     *scenario.readyBefore, *summary_.readyTime));
  }
  if (scenario.quitBefore) {
    ++declared;
    if (!summary_.quit || !summary_.quit->byApp)
      failures.push_back(
          fmt::format("expect.quit: the app quits by itself by {:.3f} s: it did not", *scenario.quitBefore));
    else if (!summary_.quit->expected)
      failures.push_back(fmt::format("expect.quit: the app quits by itself by {:.3f} s: it quit at {:.3f} s",
                                     *scenario.quitBefore, summary_.quit->t));
  }
  summary_.expectationsDeclared = declared;
  summary_.expectationsFailed = static_cast<int>(failures.size());
  // Then what every visit needs.
  // What every visit needs. A quit that ends the visit early explains a session manager not made yet.
  const bool hostQuitEarly = summary_.quit && !summary_.quit->byApp;
  if (!visit.foregroundReported && !hostQuitEarly)
    failures.push_back("the app's AR scene \"" + arSceneName + "\" was never loaded");
  if (!visit.everHadManager && !summary_.quit)
    failures.push_back("the session manager (VireSessionManager) never appeared in the \"" + arSceneName +
                       "\" scene");
  if (summary_.quit && summary_.quit->byApp && !scenario.quitBefore)
    failures.push_back(fmt::format("the app quit by itself at {:.3f} s", summary_.quit->t));
  if (!visit.hostSettled) failures.push_back("the host threads settle at every frame");
  if (summary_.frameDataOutcome == "failed")
    failures.push_back("the frame-data file is written: " + summary_.frameDataError);
  if (visit.lifecycle().exitCode() != 0)
    failures.push_back(fmt::format("the app quit with status {}", visit.lifecycle().exitCode()));
  summary_.hostThreadFailures = visit.host->HostThreadErrors();
}

// --- Teardown: the session's native handles, the host threads, the servers ---

void SimRunner::TearDown(Visit& visit) {
  VxStandin_HoldNotifyEvents(0);
  OrvaneARSDK::ARSession::Stop();
  visit.host->Stop();
  visit.cloud.Stop();
  platform::io::HttpTap::Install(nullptr);
  for (const auto& m : visit.inbox.Take())
    visit.report.HostMessage(summary_.frames, m);
  for (const auto& observer : visit.observers)
    summary_.sections.push_back({observer->Key(), observer->ToJson(), observer->Text()});
  summary_.hostMessages = visit.report.hostMessages();
  summary_.hostErrors = visit.report.hostErrors();

  summary_.exitStatus = summary_.expectationFailures.empty() && summary_.hostThreadFailures.empty() ? 0 : 1;
  // A scenario that cannot be played to its end is a run that cannot be played, as one that cannot be read.
  if (!summary_.scenarioFault.empty()) summary_.exitStatus = 2;
  visit.report.Summary(summary_);
}

int SimRunner::WriteOutputs(Visit& visit) {
  if (options_.outDir.empty()) return summary_.exitStatus;
  SimReport& report = visit.report;
  std::string error;
  // The drawing first: a drawing that cannot be written changes the exit status the summary holds.
  SimSvgInput drawing;
  drawing.title = summary_.site;
  drawing.path = summary_.path;
  if (const SimContent* content = visit.Observer<SimContent>()) {
    drawing.worlds = content->worlds();
    drawing.taps = content->taps();
  }
  if (const SimNavigation* navigation = visit.Observer<SimNavigation>())
    drawing.routes = navigation->routes();
  if (SimSvg::Write(drawing, options_.outDir, error)) {
    report.Notice("visit drawn in " + (std::filesystem::path(options_.outDir) / SimSvg::kFile).string());
  } else {
    report.Refusal(error);
    summary_.exitStatus = 2;
  }
  if (!SimReport::WriteJson(summary_, options_.outDir, error)) {
    report.Refusal(error);
    summary_.exitStatus = 2;
    return 2;
  }
  report.Notice("summary written to " +
                (std::filesystem::path(options_.outDir) / SimReport::kSummaryFile).string());
  return summary_.exitStatus;
}

}  // namespace vessa::app
