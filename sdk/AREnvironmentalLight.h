// AREnvironmentalLight: hands the frame's ambient light estimate to every shader as the global value
// "_GlobalLightEstimation" (the estimated pixel intensity scaled so that the engine's middle-grey level
// 0.466 reads 1). While the estimate is not valid the global value keeps what it had.
//
// Threads: main thread (engine per-frame calls).
#pragma once

#include "platform/engine/Component.h"

namespace OrvaneARSDK {

class AREnvironmentalLight : public platform::engine::Component {
 public:
  // The global shader float written every frame with a valid estimate.
  static constexpr const char* kGlobalLightEstimation = "_GlobalLightEstimation";
  // The pixel intensity that maps to 1.
  static constexpr float kMiddleGrey = 0.466f;

  // Registers the type "AREnvironmentalLight" so scenes can carry it as data. Safe to call again.
  static void RegisterType();

  void Update() override;
};

}  // namespace OrvaneARSDK
