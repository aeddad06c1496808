/*
 * Marks its object as clickable on creation and forwards a tap to the click relay as plain text
 * plus the object. It does not look at the action name, so even an empty one is passed on.
 */
#include "world/DigitalOnClickInfo.h"

#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

void DigitalOnClickInfo::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DigitalOnClickInfo")) return;
  registry.Register<DigitalOnClickInfo>("DigitalOnClickInfo")
      .Field("onClickMethod", &DigitalOnClickInfo::onClickMethod)
      .Field("onClickArgs", &DigitalOnClickInfo::onClickArgs);
}

void DigitalOnClickInfo::Awake() {
  gameObject().SetLayer(kClickableLayer);
}

void DigitalOnClickInfo::OnClick() {
  VireLog::Log("DigitalOnClickInfo - onClick");
  // The relay is optional: without one the click is only logged, and the closing log line appears
  // either way.
  if (StaticEventCall::OnClickCall) StaticEventCall::OnClickCall(onClickMethod, onClickArgs, &gameObject());
  VireLog::Log("DigitalOnClickInfo - onClick done");
}
