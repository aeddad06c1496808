// One point of interest of the cloud point-of-interest list, keyed by its object id; the destination panel
// shows its title, description and background picture, opens its full-screen picture and plays its audio.
#pragma once

#include <string>

struct NavigationDestinationInfoNew {
  std::string title;
  std::string titleKeyword;
  double utmX = 0;  // UTM metres
  double utmY = 0;
  double utmZ = 0;
  std::string objectID;
  std::string description;  // empty when the list gives none
  std::string backGroundImageUrl;
  std::string fullScreenImageUrl;
  std::string AudiodownloadURL;
  std::string identifier;  // of the last picture entry read
};
