/*
 * Adds the content behaviours to the component registry under their names, and the recolouring
 * shader to the shader registry. DigitalContentTypes::Register calls this after its own
 * registrations, so one call there prepares both sets before content is loaded.
 */
#include "world/ContentBehaviourTypes.h"

#include "world/Allin3DSignControl.h"
#include "world/AnimatedTextures.h"
#include "world/AutoDirection.h"
#include "world/AutoLook.h"
#include "world/BlackMask.h"
#include "world/Bullet.h"
#include "world/ChangeMat.h"
#include "world/CheckRange.h"
#include "world/CoffeeRot.h"
#include "world/ColorMaskShader.h"
#include "world/ControlButton.h"
#include "world/DuoBit.h"
#include "world/FireShot.h"
#include "world/Follow.h"
#include "world/FrameAnimManager.h"
#include "world/MicGugong_controller.h"
#include "world/PicturesChange.h"
#include "world/SakuraControl.h"
#include "world/ShuiFo_controller.h"
#include "world/SquirrelControl.h"
#include "world/TheBundFireworkControl.h"
#include "world/TheBundTimerControl.h"
#include "world/TriggerShow.h"
#include "world/Ui_285_controller.h"
#include "world/dunhuangcontrol.h"
#include "world/xiangerlu_controller.h"

// A new content behaviour needs its own call here. The calls have to tolerate repetition:
// MicGugong_controller and xiangerlu_controller are already registered when
// DigitalContentTypes::Register gets here, and types such as CoffeeRot return early once their
// name is known.
void ContentBehaviourTypes::Register() {
  ShuiFo_controller::RegisterType();
  MicGugong_controller::RegisterType();
  Ui_285_controller::RegisterType();
  dunhuangcontrol::RegisterType();
  xiangerlu_controller::RegisterType();
  SakuraControl::RegisterType();
  SquirrelControl::RegisterType();
  TheBundFireworkControl::RegisterType();
  TheBundTimerControl::RegisterType();
  TriggerShow::RegisterType();
  PicturesChange::RegisterType();
  AutoLook::RegisterType();
  AutoDirection::RegisterType();
  AnimatedTextures::RegisterType();
  CoffeeRot::RegisterType();
  CheckRange::RegisterType();
  ChangeMat::RegisterType();
  FrameAnimManager::RegisterType();  // and FrameAnim
  ControlButton::RegisterType();
  FireShot::RegisterType();  // and Bullet
  Bullet::RegisterType();
  Follow::RegisterType();  // and the platform's WaypointCircuit
  Allin3DSignControl::RegisterType();
  BlackMask::RegisterType();
  DuoBit::RegisterType();
  // Not a component type: this goes to the ShaderRegistry, and an existing shader that already has
  // a CPU pass is kept.
  ColorMaskShader::Register();
}
