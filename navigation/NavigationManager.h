// The walking-navigation manager: one component for the app, created on first use, holding whether a
// navigation is active and the receiver of its progress reports. The host link starts and ends navigations
// through it and reads its navigating flag on host threads.
//
// This holds the navigation state and the start/cancel rules the host link relies on; the route request,
// route drawing and following belong to the navigation subsystem and are not here yet.
//
// Threads: main thread, except m_IsNavigating, which host threads read (an atomic).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "foundation/NavigationStatus.h"
#include "foundation/Vector3d.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class NavigationManager : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    m_IsNavigating = false;
    m_NavigationDicNew.clear();
    _instance = {};
  }
  using NavigationListener = std::function<void(const NavigationStatus& status)>;

  // The manager; on first use creates the object "NavigationManager" (kept across scene changes), adds the
  // component, publishes it and runs Init.
  static NavigationManager* Instance();

  // A navigation is active. Written on the main thread, read by the host bridge on host threads.
  static inline std::atomic<bool> m_IsNavigating{false};

  bool m_IsGettingNavigationInfo = false;
  int m_StartIndex = -1;
  Vector3d m_DestinationPostion;  // UTM metres
  std::string m_CurrentDestinationName;
  NavigationListener navigationListener;

  // Sets the progress listener to the host link's listener.
  void Init();
  // Starts a navigation to a UTM destination (metres). Refused with host error 18 while one is active.
  void DoNavigation(double x, double y, double z, const std::string& destinationName);
  // Ends the navigation at the host's request.
  void CancleNavigation();
  // Ends the navigation and tells the host.
  void NavigationInterrupt();
  void RegisterNavigationListener(NavigationListener listener);

  // One point of interest of the cloud list (UTM metres).
  struct NavigationInfoNew {
    std::string title;
    double utmX = 0, utmY = 0, utmZ = 0;
    std::string titleKeyword;
    std::string objectID;
    std::string description;
    std::string identifier;  // of the last picture entry read
    std::string backGroundImageUrl;
    std::string fullScreenImageUrl;
    std::string AudiodownloadURL;
  };
  // The cloud point-of-interest list, by object id (the first entry read for an id stays). Main thread.
  static inline std::map<std::string, NavigationInfoNew> m_NavigationDicNew;
  // Reads one page of the cloud point-of-interest list into m_NavigationDicNew. While the page names a
  // next start index it calls `callback` with it and answers false; on the last page, and when the text
  // cannot be read (logged as "ERROR! " + the reason; entries read before stay), it answers true.
  static bool LoadNavigationJsonNew(const std::string& origin, const std::function<void(int)>& callback);
  // Empties the cloud point-of-interest list.
  static void ResetNavigationDicNew() { m_NavigationDicNew.clear(); }

  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<NavigationManager> _instance;
};
