#include "ui/TestRecord.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "session/VireliaUtil.h"

void TestRecord::StartRecord(int width, int height) {
  (void)width;
  (void)height;
  doRecord = true;
  Virelia::Utility::VireliaUtil::DisableScreenAutoRotation();
  AutoRotationDisabled = true;
  auto& screen = platform::engine::Engine::Current().screen();
  picWidth = screen.width();
  picHeight = screen.height();
}

void TestRecord::StopRecord() {
  doRecord = false;
}
