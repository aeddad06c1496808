#include "ui/BatteryTest.h"

void BatteryTest::Init() {
  ++initCount_;
}
