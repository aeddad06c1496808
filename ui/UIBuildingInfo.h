// The destination and building panel of the main screen (child "UIBuildingInfo"): destination pages with
// and without the navigation button, and the panorama info page, looked up in the destination tables.
//
// This is the panel's entry points only, with the least behaviour the main screen needs: the panel starts
// hidden, each page request shows the panel, and Hide closes it and runs its completion. The pages
// themselves, their table look-ups and buttons come with the destination-panel work.
//
// Threads: main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

class UIBuildingInfo : public platform::engine::Component {
 public:
  // Registers the component type "UIBuildingInfo" (idempotent).
  static void RegisterType();

  // Hides the panel.
  void Init();
  // Opens the destination page for `type`.
  void ShowDestinationInfo(const std::string& type);
  // Opens the destination page for `type` without the navigation button.
  void ShowDestinationWithoutNav(const std::string& type);
  // Opens the panorama info page of panorama `name` for `type`.
  void ShowPanoramaInfo(const std::string& type, const std::string& name);
  // Closes the panel, then runs `callback` when there is one.
  void Hide(const std::function<void()>& callback);

  // The page last asked for ("" while none): which request opened the panel.
  std::string shownPage;
  std::string shownType;
};
