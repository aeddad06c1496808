/*
 * Turns the current frame's light estimate into a global shader value on each update.
 */
#include "sdk/AREnvironmentalLight.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/ShaderRegistry.h"
#include "sdk/ARFrame.h"

namespace OrvaneARSDK {

void AREnvironmentalLight::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // The check makes a repeated call do nothing.
  if (!registry.HasType("AREnvironmentalLight"))
    registry.Register<AREnvironmentalLight>("AREnvironmentalLight");
}

void AREnvironmentalLight::Update() {
  const ARLightEstimate estimate = ARFrame::GetLightEstimate();
  if (!estimate.Valid()) return;
  // An intensity of 0.233 gives 0.233 / 0.466 = 0.5.
  platform::render::ShaderRegistry::Instance().globals().SetFloat(kGlobalLightEstimation,
                                                                  estimate.PixelIntensity() / kMiddleGrey);
}

}  // namespace OrvaneARSDK
