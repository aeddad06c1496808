#include "platform/render/Graphics.h"

namespace platform::render {
namespace {

// Process-wide: a count of blits over the process; readers take differences.
std::uint64_t& BlitCounter() {
  static std::uint64_t count = 0;
  return count;
}

}  // namespace

RenderTexture& Graphics::screenBuffer() {
  // Process-wide: the screen's own buffer, the display of the process, which cameras draw every frame.
  static const std::shared_ptr<RenderTexture> screen = [] {
    auto t = std::make_shared<RenderTexture>(1080, 1920, 24);
    t->name = "Screen";
    return t;
  }();
  return *screen;
}

std::uint64_t Graphics::blitCount() {
  return BlitCounter();
}

void Graphics::Blit(const Texture* source, RenderTexture* dest) {
  RenderTexture& target = dest ? *dest : screenBuffer();
  if (target.destroyed()) return;
  ++BlitCounter();
  if (const PixelBuffer* pixels = source ? source->gpuPixels() : nullptr) {
    // Copying a texture onto itself is a no-op.
    if (pixels != &target.pixels()) target.pixels().CopyFrom(*pixels);
  }
  target.MarkWritten();
}

void Graphics::Blit(const Texture* source, RenderTexture* dest, Material& material, int pass) {
  RenderTexture& target = dest ? *dest : screenBuffer();
  if (target.destroyed()) return;
  const std::shared_ptr<Shader>& shader = material.shader();
  if (!shader || !shader->hasCpuPass()) {
    Blit(source, &target);
    return;
  }
  ++BlitCounter();
  if (source) {
    if (auto shared = std::const_pointer_cast<Texture>(source->weak_from_this().lock())) {
      material.SetTexture("_MainTex", std::move(shared));
    }
  }
  target.Create();
  // A pass reading and writing the same picture would read pixels it already wrote: give it a copy to read.
  std::shared_ptr<RenderTexture> snapshot;
  if (source == &target) {
    snapshot = std::make_shared<RenderTexture>(target.width(), target.height(), 0, target.format());
    snapshot->pixels().CopyFrom(target.pixels());
    source = snapshot.get();
  }
  if (pass >= 0) {
    shader->RunPass({material, source, target, pass});
  } else {
    for (int p = 0; p < shader->passCount(); ++p)
      shader->RunPass({material, source, target, p});
  }
  target.MarkWritten();
}

}  // namespace platform::render
