// The walking-navigation manager: one component for the app, created on first use. It starts a navigation
// to a UTM destination, asks the cloud navigation service (signed transfer "NAVI") or the configured route
// server for a route, reads the answer, lays the route along the ground as a chain of pooled particle
// segments, follows the user every frame (next route point, off-route re-plan, re-plan after a tracking
// loss, arrival) and hands progress reports to its listener, which the host link turns into host messages.
//
// Frames and units: route points arrive in UTM metres (easting, northing, height); the scene frame of the
// current site has x = offset x - easting, y = height, z = offset y - northing (metres). Durations are
// measured on the engine's clock in 100-ns ticks (see Ticks()), so a change of the wall clock or a
// simulated run does not stretch or shrink the 5 s, 3 s and 60 s windows.
//
// Request series: every request started through GetNavigationInfo opens a new series; its retries belong to
// it. An answer of an older series is dropped whole (no flag, timer, notice or drawing), so a navigation that
// was ended and started again never shows the old one's route. A failed attempt is tried again after a
// pause of kRetryWaitTicks on the engine clock (the pause counts in the series' time), so a failing service
// is asked about once a second, not once a frame. An answer that cannot be read ends the series as a failed
// request: a start tells the host the navigation is interrupted, a re-plan resumes the old route.
//
// Ending: every end of a navigation (the host's end, an interruption, errors 5, 6, 7 and 19) hides the route
// and the end marker and forgets the following state (tracking loss, waiting frames), so nothing stays drawn
// and the next navigation starts with its own state.
//
// Following: the user's place on the route is the nearest point of the legs that go on from the place last
// matched, in the horizontal plane (the phone is held above the route, and a route may come without
// heights). The place moves on along the route leg by leg; it jumps to another leg of the window around it
// only when the user is clearly nearer that leg (by kLegSwitchMargin), never on a difference of rounding, so
// a corner passed on its outside, a crossing of the route with itself and a route that comes back beside
// itself keep the walked leg. Legs of no length (a point listed twice) are passed over. The user has left
// the route when they are farther than the re-plan distance from the matched leg and from the legs before
// and after it. Only the legs around the matched one are looked at, so a following step costs the same on
// any route length.
//
// Heights: a route point without a height (an answer without "z") is placed at the user's height when the
// route is shown (so that the ground under it is found); a leg with such an end is left by the horizontal
// distance (a leg between points with heights by the distance in three dimensions), and an end without a
// height is reached by the horizontal distance alone.
//
// Quit: the app's quit stops the AR session before the frame's updates run; from then on nothing is
// followed, retried or drawn from an answer, so no request or report goes out from the reset pose.
//
// Threads: main thread, except m_IsNavigating, which host threads read (an atomic).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/NavigationStatus.h"
#include "foundation/Vector3d.h"
#include "navigation/NaviDataStatus.h"
#include "navigation/NaviInfo.h"
#include "navigation/NavigationDestinationInfo.h"
#include "navigation/NavigationDestinationInfoNew.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/RaycastHit.h"

class NavigationManager : public platform::engine::Component {
 public:
  using Vector3 = platform::engine::Vector3;
  using ObjectHandle = platform::engine::Handle<platform::engine::SceneObject>;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    m_IsNavigating = false;
    m_NavigationDicNew.clear();
    mRecommendStrs = {" "};
    _instance = {};
  }
  using NavigationListener = std::function<void(const NavigationStatus& status)>;

  // One route point's data.
  struct NaviData {
    std::string building;
    std::string floorFlag;
    int status = 0;         // a NaviDataStatus value
    bool hasHeight = true;  // the answer gave the point's height ("z"); without it the height read is 0
  };

  // Called once per completed route request: success, the route points (UTM metres), their headings
  // (carried along, unused) and their data, aligned by index. On failure the lists are empty.
  using RouteCallback =
      std::function<void(bool success, const std::vector<Vector3d>& points,
                         const std::vector<double>& headings, const std::vector<NaviData>& data)>;

  // What an answer that cannot be read does to its series: both call the request's callback with a failure;
  // a start then also ends the navigation and tells the host (navigationInterrupt), since nothing would
  // ever follow it.
  enum class UnreadableAnswer { FailsTheRequest, EndsTheNavigation };

  // One attempt of a request series, with everything its retry carries on.
  struct RouteAttempt {
    std::uint64_t series = 0;
    int retryNum = 0;                // 0: the first attempt of the series
    bool cloud = true;               // the "NAVI" transfer (request) or the route server (url, sendStr)
    nlohmann::ordered_json request;  // cloud: the route request object
    std::string url;                 // local: the route server
    std::string sendStr;             // local: the request as text
    Vector3d destination;            // UTM metres
    std::string DestName;
    RouteCallback callback;  // the caller's callback
    UnreadableAnswer unreadable = UnreadableAnswer::FailsTheRequest;
    std::int64_t started = 0;  // ticks at which this attempt was sent
  };

  // Segment templates, board and end marker (built-in resources).
  static constexpr const char* kSakuraTemplate = "Prefabs/Navigation/haitang";
  static constexpr const char* kLotusTemplate = "Prefabs/Navigation/lianhuaban";
  static constexpr const char* kBoardTemplate = "Prefabs/Navigation/Board";
  static constexpr const char* kTargetTemplate = "Prefabs/Navigation/TargetPoint/TP";
  static constexpr int kPoolSize = 60;
  // Real-world colliders (layer 10) and danger areas (layer 17).
  static constexpr std::int32_t kGroundMask = 0x20400;
  static constexpr float kGroundRayLength = 20.0f;   // metres
  static constexpr double kNearHorizontal = 6.0;     // metres: closer (and kNearVertical) counts as arrived
  static constexpr double kNearVertical = 3.0;       // metres
  static constexpr double kRetryBudgetMs = 60000.0;  // summed attempt time of one series before error 19
  static constexpr std::int64_t kRetryWaitTicks = 1000 * 10000;    // 1 s between the attempts of a series
  static constexpr std::int64_t kErrorRepeatTicks = 5000 * 10000;  // 16/17 at most every 5 s
  static constexpr std::int64_t kLossRepeatTicks = 3000 * 10000;   // 8 at most every 3 s
  static constexpr float kNoticeSeconds = 3.0f;

  // The manager; on first use creates the object "NavigationManager" (kept across scene changes), adds the
  // component, publishes it and runs Init.
  static NavigationManager* Instance();

  // A navigation is active. Written on the main thread, read by the host bridge on host threads.
  static inline std::atomic<bool> m_IsNavigating{false};

  // --- Navigation state ---
  bool m_IsGettingNavigationInfo = false;  // a request series waits for its first answer
  int m_StartIndex = -1;                   // route point the user heads for; -1 when none
  Vector3d m_DestinationPostion;           // UTM metres, of the last answered request
  std::string m_CurrentDestinationName;
  float TotalRequestTime = 0.0f;  // ms, summed over the attempts of the current series and the pauses between
  std::optional<std::int64_t> lastFireTime;  // ticks of the last error 16/17 of this series; none: never
  NavigationListener navigationListener;
  std::uint64_t m_Series = 0;       // the current request series (0: none yet)
  std::uint64_t m_ShownRoutes = 0;  // routes laid out by Show so far (one drawn again counts again)

  // --- Route objects and drawing state ---
  ObjectHandle m_NavigationRoot, m_NavigationRootSakura, m_NavigationRootLianhua;
  ObjectHandle m_CloneSakura, m_CloneLianhua, m_Clone;  // the segment templates
  std::vector<ObjectHandle> m_NavigationObjsSakura, m_NavigationObjsLianhua;
  std::vector<ObjectHandle> m_NavigationObjs;  // the current pool
  ObjectHandle m_Board;
  ObjectHandle m_EndTargetObj;
  std::optional<std::vector<Vector3>> m_PosList;  // scene route (raised 0.5 m); none while no route is shown
  std::vector<Vector3d> m_UtmPosList;
  std::vector<NaviData> m_dataList;
  std::map<int, Vector3> m_RaycastPosMap;  // ground-snapped route points found so far
  // The hit of every grounding ray, kept from one to the next: a hit on the same ground mesh as the last
  // keeps its collider handle instead of taking and dropping a reference per ray.
  platform::physics::RaycastHit m_GroundHit;
  bool check_updating = false;  // the following runs
  Vector3 m_last_position;      // camera position at the last Show or re-plan start
  float m_CurStartIndex = -1;
  int m_boardIndex = -1;
  bool IsShowBoard = false;
  float OffsetY = 0.25f;             // metres above the ground
  float m_ParticleLifeParam = 0.8f;  // particle start lifetime per metre of segment
  // The lotus-style sites, by their UTM offset (easting, northing); any other site uses the sakura style.
  std::vector<std::pair<double, double>> m_LotusSiteOffsets = {{351200.0, 3456800.0}, {351260.0, 3456800.0}};

  // --- Following state ---
  bool trackingLost = false;
  int frameNum = 0;
  int TotalWaitFrames = 10;
  std::optional<std::int64_t>
      alertTicks1;  // ticks of the last error 8; none: never (kept across navigations)
  bool m_IsArrive = false;

  // Sets the progress listener to the host link's listener, reads the built-in destination table and
  // creates the route objects.
  void Init();

  // --- Route request and answer ---
  // Starts a navigation to a UTM destination (metres). Refused with host error 18 while one is active.
  void DoNavigation(double x, double y, double z, const std::string& destinationName);
  // Requests a route (UTM metres); opens a new request series. Refused (logged, no callback) while the
  // first answer of a series is awaited.
  void GetNavigationInfo(double fromX, double fromY, double fromZ, double toX, double toY, double toZ,
                         const std::string& DestName, RouteCallback callback,
                         UnreadableAnswer unreadable = UnreadableAnswer::FailsTheRequest);
  // The route request object ("from", "to", "utm"); none (logged) when it cannot be built: the current
  // site has no UTM zone code.
  std::optional<nlohmann::ordered_json> FormatNavigationInfo(double fromX, double fromY, double fromZ,
                                                             double toX, double toY, double toZ,
                                                             double fromTheta, double toTheta);
  // One attempt each: the "NAVI" transfer and the route server. retryNum 0 starts a new series' timing;
  // nothing is sent while no navigation is active, and a retry past the series' budget ends the navigation
  // with error 19 instead.
  void SendHttpRequestToCloud(RouteAttempt attempt);
  void SendHttpRequestToLocal(RouteAttempt attempt);
  // True while a failed attempt waits out its pause before it is sent again.
  bool IsRetryWaiting() const { return pendingRetry_.has_value(); }
  // The answer of one cloud attempt (the "NAVI" transfer's ok flag and text) and of one local attempt (the
  // route server's text, or a failure text). A failure with "network error" or "http error" applies the
  // error rule of 16 or 17 and tries again after the pause; a cloud failure with neither phrase ends the
  // attempt with nothing else.
  void OnCloudAnswer(const RouteAttempt& attempt, bool ok, const std::string& text);
  void OnLocalAnswer(const RouteAttempt& attempt, const std::string& text);
  // Reads a route answer; calls back (success with the points, or failure without usable points) unless
  // the answer ends the navigation or cannot be read. An answer that cannot be read (not JSON, no object,
  // a missing or unreadable number) is logged and, when given, `unreadable` runs.
  void DealNavigationData(const std::string& text, const RouteCallback& callback,
                          const std::function<void()>& unreadable = {});
  // Ends the navigation and tells the host.
  void NavigationInterrupt();
  // Ends the navigation at the host's request.
  void CancleNavigation();
  void RegisterNavigationListener(NavigationListener listener);

  // --- Route placement and drawing ---
  // Chooses the segment pool for the coming navigation by the current site.
  void initRoad();
  // Shows a route (UTM metres) and starts the following; headings are ignored.
  void Show(const std::vector<Vector3d>& points, const std::vector<double>& headings,
            const std::vector<NaviData>& data);
  // Hides the route and stops the following.
  void Clear();
  // Lays the route out from a start index (segment 0 from the camera every call; the legs when the index
  // changed) and tests the arrival.
  void DrawNavigation(int startIndex);
  void DrawTargetPoint();
  void CancleTargetPoint();
  void SetBoardPos(int index);
  void setOffsetY(float num);

  // --- Following, re-planning, arrival and progress ---
  // The following step with the session's tracking state and the user's scene position (Update gathers
  // both from the session every frame).
  void FollowStep(bool tracking, const Vector3& cur);
  // The next route point: the end of the leg on which the user's place on the route now lies, matched from
  // the leg of the current index (m_StartIndex; the route's first leg while none) as the header says.
  int GetNearestForwardPosition(float curX, float curY, float curZ);
  // The fallback for a route without a leg of any length: the nearest point, or the one after it when the
  // user has passed it.
  int GetNearestForwardPositionOld(float curX, float curY, float curZ);
  static bool isPtsOnSameSide(const Vector3& pt1, const Vector3& pt2, const Vector3& linePt1,
                              const Vector3& linePt2);
  // The user has left the route: farther than `dis` (a value <= 0 or not finite counts as the default of
  // 5 m) from the leg that leads to `start_index` and from the legs before and after it (legs of no length
  // passed over; horizontally from a leg with an end without a height).
  bool CheckResetNavigation(int start_index, float curX, float curY, float curZ, float dis);
  bool IsNavPoint(int index) const;
  // `point` is farther than `dis` from the leg LinePoint1-LinePoint2 (its ends beyond it; a leg of no
  // length is its point).
  static bool isPointLineDistanceOver(const Vector3& point, const Vector3& LinePoint1,
                                      const Vector3& LinePoint2, float dis);
  void ResetNavigation();
  void FinishNavigation();
  // Builds the per-point tables of the route in m_PosList and m_dataList (remaining length, straight runs),
  // so that a progress report costs the same on any route length. Show calls it; whoever sets the two lists
  // otherwise calls it after them (lists of another length are indexed when first read, but a new route of
  // the same length would be read with the old tables).
  void IndexRoute();
  NaviInfo CalculateStraightDistance(int startIndex, const Vector3& cur) const;
  std::string CalculateDirection(const NaviInfo& info) const;
  std::string CaculateTips(const NaviInfo& info, bool isGoAhead) const;
  std::string CaculateDis(int startIndex, const Vector3& cur) const;
  static float Calculate2DDistance(double x1, double y1, double z1, double x2, double y2, double z2);
  // The progress report for start index s with the user at cur.
  NavigationStatus ProgressReport(int s, const Vector3& cur) const;

  // Start within 6 m horizontally and 3 m vertically of the destination (scene points, strict bounds).
  static bool IsNearby(const Vector3d& fromScene, const Vector3d& toScene);
  // A UTM point in the scene frame of the current site (double precision).
  static Vector3d UtmToScene(const Vector3d& utm);

  // The clock durations are measured on: 100-ns ticks, by default the engine clock's real time since start.
  void SetTickSource(std::function<std::int64_t()> ticks) { ticks_ = std::move(ticks); }
  std::int64_t Ticks() const;

  // The cloud point-of-interest list, by object id (the first entry read for an id stays). Main thread.
  static inline std::map<std::string, NavigationDestinationInfoNew> m_NavigationDicNew;
  // Reads one page of the cloud point-of-interest list into m_NavigationDicNew. While the page names a
  // next start index it calls `callback` with it and answers false; on the last page, and when the text
  // cannot be read (logged as "ERROR! " + the reason; entries read before stay), it answers true.
  static bool LoadNavigationJsonNew(const std::string& origin, const std::function<void(int)>& callback);
  // Empties the cloud point-of-interest list.
  static void ResetNavigationDicNew() { m_NavigationDicNew.clear(); }

  // --- The built-in destination table ---
  static constexpr const char* kNavigationTable = "Json/navigation";
  // The built-in destinations by type (the first entry read for a type stays). Main thread.
  std::map<std::string, NavigationDestinationInfo> m_NavigationDic;
  // Reads the built-in table "Json/navigation" ({"data": [entries]}). The table is read whole into a new
  // one and taken only when every entry reads; a missing or malformed table is logged as an error and
  // leaves the table empty, never half filled.
  void LoadNavigationJson();
  // The built-in entry of `type`, or nullptr.
  const NavigationDestinationInfo* GetNavigationDestinationInfo(const std::string& type) const;

  // The words of the navigation search panel's recommendation buttons: a single blank, nothing adds to it.
  static inline std::vector<std::string> mRecommendStrs{" "};

  void Update() override;
  void OnDestroy() override;
  // The quit stops the AR session in this frame's lifecycle step: nothing is sent afterwards.
  void OnApplicationQuit() override;

 private:
  // The user's current position in UTM (SLAM pose through the last alignment).
  Vector3d CurrentUtmPosition() const;
  // The error rule of 16 and 17 (shared time stamp).
  void FireRetryError(int code);
  // Sends one attempt the way its record says (cloud or local).
  void SendAttempt(RouteAttempt attempt);
  // Tries `attempt` again, as the next attempt of its series, once the pause has passed.
  void RetryLater(const RouteAttempt& attempt);
  // Sends the waiting retry when its pause has passed (every frame).
  void RetryWhenDue();
  // An answer of `attempt` that cannot be read: the request fails, and a start's navigation ends.
  void OnUnreadableAnswer(const RouteAttempt& attempt);
  // The legs the next-point rule looks at, counted in legs of some length around the matched one (leg k runs
  // from P[k] to P[k+1]): two behind it (a user who stepped back) and eight ahead (a walk that outran short
  // legs between two frames).
  static constexpr int kLegsBehind = 2;
  static constexpr int kLegsAhead = 8;
  // How much nearer another leg must be than the one the place moved on to before the place jumps there
  // (metres): more than a walker's distance from the line they follow and the position noise together,
  // so that a crossing or a leg beside the walked one does not take the place.
  static constexpr float kLegSwitchMargin = 1.0f;
  // A leg shorter than this horizontally has no length (metres).
  static constexpr float kNoLength = 1e-3f;
  // The leg of some length that leads to route point `start` (the one before it when the leg into it has no
  // length; the first leg when there is none before); -1 on a route without such a leg.
  int MatchedLeg(int start) const;
  // Route point i in the horizontal plane (height 0).
  Vector3 Flat(int i) const;
  // Route point i came with a height (points beyond the point data count as such).
  bool HasHeight(int i) const;
  // Distance from p to the leg a-b (its ends beyond it; a leg of no length is its point).
  static float LegDistance(const Vector3& p, const Vector3& a, const Vector3& b);
  // Ends the navigation: nothing active, nothing waited for or drawn, no following state kept.
  void EndNavigation();
  // Forgets the following state of the last navigation (tracking loss, waiting frames).
  void ResetFollowing();
  // The error rule of 8.
  void FireLossError();
  // The answer of one attempt: false when it belongs to an older series (then it must be dropped).
  bool IsCurrentSeries(std::uint64_t series) const { return series == m_Series; }
  // Opens attempt retryNum of a series: the first resets the series' timing; a later one past the retry
  // budget ends the navigation with error 19 and answers false.
  bool OpenAttempt(int retryNum);
  // Books the answer of an attempt; false (logged) when it belongs to an older series and must be dropped.
  bool TakeAnswer(const RouteAttempt& attempt);
  // The callback that names the destination on success before handing the route on.
  RouteCallback NamingDestination(const std::string& DestName, RouteCallback callback);
  void CreateRouteObjects();
  void HideSegments();
  // Ground-snaps route point i (from the cache, else one ray; a hit is cached).
  Vector3 GroundPoint(int i);
  bool Arrived(const Vector3& camera) const;
  void Report(const NavigationStatus& status);
  void Notice(const std::string& text);
  static void DebugLog(const std::string& text);

  bool quit_ = false;  // the app has quit (the AR session is stopped)
  // The retry a failed attempt waits to send, with the ticks its pause began at.
  struct PendingRetry {
    RouteAttempt attempt;
    std::int64_t waitStarted = 0;
  };
  std::optional<PendingRetry> pendingRetry_;
  // Per route point i of the shown route: the length from P[i] to the last point, the end of the straight
  // run from i (stop index) and its length; per leg k the first leg of some horizontal length after it and
  // the last one at or before it (-1: none). Built by IndexRoute.
  struct RouteTables {
    std::vector<double> remaining;  // metres
    std::vector<int> stop;
    std::vector<double> straight;  // metres
    std::vector<int> nextLeg, legAtOrBefore;
    int firstLeg = -1;     // the first leg of some length
    std::size_t data = 0;  // the point data the tables were built with
  };
  mutable RouteTables tables_;                       // a cache of m_PosList and m_dataList
  std::vector<std::pair<int, float>> aheadScratch_;  // the legs ahead of the matched one, reused each step
  RouteTables BuildTables() const;
  const RouteTables& Tables() const;

  std::function<std::int64_t()> ticks_;
  static inline platform::engine::Handle<NavigationManager> _instance;
};
