#include "recognition/CaptureHook.h"

#include "recognition/EnableDepthMapAndBlit.h"

void CaptureHook::OnRenderImage(platform::render::RenderTexture& source,
                                platform::render::RenderTexture& destination) {
  // Nothing is written to the destination: the camera keeps its picture as rendered.
  (void)destination;
  EnableDepthMapAndBlit::CaptureFrom(source);
}
