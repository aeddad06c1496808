#include "recognition/DetectManager.h"

#include "world/ResourceManager.h"

void DetectManager::AddDetectListDic(const std::string& key, const std::string& value) {
  detectListDic[key] =
      ResourceManager::m_OpenCloudService() ? value : ResourceManager::RESOURCES_URL() + value;
}

std::string DetectManager::GetDetectInfo(const std::string& key) {
  auto it = detectListDic.find(key);
  return it == detectListDic.end() ? std::string() : it->second;
}

DetectManager* DetectManager::Instance() {
  static DetectManager instance;
  return &instance;
}

void DetectManager::Check(bool inRange, const std::string& type) {
  Active = true;
  if (inRange) currentType = type;
}

void DetectManager::resetALL() {
  currentType.clear();
}
