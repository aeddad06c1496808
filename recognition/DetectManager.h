// The recognition orchestrator. Here its download table of recognition files, filled from the world
// descriptions' detection lists; region handling, downloads and the recognisers come with recognition.
//
// Threads: main thread.
#pragma once

#include <map>
#include <string>

class DetectManager {
 public:
  // Adds or replaces the entry; while the cloud service is off the value is taken relative to
  // ResourceManager::RESOURCES_URL.
  static void AddDetectListDic(const std::string& key, const std::string& value);
  // The entry's value, or "" when the key is missing.
  static std::string GetDetectInfo(const std::string& key);

  static inline std::map<std::string, std::string> detectListDic;
};
