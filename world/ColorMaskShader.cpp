/*
 * Registers and runs a per-pixel recolouring pass that takes only the alpha of the source; the
 * source's own colours are dropped.
 */
#include "world/ColorMaskShader.h"

#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderRegistry.h"

std::shared_ptr<platform::render::Shader> ColorMaskShader::Register() {
  auto& registry = platform::render::ShaderRegistry::Instance();
  if (auto shader = registry.Find(kName); shader && shader->hasCpuPass()) return shader;
  return registry.Register(kName, &ColorMaskShader::Pass);
}

void ColorMaskShader::Pass(const platform::render::ShaderPassArgs& args) {
  // The colour may sit on the material or among the registry's globals, so white is used only when
  // neither has it.
  const bool hasColour = args.material.properties().HasVector("_Color") ||
                         platform::render::ShaderRegistry::Instance().globals().HasVector("_Color");
  const auto mask = hasColour ? args.Vector("_Color") : platform::engine::Vector4(1, 1, 1, 1);
  const platform::render::PixelBuffer* source = args.Pixels("_MainTex");
  platform::render::PixelBuffer& out = args.destination.pixels();
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      float coverage = 1.0f;
      if (source) {
        // Equal sizes read pixel for pixel. Otherwise the pixel's centre becomes a 0 to 1
        // coordinate: x = 0 in a target 4 wide samples at 0.125.
        const bool sameSize = source->width() == out.width() && source->height() == out.height();
        coverage = (sameSize ? source->Read(x, y)
                             : source->Sample((x + 0.5f) / out.width(), (y + 0.5f) / out.height()))[3];
      }
      if (coverage <= 0.0f) {
        out.Write(x, y, {0.0f, 0.0f, 0.0f, 0.0f});
      } else {
        // Only alpha is scaled by coverage: a mask alpha of 0.5 over coverage 0.5 writes 0.25,
        // with the colour unchanged.
        out.Write(x, y, {mask.x, mask.y, mask.z, mask.w * coverage});
      }
    }
  }
}
