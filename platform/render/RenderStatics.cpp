/*
 * Returns the render layer's per-run state to its starting point by clearing each holder in turn.
 */
#include "platform/render/RenderStatics.h"

#include "platform/render/GuiLabels.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderRegistry.h"

namespace platform::render {

void RenderStatics::ResetAll() {
  RenderSettings::Reset();
  GuiLabels::Reset();
  // Lets go of the shared pointer too.
  RenderTexture::SetActive(nullptr);
  ShaderRegistry::Instance().globals().Clear();
}

}  // namespace platform::render
