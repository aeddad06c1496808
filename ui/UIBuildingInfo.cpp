#include "ui/UIBuildingInfo.h"

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

void UIBuildingInfo::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIBuildingInfo")) registry.Register<UIBuildingInfo>("UIBuildingInfo");
}

void UIBuildingInfo::Init() {
  shownPage.clear();
  shownType.clear();
  gameObject().SetActive(false);
}

void UIBuildingInfo::ShowDestinationInfo(const std::string& type) {
  shownPage = "destination";
  shownType = type;
  gameObject().SetActive(true);
}

void UIBuildingInfo::ShowDestinationWithoutNav(const std::string& type) {
  shownPage = "destinationWithoutNav";
  shownType = type;
  gameObject().SetActive(true);
}

void UIBuildingInfo::ShowPanoramaInfo(const std::string& type, const std::string& name) {
  shownPage = "panorama:" + name;
  shownType = type;
  gameObject().SetActive(true);
}

void UIBuildingInfo::Hide(const std::function<void()>& callback) {
  shownPage.clear();
  shownType.clear();
  if (callback) callback();
  gameObject().SetActive(false);
}
