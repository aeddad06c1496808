#include "world/DigitalContentTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "ui/IotControl.h"
#include "world/ContentBehaviourTypes.h"
#include "world/DigitalEffectTimer.h"
#include "world/DigitalOnClickInfo.h"
#include "world/DigitalPictureControl.h"
#include "world/DigitalPictureWindowControl.h"
#include "world/DigitalVideoControl.h"
#include "world/DigitalViewerControl.h"
#include "world/DigitalVisibleControl.h"
#include "world/MicGugong_controller.h"
#include "world/xiangerlu_controller.h"

void DigitalContentTypes::Register() {
  // Clickable content is hit through its colliders: without the collider types a bundle's click targets
  // would be skipped as unknown and no tap could reach them. Left alone when the platform registered
  // them already.
  if (!platform::engine::ComponentRegistry::Global().HasType("BoxCollider"))
    platform::physics::PhysicsComponentTypes::Register();
  DigitalOnClickInfo::RegisterType();
  DigitalPictureControl::RegisterType();
  DigitalPictureWindowControl::RegisterType();
  DigitalViewerControl::RegisterType();
  DigitalVisibleControl::RegisterType();
  DigitalEffectTimer::RegisterType();
  DigitalVideoControl::RegisterType();
  MicGugong_controller::RegisterType();
  xiangerlu_controller::RegisterType();
  ContentBehaviourTypes::Register();
  IotControl::RegisterType();
}
