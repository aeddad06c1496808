/*
 * Shows a panorama picture as the scene's skybox and puts the default skybox back when it is
 * closed. A request comes by table name (showPanorama) or by address (showPanoramaNew); show then
 * reuses the held picture or starts a load whose callback ends in ShowHeld. isShow says that a
 * panorama is wanted, isActive that one is on screen, and loadSerial_ names the load whose result
 * still counts, 0 meaning none. Instance builds the viewer on first use and runs Init, which reads
 * the table and stores the skybox that hide restores.
 */
#include "world/PanoramaControl.h"

#include <exception>
#include <stdexcept>

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "recognition/CaptureHook.h"
#include "session/TrevaneDataProvider.h"
#include "ui/UIButtons.h"
#include "world/ResourceManager.h"
#include "world/TemplateCopy.h"
#include "world/WorldControl.h"

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::ScreenOrientation;
using platform::render::RenderSettings;
using platform::render::Texture2D;

// Returns the living viewer or builds one: from the template if that has the component, otherwise
// on a bare object. The bare object has no camera child, so refreshPanorama has nothing to turn
// there.
PanoramaControl* PanoramaControl::Instance() {
  if (PanoramaControl* viewer = _instance.get()) return viewer;
  RegisterType();
  PanoramaControl* viewer = nullptr;
  if (Handle<SceneObject> copy = TemplateCopy::Make(kTemplatePath)) {
    viewer = copy->GetComponent<PanoramaControl>();
    if (!viewer) {
      VireLog::LogError(std::string("PanoramaControl Instance error: the template ") + kTemplatePath +
                        " has no PanoramaControl");
      platform::engine::EngineObject::Destroy(copy.get());
    }
  } else {
    VireLog::LogError(std::string("PanoramaControl Instance error: no template ") + kTemplatePath);
  }
  if (!viewer) viewer = &SceneObject::Create("Panorama")->AddComponent<PanoramaControl>();
  viewer->gameObject().SetName("Panorama");
  // Published before Init, so a call to Instance() made while Init runs finds this viewer and does
  // not build a second one.
  _instance = Handle<PanoramaControl>(viewer);
  viewer->Init();
  return viewer;
}

void PanoramaControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // The template holds the panorama camera.
  if (!registry.HasType("Camera")) platform::render::RenderComponentTypes::Register();
  if (registry.HasType("PanoramaControl")) return;
  registry.Register<PanoramaControl>("PanoramaControl")
      .Field("material", [](PanoramaControl& viewer, const nlohmann::ordered_json& path) {
        viewer.material = ResourceManager::MaterialResource(path.get<std::string>());
      });
}

void PanoramaControl::Init() {
  ReadTable();
  // Must be stored before the hide() below, which sets the skybox to defaultMat.
  defaultMat = RenderSettings::skybox();
  if (auto* camera = gameObject().GetComponentInChildren<platform::render::Camera>(true)) {
    m_Camera = Handle<SceneObject>(&camera->gameObject());
    // While the viewer is shown its camera draws the whole screen and the virtual-world camera is off: a
    // photo or a recording takes its picture from this camera then.
    if (!m_Camera->GetComponent<CaptureHook>()) m_Camera->AddComponent<CaptureHook>();
  }
  hide();
}

void PanoramaControl::ReadTable() {
  // A failure is logged and not passed on. Entries read before a bad one stay usable, and
  // showPanoramaNew does not need the table at all.
  try {
    const auto text = Engine::Current().resources().LoadText(kTablePath);
    if (!text) throw std::runtime_error(std::string("no resource ") + kTablePath);
    const auto table = platform::io::Json::Parse(*text);
    if (!table.is_object() || !table.contains("data") || !table["data"].is_array())
      throw std::runtime_error("the table has no array \"data\"");
    for (const auto& entry : table["data"]) {
      if (!entry.is_object() || !entry.contains("type") || !entry.contains("url"))
        throw std::runtime_error("an entry without \"type\" and \"url\": " + platform::io::Json::Dump(entry));
      PanoramaInfo info{platform::io::Json::AsText(entry["type"]), platform::io::Json::AsText(entry["url"])};
      m_PanoramaInfoDataDic.try_emplace(info.type, info);  // the first entry of a name wins
    }
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("全景图json读取失败: ") + e.what());
  }
}

void PanoramaControl::showPanorama(bool tag, const std::string& name) {
  isShow = tag;
  if (!tag) {
    // A load still running no longer matches, so its picture is dropped on arrival. The held
    // picture stays for a later request.
    loadSerial_ = 0;
    hide();
    return;
  }
  VireLog::Log("PanoramaControl::showPanorama : " + name);
  const auto found = m_PanoramaInfoDataDic.find(name);
  if (found == m_PanoramaInfoDataDic.end()) return;
  show(found->second.url, name);
  AndroidBridge::closePanoramic(0);
}

void PanoramaControl::showPanoramaNew(bool tag, const std::string& name, const std::string& url) {
  pic_url = url;
  // Set before show(), because the load callback discards its picture while isShow is false.
  isShow = tag;
  if (tag) {
    VireLog::Log("PanoramaControl::showPanoramaNew : " + name);
    show(url, name);
    AndroidBridge::startPanorama();
    return;
  }
  loadSerial_ = 0;
  if (ResourceManager* hub = ResourceManager::Instance()) hub->StopDownLoad(url);
  hide();
}

// Goes further than showPanorama(false): the held picture is dropped too, so the next request
// loads again. pic_url is the address last given to showPanoramaNew; a load started by table name
// is not stopped here, but the cleared loadSerial_ keeps its picture off the screen.
void PanoramaControl::closePanorama(bool tag) {
  panoramaTexture.reset();
  panoramaTextureUrl.clear();
  isShow = tag;
  loadSerial_ = 0;
  if (ResourceManager* hub = ResourceManager::Instance()) hub->StopDownLoad(pic_url);
  hide();
}

// Loads a picture ahead of time without showing it; a later show() for the same address then needs
// no download. The handle lets the callback notice that the viewer was destroyed meanwhile.
void PanoramaControl::downPanoramatexture(const std::string& url) {
  ResourceManager* hub = ResourceManager::Instance();
  if (!hub) return;
  Handle<PanoramaControl> self(this);
  hub->LoadPicture(url, [self, url](std::shared_ptr<Texture2D> picture) {
    PanoramaControl* viewer = self.get();
    if (!viewer) return;
    if (!picture) {
      VireLog::LogError("there is no fullscreen picture.");
      return;
    }
    // While a panorama is requested the held picture may be on screen or about to be: it stays.
    if (isShow) return;
    viewer->panoramaTexture = std::move(picture);
    viewer->panoramaTextureUrl = url;
  });
}

void PanoramaControl::releasePanoramaTexture() {
  VireLog::Log("releasePanoramaTexture.");
  panoramaTexture.reset();
  panoramaTextureUrl.clear();
}

void PanoramaControl::show(const std::string& picture_url, const std::string& panorama) {
  VireLog::Log("dnv_log: panorama picture_url  " + picture_url);
  // The held picture is shown again only for the address it came from; another address loads its own.
  if (panoramaTexture && panoramaTextureUrl == picture_url) {
    // Keeps an older load that is still running from replacing the reused picture.
    loadSerial_ = 0;
    ShowBackButton();
    ShowHeld(panorama);
    return;
  }
  ResourceManager* hub = ResourceManager::Instance();
  if (!hub) return;
  ResourceManager::ShowResLoaingAni(kLoadingSeconds);
  // Each load gets its own number. If A gets 4 and B then gets 5, loadSerial_ is 5 when A arrives,
  // so A is dropped and B is shown, in whichever order they finish.
  const std::uint64_t serial = ++nextSerial_;
  loadSerial_ = serial;
  loadingUrl_ = picture_url;
  Handle<PanoramaControl> self(this);
  hub->LoadPicture(picture_url, [self, serial, picture_url, panorama](std::shared_ptr<Texture2D> picture) {
    ResourceManager::HideResLoaingAni();
    PanoramaControl* viewer = self.get();
    if (!viewer) return;
    if (!isShow) return;  // closed meanwhile: nothing is shown and the picture is not kept
    // A later request (or a close followed by a new request) wants another picture.
    if (viewer->loadSerial_ != serial) return;
    // From here state() no longer reports Loading: ShowHeld makes it Shown, hide makes it Hidden.
    viewer->loadSerial_ = 0;
    viewer->ShowBackButton();
    if (!picture) {
      VireLog::LogError("there is no skybox picture.");
      viewer->hide();
      return;
    }
    viewer->panoramaTexture = std::move(picture);
    viewer->panoramaTextureUrl = picture_url;
    viewer->ShowHeld(panorama);
  });
}

void PanoramaControl::ShowHeld(const std::string& panorama) {
  // Without a material the skybox stays as it is, but the viewer is still activated and counts as
  // shown.
  if (material) {
    material->SetMainTexture(panoramaTexture);
    RenderSettings::SetSkybox(material);
  }
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  if (WorldControl* world = WorldControl::Instance()) world->GetPanorama(panorama);
  isActive = true;
}

void PanoramaControl::ShowBackButton() {
  Handle<PanoramaControl> self(this);
  if (UIButtons* bar = UIButtons::Instance())
    bar->ShowBackBtn([self] {
      if (PanoramaControl* viewer = self.get()) viewer->Closing();
    });
}

// Runs when the back button is pressed. The first call hides the viewer and ignores the name, as
// its tag is false; the second also drops the held picture and stops the download.
void PanoramaControl::Closing() {
  showPanorama(false, " ");
  closePanorama(false);
  AndroidBridge::closePanoramic(0);
}

// Can be called repeatedly, and Init calls it before anything was shown. It leaves isShow and
// loadSerial_ alone, so callers that end a request reset those themselves.
void PanoramaControl::hide() {
  if (UIButtons* bar = UIButtons::Instance())
    if (platform::ui::Button* back = bar->m_BackBtn.get(); back && back->gameObject().activeSelf())
      back->gameObject().SetActive(false);
  RenderSettings::SetSkybox(defaultMat);
  if (gameObject().activeSelf()) gameObject().SetActive(false);
  isActive = false;
}

float PanoramaControl::RollFor(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Portrait:
    case ScreenOrientation::PortraitUpsideDown:  // the same roll as portrait, not 270
      return 90.0f;
    case ScreenOrientation::LandscapeRight:
      return 180.0f;
    case ScreenOrientation::LandscapeLeft:
    default:
      return 0.0f;
  }
}

void PanoramaControl::refreshPanorama(const OrvaneARSDK::Pose& pose) {
  using Virelia::Trevane::TrevaneDataProvider;
  if (TrevaneDataProvider::CurrentStatus() != Virelia::Trevane::SlamSessionStatus::Tracking) return;
  SceneObject* camera = m_Camera.get();
  if (!camera) return;
  // The pose overwrites the whole rotation, so the roll added below does not build up from call to
  // call. In portrait the camera takes the pose and is then turned 90 degrees about its own
  // forward axis.
  camera->transform().SetRotation(pose.rotation);
  const float roll = RollFor(Engine::Current().screen().currentOrientation());
  camera->transform().Rotate(platform::engine::Vector3::forward(), roll, platform::engine::Space::Self);
}

PanoramaControl::State PanoramaControl::state() const {
  // Tested first, so loading another picture while one is on screen still reports Shown.
  if (isActive) return State::Shown;
  if (isShow && loadSerial_ != 0) return State::Loading;
  return State::Hidden;
}

const char* PanoramaControl::StateName(State state) {
  switch (state) {
    case State::Shown:
      return "Shown";
    case State::Loading:
      return "Loading";
    case State::Hidden:
    default:
      return "Hidden";
  }
}

void PanoramaControl::OnDestroy() {
  // Only the published viewer resets the shared state; the end of any other copy must not close
  // the one in use. The next Instance() call then builds a new viewer.
  if (_instance.get() == this) {
    _instance = {};
    isShow = false;
    isActive = false;
  }
}
