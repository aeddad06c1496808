/*
 * Fills and shows the destination pages, passes navigation requests to the Android side and runs
 * the audio guide toggle. Init comes first, since it binds the "Destination" object and the audio
 * object that the rest works on. A request finds its record by key, hides the pages, fills and
 * wires one of them, and ends in Open, which notes the page and key in shownPage and shownKey.
 * Button taps and finished loads come back later, so they hold handles and look their targets up
 * again; a late picture is matched against shownKey, a late audio file against the number in
 * audioRequest_.
 */
#include "ui/UIBuildingInfo.h"

#include <exception>
#include <stdexcept>

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadCheck.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"
#include "platform/io/NumberText.h"
#include "platform/media/AudioClipLoader.h"
#include "platform/media/AudioSource.h"
#include "platform/media/AudioType.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UIDebug.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "world/DigitalPictureWindowControl.h"
#include "world/PanoramaControl.h"
#include "world/ResourceManager.h"

using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;

namespace {

// An element of a page that a page may lack: nullptr then.
template <class T>
T* Optional(Transform& page, const char* path) {
  // A missing object and an object without a T both come back as nullptr, so callers cannot tell
  // the two apart.
  Transform* found = page.Find(path);
  return found ? found->gameObject().GetComponent<T>() : nullptr;
}

// An element a page needs where it uses it.
template <class T>
T& Required(Transform& page, const char* path) {
  T* element = Optional<T>(page, path);
  // The exception ends the page show half way; the request that started it catches it and logs the
  // path named here.
  if (!element)
    throw std::runtime_error("the page \"" + page.gameObject().name() + "\" has no \"" + path + "\"");
  return *element;
}

void SetText(Transform& page, const char* path, const std::string& text) {
  if (auto* element = Optional<platform::ui::Text>(page, path)) element->SetText(text);
}

void SetShown(Transform& page, const char* path, bool shown) {
  if (Transform* element = page.Find(path)) element->gameObject().SetActive(shown);
}

// Gives the button exactly one action, in place of any earlier one.
void Wire(platform::ui::Button& button, std::function<void()> action) {
  // The common page is reused for one record after another. Without this removal a tap would also
  // run the actions of the records shown before.
  button.onClick().RemoveAllListeners();
  // An empty action is allowed and leaves the button without one, which is how Unused drops a
  // former action.
  if (action) button.onClick().AddListener(std::move(action));
}

// An element the page variant does not use: emptied (its text, its picture) and hidden, and a button's action
// of an earlier page dropped, so that no element keeps showing or acting for a record no longer shown.
void Unused(Transform& page, const char* path) {
  Transform* element = page.Find(path);
  if (!element) return;
  SceneObject& object = element->gameObject();
  object.SetActive(false);
  if (auto* text = object.GetComponent<platform::ui::Text>()) text->SetText("");
  if (auto* image = object.GetComponent<platform::ui::Image>()) image->SetSprite(nullptr);
  if (auto* button = object.GetComponent<platform::ui::Button>()) Wire(*button, nullptr);
}

// A text the page variant shows: set from the record shown now and shown.
void Shown(Transform& page, const char* path, const std::string& text) {
  SetText(page, path, text);
  SetShown(page, path, true);
}

// The texts of the common page, by the variant that fills them.
constexpr const char* kName = "Name";
// The common page has two places for the middle text. The navigable and cloud variants fill the
// scrolled one, the panorama and no-navigation variants the plain one, and each variant passes the
// other to Unused.
constexpr const char* kScrolledMiddle = "Scroll View/Viewport/Content/Middle";
constexpr const char* kMiddle = "Middle";
constexpr const char* kBottom = "Bot";

// The texture must not be null. Its size is read before the pointer is moved into Create, because
// it is empty afterwards. A 640 by 480 texture gives the rectangle (0, 0, 640, 480), so nothing is
// cropped.
std::shared_ptr<platform::render::Sprite> WholePicture(std::shared_ptr<platform::render::Texture2D> texture) {
  const float width = static_cast<float>(texture->width());
  const float height = static_cast<float>(texture->height());
  return platform::render::Sprite::Create(std::move(texture), platform::engine::Rect(0, 0, width, height),
                                          platform::engine::Vector2(0, 0));
}

std::string PositionText(const Vector3d& p) {
  return "(" + platform::io::NumberText::Format(p.x) + ", " + platform::io::NumberText::Format(p.y) + ", " +
         platform::io::NumberText::Format(p.z) + ")";
}

// Falls back to the log while there is no on-screen overlay, so the message is not lost.
void DebugLog(const std::string& text) {
  if (UIDebug* overlay = UIDebug::Instance())
    overlay->Log(text);
  else
    VireLog::LogError(text);
}

// Without a navigation manager the answer is nullptr, which callers treat just like an unknown
// type.
const NavigationDestinationInfo* BuiltIn(const std::string& type) {
  NavigationManager* navigation = NavigationManager::Instance();
  return navigation ? navigation->GetNavigationDestinationInfo(type) : nullptr;
}

// The pointer leads into the static cloud map, so it holds only as long as the entry stays there;
// code that runs on a later tap keeps the key and searches again. The lookup uses find, which adds
// no entry for an unknown key, and it needs no manager instance.
const NavigationDestinationInfoNew* Cloud(const std::string& key) {
  const auto found = NavigationManager::m_NavigationDicNew.find(key);
  return found == NavigationManager::m_NavigationDicNew.end() ? nullptr : &found->second;
}

// This and the two functions below return references into the record, so the record has to outlive
// their use.
const std::string& NameOf(const NavigationDestinationInfo& info) {
  return ResourceManager::IsEnglishVersion ? info.nameEng : info.name;
}
const std::string& MiddleOf(const NavigationDestinationInfo& info) {
  return ResourceManager::IsEnglishVersion ? info.MiddleEnglish : info.MiddleChinese;
}
const std::string& BotOf(const NavigationDestinationInfo& info) {
  return ResourceManager::IsEnglishVersion ? info.BotEnglish : info.BotChinese;
}

}  // namespace

void UIBuildingInfo::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIBuildingInfo")) registry.Register<UIBuildingInfo>("UIBuildingInfo");
}

void UIBuildingInfo::Init() {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::Init");
  try {
    // A repeated Init keeps the existing audio object instead of adding a second one that could
    // play over it.
    if (!m_audioSource) {
      m_audioSource = SceneObject::Create("audio");
      m_audioSource->AddComponent<platform::media::AudioSource>().SetPlayOnAwake(false);
    }
    // "Destination" is a sibling of this object, so the search starts at the parent. A missing
    // parent ends in the same error as a missing "Destination".
    Transform* screen = transform().parent();
    Transform* destination = screen ? screen->Find("Destination") : nullptr;
    // Stored before the check: after a failure the handle is empty, Page gives nullptr and
    // HideAllPages does nothing.
    m_Destination = Handle<Transform>(destination);
    if (!destination) throw std::runtime_error("the main screen has no \"Destination\"");
  } catch (const std::exception& e) {
    DebugLog(std::string("初始化建筑面板失败: ") + e.what());
  }
  // Runs after a failure as well, so the panel starts closed and hidden in either case.
  shownPage = -1;
  shownKey.clear();
  gameObject().SetActive(false);
}

// Callers test the result before they hide the other pages, so a missing page leaves the screen as
// it was.
Transform* UIBuildingInfo::Page(int index) const {
  Transform* destination = m_Destination.get();
  return destination ? destination->GetChild(index) : nullptr;
}

// Leaves shownPage and shownKey alone: Hide resets them, and a page show replaces them in Open.
void UIBuildingInfo::HideAllPages() {
  if (Transform* destination = m_Destination.get())
    for (int i = 0; i < destination->childCount(); ++i)
      destination->GetChild(i)->gameObject().SetActive(false);
}

// Page number and key are set together, because a background picture that arrives late compares
// both to decide whether it still belongs on the page.
void UIBuildingInfo::Open(Transform& page, int index, const std::string& key) {
  page.gameObject().SetActive(true);
  shownPage = index;
  shownKey = key;
}

// --- Requests of the main screen ---------------------------------------------------------------------------

void UIBuildingInfo::ShowDestinationInfo(const std::string& type) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::ShowDestinationInfo");
  try {
    if (const NavigationDestinationInfoNew* poi = Cloud(type)) {
      ShowCommonDestinationInfoNew(*poi);
      // Without this return a key found in both tables would have its cloud page overwritten by
      // the built-in one.
      return;
    }
    if (const NavigationDestinationInfo* info = BuiltIn(type)) {
      ShowCommonDestinationInfo(*info);
      VireLog::Log("nav_info_new is null");
    }
  } catch (const std::exception& e) {
    // A missing page or a missing required element ends here as a log entry and does not reach the
    // caller.
    VireLog::LogError(std::string("UIBuildingInfo ShowDestinationInfo error: ") + e.what());
  }
}

void UIBuildingInfo::ShowDestinationWithoutNav(const std::string& type) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::ShowDestinationWithoutNav");
  try {
    if (const NavigationDestinationInfo* info = BuiltIn(type)) {
      ShowNoNavDestinationInfo(*info);
      return;
    }
    // The default page has nothing to fill; it is opened as it is, with the unknown type as its
    // key.
    if (Transform* page = Page(kDefaultPage)) Open(*page, kDefaultPage, type);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("UIBuildingInfo ShowDestinationWithoutNav error: ") + e.what());
  }
}

void UIBuildingInfo::ShowPanoramaInfo(const std::string& type, const std::string& name) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::ShowPanoramaInfo");
  try {
    if (const NavigationDestinationInfo* info = BuiltIn(type)) ShowPanorama(*info, name);
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("UIBuildingInfo ShowPanoramaInfo error: ") + e.what());
  }
}

void UIBuildingInfo::Hide(const std::function<void()>& callback) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::Hide");
  HideAllPages();
  // The state is cleared before the callback runs, so a page that the callback opens stays
  // recorded as the shown one.
  shownPage = -1;
  shownKey.clear();
  if (callback) callback();
  // The pages hang under "Destination", not under this holder, so hiding the holder does not hide
  // a page opened by the callback.
  gameObject().SetActive(false);
}

// --- Pages -----------------------------------------------------------------------------------------------

void UIBuildingInfo::ShowCommonDestinationInfo(const NavigationDestinationInfo& info) {
  // Checked before HideAllPages, so the error leaves the current page in place.
  Transform* page = Page(kCommonPage);
  if (!page) throw std::runtime_error("\"Destination\" has no common page");
  HideAllPages();
  Shown(*page, kName, NameOf(info));
  Shown(*page, kScrolledMiddle, MiddleOf(info));
  Shown(*page, kBottom, BotOf(info));
  // The record's type doubles as the picture's name: "sanjiaodi" gives
  // "Pictures/Navigation/sanjiaodi".
  SetBuiltInIcon(*page, kNavigationPictures + info.type);
  for (const char* path : {kMiddle, "yuyin", "navigation", "Button"})
    Unused(*page, path);
  for (const char* path : {"daohang", "tiyan", "close"})
    SetShown(*page, path, true);
  // The actions below outlive this call. They hold handles, which read as null once the object is
  // gone, and a copy of the type, since the reference to the record may no longer hold at the tap.
  const Handle<UIBuildingInfo> self(this);
  const Handle<Transform> shown(page);
  const std::string type = info.type;
  Wire(Required<platform::ui::Button>(*page, "daohang"), [self, shown, type] {
    // Only the type is passed on; GetDestinationInfo searches the table again at the tap, so it
    // uses the data of that moment and does nothing if the record is gone.
    if (UIBuildingInfo* panel = self.get()) panel->GetDestinationInfo(type);
    if (Transform* p = shown.get()) p->gameObject().SetActive(false);
  });
  Wire(Required<platform::ui::Button>(*page, "tiyan"), [shown] {
    if (PanoramaControl* panorama = PanoramaControl::Instance()) panorama->showPanorama(true, "beta");
    if (Transform* p = shown.get()) p->gameObject().SetActive(false);
  });
  // Close goes through Hide and so also resets shownPage and shownKey. The two buttons above hide
  // just this page and leave both values standing.
  Wire(Required<platform::ui::Button>(*page, "close"), [self] {
    if (UIBuildingInfo* panel = self.get()) panel->Hide([] {});
  });
  Open(*page, kCommonPage, info.type);
}

void UIBuildingInfo::ShowCommonDestinationInfoNew(const NavigationDestinationInfoNew& info) {
  Transform* page = Page(kCommonPage);
  if (!page) throw std::runtime_error("\"Destination\" has no common page");
  HideAllPages();
  Shown(*page, kName, info.title);
  Shown(*page, kScrolledMiddle, info.description);
  // Both buttons are needed even when the record has no audio or panorama, because they are hidden
  // and wired through these references.
  auto& audio = Required<platform::ui::Button>(*page, "yuyin");
  auto& experience = Required<platform::ui::Button>(*page, "tiyan");
  // Each button follows its own address: a record with audio but no full-screen image shows
  // "yuyin" and hides "tiyan".
  audio.gameObject().SetActive(!info.AudiodownloadURL.empty());
  experience.gameObject().SetActive(!info.fullScreenImageUrl.empty());
  // A cloud record has no second middle text and no bottom text: none of an earlier page stays.
  for (const char* path : {kMiddle, kBottom, "navigation", "Button"})
    Unused(*page, path);
  for (const char* path : {"daohang", "close"})
    SetShown(*page, path, true);
  // The page shows the record from here on: a background picture arriving later checks it.
  Open(*page, kCommonPage, info.objectID);
  SetBackgroundIcon(*page, info);

  const Handle<UIBuildingInfo> self(this);
  const Handle<Transform> shown(page);
  // Copied because info refers to an entry of the cloud list, which may have changed by the time
  // of a tap.
  const std::string key = info.objectID;
  const std::string title = info.title;
  const std::string picture = info.fullScreenImageUrl;
  const std::string sound = info.AudiodownloadURL;
  Wire(Required<platform::ui::Button>(*page, "daohang"), [self, shown, key] {
    // Sent before GetNavigation decides whether navigation may start, so a tap that is turned down
    // there is reported too.
    AndroidBridge::setProductEvent(kNavigateEvent);
    if (UIBuildingInfo* panel = self.get()) panel->GetDestinationInfoNew(key);
    if (Transform* p = shown.get()) p->gameObject().SetActive(false);
  });
  // Wired even while the button is hidden, so that the action of an earlier record is replaced in
  // either case.
  Wire(experience, [shown, title, picture] {
    if (PanoramaControl* panorama = PanoramaControl::Instance())
      panorama->showPanoramaNew(true, title, picture);
    if (Transform* p = shown.get()) p->gameObject().SetActive(false);
  });
  // The tap carries its record's audio address, but ToggleAudio uses it only when the tap means
  // play; a stop tap ignores it.
  Wire(audio, [self, sound] {
    if (UIBuildingInfo* panel = self.get()) panel->ToggleAudio(sound);
  });
  Wire(Required<platform::ui::Button>(*page, "close"), [self] {
    if (UIBuildingInfo* panel = self.get()) panel->Hide([] {});
  });
}

void UIBuildingInfo::ShowPanorama(const NavigationDestinationInfo& info, const std::string& name) {
  Transform* page = Page(kCommonPage);
  if (!page) throw std::runtime_error("\"Destination\" has no common page");
  HideAllPages();
  Shown(*page, kName, NameOf(info));
  Shown(*page, kMiddle, MiddleOf(info));
  Shown(*page, kBottom, BotOf(info));
  // A text element in spite of its name: it holds the caption of this variant, in the app's
  // language.
  Shown(*page, "navigation", ResourceManager::IsEnglishVersion ? "Panorama" : "全景体验");
  SetShown(*page, "Button", true);
  for (const char* path : {kScrolledMiddle, "daohang", "tiyan", "yuyin"})
    Unused(*page, path);
  SetBuiltInIcon(*page, kCavePictures + info.type);
  // The button may be missing, and the page then shows its texts and picture without a way into
  // the panorama.
  if (auto* button = Optional<platform::ui::Button>(*page, "Button")) {
    const Handle<Transform> shown(page);
    Wire(*button, [shown, name] {
      if (PanoramaControl* panorama = PanoramaControl::Instance()) panorama->showPanorama(true, name);
      if (Transform* p = shown.get()) p->gameObject().SetActive(false);
    });
  }
  Open(*page, kCommonPage, info.type);
}

void UIBuildingInfo::ShowNoNavDestinationInfo(const NavigationDestinationInfo& info) {
  Transform* page = Page(kCommonPage);
  if (!page) throw std::runtime_error("\"Destination\" has no common page");
  HideAllPages();
  Shown(*page, kName, NameOf(info));
  Shown(*page, kMiddle, MiddleOf(info));
  Shown(*page, kBottom, BotOf(info));
  // Drops the scrolled text and the controls for navigation, panorama and audio, so this page only
  // informs.
  for (const char* path : {kScrolledMiddle, "navigation", "Button", "daohang", "tiyan", "yuyin"})
    Unused(*page, path);
  // Both variants without a route take their picture from the cave folder, while the navigable
  // page uses the navigation folder.
  SetBuiltInIcon(*page, kCavePictures + info.type);
  Open(*page, kCommonPage, info.type);
}

// Reports a missing page itself instead of throwing, and looks its button up as optional, so it
// needs no catch block like the other requests.
void UIBuildingInfo::ShowSanjiaodiDestinationInfo() {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::ShowSanjiaodiDestinationInfo");
  Transform* page = Page(kRoutePage);
  if (!page) {
    VireLog::LogError("UIBuildingInfo ShowSanjiaodiDestinationInfo error: \"Destination\" has no route page");
    return;
  }
  HideAllPages();
  if (auto* button = Optional<platform::ui::Button>(*page, "Button")) {
    const Handle<UIBuildingInfo> self(this);
    const Handle<Transform> shown(page);
    Wire(*button, [self, shown] {
      // The destination is fixed here. It is searched in the built-in table at the tap, and
      // nothing happens if the table lacks it.
      if (UIBuildingInfo* panel = self.get()) panel->GetDestinationInfo("sanjiaodi");
      if (Transform* p = shown.get()) p->gameObject().SetActive(false);
    });
  }
  // The empty key says that no record belongs to this page. A late background picture is turned
  // away by the page number alone.
  Open(*page, kRoutePage, "");
}

void UIBuildingInfo::ShowDunHuang96DestinationInfo() {
  ShowCaveDestinationInfo("96");
}
void UIBuildingInfo::ShowDunHuang97DestinationInfo() {
  ShowCaveDestinationInfo("97");
}
void UIBuildingInfo::ShowDunHuang209DestinationInfo() {
  ShowCaveDestinationInfo("209");
}

// Serves the three cave requests with one page. The prefix chooses the buttons: "96" wires "96-1",
// "96-2" and "96-3".
void UIBuildingInfo::ShowCaveDestinationInfo(const std::string& prefix) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::ShowCaveDestinationInfo");
  try {
    Transform* page = Page(kCavePage);
    if (!page) throw std::runtime_error("\"Destination\" has no cave page");
    HideAllPages();
    for (int i = 1; i <= 3; ++i) {
      const std::string name = prefix + "-" + std::to_string(i);
      // The same object must carry both a button and an image. If one is missing, the error is
      // logged and the page is not opened.
      auto& button = Required<platform::ui::Button>(*page, name.c_str());
      const Handle<platform::ui::Image> image(&Required<platform::ui::Image>(*page, name.c_str()));
      Wire(button, [image] {
        UILobby* lobby = UILobby::Instance();
        DigitalPictureWindowControl* window = lobby ? lobby->m_PicWindowControl.get() : nullptr;
        // The sprite is read at the tap, so the window gets the picture the button shows then.
        // Without a lobby, a window or the image the tap does nothing.
        if (window && image) window->Show(image->sprite(), 2);
      });
    }
    if (auto* button = Optional<platform::ui::Button>(*page, "Button")) {
      const Handle<Transform> shown(page);
      Wire(*button, [shown] {
        if (PanoramaControl* panorama = PanoramaControl::Instance()) panorama->showPanorama(true, "mgk2");
        if (Transform* p = shown.get()) p->gameObject().SetActive(false);
      });
    }
    Open(*page, kCavePage, "");
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("UIBuildingInfo ShowDunHuang") + prefix +
                      "DestinationInfo error: " + e.what());
  }
}

void UIBuildingInfo::SetBuiltInIcon(Transform& page, const std::string& path) {
  auto& icon = Required<platform::ui::Image>(page, "Icon");
  const auto bytes = Engine::Current().resources().LoadImageBytes(path);
  auto texture = std::make_shared<platform::render::Texture2D>(2, 2);
  // Three outcomes: missing bytes go quietly to the end, bytes that cannot be decoded are logged
  // and go there too, and a readable picture is shown and returns early. The picture's size is
  // read only after LoadImage has succeeded.
  if (bytes && !texture->LoadImage(*bytes)) {
    VireLog::LogError("UIBuildingInfo: the built-in picture \"" + path + "\" cannot be read");
  } else if (bytes) {
    icon.SetSprite(WholePicture(std::move(texture)));
    icon.gameObject().SetActive(true);
    return;
  }
  // No picture of this record: none of an earlier record stays.
  Unused(page, "Icon");
}

void UIBuildingInfo::SetBackgroundIcon(Transform& page, const NavigationDestinationInfoNew& info) {
  auto& icon = Required<platform::ui::Image>(page, "Icon");
  if (info.backGroundImageUrl.empty()) {
    Unused(page, "Icon");
    return;
  }
  const std::string url = info.backGroundImageUrl;
  // Only pictures that have arrived are in the map, so opening a record again while its picture is
  // still loading asks the hub once more.
  if (const auto held = m_PicDic.find(url); held != m_PicDic.end() && held->second) {
    // Passes a copy of the shared pointer; WholePicture moves from that copy and the map keeps its
    // own.
    icon.SetSprite(WholePicture(held->second));
    icon.gameObject().SetActive(true);
    return;
  }
  // Hidden and empty while the picture loads (and when it fails): no picture of an earlier record shows.
  Unused(page, "Icon");
  ResourceManager* hub = ResourceManager::Instance();
  if (!hub) {
    VireLog::LogError("UIBuildingInfo: no resource hub to load \"" + url + "\"");
    return;
  }
  const Handle<UIBuildingInfo> self(this);
  const Handle<platform::ui::Image> target(&icon);
  const std::string key = info.objectID;
  // The address is captured as the key for the map, the record's key for the check against the
  // page shown on arrival.
  hub->LoadPicture(url, [self, target, key, url](std::shared_ptr<platform::render::Texture2D> texture) {
    UIBuildingInfo* panel = self.get();
    if (!panel) return;
    // A failed load is not stored, so the next show of the record tries again.
    if (!texture) {
      VireLog::Log("there is no backGround picture.");
      return;
    }
    panel->m_PicDic[url] = texture;
    // A picture that arrives after its page moved on to another record is kept for later, not shown there.
    platform::ui::Image* icon = target.get();
    // If the user opens A and then B before A's picture arrives, shownKey is B's key and A's
    // picture is only stored. After Hide, shownPage is -1 and no picture matches.
    if (!icon || panel->shownPage != kCommonPage || panel->shownKey != key) return;
    icon->SetSprite(WholePicture(std::move(texture)));
    icon->gameObject().SetActive(true);
  });
}

// --- Navigation ----------------------------------------------------------------------------------------

void UIBuildingInfo::GetDestinationInfo(const std::string& type) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::GetDestinationInfo");
  try {
    if (const NavigationDestinationInfo* info = BuiltIn(type)) {
      // The copy keeps the values steady during the call, and NameOf returns a reference into it,
      // so it has to live until GetNavigation returns.
      const NavigationDestinationInfo copy = *info;
      GetNavigation(copy.destination, NameOf(copy));
    }
  } catch (const std::exception& e) {
    DebugLog(std::string("点击导航信息失败: ") + e.what());
  }
}

void UIBuildingInfo::GetDestinationInfoNew(const std::string& key) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::GetDestinationInfoNew");
  try {
    if (const NavigationDestinationInfoNew* poi = Cloud(key)) {
      const NavigationDestinationInfoNew copy = *poi;
      // The record's three UTM values become the x, y and z of the destination in this order.
      GetNavigation(Vector3d(copy.utmX, copy.utmY, copy.utmZ), copy.title);
    }
  } catch (const std::exception& e) {
    DebugLog(std::string("点击导航信息失败: ") + e.what());
  }
}

void UIBuildingInfo::GetNavigation(const Vector3d& destination, const std::string& name) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::GetNavigation");
  VireLog::Log("点击导航：" + name + " pos: " + PositionText(destination));
  NavigationManager* navigation = NavigationManager::Instance();
  // Without a manager this check is passed over. The next one reads a static flag and so works
  // without an instance.
  if (navigation && navigation->m_IsGettingNavigationInfo) {
    if (UIMessageBox* box = UIMessageBox::Instance())
      box->ShowNotice("Obtaining route information, please wait a while", kNoticeSeconds);
    return;
  }
  if (NavigationManager::m_IsNavigating) {
    VireLog::Log("正在导航中，无法再次发起导航");
    AndroidBridge::fireNavigationError(18);
    return;
  }
  // Reached only when no route is being fetched and no navigation is active.
  AndroidBridge::tuneUpNavigate(name, destination.x, destination.y, destination.z);
}

// --- Audio guide -----------------------------------------------------------------------------------------

platform::media::AudioSource* UIBuildingInfo::Audio() const {
  // nullptr when the audio object is gone or has no source; callers have to check.
  SceneObject* object = m_audioSource.get();
  return object ? object->GetComponent<platform::media::AudioSource>() : nullptr;
}

void UIBuildingInfo::ToggleAudio(const std::string& url) {
  VESSA_ASSERT_MAIN_THREAD("UIBuildingInfo::ToggleAudio");
  platform::media::AudioSource* source = Audio();
  ResourceManager* hub = ResourceManager::Instance();
  // A stop tap stops at once and loads nothing: while the guide plays, and while its load is on the way
  // (the load's answer is then dropped). A guide that played to its end counts as stopped, so the next tap
  // plays again.
  const bool playing = isAudioPlay && source && source->isPlaying();
  // A load has two phases. First the hub reports the address as loading; then the file is there
  // and audioStarting_ covers the wait until LoadMP3 goes on. Without the flag, a tap in that gap
  // would count as a play tap.
  const bool onTheWay = audioRequest_ != 0 && (audioStarting_ || (hub && hub->IsLoading(audioUrl_)));
  if (playing || onTheWay) {
    // Zero disowns the load under way: if request 3 is still loading, its answer compares 3 with 0
    // and returns. The address of the tap plays no part, so a tap on record B while A plays only
    // stops A, and the next tap plays B.
    audioRequest_ = 0;
    audioStarting_ = false;
    isAudioPlay = false;
    if (source) source->Stop();
    return;
  }
  // A play tap. The flag is set only when playback starts: a load that fails leaves it clear, so one tap
  // plays again (the loader never answers a failed download: a load no longer on the way has failed).
  isAudioPlay = false;
  audioStarting_ = false;
  if (source) source->Stop();
  if (!hub) {
    VireLog::LogError("UIBuildingInfo: no resource hub to load the audio \"" + url + "\"");
    return;
  }
  // Incremented before use, so the numbers start at 1 and 0 stays free for "none". The count is
  // not reset, so the answer to an earlier tap cannot pass for that of a newer one.
  const std::uint64_t request = ++audioRequests_;
  // Number and address are set before LoadAudio, so even an answer given within that call would
  // find them in place.
  audioRequest_ = request;
  audioUrl_ = url;
  const Handle<UIBuildingInfo> self(this);
  hub->LoadAudio(url, [self, request](const std::string& path) {
    UIBuildingInfo* panel = self.get();
    if (!panel || panel->audioRequest_ != request) return;
    if (path.empty()) {
      // Ends the request, so the next tap counts as a play tap.
      panel->audioRequest_ = 0;
      VireLog::LogError("UIBuildingInfo: the audio guide could not be loaded");
      return;
    }
    SceneObject* object = panel->m_audioSource.get();
    // LoadMP3 runs as a routine on this object, so the object has to be active before the start.
    if (!object || !object->activeInHierarchy()) {
      panel->audioRequest_ = 0;
      VireLog::LogError("UIBuildingInfo: no active \"audio\" object to play the guide");
      return;
    }
    if (auto* source = object->GetComponent<platform::media::AudioSource>()) {
      // Set before the routine starts, since the hub may no longer report the address as loading
      // from here on.
      panel->audioStarting_ = true;
      source->StartRoutine(panel->LoadMP3(path));
    }
  });
}

// The path is taken by value: the routine goes on after the caller has returned, and a reference
// could dangle by then.
platform::engine::Routine UIBuildingInfo::LoadMP3(std::string path) {
  // Read before the wait, so that a stop or another play tap during it shows up as a different
  // number.
  const std::uint64_t request = audioRequest_;
  const Handle<UIBuildingInfo> self(this);
  // The file request completes on a later frame, as a request to a local file does.
  co_await platform::engine::NextFrame{};
  // The panel may be destroyed during the wait, so from here on its members are reached only
  // through the checked handle.
  UIBuildingInfo* panel = self.get();
  if (!panel || panel->audioRequest_ != request) co_return;
  // The request ends before the clip is read: whichever step below fails, nothing counts as on the
  // way and the next tap plays.
  panel->audioRequest_ = 0;
  panel->audioStarting_ = false;
  auto loaded = platform::media::AudioClipLoader::Load(path, platform::media::AudioType::MPEG);
  if (!loaded) {
    VireLog::LogError(loaded.error);
    co_return;
  }
  platform::media::AudioSource* source = panel->Audio();
  if (!source) co_return;
  source->SetClip(loaded.clip);
  source->Play();
  // Set last, after Play, so none of the early exits above leaves the toggle showing a guide that
  // does not play.
  panel->isAudioPlay = true;
}
