/*
 * Runs the screen over the AR view: it binds the parts of a template, starts manual localisation
 * and routes taps. Instance creates the lobby and calls Init, which must run before the panels,
 * the tap layer and the progress display work. A tap on the mask goes either to a one-shot
 * callback, which the building-info methods set, or along a ray into the virtual world. Update
 * refreshes m_ReadyToScan, the first gate DealOnScan tests. Child parts are kept as handles and
 * tested before use, because the template may lack them.
 */
#include "ui/UILobby.h"

#include <cmath>
#include <exception>
#include <string>

#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "session/QuorApi.h"
#include "session/RequestType.h"
#include "session/SlamSessionStatus.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireSessionManager.h"
#include "ui/UIBuildingInfo.h"
#include "ui/UIButtons.h"
#include "ui/UIDebug.h"
#include "ui/UITemplates.h"
#include "world/DigitalOnClickInfo.h"
#include "world/DigitalPictureWindowControl.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::ScreenOrientation;
using platform::engine::Transform;
using platform::engine::Vector3;
using Virelia::QuorModule::RequestType;
using Virelia::Trevane::SlamSessionStatus;
using Virelia::Trevane::TrevaneDataProvider;

namespace {

// Returns null in two cases and logs which one it was: no child at `path`, or a child without a T.
// Init carries on with the remaining parts, so the resulting handle may be empty.
template <class T>
T* ComponentAt(Transform& root, const char* path) {
  Transform* found = root.Find(path);
  if (!found) {
    VireLog::LogError(std::string("UILobby Init error: the template has no \"") + path + "\"");
    return nullptr;
  }
  T* component = found->gameObject().GetComponent<T>();
  if (!component) VireLog::LogError(std::string("UILobby Init error: \"") + path + "\" lacks its component");
  return component;
}

}  // namespace

void UILobby::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UILobby")) registry.Register<UILobby>("UILobby");
  // Init looks these two components up in the lobby's template and does not add them, so their
  // types have to be known before the template is instantiated.
  UIBuildingInfo::RegisterType();
  DigitalPictureWindowControl::RegisterType();
}

void UILobby::ResetStatics() {
  m_ReadyToScan = false;
  lastScanTime = 0;
  // Lets the first scan of the new run through whatever the clock reads.
  hasAcceptedScan = false;
  _instance.reset();
}

// May return null, so callers must test the result. Init fills _instance, not this method; a
// failed attempt therefore leaves it empty and the next call tries again.
UILobby* UILobby::Instance() {
  if (UILobby* lobby = _instance.get()) return lobby;
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  if (!object) return nullptr;
  object->SetName("UILobby");
  UILobby* lobby = object->GetComponent<UILobby>();
  if (!lobby) {
    VireLog::LogError("UILobby Instance error: the template has no UILobby component");
    return nullptr;
  }
  lobby->Init();
  return lobby;
}

// A missing part is logged and its step skipped; the rest of the lobby still works. _instance is
// set before anything else so that a later step calling Instance gets this object and does not
// instantiate a second template.
void UILobby::Init() {
  // 1. Publish.
  _instance = Handle<UILobby>(this);
  Transform& root = transform();

  // 2. The waiting image, hidden until 3D recognition animates it.
  Transform* waiting = root.Find("Waiting3D");
  waitingEffect = Handle<SceneObject>(waiting ? &waiting->gameObject() : nullptr);
  if (waiting)
    waiting->gameObject().SetActive(false);
  else
    VireLog::LogError("UILobby Init error: the template has no \"Waiting3D\"");

  // 3. The destination layout holder.
  Transform* dest = root.Find("Destination");
  destination = Handle<SceneObject>(dest ? &dest->gameObject() : nullptr);
  // Searched below "Destination", so a missing parent and a missing "Common" both end in the one
  // error that follows.
  destination_common = Handle<Transform>(dest ? dest->Find("Common") : nullptr);
  if (!destination_common)
    VireLog::LogError("UILobby Init error: the template has no \"Destination/Common\"");

  // 4. The destination and building panel.
  m_BuildingInfo = Handle<UIBuildingInfo>(ComponentAt<UIBuildingInfo>(root, "UIBuildingInfo"));
  if (UIBuildingInfo* info = m_BuildingInfo.get()) info->Init();

  // 5. The tap layer. Taps reach it through the UI event system; a scene without one gets one here, or the
  // AR view would never take a tap.
  if (!platform::ui::EventSystem::current())
    SceneObject::Create("EventSystem")->AddComponent<platform::ui::EventSystem>();
  m_MaskBtn = Handle<platform::ui::Button>(ComponentAt<platform::ui::Button>(root, "Mask"));
  if (platform::ui::Button* mask = m_MaskBtn.get()) {
    // The listener holds a handle, not a raw pointer, so a tap that arrives after the lobby is
    // gone does nothing.
    mask->onClick().AddListener([self = Handle<UILobby>(this)] {
      if (UILobby* lobby = self.get()) lobby->OnMaskClick();
    });
  }

  // 6. The picture window.
  m_PicWindowControl =
      Handle<DigitalPictureWindowControl>(ComponentAt<DigitalPictureWindowControl>(root, "PictureWindow"));
  if (DigitalPictureWindowControl* window = m_PicWindowControl.get()) window->Init();

  // 7. The loader's progress.
  ResourceLoader::m_FrameLoadProgressCallBack = [self = Handle<UILobby>(this)](float current, float max,
                                                                               const std::string& tip) {
    // The callback is class-wide in the loader and can outlast this lobby, hence the test through
    // the handle.
    if (UILobby* lobby = self.get()) lobby->SetDownProgress(current, max, tip);
  };
  // A max of 0 counts as finished, so this call hides the loading display; it does not show "0%".
  SetDownProgress(0, 0, "");

  // 8. The button bar's debug button opens the debug overlay; shown only in builds that ask for it.
  UIButtons* bar = UIButtons::Instance();
  debugBtn = bar ? bar->m_DebugBtn : Handle<platform::ui::Button>();
  if (platform::ui::Button* debug = debugBtn.get()) {
    // Captures nothing: the overlay is fetched at the press, so it is not created until someone
    // first needs it.
    debug->onClick().AddListener([] {
      if (UIDebug* overlay = UIDebug::Instance()) overlay->Show(true);
    });
    debug->gameObject().SetActive(VireSwitch::switchData().debugBtn == 1);
  }
}

void UILobby::Show() {
  gameObject().SetActive(true);
}

void UILobby::Hide() {
  gameObject().SetActive(false);
}

// Stores the values even when there is no button bar to show them. For example, 1 of 3 shows
// "33%", while 3 of 3 hides the display.
void UILobby::SetDownProgress(float current, float max, const std::string& tip) {
  m_DownCurrentProgressValue = current;
  m_DownMaxProgressValue = max;
  m_DownProgressTip = tip;
  UIButtons* bar = UIButtons::Instance();
  if (!bar) return;
  // Testing max for zero here also keeps the division below from dividing by zero.
  if (max == 0 || current == max) {
    bar->HideLoading();
    return;
  }
  const int percent = static_cast<int>(current / max * 100.0f);  // truncated toward zero
  bar->ShowLoading(std::to_string(percent) + "%");
}

double UILobby::MonotonicNowMs() {
  // Whole milliseconds of the engine's real-time clock (steady; simulated runs advance it per frame).
  return std::round(Engine::Current().clock().realtimeSinceStartup() * 1000.0);
}

// A press passes three gates in order: the ready flag, no upload in progress, and the cool-down. A
// refused press is logged and changes nothing, so pressing repeatedly does not prolong the wait.
// With a cooling time of 5 s, a press 3000 ms after the last accepted one is dropped and one at
// 5000 ms goes through.
void UILobby::DealOnScan() {
  VireSessionManager* manager = VireSessionManager::Instance();
  if (!m_ReadyToScan) {
    const VireSessionStatus session = manager ? manager->SessionStatus() : VireSessionStatus::None;
    VireLog::Log(std::string("UILobby DealOnScan false, session: ") + ToString(session) +
                 " slamStatus: " + ToString(TrevaneDataProvider::CurrentStatus()));
    return;
  }
  const QuorApi* quor = VireSessionManager::m_QuorApi;
  // Without a QuorApi object there is no upload to wait for, and the press moves on to the
  // cool-down.
  if (quor && quor->IsInUploadingStatus()) {
    VireLog::Log("UILobby DealOnScan quorStatus is in uploading!");
    return;
  }
  const double now = MonotonicNowMs();
  const double coolDownMs =
      static_cast<double>(VireSwitch::switchData().munualVpsRequestCoolingTime) * 1000.0;
  // lastScanTime starts at 0, so the time test alone would refuse a first press at 2000 ms under a
  // 5 s cool-down; hasAcceptedScan lets it through.
  if (!hasAcceptedScan || now - lastScanTime >= coolDownMs) {
    lastScanTime = now;
    hasAcceptedScan = true;
    if (manager)
      manager->MunualVpsRequest(RequestType::MunualClick);
    else
      VireLog::LogError("UILobby DealOnScan error: no session manager to start the localisation");
    return;
  }
  VireLog::Log("UILobby DealOnScan too faset: " + std::to_string(static_cast<long long>(now - lastScanTime)));
}

void UILobby::ShowPictureWindow(SceneObject* clicked, int size) {
  if (!clicked) return;
  // The window shows the sprite that the clicked object itself renders, so that object must carry
  // the sprite renderer.
  auto* renderer = clicked->GetComponent<platform::render::SpriteRenderer>();
  DigitalPictureWindowControl* window = m_PicWindowControl.get();
  if (!renderer || !window) {
    VireLog::LogError("UILobby ShowPictureWindow error: no sprite renderer on \"" + clicked->name() +
                      "\" or no picture window");
    return;
  }
  window->Show(renderer->sprite, size);
}

// Sets no tap callback, unlike the two methods below, so showing a destination does not by itself
// make the next mask tap close the panel.
void UILobby::ShowDestinationInfo(const std::string& type, bool /*show*/) {
  if (UIBuildingInfo* info = m_BuildingInfo.get()) info->ShowDestinationInfo(type);
}

void UILobby::ShowPanoramaInfo(const std::string& type, const std::string& name, bool /*show*/) {
  if (UIBuildingInfo* info = m_BuildingInfo.get()) info->ShowPanoramaInfo(type, name);
  HideBuildingInfoOnNextTap();
}

void UILobby::ShowNoNavInfo(const std::string& type, bool /*show*/) {
  if (UIBuildingInfo* info = m_BuildingInfo.get()) info->ShowDestinationWithoutNav(type);
  HideBuildingInfoOnNextTap();
}

// Replaces any callback still waiting, since there is a single slot. The lobby and its panel are
// looked up when the tap comes, and if either is gone the tap is simply used up.
void UILobby::HideBuildingInfoOnNextTap() {
  m_MaskOnClickCallBack = [self = Handle<UILobby>(this)] {
    UILobby* lobby = self.get();
    if (UIBuildingInfo* info = lobby ? lobby->m_BuildingInfo.get() : nullptr) info->Hide([] {});
  };
}

// With `bo` false the second child is shown and the first hidden; with `bo` true it is the
// reverse. The flag belongs to the lobby, not to the clicked object, and flips even if a child is
// missing.
void UILobby::ObjectSwitch(SceneObject* clicked) {
  if (!clicked) return;
  Transform* first = clicked->transform().GetChild(0);
  Transform* second = clicked->transform().GetChild(1);
  if (!bo) {
    if (second) second->gameObject().SetActive(true);
    if (first) first->gameObject().SetActive(false);
  } else {
    if (second) second->gameObject().SetActive(false);
    if (first) first->gameObject().SetActive(true);
  }
  bo = !bo;
}

// A waiting one-shot callback uses up the tap, and the virtual world is then not tested.
// Exceptions derived from std::exception, whether thrown here, by the callback or by the clicked
// object, are logged and do not reach the button's event code.
void UILobby::OnMaskClick() {
  try {
    if (m_MaskOnClickCallBack) {
      VireLog::Log("m_MaskOnClickCallBack != null");
      // Taken out first: the action may set a new one-shot callback, which must survive.
      std::function<void()> action = std::move(m_MaskOnClickCallBack);
      // A moved-from std::function is left in an unspecified state, so it must be emptied
      // explicitly or the next tap might find it still set.
      m_MaskOnClickCallBack = nullptr;
      action();
      return;
    }
    VireLog::Log("m_MaskOnClickCallBack == null");
    ResourceManager* hub = ResourceManager::Instance();
    if (!hub) {
      VireLog::Log("ResourceManager.Instance == null");
      return;
    }
    VireLog::Log("ResourceManager.Instance != null");
    SceneObject* cameraObject = ResourceManager::m_VireCamera.get();
    if (!cameraObject) throw std::runtime_error("the resource hub holds no virtual-world camera");
    auto* camera = cameraObject->GetComponent<platform::render::Camera>();
    if (!camera) throw std::runtime_error("\"" + cameraObject->name() + "\" has no camera");
    const platform::engine::Ray ray = camera->ScreenPointToRay(Engine::Current().input().mousePosition());
    platform::physics::RaycastHit hit;
    // Only colliders in the clickable mask and within the ray length count; a tap that hits none
    // ends here without a log line.
    if (!platform::physics::Physics::Raycast(ray, hit, kTapRayLength, kClickableMask)) return;
    VireLog::Log("check hit");
    SceneObject* object = hit.gameObject();
    DigitalOnClickInfo* info = object ? object->GetComponent<DigitalOnClickInfo>() : nullptr;
    if (!info) {
      VireLog::Log("onclickinfo == null");
      return;
    }
    VireLog::Log("onclickinfo != null");
    info->OnClick();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("UILobby m_MaskBtn OnClick error: ") + e.what());
  }
}

void UILobby::Update() {
  // 1. The ready flag, while a session manager exists to say so.
  if (VireSessionManager* manager = VireSessionManager::Instance()) {
    const VireSessionStatus session = manager->SessionStatus();
    // Both must hold: SLAM is tracking and the session is Ready or Tracking. While there is no
    // session manager the flag keeps its last value.
    m_ReadyToScan = TrevaneDataProvider::CurrentStatus() == SlamSessionStatus::Tracking &&
                    (session == VireSessionStatus::Ready || session == VireSessionStatus::Tracking);
  }
  // 2. The destination layout follows the screen orientation.
  if (Transform* common = destination_common.get()) {
    const ScreenOrientation o = Engine::Current().screen().currentOrientation();
    // Every orientation other than the two landscape ones takes the portrait scale.
    const float target = (o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight)
                             ? kLandscapeCommonScale
                             : kPortraitCommonScale;
    // Writes only when the scale changes. Comparing x is enough because the same value is set on
    // all three axes.
    if (common->localScale().x != target) common->SetLocalScale({target, target, target});
  }
}
