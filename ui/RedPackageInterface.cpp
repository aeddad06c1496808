#include "ui/RedPackageInterface.h"

#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"

void RedPackageInterface::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("RedPackageInterface")) registry.Register<RedPackageInterface>("RedPackageInterface");
}

void RedPackageInterface::OnEnable() {
  if (!instance) instance = platform::engine::Handle<RedPackageInterface>(this);
}

void RedPackageInterface::CheckEnvove() {
  VireLog::Log("RedPackageInterface CheckEnvove: the campaign flow is not available in this build");
}

void RedPackageInterface::DoLuckyDraw() {
  VireLog::Log("RedPackageInterface DoLuckyDraw: the campaign flow is not available in this build");
}

void RedPackageInterface::TestTrigger(bool tag) {
  VireLog::Log(std::string("RedPackageInterface TestTrigger ") + (tag ? "true" : "false") +
               ": the campaign flow is not available in this build");
}
