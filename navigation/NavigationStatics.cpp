/*
 * Forwards one reset to each of the three navigation classes, which clear their own statics.
 */
#include "navigation/NavigationStatics.h"

#include "navigation/Drag.h"
#include "navigation/NavigationManager.h"
#include "navigation/NavigationUIController.h"

void NavigationStatics::ResetAll() {
  NavigationManager::ResetStatics();
  NavigationUIController::ResetStatics();
  Drag::ResetStatics();
}
