/*
 * Puts the class-wide state of fourteen ui classes back to its start, one call each. The message
 * box and the watermark only drop their handles and destroy no object. The message box also drops
 * Told, so a diagnostics listener must be set again afterwards.
 */
#include "ui/UIStatics.h"

#include "ui/MessageCode.h"
#include "ui/PhotoTarget.h"
#include "ui/RedPackageInterface.h"
#include "ui/RedPackageService.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"
#include "ui/UIAllim3D.h"
#include "ui/UIButtons.h"
#include "ui/UIController.h"
#include "ui/UIDebug.h"
#include "ui/UIDeviceAngle.h"
#include "ui/UILobby.h"
#include "ui/UIMessageBox.h"
#include "ui/WaterMark.h"

void UIStatics::ResetAll() {
  UILobby::ResetStatics();
  UIButtons::ResetStatics();
  UIDebug::ResetStatics();
  UIDeviceAngle::ResetStatics();
  UIMessageBox::ResetStatics();
  MessageCode::ResetStatics();
  TestRecord::ResetStatics();
  TakePhoto::ResetStatics();
  RedPackageInterface::ResetStatics();
  RedPackageService::ResetStatics();
  UIAllim3D::ResetStatics();
  PhotoTarget::ResetStatics();
  WaterMark::ResetStatics();
  UIController::ResetStatics();
}
