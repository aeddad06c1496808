// What a CPU shader pass receives for one draw: the material it draws with, the source picture (the blit's
// source, also set as the material's "_MainTex" when it can be shared) and the destination it writes.
// Lookups read the material's value first, then the global shader value of the same name.
#pragma once

#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector4.h"
#include "platform/render/PixelBuffer.h"

namespace platform::render {

class Material;
}  // namespace platform::render
#include "platform/render/RenderTextureFwd.h"
namespace platform::render {
class Texture;

struct ShaderPassArgs {
  const Material& material;
  // The blit's source; may be nullptr.
  const Texture* source;
  RenderTexture& destination;
  // Pass index being run (0-based).
  int pass;

  float Float(const std::string& name) const;
  platform::engine::Vector4 Vector(const std::string& name) const;
  platform::engine::Color Colour(const std::string& name) const;
  platform::engine::Matrix4x4 Matrix(const std::string& name) const;
  // The material's (or global) texture `name`, or nullptr.
  const Texture* TextureNamed(const std::string& name) const;
  // Pixels of texture `name`, or nullptr when it has none. "_MainTex" is the blit's source when there is one.
  const PixelBuffer* Pixels(const std::string& name) const;
  // Pixels of the source, or nullptr.
  const PixelBuffer* SourcePixels() const;
};

}  // namespace platform::render
