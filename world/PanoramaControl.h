// The panorama viewer: shows a downloaded panorama picture as the sky of the scene. One instance for the
// app, created on first use. Here the operations the host's panorama commands reach and the class-wide
// flags; the picture download, the sky and the camera belong to the world-content subsystem and are not here
// yet.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "sdk/Pose.h"

class PanoramaControl : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    isShow = false;
    isActive = false;
    _instance = {};
  }
  // The viewer; on first use creates the object "Panorama" with the component.
  static PanoramaControl* Instance();

  static inline bool isShow = false;    // a panorama is requested
  static inline bool isActive = false;  // a panorama is on screen

  // With tag true opens the picture at url under the name and tells the host "startPanorama"; with tag
  // false hides the viewer.
  void showPanoramaNew(bool tag, const std::string& name, const std::string& url);
  // With tag true asks for the built-in panorama `name` (logged; the picture table comes with the viewer's
  // own work); with tag false hides the viewer. The shown flag takes the value of tag.
  void showPanorama(bool tag, const std::string& name);
  // Drops the held picture and hides; the shown flag takes the value of tag.
  void closePanorama(bool tag);
  // Downloads a picture ahead of use.
  void downPanoramatexture(const std::string& url);
  // Drops the held picture.
  void releasePanoramaTexture();
  // Turns the panorama camera to the SLAM pose (metres, SLAM frame); called at the end of every frame
  // while a panorama is on screen. Here it keeps the pose until the panorama camera exists.
  void refreshPanorama(const OrvaneARSDK::Pose& pose);

  void OnDestroy() override;

  std::string pic_url;                // the URL last given to showPanoramaNew
  OrvaneARSDK::Pose lastRefreshPose;  // the pose of the last refresh
  std::string download_url;  // the URL of the last download ahead of use (until the download is built)

 private:
  void hide();

  static inline platform::engine::Handle<PanoramaControl> _instance;
};
