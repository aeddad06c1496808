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
// was ended and started again never shows the old one's route.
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
    int status = 0;  // a NaviDataStatus value
  };

  // Called once per completed route request: success, the route points (UTM metres), their headings
  // (carried along, unused) and their data, aligned by index. On failure the lists are empty.
  using RouteCallback =
      std::function<void(bool success, const std::vector<Vector3d>& points,
                         const std::vector<double>& headings, const std::vector<NaviData>& data)>;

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
  float TotalRequestTime = 0.0f;             // ms, summed over the attempts of the current series
  std::optional<std::int64_t> lastFireTime;  // ticks of the last error 16/17 of this series; none: never
  NavigationListener navigationListener;
  std::uint64_t m_Series = 0;  // the current request series (0: none yet)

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
  bool check_updating = false;             // the following runs
  Vector3 m_last_position;                 // camera position at the last Show or re-plan start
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
                         const std::string& DestName, RouteCallback callback);
  // The route request object ("from", "to", "utm"); none (logged) when it cannot be built: the current
  // site has no UTM zone code.
  std::optional<nlohmann::ordered_json> FormatNavigationInfo(double fromX, double fromY, double fromZ,
                                                             double toX, double toY, double toZ,
                                                             double fromTheta, double toTheta);
  // One attempt each; retryNum 0 starts a new series' timing.
  void SendHttpRequestToCloud(const nlohmann::ordered_json& request, double toX, double toY, double toZ,
                              const std::string& DestName, int retryNum, RouteCallback callback);
  void SendHttpRequestToLocal(const std::string& url, double toX, double toY, double toZ,
                              const std::string& DestName, const std::string& sendStr, int retryNum,
                              RouteCallback callback);
  // Reads a route answer; calls back (success with the points, or failure without usable points) unless
  // the answer ends the navigation or cannot be read.
  void DealNavigationData(const std::string& text, const RouteCallback& callback);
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
  int GetNearestForwardPosition(float curX, float curY, float curZ);
  int GetNearestForwardPositionOld(float curX, float curY, float curZ);
  static bool isPtsOnSameSide(const Vector3& pt1, const Vector3& pt2, const Vector3& linePt1,
                              const Vector3& linePt2);
  bool CheckResetNavigation(int start_index, float curX, float curY, float curZ, float dis);
  bool IsNavPoint(int index) const;
  static bool isPointLineDistanceOver(const Vector3& point, const Vector3& LinePoint1,
                                      const Vector3& LinePoint2, float dis);
  void ResetNavigation();
  void FinishNavigation();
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

 private:
  // The user's current position in UTM (SLAM pose through the last alignment).
  Vector3d CurrentUtmPosition() const;
  // The error rule of 16 and 17 (shared time stamp).
  void FireRetryError(int code);
  // The error rule of 8.
  void FireLossError();
  // The answer of one attempt: false when it belongs to an older series (then it must be dropped).
  bool IsCurrentSeries(std::uint64_t series) const { return series == m_Series; }
  // Opens attempt retryNum of a series: the first resets the series' timing; a later one past the retry
  // budget ends the navigation with error 19 and answers false.
  bool OpenAttempt(int retryNum);
  // Books the answer of an attempt started at `started`; false (logged) when it belongs to an older series
  // and must be dropped.
  bool TakeAnswer(std::uint64_t series, std::int64_t started, const Vector3d& destination);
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

  std::function<std::int64_t()> ticks_;
  static inline platform::engine::Handle<NavigationManager> _instance;
};
