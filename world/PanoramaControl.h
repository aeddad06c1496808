// The panorama viewer: shows a downloaded panorama picture as the sky of the scene, so that the user stands
// inside the picture, and turns the panorama camera with the phone. One instance for the app, made on first
// use from the built-in template "Prefabs/Panorama/Panorama" (sky material and camera) and the built-in
// table "Json/Panorama" (panorama names to picture addresses).
//
// States: Hidden (isShow and isActive clear), Loading (a picture was asked for and has not arrived; the
// viewer stays hidden with isShow set), Shown (isShow and isActive set). The held picture is kept together
// with the address it came from and is shown again only for that address. Pictures are decoded off the main
// thread by the loader; what arrives after a close, or for an address that is no longer wanted, is dropped.
//
// Threads: main thread (host commands arrive through the host-command queue, downloads complete on the main
// thread).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Screen.h"
#include "sdk/Pose.h"

namespace platform::engine {
class SceneObject;
}
namespace platform::render {
class Material;
class Texture2D;
}  // namespace platform::render

class PanoramaControl : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/Panorama/Panorama";
  static constexpr const char* kTablePath = "Json/Panorama";
  static constexpr float kLoadingSeconds = 10.0f;  // the host's loading animation while a picture loads

  // One entry of the table: the panorama's name and its picture address.
  struct PanoramaInfo {
    std::string type;
    std::string url;
  };
  enum class State { Hidden, Loading, Shown };

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    isShow = false;
    isActive = false;
    _instance = {};
  }
  // The viewer; on first use copies the template, names the copy "Panorama" and initialises it. Without the
  // template (an app without panoramas) the viewer is a bare object "Panorama" that still answers every
  // command, logged once as an error.
  static PanoramaControl* Instance();
  // The viewer when it has been made, else nullptr (never makes it).
  static PanoramaControl* Existing() { return _instance.get(); }
  // Registers the component type "PanoramaControl" and its template field "material" (idempotent).
  static void RegisterType();

  static inline bool isShow = false;    // a panorama is requested
  static inline bool isActive = false;  // a panorama is on screen

  // Reads the table, remembers the scene's sky material, finds the panorama camera and hides.
  void Init();

  // With tag true opens the table's panorama `name` and tells the host "closePanoramic"(0); a name outside
  // the table shows and sends nothing. With tag false hides. isShow takes the value of tag.
  void showPanorama(bool tag, const std::string& name);
  // With tag true opens the picture at url under the name and tells the host "startPanorama"; with tag false
  // stops that picture's download and hides. isShow takes the value of tag.
  void showPanoramaNew(bool tag, const std::string& name, const std::string& url);
  // Drops the held picture, stops the download of the last address given to showPanoramaNew and hides;
  // isShow takes the value of tag.
  void closePanorama(bool tag);
  // Downloads a picture ahead of use; it is held unless a panorama is requested when it arrives.
  void downPanoramatexture(const std::string& url);
  // Drops the held picture.
  void releasePanoramaTexture();
  // Turns the panorama camera to the SLAM pose's rotation (SLAM frame) and rolls it for the screen
  // orientation; nothing while SLAM is not tracking. Called at the end of every frame while isActive.
  void refreshPanorama(const OrvaneARSDK::Pose& pose);

  // The roll about the camera's forward axis (degrees) for a screen orientation.
  static float RollFor(platform::engine::ScreenOrientation orientation);
  State state() const;
  static const char* StateName(State state);

  std::shared_ptr<platform::render::Material> material;    // the template's panorama sky
  std::shared_ptr<platform::render::Material> defaultMat;  // the scene's sky when the viewer was made
  platform::engine::Handle<platform::engine::SceneObject> m_Camera;
  std::shared_ptr<platform::render::Texture2D> panoramaTexture;  // the held picture, none at start
  std::string panoramaTextureUrl;                                // the address the held picture came from
  std::string pic_url;                                           // the URL last given to showPanoramaNew
  std::map<std::string, PanoramaInfo> m_PanoramaInfoDataDic;

  void OnDestroy() override;

 private:
  void ReadTable();
  void show(const std::string& picture_url, const std::string& panorama);
  // Puts the held picture on the sky and shows the viewer (the tail of a show).
  void ShowHeld(const std::string& panorama);
  void hide();
  // The back button's handler.
  void Closing();
  void ShowBackButton();

  std::uint64_t loadSerial_ = 0;  // the show load whose completion is still wanted (0: none)
  std::uint64_t nextSerial_ = 0;
  std::string loadingUrl_;  // its address

  static inline platform::engine::Handle<PanoramaControl> _instance;
};
