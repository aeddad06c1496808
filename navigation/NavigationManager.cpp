/*
 * Guides a user along a route: asks a local server or the cloud service for a path, turns it into
 * scene points, draws it with pooled particle segments and follows the user frame by frame.
 * DoNavigation leads through GetNavigationInfo, SendAttempt, an answer handler and
 * DealNavigationData to Show; from then on Update drives retries and FollowStep, which draws,
 * reports or re-plans through the same chain. m_IsNavigating gates requests and drawing,
 * check_updating gates the following, and m_Series tells late answers apart. m_PosList, m_dataList
 * and the tables built from them must describe the same route.
 */
#include "navigation/NavigationManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/MainThreadCheck.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/io/NumberText.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/render/TextMesh.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireConversion.h"
#include "session/VireSessionManager.h"
#include "session/VireSessionStatus.h"
#include "ui/UIDebug.h"
#include "ui/UIMessageBox.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

using platform::engine::Engine;
using platform::engine::SceneObject;
using platform::engine::Vector3;

namespace {

// A tick is 100 ns here: 1.5 s of engine time is 1500 ms, or 15,000,000 ticks.
constexpr std::int64_t kTicksPerMillisecond = 10000;

// A number of a route answer, of the point-of-interest list or of the built-in destination table: plain
// decimal text only (sign, digits, fraction, exponent), finite. Hex, "nan", "inf", blanks or anything after
// the number make the value unreadable.
double RouteNumber(const nlohmann::ordered_json& value, const char* key) {
  const std::string text = platform::io::Json::AsText(value);
  // The shape is checked by hand because from_chars alone would take "nan" and "inf" and would
  // stop without complaint before trailing text. "-12.5e3" passes with three digits counted and i
  // at the end; "0x1F" stops at i = 1 and is refused.
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digitsStart = i;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
    ++i;
  // Digits before and after the point are added up, so ".5" and "5." pass, while a lone "." or a
  // lone sign has none and fails.
  std::size_t digits = i - digitsStart;
  if (i < n && text[i] == '.') {
    ++i;
    const std::size_t fractionStart = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
      ++i;
    digits += i - fractionStart;
  }
  if (digits > 0 && i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < n && (text[e] == '-' || text[e] == '+')) ++e;
    const std::size_t expStart = e;
    while (e < n && std::isdigit(static_cast<unsigned char>(text[e])))
      ++e;
    // An "e" with no digits behind it is left unread: for "3e" i stays at 1 while n is 2, and the
    // test below refuses it.
    if (e > expStart) i = e;
  }
  if (digits == 0 || i != n)
    throw std::runtime_error(std::string("\"") + key + "\" is not a decimal number: " + text);
  // from_chars accepts a minus but no plus, so a leading plus is stepped over. text[0] exists,
  // since at least one digit was counted, and "+-5" was already refused by the scan.
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  double parsed = 0;
  const auto [end, ec] = std::from_chars(begin, text.data() + n, parsed);
  // A well-formed number can still be too big for a double: 1e999 passes the scan and comes back
  // from from_chars as out of range.
  if (ec != std::errc() || end != text.data() + n || !std::isfinite(parsed))
    throw std::runtime_error(std::string("\"") + key + "\" is not a finite number: " + text);
  return parsed;
}

// Needs no scan of its own: for an int, from_chars reads only a minus and digits, and the end test
// refuses whatever is left. "+3" gives 3, "3.0" stops at the point and throws, and 3000000000 does
// not fit and throws.
int RouteInteger(const nlohmann::ordered_json& value, const char* key) {
  const std::string text = platform::io::Json::AsText(value);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int parsed = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw std::runtime_error(std::string("\"") + key + "\" is not an integer: " + text);
  return parsed;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
  // compare clips the range to the text's own length, so a text shorter than the prefix is simply
  // unequal.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The template at `path`, read from the built-in resources on first use.
platform::engine::Handle<SceneObject> RouteTemplate(const char* path) {
  Engine& engine = Engine::Current();
  // The render types must be known before a tree of them is read.
  if (!platform::engine::ComponentRegistry::Global().HasType("ParticleSystem"))
    platform::render::RenderComponentTypes::Register();
  // Each path is loaded once, and later calls find it in the registry. When the resource is
  // missing nothing is registered, so the next call tries the load again.
  if (!engine.templates().Has(path)) {
    auto tree = engine.resources().LoadJson(path);
    if (!tree) {
      VireLog::LogError(std::string("NavigationManager: no built-in template ") + path);
      return {};
    }
    engine.templates().RegisterData(path, std::move(*tree));
  }
  return engine.templates().Get(path);
}

platform::engine::Handle<SceneObject> Copy(const platform::engine::Handle<SceneObject>& original,
                                           platform::engine::Transform* parent) {
  // A template that could not be loaded passes through as an empty handle, so that only its own
  // visuals are missing and the creation goes on.
  if (!original) return {};
  return platform::engine::EngineObject::Instantiate(*original, parent);
}

// The particle systems of a segment, depth-first, itself first (inactive objects included).
std::vector<platform::render::ParticleSystem*> ParticlesOf(SceneObject& segment) {
  // Inactive ones must be included: DrawNavigation sets the lifetimes of a pooled segment before
  // it switches the segment on.
  return segment.GetComponentsInChildren<platform::render::ParticleSystem>(true);
}

SceneObject* VireCameraObject() {
  // The session's camera comes first and the resource manager's stands in for it. With neither the
  // result is null, which the callers test.
  if (SceneObject* camera = VireSessionManager::m_VireCamera()) return camera;
  return ResourceManager::m_VireCamera.get();
}

std::string Position(const Vector3& p) {
  return "(" + platform::io::NumberText::Format(p.x) + ", " + platform::io::NumberText::Format(p.y) + ", " +
         platform::io::NumberText::Format(p.z) + ")";
}

}  // namespace

// --- Creation ---------------------------------------------------------------------------------------------

NavigationManager* NavigationManager::Instance() {
  if (NavigationManager* manager = _instance.get()) return manager;
  auto object = SceneObject::Create("NavigationManager");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  NavigationManager& added = object->AddComponent<NavigationManager>();
  // Published before Init runs, so that a call of Instance() during the setup finds this manager
  // instead of creating a second one.
  _instance = platform::engine::Handle<NavigationManager>(&added);
  added.Init();
  return &added;
}

void NavigationManager::Init() {
  RegisterNavigationListener(&APITest::UpdateNavigationInfo);
  LoadNavigationJson();
  CreateRouteObjects();
}

// The segments, the board and the target are created once and switched off, so that drawing a
// route only moves objects and switches them on. The order matters: the roots must exist before
// the copies take them as parents, and the pools are read from the roots' children once the copies
// are made.
void NavigationManager::CreateRouteObjects() {
  auto root = [](const char* name) {
    auto object = SceneObject::Create(name);
    platform::engine::EngineObject::DontDestroyOnLoad(object.get());
    return object;
  };
  m_NavigationRoot = root("NavigationRoot");
  m_NavigationRootSakura = root("NavigationRootSakura");
  m_NavigationRootLianhua = root("NavigationRootLianhua");
  m_CloneSakura = RouteTemplate(kSakuraTemplate);
  m_Clone = m_CloneSakura;
  m_CloneLianhua = RouteTemplate(kLotusTemplate);
  // Each turn adds one segment to either pool, kPoolSize in each at the end. A template that did
  // not load leaves its pool empty.
  for (int i = 0; i < kPoolSize; ++i) {
    for (auto [original, parent] : {std::pair{&m_CloneSakura, &m_NavigationRootSakura},
                                    std::pair{&m_CloneLianhua, &m_NavigationRootLianhua}}) {
      auto segment = Copy(*original, &(*parent)->transform());
      if (!segment) continue;
      segment->transform().SetLocalScale(Vector3::one());
      segment->SetActive(false);
    }
  }
  auto pool = [](const ObjectHandle& parent) {
    std::vector<ObjectHandle> objects;
    for (SceneObject* child : GlobalStatic::GetChildList(parent->transform()))
      objects.emplace_back(child);
    return objects;
  };
  m_NavigationObjsSakura = pool(m_NavigationRootSakura);
  m_NavigationObjsLianhua = pool(m_NavigationRootLianhua);
  // The default until initRoad chooses by the site. An empty pool is only logged, since the
  // drawing code tests for it.
  m_NavigationObjs = m_NavigationObjsSakura;
  if (m_NavigationObjs.empty()) VireLog::Log("WARN! m_NavigationObjs is null");
  m_Board = Copy(RouteTemplate(kBoardTemplate), &m_NavigationRoot->transform());
  if (m_Board) m_Board->SetActive(false);
  // The target gets no parent, so it has to be kept across scene loads by itself; the board hangs
  // under m_NavigationRoot, which is kept already.
  m_EndTargetObj = Copy(RouteTemplate(kTargetTemplate), nullptr);
  if (m_EndTargetObj) {
    platform::engine::EngineObject::DontDestroyOnLoad(m_EndTargetObj.get());
    m_EndTargetObj->SetActive(false);
  }
}

void NavigationManager::RegisterNavigationListener(NavigationListener listener) {
  // One listener at a time: a later registration replaces the one Init sets. An empty function
  // turns the reports off, as each use tests it first.
  navigationListener = std::move(listener);
}

void NavigationManager::OnDestroy() {
  // A new manager (a new app run) starts idle.
  if (_instance.get() == this) m_IsNavigating = false;
}

void NavigationManager::OnApplicationQuit() {
  // The session driver stops the AR session in the same lifecycle step, before this frame's Update: the
  // camera pose is reset to the SLAM origin, where the user never stood. A following step would take that
  // for leaving the route and ask for a route from there.
  quit_ = true;
  // quit_ already makes Update return before RetryWhenDue and makes TakeAnswer drop answers under
  // way; this also releases the waiting attempt and its callback.
  pendingRetry_.reset();
  VireLog::Log("NavigationManager: the app quits, the navigation is no longer followed");
}

std::int64_t NavigationManager::Ticks() const {
  // A time source set in ticks_ replaces the engine clock. The retry pause, the request budget and
  // the repeat limits of the error reports read the time here, so they all follow it.
  if (ticks_) return ticks_();
  return static_cast<std::int64_t>(
      std::llround(Engine::Current().clock().realtimeSinceStartup() * 1000.0 * kTicksPerMillisecond));
}

void NavigationManager::DebugLog(const std::string& text) {
  if (UIDebug* debug = UIDebug::Instance()) debug->Log(text);
}

void NavigationManager::Notice(const std::string& text) {
  if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(text, kNoticeSeconds);
}

// --- Positions --------------------------------------------------------------------------------------------

Vector3d NavigationManager::UtmToScene(const Vector3d& utm) {
  // Uses the offset held at the moment of the call: points converted earlier, such as those in
  // m_PosList, do not move when the offset changes.
  return Virelia::Utility::VireConversion::UtmToScene(utm, ResourceManager::m_PositionOffset.offset);
}

bool NavigationManager::IsNearby(const Vector3d& fromScene, const Vector3d& toScene) {
  // Height is y in the scene frame, so x and z give the ground distance. Both limits are strict
  // and both must hold: a user straight below the other point has a horizontal distance of 0, yet
  // is not near once the vertical one reaches kNearVertical.
  const double horizontal = std::hypot(fromScene.x - toScene.x, fromScene.z - toScene.z);
  const double vertical = std::abs(fromScene.y - toScene.y);
  return vertical < kNearVertical && horizontal < kNearHorizontal;
}

Vector3d NavigationManager::CurrentUtmPosition() const {
  // With no data provider the identity pose is converted, so the result is the SLAM origin in UTM.
  OrvaneARSDK::Pose slam = OrvaneARSDK::Pose::identity();
  if (auto* provider = Virelia::Trevane::TrevaneDataProvider::Instance()) slam = provider->GetSlamPose();
  return Virelia::Utility::VireConversion::SlamPose2VpsPose(slam).position;
}

// --- Starting ---------------------------------------------------------------------------------------------

void NavigationManager::DoNavigation(double x, double y, double z, const std::string& destinationName) {
  VESSA_ASSERT_MAIN_THREAD("NavigationManager::DoNavigation");
  // A running navigation is left as it is: the call reports 18 and returns before anything is
  // reset.
  if (m_IsNavigating) {
    AndroidBridge::fireNavigationError(18);
    DebugLog("Now is navigating...");
    return;
  }
  // Must be set before the request goes out, because both send methods return at once while it is
  // false.
  m_IsNavigating = true;
  // A navigation starts with its own following state, whatever the last one left.
  ResetFollowing();
  try {
    // Chooses the segment pool of the site, which Show will draw into when the route arrives.
    initRoad();
    const Vector3d from = CurrentUtmPosition();
    const Vector3d to(x, y, z);
    // Compared in the scene frame, because IsNearby takes y for the height while UTM positions
    // carry it in z.
    if (IsNearby(UtmToScene(from), UtmToScene(to))) {
      // Ended before the error is reported, so that a new start made in response is not refused
      // with 18.
      EndNavigation();
      VireLog::Log("WARN: from_pos is nearby the to_pos， 定位中断");
      AndroidBridge::fireNavigationError(7);
      return;
    }
    // The answer may come after this manager is gone. The handle then gives null and the callback
    // does nothing.
    platform::engine::Handle<NavigationManager> self(this);
    GetNavigationInfo(
        from.x, from.y, from.z, x, y, z, destinationName,
        [self, destinationName](bool success, const std::vector<Vector3d>& points,
                                const std::vector<double>& headings, const std::vector<NaviData>& data) {
          NavigationManager* manager = self.get();
          if (manager == nullptr) return;
          if (!success) {
            manager->Notice("Fail to get navigation information");
            return;
          }
          manager->Notice("Obtain the navigation information");
          // Set before Show, which writes this name on the board.
          manager->m_CurrentDestinationName = destinationName;
          manager->Show(points, headings, data);
        },
        UnreadableAnswer::EndsTheNavigation);
  } catch (const std::exception& e) {
    // m_IsNavigating was set above. If a failure on the way left it set, the next start would be
    // refused with 18.
    EndNavigation();
    DebugLog(std::string("点击导航信息失败: ") + e.what());
  }
}

// --- Requesting -------------------------------------------------------------------------------------------

std::optional<nlohmann::ordered_json> NavigationManager::FormatNavigationInfo(double fromX, double fromY,
                                                                              double fromZ, double toX,
                                                                              double toY, double toZ,
                                                                              double fromTheta,
                                                                              double toTheta) {
  // Strips each "UTM" and adds a fixed "N" further down: a code "UTM50" is sent as "50N". A code
  // of nothing but "UTM" ends up empty and is refused like a missing one.
  std::string code = WorldControl::UTMCode();
  for (auto at = code.find("UTM"); at != std::string::npos; at = code.find("UTM"))
    code.erase(at, 3);
  // A request without a zone would be answered for some other zone, or not at all: it cannot be built.
  if (code.empty()) {
    VireLog::LogError("NavigationManager FormatNavigationInfo: the current site has no UTM zone code");
    return std::nullopt;
  }
  nlohmann::ordered_json request = nlohmann::ordered_json::object();
  request["from"] = {{"x", fromX}, {"y", fromY}, {"z", fromZ}, {"theta", fromTheta}};
  request["to"] = {{"x", toX}, {"y", toY}, {"z", toZ}, {"theta", toTheta}};
  request["utm"] = code + "N";
  return request;
}

void NavigationManager::GetNavigationInfo(double fromX, double fromY, double fromZ, double toX, double toY,
                                          double toZ, const std::string& DestName, RouteCallback callback,
                                          UnreadableAnswer unreadable) {
  VESSA_ASSERT_MAIN_THREAD("NavigationManager::GetNavigationInfo");
  // A second call during a request is dropped, and its callback is never called. TakeAnswer clears
  // the flag with the first answer and a retry does not set it again, so a new request can take
  // over from a series that is still retrying.
  if (m_IsGettingNavigationInfo) {
    VireLog::Log("WARN: m_IsGettingNavigationInfo is true, cannot get navigation info again!");
    return;
  }
  m_IsGettingNavigationInfo = true;
  // The number travels with the attempt. An answer or a due retry that carries an older one is
  // dropped in TakeAnswer or RetryWhenDue.
  ++m_Series;
  // A retry still waiting belongs to the series this one replaces.
  pendingRetry_.reset();
  const auto request = FormatNavigationInfo(fromX, fromY, fromZ, toX, toY, toZ, 0.0, 0.0);
  // Nothing can be asked without a zone, so the whole navigation is interrupted. The host hears of
  // it, the caller's callback does not.
  if (!request) {
    m_IsGettingNavigationInfo = false;
    NavigationInterrupt();
    return;
  }
  RouteAttempt attempt;
  attempt.series = m_Series;
  attempt.destination = Vector3d(toX, toY, toZ);
  attempt.DestName = DestName;
  attempt.callback = std::move(callback);
  attempt.unreadable = unreadable;
  // Chosen once per series: retries copy the attempt, so a service switch flipped between two
  // tries does not move the series from one server to the other.
  attempt.cloud = ResourceManager::m_OpenCloudService();
  if (attempt.cloud) {
    attempt.request = *request;
  } else {
    attempt.url = ResourceManager::m_GameConfig ? ResourceManager::m_GameConfig->NavigationUrl : "";
    attempt.sendStr = request->dump();
  }
  SendAttempt(std::move(attempt));
}

void NavigationManager::SendAttempt(RouteAttempt attempt) {
  if (attempt.cloud)
    SendHttpRequestToCloud(std::move(attempt));
  else
    SendHttpRequestToLocal(std::move(attempt));
}

// Opens the time account at the first attempt and checks it before each retry. TotalRequestTime
// adds up answer times and pauses in milliseconds; once it is above kRetryBudgetMs the navigation
// ends with 19. The check is made only before sending, so a request under way is not cut short.
bool NavigationManager::OpenAttempt(int retryNum) {
  if (retryNum == 0) {
    TotalRequestTime = 0;
    // Cleared so that the first failure of a new series is reported at once, however recently the
    // last series reported one.
    lastFireTime.reset();
    return true;
  }
  if (TotalRequestTime <= kRetryBudgetMs) return true;
  EndNavigation();
  AndroidBridge::fireNavigationError(19);
  return false;
}

// The gate an answer passes before its text is looked at. Both refusals must come first: an answer
// to an older request must not touch the time account, the request flag or the destination, which
// belong to the newer one by then.
bool NavigationManager::TakeAnswer(const RouteAttempt& attempt) {
  if (quit_) {
    VireLog::Log("NavigationManager: the app has quit, the route answer is dropped");
    return false;
  }
  if (!IsCurrentSeries(attempt.series)) {
    VireLog::Log("NavigationManager: the answer of a superseded route request is dropped");
    return false;
  }
  // Ticks to milliseconds: an answer 25,000,000 ticks after the start adds 2500.
  TotalRequestTime +=
      static_cast<float>(static_cast<double>(Ticks() - attempt.started) / kTicksPerMillisecond);
  m_IsGettingNavigationInfo = false;
  // Kept for ResetNavigation, which asks for a new route to the same place. It is set by an
  // arriving answer, even a failed one, and not by the sending.
  m_DestinationPostion = attempt.destination;
  return true;
}

// Wraps the caller's callback so that the destination's name changes only together with a route
// that was read; after a failure the old name stays. The name is set before the inner callback
// runs, since Show puts it on the board. The inner callback may be empty.
NavigationManager::RouteCallback NavigationManager::NamingDestination(const std::string& DestName,
                                                                      RouteCallback callback) {
  return [self = platform::engine::Handle<NavigationManager>(this), DestName, callback = std::move(callback)](
             bool success, const std::vector<Vector3d>& points, const std::vector<double>& headings,
             const std::vector<NaviData>& data) {
    NavigationManager* manager = self.get();
    if (manager == nullptr) return;
    if (success)
      manager->m_CurrentDestinationName = DestName;
    else
      VireLog::Log("Error! Cannot get data from cloud server");
    if (callback) callback(success, points, headings, data);
  };
}

// The first failure of a series goes out at once, later ones only when more than kErrorRepeatTicks
// have passed since the last report. All codes share the one limit, so a change from 16 to 17 does
// not get through any sooner.
void NavigationManager::FireRetryError(int code) {
  const std::int64_t now = Ticks();
  if (!lastFireTime || now - *lastFireTime > kErrorRepeatTicks) {
    AndroidBridge::fireNavigationError(code);
    lastFireTime = now;
  }
}

// Only notes the retry; Update sends it through RetryWhenDue. The copy keeps the series, the
// request and the callback. Its count goes up by one, which makes OpenAttempt check the budget
// instead of opening a new account.
void NavigationManager::RetryLater(const RouteAttempt& attempt) {
  PendingRetry retry{attempt, Ticks()};
  ++retry.attempt.retryNum;
  pendingRetry_ = std::move(retry);
}

void NavigationManager::RetryWhenDue() {
  if (!pendingRetry_) return;
  const std::int64_t waited = Ticks() - pendingRetry_->waitStarted;
  if (waited < kRetryWaitTicks) return;
  // Taken out and cleared before the sending, because sending can itself store a new retry or end
  // the navigation. A reset afterwards could wipe out that newer retry.
  RouteAttempt attempt = std::move(pendingRetry_->attempt);
  pendingRetry_.reset();
  if (!IsCurrentSeries(attempt.series)) return;
  // The pause is part of the series: a failing service ends it after 60 s however fast it fails.
  TotalRequestTime += static_cast<float>(static_cast<double>(waited) / kTicksPerMillisecond);
  SendAttempt(std::move(attempt));
}

void NavigationManager::OnUnreadableAnswer(const RouteAttempt& attempt) {
  VireLog::Log("NavigationManager: the route answer cannot be read, the request fails");
  // The callback hears of the failure first. The tests follow it because it may have ended the
  // navigation or asked for another route, and an interrupt must not hit that newer request.
  const RouteCallback inner = NamingDestination(attempt.DestName, attempt.callback);
  inner(false, {}, {}, {});
  if (attempt.unreadable == UnreadableAnswer::EndsTheNavigation && IsCurrentSeries(attempt.series) &&
      m_IsNavigating)
    NavigationInterrupt();
}

void NavigationManager::SendHttpRequestToCloud(RouteAttempt attempt) {
  // m_IsNavigating is tested before OpenAttempt, so a retry of an ended navigation reports no 19.
  if (!m_IsNavigating || !OpenAttempt(attempt.retryNum)) return;
  attempt.started = Ticks();
  platform::engine::Handle<NavigationManager> self(this);
  // Copied out beforehand: the next call also moves the attempt into its lambda, and the order in
  // which a call's arguments are evaluated is not fixed.
  nlohmann::ordered_json request = attempt.request;
  CloudServiceApi::Instance()->GetNavigationInfo(
      std::move(request), [self, attempt = std::move(attempt)](bool ok, const std::string& text) {
        if (NavigationManager* manager = self.get()) manager->OnCloudAnswer(attempt, ok, text);
      });
}

void NavigationManager::OnCloudAnswer(const RouteAttempt& attempt, bool ok, const std::string& text) {
  if (!TakeAnswer(attempt)) return;
  if (ok) {
    const auto unreadable = [this, attempt] { OnUnreadableAnswer(attempt); };
    try {
      const auto answer = platform::io::Json::Parse(text);
      // The order of the tests must stay: on a const JSON object, operator[] with a missing key is
      // undefined, so each contains() has to guard the access behind it.
      if (!answer.is_object() || !answer.contains("payload") || !answer["payload"].is_object() ||
          !answer["payload"].contains("content") || !answer["payload"]["content"].is_array() ||
          answer["payload"]["content"].empty()) {
        // The service was reached and offers no route, so asking again is pointless: the
        // navigation is interrupted without a retry and without the callback.
        NavigationInterrupt();
        return;
      }
      // The first content element has the form of a local server's answer, so it is turned back
      // into text and read by the same code.
      DealNavigationData(answer["payload"]["content"][0].dump(),
                         NamingDestination(attempt.DestName, attempt.callback), unreadable);
    } catch (const std::exception& e) {
      // Mostly reached when Json::Parse refuses the text; DealNavigationData catches its own
      // reading failures.
      VireLog::LogError(std::string("Error! DealNavigationData: ") + e.what() +
                        "\n    at NavigationManager::OnCloudAnswer");
      unreadable();
    }
    return;
  }
  // A failed signature fetch is a network failure of this attempt: the service was not reached.
  if (text.find("network error:") != std::string::npos || text.find("get signature false!") == 0) {
    // 16 covers a service that was not reached, 17 an HTTP error. Both lead to RetryLater below.
    FireRetryError(16);
  } else if (text.find("http error:") != std::string::npos) {
    FireRetryError(17);
  } else {
    return;
  }
  RetryLater(attempt);
}

void NavigationManager::SendHttpRequestToLocal(RouteAttempt attempt) {
  if (!m_IsNavigating || !OpenAttempt(attempt.retryNum)) return;
  ResourceManager* hub = ResourceManager::Instance();
  if (hub == nullptr) {
    VireLog::LogError("NavigationManager: no resource hub to send the route request with");
    // No answer will come without a hub, so TakeAnswer, which normally clears the flag, will not
    // run for this request.
    m_IsGettingNavigationInfo = false;
    return;
  }
  attempt.started = Ticks();
  platform::engine::Handle<NavigationManager> self(this);
  const std::string url = attempt.url;
  const std::string text = attempt.sendStr;
  hub->HttpPost(url, text, [self, attempt = std::move(attempt)](const std::string& answer) {
    if (NavigationManager* manager = self.get()) manager->OnLocalAnswer(attempt, answer);
  });
}

void NavigationManager::OnLocalAnswer(const RouteAttempt& attempt, const std::string& text) {
  if (!TakeAnswer(attempt)) return;
  // Failures arrive in the same string as answers and must be sorted out by their prefix before
  // anything is parsed. There is no envelope as in the cloud answer: the text itself is the route.
  if (StartsWith(text, "network error")) {
    FireRetryError(16);
  } else if (StartsWith(text, "http error") || StartsWith(text, ResourceManager::kEmptyAnswer)) {
    // An empty answer is the server failing to answer, as an HTTP error is.
    FireRetryError(17);
  } else {
    DealNavigationData(text, NamingDestination(attempt.DestName, attempt.callback),
                       [this, attempt] { OnUnreadableAnswer(attempt); });
    return;
  }
  RetryLater(attempt);
}

// --- Reading the answer -----------------------------------------------------------------------------------

void NavigationManager::DealNavigationData(const std::string& text, const RouteCallback& callback,
                                           const std::function<void()>& unreadable) {
  // An answer that ends the navigation (its "result", or no "path") ends the reading with its message; any
  // other failure is an answer that cannot be read.
  struct Ending : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  // The three lists grow together, one entry for each point kept, so an index means the same point
  // in all of them. They stay local until the whole path is read: a fault in a late point hands
  // nothing on.
  std::vector<Vector3d> points;
  std::vector<double> headings;
  std::vector<NaviData> data;
  try {
    const auto answer = platform::io::Json::Parse(text);
    if (!answer.is_object()) throw std::runtime_error("the route answer is not a JSON object");
    if (answer.contains("result")) {
      const std::string result = platform::io::Json::AsText(answer["result"]);
      struct Result {
        const char* result;
        int code;
        const char* message;
      };
      // Pairs a result with the code the host gets. "4" gives 7, which DoNavigation also sends
      // when it finds start and destination too near. A result not listed here falls through to
      // the path.
      static constexpr Result kEndings[] = {{"1", 5, "初始位置不在导航范围内"},
                                            {"2", 6, "终点不在导航范围内"},
                                            {"3", 6, "服务器连接失败"},
                                            {"4", 7, "起点终点太近，导航失败"}};
      for (const Result& ending : kEndings) {
        if (result != ending.result) continue;
        VireLog::Log(std::string("Error! ") + ending.message + ", 定位中断");
        // Ended first, then reported, then thrown as Ending: its handler calls neither the
        // callback nor `unreadable`, since the host already has its code.
        EndNavigation();
        AndroidBridge::fireNavigationError(ending.code);
        throw Ending(ending.message);
      }
    }
    if (!answer.contains("path")) {
      VireLog::Log("Error! data not contains keyword - path， 定位中断");
      NavigationInterrupt();
      throw Ending("Error! data not contains keyword - path");
    }
    const auto& path = answer["path"];
    if (!path.is_array()) throw std::runtime_error("\"path\" is not a list");
    for (const auto& point : path) {
      if (!point.is_object()) throw std::runtime_error("a route point is not an object");
      if (!point.contains("x")) throw std::runtime_error("a route point has no \"x\"");
      if (!point.contains("y")) throw std::runtime_error("a route point has no \"y\"");
      const double x = RouteNumber(point["x"], "x");
      const double y = RouteNumber(point["y"], "y");
      // A missing height or heading reads as 0.0. hasHeight below keeps a missing height apart
      // from a real 0, which the placement, the arrival test and the off-route test depend on.
      const double z = point.contains("z") ? RouteNumber(point["z"], "z") : 0.0;
      const double theta = point.contains("theta") ? RouteNumber(point["theta"], "theta") : 0.0;
      NaviData item;
      if (point.contains("building")) item.building = platform::io::Json::AsText(point["building"]);
      if (point.contains("floor")) item.floorFlag = platform::io::Json::AsText(point["floor"]);
      if (point.contains("status")) item.status = RouteInteger(point["status"], "status");
      item.hasHeight = point.contains("z");
      // A point of exactly (-1, -1, -1) is left out, before any list is touched, so that the lists
      // stay in step. A point at -1, -1 without a height has z = 0.0 and is kept.
      if (x == -1 && y == -1 && z == -1) continue;
      points.emplace_back(x, y, z);
      headings.push_back(theta);
      data.push_back(std::move(item));
    }
  } catch (const Ending& e) {
    // Ending is a runtime_error too, so its handler has to stand first; the general one would
    // treat it as an unreadable answer.
    VireLog::LogError(std::string("Error! DealNavigationData: ") + e.what() +
                      "\n    at NavigationManager::DealNavigationData");
    return;
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("Error! DealNavigationData: ") + e.what() +
                      "\n    at NavigationManager::DealNavigationData");
    if (unreadable) unreadable();
    return;
  }
  // A failure of what the callback does is logged as the reading's, but it is no answer that cannot be read.
  if (!callback) return;
  try {
    // A path that is empty, or holds nothing but left-out points, was readable but is no route:
    // the callback gets a failure and `unreadable` is not called.
    if (points.empty())
      callback(false, {}, {}, {});
    else
      callback(true, points, headings, data);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("Error! DealNavigationData: ") + e.what() +
                      "\n    at NavigationManager::DealNavigationData");
  }
}

// The shared way out for a cancel, an interrupt, a refused start and a spent budget. It sends
// nothing to the host, so a caller that has something to report does so itself, after this call.
void NavigationManager::EndNavigation() {
  m_IsNavigating = false;
  m_StartIndex = -1;
  // An ended navigation waits for nothing: a new one may request at once, and no retry of this one is sent.
  m_IsGettingNavigationInfo = false;
  pendingRetry_.reset();
  ResetFollowing();
  // Nothing of it stays drawn (a route frozen by a re-plan included).
  Clear();
  CancleTargetPoint();
}

void NavigationManager::ResetFollowing() {
  // A tracking loss left over from the last navigation would make FollowStep hold the new one for
  // the waiting frames and then ask for its route again.
  trackingLost = false;
  frameNum = 0;
  m_IsArrive = false;
}

void NavigationManager::NavigationInterrupt() {
  VESSA_ASSERT_MAIN_THREAD("NavigationManager::NavigationInterrupt");
  // The state is cleared before the event goes out, so a host that starts again from it finds an
  // idle manager.
  EndNavigation();
  m_RaycastPosMap.clear();
  AndroidBridge::navigationInterrupt();
}

// Unlike NavigationInterrupt, this sends no event to the host.
void NavigationManager::CancleNavigation() {
  VESSA_ASSERT_MAIN_THREAD("NavigationManager::CancleNavigation");
  VireLog::Log("NavigationManager CancleNavigation!!!");
  EndNavigation();
}

// --- Placement and drawing --------------------------------------------------------------------------------

void NavigationManager::initRoad() {
  const std::vector<double> offsets = WorldControl::UTMOffSet();
  if (offsets.size() < 2) {
    VireLog::Log("utmoffset is null ");
    m_NavigationObjs = m_NavigationObjsSakura;
    return;
  }
  bool lotus = false;
  if (offsets.size() == 2) {
    // The two values may stand in either order: for a listed pair (e, n) both [e, n] and [n, e]
    // match. They are compared exactly, so an offset that differs in its last digit gets the
    // Sakura pool.
    for (const auto& [east, north] : m_LotusSiteOffsets) {
      const bool hasEast = offsets[0] == east || offsets[1] == east;
      const bool hasNorth = offsets[0] == north || offsets[1] == north;
      if (hasEast && hasNorth) lotus = true;
    }
  }
  m_NavigationObjs = lotus ? m_NavigationObjsLianhua : m_NavigationObjsSakura;
}

void NavigationManager::HideSegments() {
  // Touches only the pool in use, so a drawn route has to be cleared before initRoad switches to
  // the other pool.
  for (auto& segment : m_NavigationObjs)
    if (segment) segment->SetActive(false);
}

void NavigationManager::Show(const std::vector<Vector3d>& points, const std::vector<double>& /*headings*/,
                             const std::vector<NaviData>& data) {
  // The old route goes first, even when the new one is then refused. Its ground points must go
  // with it: they are kept by index, so an entry left over for point 3 would place the new route's
  // point 3 at the old spot.
  Clear();
  CancleTargetPoint();
  m_RaycastPosMap.clear();
  // An answer can arrive after its navigation has ended. Clear has switched the following off, and
  // it stays off.
  if (!m_IsNavigating) {
    VireLog::Log("WARN! m_IsNavigating is false, cannot show");
    return;
  }
  check_updating = true;
  // The place from which FollowStep measures how far the user has moved. With neither a provider
  // nor a camera the earlier value stays.
  if (auto* provider = Virelia::Trevane::TrevaneDataProvider::Instance())
    m_last_position = provider->GetCameraPose().position;
  else if (SceneObject* camera = VireCameraObject())
    m_last_position = camera->transform().position();
  ++m_ShownRoutes;
  m_UtmPosList = points;
  m_dataList = data;
  std::vector<Vector3> scene;
  scene.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector3d& p = points[i];
    // The point is lifted by half a metre before the conversion, a height of 10 going in as 10.5,
    // so that the downward ray of GroundPoint starts above the surface and not on it.
    const Vector3d s = UtmToScene(Vector3d(p.x, p.y, p.z + 0.5));
    scene.emplace_back(static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z));
    // A point the answer gave no height lies on the ground the user walks: at the user's height its ground
    // ray finds that ground (from the height 0 it reads as, the ray would start below the site).
    if (i < data.size() && !data[i].hasHeight) scene.back().y = m_last_position.y;
  }
  m_PosList = std::move(scene);
  // Has to follow both assignments above, since the tables are built from m_PosList and
  // m_dataList.
  IndexRoute();
  // The next point of a new route is looked for from its start (the route service starts it where the user
  // stands).
  m_StartIndex = -1;
  if (m_Board) {
    std::string text = m_CurrentDestinationName;
    if (text.empty()) text = ResourceManager::IsEnglishVersion ? "Destination" : "目的地";
    for (auto* mesh : m_Board->GetComponentsInChildren<platform::render::TextMesh>(true))
      mesh->text = text;
  }
  // One point cannot be followed (the next-point choice needs a leg): the user is there already.
  if (m_PosList->size() == 1) {
    FinishNavigation();
    return;
  }
  // Drawn at once from the first point; from the next followed frame on FollowStep chooses the
  // index.
  DrawNavigation(0);
}

// Leaves no route to follow. m_dataList, m_UtmPosList and the kept ground points stay until Show
// replaces or clears them, so whatever can run after this has to test m_PosList.
void NavigationManager::Clear() {
  if (!m_NavigationRoot) {
    VireLog::Log("WARN! m_NavigationRoot is null");
    return;
  }
  HideSegments();
  check_updating = false;
  m_CurStartIndex = -1;
  m_boardIndex = -1;
  m_PosList.reset();
  if (m_Board) m_Board->SetActive(false);
}

// Puts a route point on the ground below it and keeps the result by index, so that a point is cast
// only until its ray hits. A miss is not kept: the point comes back at its own height and is cast
// again next time. The index must lie within the route.
Vector3 NavigationManager::GroundPoint(int i) {
  if (auto found = m_RaycastPosMap.find(i); found != m_RaycastPosMap.end()) return found->second;
  Vector3 p = (*m_PosList)[static_cast<std::size_t>(i)];
  if (platform::physics::Physics::Raycast(p, Vector3::down(), m_GroundHit, kGroundRayLength, kGroundMask)) {
    p.y = m_GroundHit.point.y + OffsetY;
    m_RaycastPosMap[i] = p;
  } else {
    VireLog::Log("WARN! Raycast failed! pos: " + Position(p));
  }
  return p;
}

bool NavigationManager::Arrived(const Vector3& camera) const {
  if (!m_PosList || m_PosList->empty()) return false;
  const Vector3& last = m_PosList->back();
  // An end without a height of its own is reached horizontally: its height says nothing of the floor.
  const std::size_t end = m_PosList->size() - 1;
  if (end < m_dataList.size() && !m_dataList[end].hasHeight)
    return Calculate2DDistance(camera.x, camera.y, camera.z, last.x, last.y, last.z) < kNearHorizontal;
  return IsNearby(Vector3d(camera), Vector3d(last));
}

// The stretch from the user to the start point and the arrival test are redone on each call, while
// the other segments are laid out only when the start index changed. Exceptions end here as a log
// line, so the rest of the frame still runs.
void NavigationManager::DrawNavigation(int startIndex) {
  try {
    if (!m_PosList || m_PosList->empty()) return;
    const auto& route = *m_PosList;
    const int n = static_cast<int>(route.size());
    if (startIndex < 0 || startIndex >= n) throw std::out_of_range("start index outside the route");
    if (m_EndTargetObj)
      DrawTargetPoint();
    else
      VireLog::LogError("ERROR! m_EndTargetObj is null");
    SceneObject* cameraObject = VireCameraObject();
    const Vector3 camera = cameraObject ? cameraObject->transform().position() : m_last_position;
    Vector3 c = camera;
    Vector3 s = route[static_cast<std::size_t>(startIndex)];
    platform::physics::RaycastHit cameraHit, startHit;
    const bool cameraGround =
        platform::physics::Physics::Raycast(c, Vector3::down(), cameraHit, kGroundRayLength, kGroundMask);
    const bool startGround =
        platform::physics::Physics::Raycast(s, Vector3::down(), startHit, kGroundRayLength, kGroundMask);
    // Both ends are set OffsetY above ground. If only one ray hits, both ends take that ground: a
    // hit at 3.0 with an OffsetY of 0.1 puts both at 3.1 and the stretch lies level. If neither
    // hits, both go to the camera's height less twice OffsetY.
    if (cameraGround && startGround) {
      c.y = cameraHit.point.y + OffsetY;
      s.y = startHit.point.y + OffsetY;
    } else if (cameraGround || startGround) {
      c.y = s.y = (cameraGround ? cameraHit.point.y : startHit.point.y) + OffsetY;
    } else {
      c.y = s.y = c.y - 2.0f * OffsetY;
    }
    if (!m_NavigationObjs.empty() && m_NavigationObjs.front()) {
      SceneObject& first = *m_NavigationObjs.front();
      if (!first.activeSelf()) first.SetActive(true);
      const auto particles = ParticlesOf(first);
      for (std::size_t i = 0; i < particles.size(); ++i) {
        // The lifetime grows with the length, so particles of unchanged speed reach the far end on
        // a long stretch and do not overshoot a short one.
        particles[i]->startLifetime = Vector3::Distance(s, c) * m_ParticleLifeParam;
        // Index 1 is the second system in the depth-first order of ParticlesOf; reordering the
        // template's children would colour a different one.
        if (i == 1) particles[i]->startColor = platform::engine::Color::yellow();
      }
      first.transform().SetPosition(c);
      first.transform().SetForward((s - c).normalized());
    }
    // Comparing as float is exact here, since whole numbers up to 16,777,216 have exact float
    // values. Clear sets the stored index to -1, so the first draw of a route counts as a change.
    const bool changed = static_cast<float>(startIndex) != m_CurStartIndex;
    if (changed) {
      m_CurStartIndex = static_cast<float>(startIndex);
      if (cameraObject) {
        Vector3 forward = cameraObject->transform().forward();
        Vector3 toStart = route[static_cast<std::size_t>(startIndex)] - camera;
        // Heights are dropped so that tilting the phone up or down does not add to the angle; only
        // the heading counts.
        forward.y = 0;
        toStart.y = 0;
        if (Vector3::Angle(forward, toStart) > 60.0f) {
          VireLog::Log("NavigationManager: the heading differs from the route by more than 60 degrees");
          DebugLog("当前朝向与导航路径方向不一致");
        }
      }
    }
    // Tested on every step: a long final leg keeps the start index at the last point while the user walks
    // to it, and the arrival must not wait for an index change that never comes.
    if (Arrived(camera)) {
      for (auto& segment : m_NavigationObjs)
        if (segment && segment->activeSelf()) segment->SetActive(false);
      // This clears m_PosList, to which `route` refers, so nothing after it may touch the route.
      FinishNavigation();
      return;
    }
    if (!changed) return;
    const int poolSize = static_cast<int>(m_NavigationObjs.size());
    // Segment k shows the leg that begins at point startIndex + k - 1: with startIndex 4, segment
    // 1 runs from point 4 to 5 and segment 2 from 5 to 6. Segment 0 is the stretch from the user,
    // so a pool of 10 shows at most nine legs.
    for (int k = 1; k < poolSize; ++k) {
      const int i = startIndex + k - 1;
      if (i >= n) break;
      SceneObject* segment = m_NavigationObjs[static_cast<std::size_t>(k)].get();
      if (segment == nullptr) continue;
      const Vector3 here = GroundPoint(i);
      if (i != n - 1) {
        const Vector3 next = GroundPoint(i + 1);
        for (auto* particle : ParticlesOf(*segment))
          particle->startLifetime = Vector3::Distance(here, next) * m_ParticleLifeParam;
        segment->transform().SetForward((next - here).normalized());
        if (!segment->activeSelf()) segment->SetActive(true);
      } else {
        // The last point begins no leg, so its segment is only moved there and stays off.
        segment->SetActive(false);
      }
      segment->transform().SetPosition(here);
    }
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("Error! draw navigation error: ") + e.what() +
                      "\n    at NavigationManager::DrawNavigation");
  }
}

void NavigationManager::DrawTargetPoint() {
  if (!m_EndTargetObj || !m_PosList || m_PosList->empty()) return;
  // The 1.5 comes on top of the half metre Show added to a given height.
  m_EndTargetObj->transform().SetPosition(m_PosList->back() + Vector3(0, 1.5f, 0));
  m_EndTargetObj->SetActive(true);
}

void NavigationManager::CancleTargetPoint() {
  if (m_EndTargetObj) m_EndTargetObj->SetActive(false);
}

void NavigationManager::SetBoardPos(int index) {
  if (!m_Board) return;
  if (!IsShowBoard) {
    m_Board->SetActive(false);
    return;
  }
  // Each placement raises the bound by 2. Starting from -1, a call with index 0 places the board
  // and sets the bound to 1; the next placement needs index 1 or more and sets it to 3.
  if (index < m_boardIndex) return;
  // Searched from the back, so the segment farthest along that is still active decides the
  // position, 1.1 to the left of its direction.
  for (auto it = m_NavigationObjs.rbegin(); it != m_NavigationObjs.rend(); ++it) {
    SceneObject* segment = it->get();
    if (segment == nullptr || !segment->activeSelf()) continue;
    auto& transform = segment->transform();
    m_Board->transform().SetPosition(transform.position() - transform.right() * 1.1f);
    m_Board->transform().SetLocalEulerAngles(transform.localEulerAngles());
    break;
  }
  m_Board->SetActive(false);
  m_boardIndex += 2;
}

void NavigationManager::setOffsetY(float num) {
  // Heights already kept in m_RaycastPosMap contain the old offset; those points change only after
  // the next Show has emptied the map.
  OffsetY = num;
  DebugLog("SetOffset" + platform::io::NumberText::Format(num));
}

// --- Following --------------------------------------------------------------------------------------------

void NavigationManager::Update() {
  // After the quit: nothing is retried or followed from the stopped session's reset pose.
  if (quit_) return;
  // Comes before the test of check_updating, which is still false while the first route is being
  // asked for; that request's retry must go out all the same.
  RetryWhenDue();
  if (!check_updating || !m_IsNavigating) return;
  // Without a session there is no tracking state to follow by: the route waits as it is.
  VireSessionManager* session = VireSessionManager::Instance();
  if (session == nullptr) return;
  const bool tracking = VireSessionManager::IsTracking();
  Vector3 cur;
  if (auto* provider = Virelia::Trevane::TrevaneDataProvider::Instance())
    cur = provider->GetCameraPose().position;
  else if (SceneObject* camera = VireCameraObject())
    cur = camera->transform().position();
  FollowStep(tracking, cur);
}

// Called on each frame of a loss and of the wait after it, but reports 8 only when more than
// kLossRepeatTicks have passed. ResetFollowing leaves alertTicks1 alone, so the limit also spans
// two navigations.
void NavigationManager::FireLossError() {
  const std::int64_t now = Ticks();
  if (!alertTicks1 || now - *alertTicks1 > kLossRepeatTicks) {
    AndroidBridge::fireNavigationError(8);
    alertTicks1 = now;
  }
}

// One frame of following, with three cases. While tracking is lost the route is hidden; once it is
// back a number of frames is waited out and a new route asked for; with steady tracking the next
// point is chosen and the route is either drawn and reported or planned anew.
void NavigationManager::FollowStep(bool tracking, const Vector3& cur) {
  VESSA_ASSERT_MAIN_THREAD("NavigationManager::FollowStep");
  if (!check_updating || !m_IsNavigating) return;
  auto finishFrame = [this] {
    IsShowBoard = true;
    for (auto& segment : m_NavigationObjs)
      if (segment) segment->transform().SetLocalScale(Vector3::one());
  };
  if (!m_PosList) {
    finishFrame();
    return;
  }
  if (!tracking) {
    FireLossError();
    // The wait counts tracked frames in a row, so a fresh loss starts it over.
    frameNum = 0;
    trackingLost = true;
    HideSegments();
    CancleTargetPoint();
    finishFrame();
    return;
  }
  const float moved = Vector3::Distance(cur, m_last_position);
  bool replan = false;
  if (trackingLost) {
    // With TotalWaitFrames at 3, the first two tracked frames only wait and the third asks for a
    // new route. That request skips the 2 m test and the off-route test, whatever the user's
    // position.
    ++frameNum;
    if (frameNum < TotalWaitFrames) {
      FireLossError();
      VireLog::Log("NavigationManager: tracking is back, waiting frame " + std::to_string(frameNum));
      return;
    }
    trackingLost = false;
    frameNum = 0;
    replan = true;
  } else {
    frameNum = 0;
    const int start = GetNearestForwardPosition(cur.x, cur.y, cur.z);
    // Stored even when a re-plan follows: MatchedLeg starts the next frame's choice from this
    // index.
    m_StartIndex = start;
    // `moved` counts from where the route was shown or last planned anew, not from the last frame.
    // Without it a user standing off the route would cause a new request again and again.
    if (moved > 2.0f && m_IsNavigating &&
        CheckResetNavigation(start, cur.x, cur.y, cur.z, PreferenceManager::navResetValue)) {
      replan = true;
    } else {
      m_IsArrive = false;
      DrawNavigation(start);
      SetBoardPos(start);
      // DrawNavigation may just have found the arrival and cleared the route. ProgressReport reads
      // m_PosList without a test of its own, so the test has to be made here.
      if (navigationListener && !m_IsArrive && m_PosList) Report(ProgressReport(start, cur));
    }
  }
  if (replan) {
    m_last_position = cur;
    DebugLog("start reset navigation: move_dis:" + platform::io::NumberText::Format(moved));
    ResetNavigation();
  }
  finishFrame();
}

// A listener that throws costs one report and no more: FinishNavigation still has to clear the
// route after its report, and FollowStep has to finish its frame.
void NavigationManager::Report(const NavigationStatus& status) {
  if (!navigationListener) return;
  try {
    navigationListener(status);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("NavigationManager: the progress report was refused: ") + e.what());
  }
}

bool NavigationManager::isPtsOnSameSide(const Vector3& pt1, const Vector3& pt2, const Vector3& linePt1,
                                        const Vector3& linePt2) {
  // The cross products of the line with the way to either point lean the same way when both points
  // lie on one side, which makes their dot product positive. A point on the line gives 0 and
  // counts as being on the same side.
  const Vector3 line = linePt2 - linePt1;
  return Vector3::Dot(Vector3::Cross(line, pt1 - linePt1), Vector3::Cross(line, pt2 - linePt1)) >= 0.0f;
}

Vector3 NavigationManager::Flat(int i) const {
  // The index is not checked; callers pass points of the current route only.
  Vector3 p = (*m_PosList)[static_cast<std::size_t>(i)];
  p.y = 0.0f;
  return p;
}

// Leg k runs from point k to point k + 1, so a user heading for `start` is on leg start - 1, or on
// the nearest one before it that has a length. With lengths on legs 0, 1 and 3 only, start 3 looks
// up leg 2 and gets 1; start 0 or -1 gets leg 0. The answer is -1 only when no leg has a length.
int NavigationManager::MatchedLeg(int start) const {
  const RouteTables& tables = Tables();
  if (tables.firstLeg < 0) return -1;
  // Heading for `start` the user is on the leg into it; before a route's first point (a route just shown,
  // index -1) on its first leg.
  const int into = std::min(start, static_cast<int>(tables.legAtOrBefore.size())) - 1;
  const int leg = into >= 0 ? tables.legAtOrBefore[static_cast<std::size_t>(into)] : -1;
  return leg >= 0 ? leg : tables.firstLeg;
}

int NavigationManager::GetNearestForwardPosition(float curX, float /*curY*/, float curZ) {
  if (!m_PosList || m_PosList->empty()) return -1;
  // The lines of this choice are written every frame: formatted only while the navigation log is on.
  const bool logging = VireLog::m_navigationLogSwitch && VireLog::m_UseLog;
  // The choice is made in the horizontal plane: the phone is held above the route points (and a route
  // without heights lies metres below it), and in three dimensions that height alone puts the user on the
  // far side of a gently turning leg.
  const Vector3 cur(curX, 0.0f, curZ);
  const int matched = MatchedLeg(m_StartIndex);
  // With no leg to measure against, the choice is made among the points themselves.
  if (matched < 0) {
    const int answer = GetNearestForwardPositionOld(curX, 0.0f, curZ);
    if (logging)
      VireLog::NavigationLog("no candidates! cur_position: " + Position(cur) +
                             ", start_index: " + std::to_string(answer));
    return answer;
  }
  const RouteTables& tables = Tables();
  // The window: legs of some length behind the matched one and ahead of it.
  const auto [legsBehind, legsAhead] = std::pair{kLegsBehind, kLegsAhead};
  auto distance = [&](int leg) { return LegDistance(cur, Flat(leg), Flat(leg + 1)); };
  // The user has passed the end of `leg`: the back angle at its end, between the user and the leg's start,
  // is at least 90 degrees. (Outside a corner the user is then as near the next leg as this one: the two
  // meet at the corner.)
  auto passedEnd = [&](int leg) {
    return Vector3::Angle(cur - Flat(leg + 1), Flat(leg) - Flat(leg + 1)) >= 90.0f;
  };
  // Along the route the place moves on to the next leg when the user has passed the end of the one it is
  // on, or is nearer a leg further on while the route between never goes clearly farther from the user than
  // the place (a corner cut on its inside, short legs outrun in one frame). A leg further on that comes back
  // near the user (a crossing, the way back of a U-turn) is not reached so: the route between goes away.
  int best = matched;
  float minDist = distance(matched);
  float farthest = 0.0f;  // the corner farthest from the user between the place and the leg looked at
  int previous = matched;
  std::vector<std::pair<int, float>>& ahead = aheadScratch_;
  ahead.clear();
  for (int leg = tables.nextLeg[static_cast<std::size_t>(matched)];
       leg >= 0 && static_cast<int>(ahead.size()) < legsAhead;
       leg = tables.nextLeg[static_cast<std::size_t>(leg)]) {
    const float d = distance(leg);
    farthest = std::max(farthest, Vector3::Distance(cur, Flat(leg)));
    ahead.emplace_back(leg, d);
    // The first test holds only for the leg right after the place, as passing a leg's end says
    // nothing about legs further on. For the second, take a place 3 m away and a leg 1 m away: it
    // is taken only if no corner on the way to it is farther than 3 m plus the margin. After a
    // move the farthest corner is measured afresh from the new place.
    if ((previous == best && passedEnd(best)) || (d < minDist && farthest <= minDist + kLegSwitchMargin)) {
      best = leg;
      minDist = d;
      farthest = 0.0f;
    }
    previous = leg;
  }
  // Off the way along the route the place jumps only to a leg of the window the user is clearly nearer: a
  // user who stepped back, or one who walked over to a part of the route further on.
  int jump = -1;
  // A jump must beat the place by more than the margin; otherwise two legs about equally near
  // would take turns from frame to frame.
  float jumpDist = minDist - kLegSwitchMargin;
  for (const auto& [leg, d] : ahead) {
    if (leg != best && d < jumpDist) {
      jump = leg;
      jumpDist = d;
    }
  }
  int behind = matched;
  for (int k = 0; k < legsBehind && behind > 0; ++k) {
    // Steps back over legs that have a length, the entry being -1 when there is none left. The
    // comparison is strict, so of two equally near legs the one ahead, looked at first, wins.
    behind = tables.legAtOrBefore[static_cast<std::size_t>(behind - 1)];
    if (behind < 0) break;
    if (const float d = distance(behind); d < jumpDist) {
      jump = behind;
      jumpDist = d;
    }
  }
  if (jump >= 0) {
    best = jump;
    minDist = jumpDist;
  }
  if (logging)
    VireLog::NavigationLog("cur_position: " + Position(cur) +
                           ", minDist: " + platform::io::NumberText::Format(minDist) +
                           ", start_index: " + std::to_string(best + 1));
  // The end point of the chosen leg, hence at least 1. Given back to MatchedLeg on the next frame,
  // it leads to the same leg again.
  return best + 1;
}

int NavigationManager::GetNearestForwardPositionOld(float curX, float /*curY*/, float curZ) {
  if (!m_PosList || m_PosList->empty()) return -1;
  const int n = static_cast<int>(m_PosList->size());
  // In the horizontal plane, as the choice it stands in for, and among the points around the current index.
  const Vector3 cur(curX, 0.0f, curZ);
  // After Show the index is -1, which becomes 1, so the window begins at point 0. The inner max
  // keeps the bounds in order for a route of one point, where clamp would otherwise get 1 as its
  // low and 0 as its high bound.
  const int current = std::clamp(m_StartIndex, 1, std::max(1, n - 1));
  const int first = std::max(0, current - 1 - kLegsBehind);
  const int last = std::min(n - 1, current + kLegsAhead);
  int nearest = first;
  float best = std::numeric_limits<float>::max();
  for (int i = first; i <= last; ++i) {
    const float d = Vector3::Distance(cur, Flat(i));
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  // An angle below 90 degrees at the nearest point means the user is already on the next point's
  // side of it, so the next point is the one to head for.
  if (nearest + 1 < n && Vector3::Angle(cur - Flat(nearest), Flat(nearest + 1) - Flat(nearest)) < 90.0f)
    return nearest + 1;
  return nearest;
}

float NavigationManager::LegDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
  // t is the place of p's foot along the leg, 0 at a and 1 at b. With a = (0,0,0), b = (10,0,0)
  // and p = (4,0,3), t is 40/100 = 0.4 and the distance 3; p = (13,0,4) gives t = 1.3 and the
  // distance to b, 5. A leg of no length keeps t at 0, which avoids a division by zero and
  // measures to a.
  const Vector3 ab = b - a;
  const float length2 = Vector3::Dot(ab, ab);
  const float t = length2 > 0.0f ? Vector3::Dot(p - a, ab) / length2 : 0.0f;
  // The ends themselves beyond the leg, so that the two legs of a corner are exactly as near there.
  if (t <= 0.0f) return Vector3::Distance(p, a);
  if (t >= 1.0f) return Vector3::Distance(p, b);
  return Vector3::Distance(p, a + ab * t);
}

bool NavigationManager::IsNavPoint(int index) const {
  // The point needs an entry in both the positions and the data; point 0, where the route starts,
  // does not count.
  const int n = m_PosList ? static_cast<int>(m_PosList->size()) : 0;
  return index > 0 && index < n && index < static_cast<int>(m_dataList.size());
}

bool NavigationManager::HasHeight(int i) const {
  // A point without a data entry counts as having a height, so the off-route test treats it in
  // three dimensions.
  return static_cast<std::size_t>(i) >= m_dataList.size() ||
         m_dataList[static_cast<std::size_t>(i)].hasHeight;
}

bool NavigationManager::CheckResetNavigation(int start_index, float curX, float curY, float curZ, float dis) {
  // Without a route or a valid index there is nothing to be off from, so no new route is asked
  // for.
  if (!m_PosList || start_index < 0 || start_index >= static_cast<int>(m_PosList->size())) return false;
  // An emptied or unreadable setting is 0: no distance from the route would then count as on it.
  if (!(dis > 0.0f) || !std::isfinite(dis)) dis = PreferenceManager::kInitialNavResetValue;
  const Vector3 cur(curX, curY, curZ);
  const auto& P = *m_PosList;
  // In three dimensions between points with heights (a user a floor above or below a leg has left it), and
  // horizontally where a height is missing: the height such a point is drawn at is no height of the route.
  auto near = [&](int a, int b) {
    if (HasHeight(a) && HasHeight(b))
      return !isPointLineDistanceOver(cur, P[static_cast<std::size_t>(a)], P[static_cast<std::size_t>(b)],
                                      dis);
    return !isPointLineDistanceOver(Vector3(cur.x, 0.0f, cur.z), Flat(a), Flat(b), dis);
  };
  const int matched = MatchedLeg(start_index);
  bool onRoute = false;
  if (matched < 0) {
    // Every leg is without length here, so the distance is taken to the point itself, passed as a
    // leg from the point to itself.
    onRoute = near(start_index, start_index);
  } else {
    // The matched leg and its neighbours: a user just round a corner, before the place moved on, or one
    // who stepped back round it, is on the route while near either leg of the corner.
    const RouteTables& tables = Tables();
    // Both tables pass over legs of no length, so a corner point given twice does not hide the
    // neighbour behind it.
    const int before = matched > 0 ? tables.legAtOrBefore[static_cast<std::size_t>(matched - 1)] : -1;
    const int after = tables.nextLeg[static_cast<std::size_t>(matched)];
    for (int leg : {before, matched, after})
      if (leg >= 0 && near(leg, leg + 1)) onRoute = true;
  }
  // The distance test is strict: a user exactly `dis` away is still on the route.
  if (onRoute) return false;
  DebugLog("离导航线超出" + platform::io::NumberText::Format(dis) + "米范围，重新规划路线");
  return true;
}

bool NavigationManager::isPointLineDistanceOver(const Vector3& point, const Vector3& LinePoint1,
                                                const Vector3& LinePoint2, float dis) {
  // Beside the leg (both end angles within 90 degrees) this is the distance from its line, beyond it the
  // distance from the nearer end: the distance from the leg. A leg of no length has no direction to be
  // beside; its distance is that from its point.
  return dis < LegDistance(point, LinePoint1, LinePoint2);
}

void NavigationManager::ResetNavigation() {
  if (!m_IsNavigating) {
    VireLog::Log("WARN! m_IsNavigating is false, cannot reset navigation!");
    return;
  }
  // The following stops while the new route is on its way, and the old drawing stays as it is.
  // Show switches it on again with the new route, the callback below after a failure.
  check_updating = false;
  const Vector3d from = CurrentUtmPosition();
  // This near the destination the user counts as arrived, whereas DoNavigation turns the same
  // finding into error 7.
  if (IsNearby(UtmToScene(from), UtmToScene(m_DestinationPostion))) {
    VireLog::Log("WARN: from_pos is nearby to_pos， 定位中断");
    FinishNavigation();
    return;
  }
  platform::engine::Handle<NavigationManager> self(this);
  GetNavigationInfo(from.x, from.y, from.z, m_DestinationPostion.x, m_DestinationPostion.y,
                    m_DestinationPostion.z, m_CurrentDestinationName,
                    [self](bool success, const std::vector<Vector3d>& points,
                           const std::vector<double>& headings, const std::vector<NaviData>& data) {
                      NavigationManager* manager = self.get();
                      if (manager == nullptr) return;
                      if (success) {
                        manager->Show(points, headings, data);
                        manager->Notice("Obtain the new route");
                      } else {
                        // The old route is followed again. FollowStep moved m_last_position before
                        // the request, so the off-route test asks again only after another 2 m.
                        manager->check_updating = true;
                        manager->Notice("Fail to rearrange route");
                      }
                    });
}

void NavigationManager::FinishNavigation() {
  m_StartIndex = -1;
  if (navigationListener) {
    // Set before the report, so that FollowStep sends no progress report behind the arrival in the
    // same frame. Without a listener it stays false, and the cleared m_PosList stops that report
    // instead.
    m_IsArrive = true;
    NavigationStatus arrived;
    arrived.isArrive = true;
    arrived.dirction = "0";
    arrived.tips = "";
    arrived.distance = "0";
    arrived.destination = m_CurrentDestinationName;
    Report(arrived);
  }
  DebugLog("finish navigation.");
  Notice("The end of the navigation");
  Clear();
}

// --- Progress ---------------------------------------------------------------------------------------------

void NavigationManager::IndexRoute() {
  tables_ = BuildTables();
}

// Works everything out once per route, so that the choice of a leg and the progress report, both
// made every frame, look values up instead of walking the route.
NavigationManager::RouteTables NavigationManager::BuildTables() const {
  RouteTables tables;
  static const std::vector<Vector3> kNoRoute;
  const std::vector<Vector3>& P = m_PosList ? *m_PosList : kNoRoute;
  const std::size_t n = P.size();
  tables.remaining.assign(n, 0.0);
  tables.stop.assign(n, 0);
  tables.straight.assign(n, 0.0);
  tables.data = m_dataList.size();
  // Runs from the end, since each entry builds on the next one. Four points 10 m apart with
  // statuses 1, 1, 2, 9 give remaining 30, 20, 10, 0, stop 2, 2, 2, 3 and straight 20, 10, 0, 0.
  for (std::size_t i = n; i-- > 0;) {
    const double leg = i + 1 < n ? static_cast<double>(Vector3::Distance(P[i], P[i + 1])) : 0.0;
    if (i + 1 < n) tables.remaining[i] = tables.remaining[i + 1] + leg;
    // The straight run from i goes on while i and i + 1 are points with data and i is straight on.
    if (i + 1 < n && i + 1 < tables.data &&
        m_dataList[i].status == static_cast<int>(NaviDataStatus::STRAIGHT)) {
      tables.stop[i] = tables.stop[i + 1];
      tables.straight[i] = leg + tables.straight[i + 1];
    } else {
      tables.stop[i] = static_cast<int>(i);
    }
  }
  // n points make n - 1 legs; the test keeps the unsigned count from wrapping round when there is
  // no point.
  const std::size_t legs = n > 0 ? n - 1 : 0;
  tables.nextLeg.assign(legs, -1);
  tables.legAtOrBefore.assign(legs, -1);
  auto hasLength = [&P](std::size_t k) {
    // Measured horizontally, like the choice of the next point: a purely vertical step between two
    // floors is no leg the user can be matched to.
    return std::hypot(P[k + 1].x - P[k].x, P[k + 1].z - P[k].z) >= kNoLength;
  };
  int next = -1;
  for (std::size_t k = legs; k-- > 0;) {
    // Written before `next` moves, so the entry is a leg after k; the forward pass below updates
    // first, so there it may be k itself. With lengths on legs 0, 1 and 3 but not on 2, nextLeg is
    // 1, 3, 3, -1 and legAtOrBefore is 0, 1, 1, 3.
    tables.nextLeg[k] = next;
    if (hasLength(k)) next = static_cast<int>(k);
  }
  tables.firstLeg = next;
  int last = -1;
  for (std::size_t k = 0; k < legs; ++k) {
    if (hasLength(k)) last = static_cast<int>(k);
    tables.legAtOrBefore[k] = last;
  }
  return tables;
}

const NavigationManager::RouteTables& NavigationManager::Tables() const {
  // Only the counts are compared. Another route with as many points and data entries would go
  // unnoticed, so code that replaces the route has to call IndexRoute, as Show does.
  const std::size_t n = m_PosList ? m_PosList->size() : 0;
  // A route set without IndexRoute (a route of another length) is indexed here.
  if (tables_.remaining.size() != n || tables_.data != m_dataList.size()) tables_ = BuildTables();
  return tables_;
}

NaviInfo NavigationManager::CalculateStraightDistance(int startIndex, const Vector3& cur) const {
  NaviInfo info;
  info.cur_position = cur;
  info.start_index = startIndex;
  const auto& P = *m_PosList;
  const RouteTables& tables = Tables();
  const auto s = static_cast<std::size_t>(startIndex);
  // The way to the point plus the straight run beyond it. With the four points of the example in
  // BuildTables and a user 5 m before point 0, this is 5 + 20 = 25 with stop index 2. The index
  // must lie within the route.
  info.dist = static_cast<float>(static_cast<double>(Vector3::Distance(P[s], cur)) + tables.straight[s]);
  info.stop_index = tables.stop[s];
  return info;
}

std::string NavigationManager::CalculateDirection(const NaviInfo& info) const {
  const int n = static_cast<int>(m_PosList->size());
  // The order of the tests decides. Heading for the last point gives "9" at any distance; before
  // that, more than 20 m of straight way gives "1"; only then does the stop point's own status
  // count. With a left turn (2) ahead, 25 m gives "1" and 18 m gives "2".
  if (info.start_index == n - 1) return "9";
  if (info.dist > 20.0f) return "1";
  const int status =
      info.stop_index < static_cast<int>(m_dataList.size()) ? m_dataList[info.stop_index].status : 1;
  if (status < 0 || status > 9) return "1";
  return std::to_string(status);
}

std::string NavigationManager::CaculateTips(const NaviInfo& info, bool isGoAhead) const {
  // Cut, not rounded, so 5.9 m counts as 5 and the text before a turn is already empty there. At
  // 12.9 m the text begins with 12. An elevator or the end is no turn in this test and keeps its
  // text at any distance.
  const int metres = static_cast<int>(std::trunc(info.dist));
  const int status =
      info.stop_index < static_cast<int>(m_dataList.size()) ? m_dataList[info.stop_index].status : 1;
  const bool turn = status >= static_cast<int>(NaviDataStatus::LEFT) &&
                    status <= static_cast<int>(NaviDataStatus::RIGHT_BACK);
  if (turn && metres <= 5) return "";
  return std::to_string(metres) + (isGoAhead ? "米" : "米后");
}

std::string NavigationManager::CaculateDis(int startIndex, const Vector3& cur) const {
  const auto s = static_cast<std::size_t>(startIndex);
  // Goes on to the end of the route, where info.dist stops at the next turn: 5 m before point 0 of
  // the example in BuildTables this is 5 + 30 = 35.
  const double total = static_cast<double>(Vector3::Distance((*m_PosList)[s], cur)) + Tables().remaining[s];
  return platform::io::NumberText::Format(static_cast<float>(total));
}

float NavigationManager::Calculate2DDistance(double x1, double /*y1*/, double z1, double x2, double /*y2*/,
                                             double z2) {
  return static_cast<float>(std::hypot(x1 - x2, z1 - z2));
}

NavigationStatus NavigationManager::ProgressReport(int s, const Vector3& cur) const {
  const NaviInfo info = CalculateStraightDistance(s, cur);
  NavigationStatus status;
  status.destination = m_CurrentDestinationName;
  status.dirction = CalculateDirection(info);
  status.isArrive = false;
  // Needs dirction set above, since the wording depends on whether it is "1".
  status.tips = CaculateTips(info, status.dirction == "1");
  status.distance = CaculateDis(s, cur);
  return status;
}

// --- The cloud point-of-interest list ---------------------------------------------------------------------

namespace {

using platform::io::Json;
using platform::io::ordered_json;

// The reference points into `object`, so the parsed document has to outlive it; the loaders
// therefore keep theirs in a named variable. A value that is no object counts as one without the
// key, so nested calls fail with a message too.
const ordered_json& Required(const ordered_json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw std::runtime_error(std::string("missing \"") + key + "\"");
  return object.at(key);
}

// A start index: a 32-bit integer as text or number ("+" allowed). Anything else (a fraction, "nan", a value
// beyond 32 bits) is a failure, never a rounded or wrapped index.
int Integer(const ordered_json& value, const char* key) {
  std::string text;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_number()) {
    // Written out as text so that a fraction stays visible: 20.0 becomes "20.0", from_chars stops
    // at the point, and the value is refused.
    text = value.dump();
  } else {
    throw std::runtime_error(std::string("\"") + key + "\" is not a text or number");
  }
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw std::runtime_error(std::string("\"") + key + "\" is not a 32-bit integer: " + text);
  return number;
}

}  // namespace

// Reads one page of the list. False means the callback was due with the start index of the next
// page; true means there is no further page to fetch, which includes a page that failed. Points
// read before a fault stay in the table, unlike in LoadNavigationJson, which keeps all or nothing.
bool NavigationManager::LoadNavigationJsonNew(const std::string& origin,
                                              const std::function<void(int)>& callback) {
  try {
    const ordered_json page = Json::Parse(origin);
    const ordered_json& list = Required(page, "poiList");
    if (!list.is_array()) throw std::runtime_error("\"poiList\" is not a list");
    for (const ordered_json& poi : list) {
      NavigationDestinationInfoNew info;
      info.title = Json::AsText(Required(poi, "title"));
      info.utmX = RouteNumber(Required(poi, "utmX"), "utmX");
      info.utmY = RouteNumber(Required(poi, "utmY"), "utmY");
      info.utmZ = RouteNumber(Required(poi, "utmZ"), "utmZ");
      info.titleKeyword = Json::AsText(Required(poi, "titleKeyword"));
      info.objectID = Json::AsText(Required(Required(poi, "otherAttrs"), "objectId"));
      const ordered_json& content = Required(poi, "poiContent");
      // The description, the pictures and the audio may be missing or of another kind, which
      // leaves their fields empty. An entry that is present in a list must be complete, though, or
      // the whole page fails.
      if (content.is_object() && content.contains("description"))
        info.description = Json::AsText(content.at("description"));
      VireLog::Log("LoadNavigationJsonNew objectID: " + info.objectID);
      if (content.is_object() && content.contains("imageList") && content.at("imageList").is_array()) {
        for (const ordered_json& image : content.at("imageList")) {
          // Each entry overwrites the one before, so of two "backGroundImage" entries the second
          // one's URL stays. An entry with some other identifier needs no file.
          info.identifier = Json::AsText(Required(image, "identifier"));
          if (info.identifier == "backGroundImage")
            info.backGroundImageUrl =
                Json::AsText(Required(Required(image, "originalImageFile"), "downloadURL"));
          else if (info.identifier == "fullScreenImage")
            info.fullScreenImageUrl =
                Json::AsText(Required(Required(image, "originalImageFile"), "downloadURL"));
        }
      }
      if (content.is_object() && content.contains("audioList") && content.at("audioList").is_array()) {
        for (const ordered_json& audio : content.at("audioList")) {
          info.AudiodownloadURL = Json::AsText(Required(Required(audio, "originalAudioFile"), "downloadURL"));
          VireLog::Log("LoadNavigationJsonNew audio: " + info.AudiodownloadURL);
        }
      }
      // The first point with an object id stays; a repeat, on this page or a later one, is
      // ignored.
      m_NavigationDicNew.try_emplace(info.objectID, std::move(info));
    }
    if (page.contains("nextStartIndex")) {
      // A missing or empty member marks the last page. Only a value with text goes to the strict
      // reading, where "20" passes and "20.5" fails the page.
      const std::string next = Json::AsText(page.at("nextStartIndex"));
      if (!next.empty()) {
        const int index = Integer(page.at("nextStartIndex"), "nextStartIndex");
        // Called inside the try, so an exception from it is logged below and the result becomes
        // true.
        if (callback) callback(index);
        return false;
      }
    }
    return true;
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("ERROR! ") + e.what());
    return true;
  }
}

void NavigationManager::LoadNavigationJson() {
  VESSA_ASSERT_MAIN_THREAD("NavigationManager::LoadNavigationJson");
  // Read whole into a new table: a table that fails half way must not leave the destinations read before
  // the fault, nor an older table, in place.
  std::map<std::string, NavigationDestinationInfo> table;
  try {
    const std::optional<std::string> text = Engine::Current().resources().LoadText(kNavigationTable);
    if (!text) throw std::runtime_error("the built-in resource is missing");
    const ordered_json root = Json::Parse(*text);
    const ordered_json& data = Required(root, "data");
    if (!data.is_array()) throw std::runtime_error("\"data\" is not a list");
    for (std::size_t i = 0; i < data.size(); ++i) {
      const ordered_json& entry = data[i];
      // This inner try only adds the entry's number to the message; the outer handler then gives
      // up the whole table.
      try {
        NavigationDestinationInfo info;
        info.type = Json::AsText(Required(entry, "type"));
        const ordered_json& destination = Required(entry, "destination");
        if (!destination.is_array() || destination.size() != 3)
          throw std::runtime_error("\"destination\" is not three numbers");
        info.destination = Vector3d(RouteNumber(destination[0], "destination[0]"),
                                    RouteNumber(destination[1], "destination[1]"),
                                    RouteNumber(destination[2], "destination[2]"));
        info.name = Json::AsText(Required(entry, "name"));
        info.nameEng = Json::AsText(Required(entry, "nameEng"));
        info.MiddleChinese = Json::AsText(Required(entry, "MiddleChinese"));
        info.MiddleEnglish = Json::AsText(Required(entry, "MiddleEnglish"));
        info.BotChinese = Json::AsText(Required(entry, "BotChinese"));
        info.BotEnglish = Json::AsText(Required(entry, "BotEnglish"));
        // The key is copied out first, because moving `info` takes its type along. Of two entries
        // with the same type the first stays.
        const std::string type = info.type;
        table.try_emplace(type, std::move(info));
      } catch (const std::exception& e) {
        throw std::runtime_error("entry " + std::to_string(i) + ": " + e.what());
      }
    }
  } catch (const std::exception& e) {
    m_NavigationDic.clear();
    VireLog::LogError(std::string("NavigationManager LoadNavigationJson error: \"") + kNavigationTable +
                      "\" not read, no built-in destinations: " + e.what());
    return;
  }
  m_NavigationDic = std::move(table);
}

const NavigationDestinationInfo* NavigationManager::GetNavigationDestinationInfo(
    const std::string& type) const {
  const auto found = m_NavigationDic.find(type);
  // The pointer leads into m_NavigationDic and does not outlive the next LoadNavigationJson. An
  // unknown type gives null.
  return found == m_NavigationDic.end() ? nullptr : &found->second;
}
