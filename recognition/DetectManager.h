// The recognition orchestrator. Here its download table of recognition files, filled from the world
// descriptions' detection lists; region handling, downloads and the recognisers come with recognition.
//
// Threads: main thread.
#pragma once

#include <map>
#include <string>

class DetectManager {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    Active = false;
    detectListDic.clear();
  }
  // The orchestrator, made on first use.
  static DetectManager* Instance();

  static inline bool Active = false;  // recognition was started by a region report

  // A region report: marks recognition active and, when in range, remembers type as the current region.
  void Check(bool inRange, const std::string& type);
  // Stops recognition and forgets the current region.
  void resetALL();

  std::string currentType;  // the current region, "" when none

  // Adds or replaces the entry; while the cloud service is off the value is taken relative to
  // ResourceManager::RESOURCES_URL.
  static void AddDetectListDic(const std::string& key, const std::string& value);
  // The entry's value, or "" when the key is missing.
  static std::string GetDetectInfo(const std::string& key);

  static inline std::map<std::string, std::string> detectListDic;
};
