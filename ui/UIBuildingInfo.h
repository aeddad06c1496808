// The destination and building panel of the main screen. The component sits on the main screen's child
// "UIBuildingInfo", a holder that stays hidden; the pages it fills and shows are the children of the main
// screen's "Destination", by position: 0 the common page (a built-in destination, a cloud point of interest,
// the panorama info and the no-navigation variants), 1 a fixed route page, 2 a fixed cave page, 5 the
// default page. A page shows a record of the navigation manager's built-in destination table or of its
// cloud point-of-interest list; its navigate button asks the host to navigate there ("tuneUpNavigate"),
// and the host answers with its start-navigation command.
//
// The audio guide is one play/stop toggle for all pages: while it plays, and while the load of a play tap is
// on the way, a tap stops it at once; otherwise a tap loads the record's audio (cache or download) and the
// flag is set once playback starts, so a load that fails leaves it ready to play at the next tap. Closing a
// page leaves the audio playing.
//
// Each page variant sets every element it shows from the record shown now, and empties and hides the ones
// it does not use, so no text, picture or action of an earlier record stays on the common page.
//
// Threads: main thread (picture and audio loads complete on it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/Vector3d.h"
#include "navigation/NavigationDestinationInfo.h"
#include "navigation/NavigationDestinationInfoNew.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {
class Transform;
}
namespace platform::render {
class Texture2D;
}
namespace platform::media {
class AudioSource;
}

class UIBuildingInfo : public platform::engine::Component {
 public:
  static constexpr int kCommonPage = 0;
  static constexpr int kRoutePage = 1;
  static constexpr int kCavePage = 2;
  static constexpr int kDefaultPage = 5;
  static constexpr const char* kNavigationPictures = "Pictures/Navigation/";
  static constexpr const char* kCavePictures = "Pictures/Cave/";
  static constexpr const char* kNavigateEvent = "1021";  // analytics event of a cloud page's navigate tap
  static constexpr float kNoticeSeconds = 3.0f;

  // Registers the component type "UIBuildingInfo" (idempotent).
  static void RegisterType();

  // Creates the scene object "audio" with an audio source that does not start by itself, binds the main
  // screen's "Destination" and hides the holder. A failure goes to the on-screen debug log.
  void Init();

  // --- Requests of the main screen ---
  // The cloud page when `type` is a point of interest (the cloud list wins), else the built-in page; neither:
  // nothing.
  void ShowDestinationInfo(const std::string& type);
  // The no-navigation page of a built-in destination; unknown type: the default page (child 5), shown
  // without hiding the others.
  void ShowDestinationWithoutNav(const std::string& type);
  // The panorama info page of a built-in destination for panorama `name`; unknown type: nothing.
  void ShowPanoramaInfo(const std::string& type, const std::string& name);
  // Hides every page, runs `callback` when there is one, and hides the holder.
  void Hide(const std::function<void()>& callback);

  // --- Fixed pages, reached from buttons of the template ---
  void ShowSanjiaodiDestinationInfo();
  void ShowDunHuang96DestinationInfo();
  void ShowDunHuang97DestinationInfo();
  void ShowDunHuang209DestinationInfo();

  // --- Navigation ---
  // Navigates to the built-in destination `type` (its name in the app's language).
  void GetDestinationInfo(const std::string& type);
  // Navigates to the point of interest `key`.
  void GetDestinationInfoNew(const std::string& key);
  // Asks the host to navigate to `destination` (UTM metres), unless a route is being fetched (a notice) or a
  // navigation is active (navigation error 18).
  void GetNavigation(const Vector3d& destination, const std::string& name);

  // --- Audio guide ---
  // The play/stop tap of a page whose record has the audio at `url`.
  void ToggleAudio(const std::string& url);
  // Loads the cached audio file at `path` as an MPEG clip and plays it (the routine runs on the audio
  // object, which stays active while the panel's holder is hidden).
  platform::engine::Routine LoadMP3(std::string path);

  bool isAudioPlay = false;  // the audio guide plays (one flag for all pages)
  platform::engine::Handle<platform::engine::SceneObject> m_audioSource;  // "audio"
  // Background pictures of cloud records by address, kept for the life of the panel.
  std::map<std::string, std::shared_ptr<platform::render::Texture2D>> m_PicDic;

  // The page shown last (-1: none since the last Hide) and the key of its record ("" for the fixed pages).
  int shownPage = -1;
  std::string shownKey;

 private:
  platform::engine::Transform* Page(int index) const;
  // Hides every page, fills nothing: the start of every page show.
  void HideAllPages();
  void ShowCommonDestinationInfo(const NavigationDestinationInfo& info);
  void ShowCommonDestinationInfoNew(const NavigationDestinationInfoNew& info);
  void ShowPanorama(const NavigationDestinationInfo& info, const std::string& name);
  void ShowNoNavDestinationInfo(const NavigationDestinationInfo& info);
  void ShowCaveDestinationInfo(const std::string& prefix);
  // Shows `page` as page `index` for the record `key`.
  void Open(platform::engine::Transform& page, int index, const std::string& key);
  // The built-in picture `path` in the page's "Icon" (whole picture, pivot at the lower left), shown; without
  // a readable picture the icon is emptied and hidden.
  void SetBuiltInIcon(platform::engine::Transform& page, const std::string& path);
  void SetBackgroundIcon(platform::engine::Transform& page, const NavigationDestinationInfoNew& info);
  platform::media::AudioSource* Audio() const;

  platform::engine::Handle<platform::engine::Transform> m_Destination;
  std::uint64_t audioRequest_ = 0;   // the play tap whose load may still start playback; 0: none
  std::uint64_t audioRequests_ = 0;  // play taps so far (their numbers)
  std::string audioUrl_;             // the audio that play tap loads
  bool audioStarting_ = false;       // its file is there and the clip is being read
};
