// World control: chooses the current sites and places their content. Here the hand-over of the configured
// worlds of local mode that the resource hub makes after reading the configuration; fetching their
// descriptions and placing content belong to the world-content subsystem and are not here yet.
//
// Threads: main thread.
#pragma once

#include <string>
#include <vector>

#include "world/ResourceManager.h"

class WorldControl {
 public:
  // Local mode: the worlds of the configuration, handed over once by the hub; kept in m_PreWorldInfos.
  static void InitWorldInfoList(const std::vector<ResourceManager::PreWorldInfo>& list);
  // The "utm" text of the first current site's real-world information; "" while no site is current (the
  // choice of current sites comes with the world content).
  static std::string UTMCode() { return {}; }

  static inline std::vector<ResourceManager::PreWorldInfo> m_PreWorldInfos;
  static inline int m_InitWorldInfoListCalls = 0;
};
