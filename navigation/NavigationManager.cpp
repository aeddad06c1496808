#include "navigation/NavigationManager.h"

#include <charconv>
#include <exception>
#include <stdexcept>
#include <string_view>

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "ui/UIDebug.h"

NavigationManager* NavigationManager::Instance() {
  if (NavigationManager* manager = _instance.get()) return manager;
  auto object = platform::engine::SceneObject::Create("NavigationManager");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  NavigationManager& added = object->AddComponent<NavigationManager>();
  _instance = platform::engine::Handle<NavigationManager>(&added);
  added.Init();
  return &added;
}

void NavigationManager::Init() {
  RegisterNavigationListener(&APITest::UpdateNavigationInfo);
}

void NavigationManager::DoNavigation(double x, double y, double z, const std::string& destinationName) {
  if (m_IsNavigating) {
    AndroidBridge::fireNavigationError(18);
    UIDebug::Instance()->Log("Now is navigating...");
    return;
  }
  m_IsNavigating = true;
  m_DestinationPostion = Vector3d(x, y, z);
  m_CurrentDestinationName = destinationName;
}

void NavigationManager::CancleNavigation() {
  m_IsNavigating = false;
  m_StartIndex = -1;
  VireLog::Log("NavigationManager CancleNavigation!!!");
}

void NavigationManager::NavigationInterrupt() {
  m_IsNavigating = false;
  m_StartIndex = -1;
  AndroidBridge::navigationInterrupt();
}

void NavigationManager::RegisterNavigationListener(NavigationListener listener) {
  navigationListener = std::move(listener);
}

void NavigationManager::OnDestroy() {
  // A new manager (a new app run) starts idle.
  if (_instance.get() == this) m_IsNavigating = false;
}

namespace {

using platform::io::Json;
using platform::io::ordered_json;

const ordered_json& Required(const ordered_json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw std::runtime_error(std::string("missing \"") + key + "\"");
  return object.at(key);
}

double Number(const ordered_json& value, const char* key) {
  if (value.is_number()) return value.get<double>();
  const std::string text = Json::AsText(value);
  std::size_t used = 0;
  const double parsed = std::stod(text, &used);  // throws for no number at all
  if (used != text.size()) throw std::runtime_error(std::string("\"") + key + "\" is not a number: " + text);
  return parsed;
}

// A start index: a 32-bit integer as text or number ("+" allowed). Anything else (a fraction, "nan", a value
// beyond 32 bits) is a failure, never a rounded or wrapped index.
int Integer(const ordered_json& value, const char* key) {
  std::string text;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_number()) {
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

bool NavigationManager::LoadNavigationJsonNew(const std::string& origin,
                                              const std::function<void(int)>& callback) {
  try {
    const ordered_json page = Json::Parse(origin);
    const ordered_json& list = Required(page, "poiList");
    if (!list.is_array()) throw std::runtime_error("\"poiList\" is not a list");
    for (const ordered_json& poi : list) {
      NavigationInfoNew info;
      info.title = Json::AsText(Required(poi, "title"));
      info.utmX = Number(Required(poi, "utmX"), "utmX");
      info.utmY = Number(Required(poi, "utmY"), "utmY");
      info.utmZ = Number(Required(poi, "utmZ"), "utmZ");
      info.titleKeyword = Json::AsText(Required(poi, "titleKeyword"));
      info.objectID = Json::AsText(Required(Required(poi, "otherAttrs"), "objectId"));
      const ordered_json& content = Required(poi, "poiContent");
      if (content.is_object() && content.contains("description"))
        info.description = Json::AsText(content.at("description"));
      VireLog::Log("LoadNavigationJsonNew objectID: " + info.objectID);
      if (content.is_object() && content.contains("imageList") && content.at("imageList").is_array()) {
        for (const ordered_json& image : content.at("imageList")) {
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
      m_NavigationDicNew.try_emplace(info.objectID, std::move(info));
    }
    if (page.contains("nextStartIndex")) {
      const std::string next = Json::AsText(page.at("nextStartIndex"));
      if (!next.empty()) {
        const int index = Integer(page.at("nextStartIndex"), "nextStartIndex");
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
