/*
 * Puts the class-wide state of the foundation classes back to its start values, one class after
 * another on the calling thread. ResetAll keeps no state and catches nothing, so an exception from
 * one reset would leave the classes after it with their old values.
 */
#include "foundation/FoundationStatics.h"

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/AndroidModelManager.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/DeviceChanged.h"
#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "foundation/VxSnifferApi.h"

void FoundationStatics::ResetAll() {
  // The switches first: the other classes read them while they reset.
  VireSwitch::ResetStatics();
  GlobalStatic::ResetStatics();
  PreferenceManager::ResetStatics();
  AndroidBridge::Reset();
  APITest::ResetStatics();
  CloudServiceApi::ResetStatics();
  AndroidModelManager::ResetStatics();
  Common::DeviceChanged::ResetStatics();
  StaticEventCall::ResetStatics();
  VireLog::ResetStatics();
  Virelia::VxApi::VxApiProvider::ResetStatics();
  Virelia::VxApi::HardwareApi::VxSnifferApi::ResetStatics();
}
