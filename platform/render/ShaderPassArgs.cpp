#include "platform/render/ShaderPassArgs.h"

#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"

namespace platform::render {

using platform::engine::Color;
using platform::engine::Matrix4x4;
using platform::engine::Vector4;

namespace {
const ShaderProperties& Globals() {
  return ShaderRegistry::Instance().globals();
}
}  // namespace

float ShaderPassArgs::Float(const std::string& name) const {
  return material.properties().HasFloat(name) ? material.GetFloat(name) : Globals().GetFloat(name);
}

Vector4 ShaderPassArgs::Vector(const std::string& name) const {
  return material.properties().HasVector(name) ? material.GetVector(name) : Globals().GetVector(name);
}

Color ShaderPassArgs::Colour(const std::string& name) const {
  return Color(Vector(name));
}

Matrix4x4 ShaderPassArgs::Matrix(const std::string& name) const {
  return material.properties().HasMatrix(name) ? material.GetMatrix(name) : Globals().GetMatrix(name);
}

const Texture* ShaderPassArgs::TextureNamed(const std::string& name) const {
  if (material.properties().HasTexture(name)) return material.GetTexture(name).get();
  return Globals().GetTexture(name).get();
}

const PixelBuffer* ShaderPassArgs::Pixels(const std::string& name) const {
  // The blit's source is the main texture of the pass. It wins over the material's value, which may be an
  // older picture (a source that is not shared-owned cannot be stored there) or the target itself (a blit
  // onto itself, whose source is a snapshot).
  if (source && name == "_MainTex") return source->gpuPixels();
  const Texture* texture = TextureNamed(name);
  return texture ? texture->gpuPixels() : nullptr;
}

const PixelBuffer* ShaderPassArgs::SourcePixels() const {
  return source ? source->gpuPixels() : nullptr;
}

}  // namespace platform::render
