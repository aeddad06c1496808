#include "world/WorldControl.h"

#include "foundation/VireLog.h"

void WorldControl::InitWorldInfoList(const std::vector<ResourceManager::PreWorldInfo>& list) {
  m_PreWorldInfos = list;
  ++m_InitWorldInfoListCalls;
  VireLog::Log("WorldControl InitWorldInfoList count: " + std::to_string(list.size()));
}
