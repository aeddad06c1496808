// Drawing one texture into another on the CPU: a plain copy, or through a material whose shader computes the
// pixels (its CPU pass). Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace platform::render {

class Graphics {
 public:
  // Copies the source's pixels into dest (resampled and converted to dest's size and format). A source
  // without pixels leaves dest unchanged. dest == nullptr draws into the screen buffer (screenBuffer()).
  static void Blit(const Texture* source, RenderTexture* dest);
  // Draws through `material`: its "_MainTex" becomes the source (when the source is shared-owned), then pass
  // `pass` of its shader runs, or every pass in order for pass -1. A shader without a CPU pass (or no shader)
  // copies like the plain Blit. The pass always gets the source explicitly.
  static void Blit(const Texture* source, RenderTexture* dest, Material& material, int pass = -1);
  static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest) {
    Blit(source.get(), dest.get());
  }
  static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                   Material& material, int pass = -1) {
    Blit(source.get(), dest.get(), material, pass);
  }

  // The picture blits without destination draw into; created on first use at 1080 x 1920 (resize as needed).
  static RenderTexture& screenBuffer();
  // Blits done since start (tests).
  static std::uint64_t blitCount();
};

}  // namespace platform::render
