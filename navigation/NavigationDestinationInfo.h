// One destination of the built-in destination table ("Json/navigation"), keyed by its type; the destination
// and building panels show its texts in the app's language and ask the host to navigate to it.
#pragma once

#include <string>

#include "foundation/Vector3d.h"

struct NavigationDestinationInfo {
  std::string name;      // Chinese name
  std::string nameEng;   // English name
  std::string type;      // the key of the entry
  Vector3d destination;  // UTM metres: easting, northing, height
  std::string MiddleChinese;
  std::string BotChinese;
  std::string MiddleEnglish;
  std::string BotEnglish;
};
