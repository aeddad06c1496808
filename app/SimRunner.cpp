#include "app/SimRunner.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "app/SimAlignment.h"
#include "app/SimCloud.h"
#include "app/SimContent.h"
#include "app/SimOutcomeExpectations.h"
#include "app/SimScenario.h"
#include "app/SimSvg.h"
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
#include "platform/engine/Screen.h"
#include "platform/engine/WorkerPool.h"
#include "platform/io/HttpClient.h"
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
#include "session/TrevaneSession.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "session/VireSessionManager.h"
#include "session/VireSessionStatus.h"
#include "standins/cloud/positioning/PositioningService.h"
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
  Virelia::Trevane::TrevaneCoupling::ResetStatics();
  AutoVpsScanCom::ResetStatics();
  AngleYawJudger::yaw_old = 0.0;
  QuorApi::m_VpsRequestCount = 0;
  QuorApi::curVpsData.reset();
  LODVPSPredetecionProvider::ResetStatics();
  QUORSemanticProvider::ResetStatics();
  AndroidBridge::Reset();
  APITest::ResetStatics();
  OrvaneARInternal::ARSessionAdapter::ResetNotifyState();
  OrvaneARSDK::AndroidPermissionsRequest::Reset();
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
  std::vector<SimTapPlan> taps;
  try {
    taps = SimContent::ReadTaps(scenario.document);
  } catch (const std::exception& e) {
    return cannotStart(e.what());
  }
  SimOutcomeExpectations outcomes;
  try {
    outcomes = SimOutcomeExpectations::Read(scenario.document, scenario.origin);
  } catch (const std::exception& e) {
    return cannotStart(e.what());
  }
  summary_.site = scenario.siteName;
  summary_.readyBefore = scenario.readyBefore;
  summary_.trackingBefore = scenario.trackingBefore;
  summary_.coupling = options_.coupling;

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
  // The comparison run: cloud poses align the view but are never fed back into tracking.
  if (!options_.coupling) VireSwitch::switchData().vpsCoupling = 0;
  // --log shows the system's own log lines too (they are off unless the logging switch is on).
  if (options_.log) VireSwitch::switchData().vireLog = 1;

  // --- The tracking engine: the visit's engine section, frames stepped at the app's frame time ---
  const double frameTime = platform::engine::EngineClock::kDefaultFrameTime;
  VxStandin_Reset();
  if (scenario.hasEngine && VxStandin_LoadScenarioJson(scenario.text.c_str()) != 0)
    return cannotStart(scenario.origin + ": " + VxStandin_LastError());
  VxStandin_SetStepSeconds(frameTime);

  // --- The cloud ---
  SimCloud cloud;
  // The sample site's content, once the build has made it; else the main job's own folder.
  const std::filesystem::path siteRoot = std::filesystem::path(VESSA_BINARY_DIR) / "site";
  const bool haveSite = std::filesystem::exists(siteRoot / "site.stamp");
  const std::filesystem::path contentRoot =
      haveSite ? siteRoot : std::filesystem::path(VESSA_SOURCE_DIR) / "assets/sim/content";
  try {
    cloud.Start(options_.cloudUrl, hostScenario.apiKey, hostScenario.account.token, contentRoot.string(),
                scenario.text, scenario.positioning);
    if (haveSite && cloud.embedded())
      cloud.business()->ServeSite(siteRoot / "resources.json", cloud.contentUrl());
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
  if (scenario.screenWidth && scenario.screenHeight)
    engine.screen().SetResolution(*scenario.screenWidth, *scenario.screenHeight);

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

  // The content placed and the taps the visit makes (after each frame).
  SimContent content(std::move(taps));

  // What the run measures after each frame: the virtual-world camera against ground truth while it is
  // shown at Tracking, the engine's drift, the coupling records it accepted and the path once a second.
  SimErrorAccumulator alignment;
  SimErrorAccumulator drift;
  std::int64_t couplingsSeen = 0;
  double nextPathPoint = 0;
  SimVec3 slamOriginPosition{};
  SimQuat slamOriginRotation{0, 0, 0, 1};
  VxStandin_GetSlamOrigin(slamOriginPosition.data(), slamOriginRotation.data());
  auto measure = [&](bool tracking) {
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
    drift.Add(slamError);

    std::optional<SimUtmCamera> seen;
    VireCameraCom* camera = VireCameraCom::Instance();
    if (tracking && camera != nullptr && camera->gameObject().activeInHierarchy()) {
      const auto& transform = camera->transform();
      const auto p = transform.position();
      const auto f = transform.forward();
      const auto offset = ResourceManager::m_PositionOffset.offset;
      seen = SimAlignment::FromScene({p.x, p.y, p.z}, {f.x, f.y, f.z}, {offset.x, offset.y});
      alignment.Add(SimAlignment::Compare(t, *seen, truthCamera));
    }
    if (t + 1e-9 >= nextPathPoint) {
      SimPathPoint point;
      point.t = t;
      point.truth = {truthPosition[0], truthPosition[1]};
      const SimVec3 tracked =
          SimAlignment::SlamToUtm({truth.slamPosition[0], truth.slamPosition[1], truth.slamPosition[2]},
                                  slamOriginPosition, slamOriginRotation);
      point.tracked = {tracked[0], tracked[1]};
      if (seen) point.aligned = std::array<double, 2>{seen->position[0], seen->position[1]};
      summary_.path.push_back(point);
      nextPathPoint += 1.0;
    }
    const std::int64_t couplings = VxStandin_GetCouplingRecordCount();
    if (couplings > couplingsSeen) {
      platform::native::SlamVpsCouplingRecord record{};
      VxStandin_GetLastCouplingRecord(&record);
      // One record a localisation answer: more than one in a frame is not expected, but each is counted.
      for (; couplingsSeen < couplings; ++couplingsSeen)
        summary_.couplingRecords.push_back({t, record.couplingType});
      report.Notice(
          fmt::format("coupling record {} (type {}) at {:.3f} s", couplings, record.couplingType, t));
    }
  };

  // On the simulated clock frames run as fast as they can, so work off the main thread (HTTP requests to
  // the stand-ins, worker jobs such as the pre-detection) would take as many frames as the machine is slow.
  // Between frames the run waits for that work to end, so each of it takes the same scenario time on any
  // machine: its answer is there at the next frame. Work that does not settle within kSettleLimit (an
  // outside service that hangs) ends the waiting for the rest of the run.
  constexpr auto kSettleLimit = std::chrono::seconds(2);
  bool waitForWork = !options_.realtime;
  auto settle = [&] {
    if (!waitForWork) return;
    const auto deadline = Clock::now() + kSettleLimit;
    while (platform::io::HttpClient::PendingInProcess() > 0 || engine.workers().queued() > 0 ||
           engine.workers().running() > 0) {
      if (Clock::now() >= deadline) {
        waitForWork = false;
        report.Notice(
            "work off the main thread did not end within 2 s; the following frames do not wait for it");
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };

  auto frame = [&] {
    if (!host.Sync()) {
      hostSettled = false;
      report.Notice("the host threads did not settle within their time-out");
    }
    const auto frameStart = Clock::now();
    engine.RunFrame();
    content.AfterFrame(engine);
    const std::chrono::duration<double, std::milli> cost = Clock::now() - frameStart;
    busy += cost;
    if (cost.count() > maxFrameMs) maxFrameMs = cost.count();
    cloud.Route();
    MirrorEngineGrants(engine, host);
    const auto frameNumber = engine.clock().frameCount();
    for (const auto& m : inbox.Take())
      report.HostMessage(frameNumber, m);
    settle();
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
    const VireSessionStatus status =
        haveManager ? VireSessionManager::Instance()->SessionStatus() : VireSessionStatus::None;
    if (haveManager && !summary_.readyTime && status != VireSessionStatus::None) {
      summary_.readyTime = engine.clock().time();
      summary_.readyFrame = engine.clock().frameCount();
      report.Notice(fmt::format("Ready at {:.3f} s (frame {})", *summary_.readyTime, *summary_.readyFrame));
    }
    if (haveManager && !summary_.trackingTime && status == VireSessionStatus::Tracking) {
      summary_.trackingTime = engine.clock().time();
      summary_.trackingFrame = engine.clock().frameCount();
      report.Notice(
          fmt::format("Tracking at {:.3f} s (frame {})", *summary_.trackingTime, *summary_.trackingFrame));
    }
    measure(status == VireSessionStatus::Tracking);
    if (engine.clock().time() + 1e-9 >= nextProgress) {
      report.Progress(engine.clock().frameCount(), engine.clock().time(), scenario.duration,
                      StatusText(haveManager));
      nextProgress += progressEvery;
    }
  }
  if (auto* scans = platform::engine::EngineObject::FindObjectOfType<AutoVpsScanCom>(true))
    summary_.autoScans = scans->m_ScanCount;
  summary_.yawRelocalisations = GatherYawRelocalisations();
  // The host ends the app: the quit arrives with one more frame (OnApplicationQuit, settings saved).
  if (!lifecycle.quitRequested()) lifecycle.SimulateQuit();
  frame();

  content.Finish(engine);
  summary_.content = content.ToJson();
  {
    std::ostringstream lines;
    content.Print(lines);
    summary_.contentText = lines.str();
  }
  summary_.alignment = alignment.stats();
  summary_.slamDrift = drift.stats();
  if (auto* positioning = cloud.positioning())
    summary_.localisationRequests = static_cast<int>(positioning->received().size());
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
    for (auto& failure : outcomes.Check(summary_))
      summary_.expectationFailures.push_back(std::move(failure));
    if (scenario.trackingBefore) {
      if (!summary_.trackingTime)
        summary_.expectationFailures.push_back(
            fmt::format("Tracking reached by {:.3f} s: never reached", *scenario.trackingBefore));
      else if (*summary_.trackingTime > *scenario.trackingBefore + 1e-9)
        summary_.expectationFailures.push_back(
            fmt::format("Tracking reached by {:.3f} s: reached at {:.3f} s", *scenario.trackingBefore,
                        *summary_.trackingTime));
    }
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
    if (!SimSvg::Write(SimSvgInput{summary_.site, summary_.path, content.worlds(), content.taps()},
                       options_.outDir, error)) {
      report.Notice(error);
      summary_.exitStatus = 2;
      return 2;
    }
    report.Notice("visit drawn in " + (std::filesystem::path(options_.outDir) / SimSvg::kFile).string());
  }
  return summary_.exitStatus;
}

}  // namespace vessa::app
