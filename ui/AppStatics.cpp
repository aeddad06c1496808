#include "ui/AppStatics.h"

#include "foundation/FoundationStatics.h"
#include "navigation/NavigationStatics.h"
#include "platform/engine/EngineStatics.h"
#include "platform/engine/MainThreadCheck.h"
#include "platform/render/RenderStatics.h"
#include "recognition/RecognitionStatics.h"
#include "session/SessionStatics.h"
#include "ui/UIStatics.h"
#include "world/WorldStatics.h"

void AppStatics::ResetAll() {
  // The state is shared by every thread of a run; a reset from another thread would race the frames.
  VESSA_ASSERT_MAIN_THREAD("AppStatics::ResetAll");
  FoundationStatics::ResetAll();
  SessionStatics::ResetAll();
  WorldStatics::ResetAll();
  NavigationStatics::ResetAll();
  RecognitionStatics::ResetAll();
  UIStatics::ResetAll();
  platform::render::RenderStatics::ResetAll();
  platform::engine::EngineStatics::ResetAll();
}
