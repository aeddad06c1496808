#include "platform/render/ShaderRegistry.h"

#include <cstdint>
#include <cstring>

#include "platform/render/CpuShaders.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

namespace platform::render {
namespace {

void BlitCopyPass(const ShaderPassArgs& args) {
  if (const PixelBuffer* source = args.Pixels("_MainTex")) args.destination.pixels().CopyFrom(*source);
}

void TintPass(const ShaderPassArgs& args) {
  const PixelBuffer* source = args.Pixels("_MainTex");
  if (!source) return;
  const bool hasColour = args.material.properties().HasVector("_Color") ||
                         ShaderRegistry::Instance().globals().HasVector("_Color");
  const auto tint = hasColour ? args.Vector("_Color") : platform::engine::Vector4(1, 1, 1, 1);
  const auto offset = args.Vector("_Offset");
  PixelBuffer& out = args.destination.pixels();
  const bool sameSize = source->width() == out.width() && source->height() == out.height();
  if (sameSize && source->format() == TextureFormat::RGBA32 && out.format() == TextureFormat::RGBA32) {
    // Byte in, byte out: a table per channel holds the pixel arithmetic below for each of the 256 values
    // (already in its place of the pixel's word), so the pass is four look-ups a pixel with the same results.
    const float scale[4] = {tint.x, tint.y, tint.z, tint.w},
                add[4] = {offset.x, offset.y, offset.z, offset.w};
    std::uint32_t table[4][256];
    PixelBuffer one(1, 1, TextureFormat::RGBA32);
    for (int c = 0; c < 4; ++c) {
      for (int b = 0; b < 256; ++b) {
        Rgba p{0, 0, 0, 0};
        p[c] = static_cast<float>(b) / 255.0f * scale[c] + add[c];
        one.Write(0, 0, p);
        std::uint32_t word = 0;
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        bytes[c] = one.data()[c];
        std::memcpy(&word, bytes, 4);
        table[c][b] = word;
      }
    }
    const std::uint8_t* in = source->data();
    std::uint8_t* o = out.data();
    const std::size_t pixels = out.byteSize() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* p = in + 4 * i;
      const std::uint32_t word = table[0][p[0]] | table[1][p[1]] | table[2][p[2]] | table[3][p[3]];
      std::memcpy(o + 4 * i, &word, 4);
    }
    return;
  }
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      Rgba p =
          sameSize ? source->Read(x, y) : source->Sample((x + 0.5f) / out.width(), (y + 0.5f) / out.height());
      p = {p[0] * tint.x + offset.x, p[1] * tint.y + offset.y, p[2] * tint.z + offset.z,
           p[3] * tint.w + offset.w};
      out.Write(x, y, p);
    }
  }
}

}  // namespace

ShaderRegistry& ShaderRegistry::Instance() {
  static ShaderRegistry registry;
  return registry;
}

ShaderRegistry::ShaderRegistry() {
  RegisterBuiltins();
}

std::vector<std::string> ShaderRegistry::BuiltinShaderNames() {
  return {kBlitCopy,
          kTint,
          CpuShaders::kCameraBackground,
          CpuShaders::kWaterMark,
          CpuShaders::kOcclusionComposite,
          "Standard",
          "Diffuse",
          "Unlit/Texture",
          "Unlit/Color",
          "Unlit/Transparent",
          "Sprites/Default",
          "UI/Default",
          "Skybox/Procedural",
          "Particles/Standard Unlit",
          "GUI/Text Shader"};
}

void ShaderRegistry::RegisterBuiltins() {
  for (const std::string& name : BuiltinShaderNames())
    Register(name);
  Register(kBlitCopy, BlitCopyPass);
  Register(kTint, TintPass);
  Register(CpuShaders::kCameraBackground, CpuShaders::CameraBackground);
  Register(CpuShaders::kWaterMark, CpuShaders::WaterMark);
  Register(CpuShaders::kOcclusionComposite, CpuShaders::OcclusionComposite);
}

std::shared_ptr<Shader> ShaderRegistry::Register(const std::string& name, CpuShaderPass pass, int passCount) {
  auto& slot = shaders_[name];
  if (slot) {
    slot->SetCpuPass(std::move(pass), passCount);
  } else {
    slot = std::make_shared<Shader>(name, std::move(pass), passCount);
  }
  return slot;
}

std::shared_ptr<Shader> ShaderRegistry::Find(const std::string& name) const {
  const auto it = shaders_.find(name);
  return it == shaders_.end() ? nullptr : it->second;
}

std::vector<std::string> ShaderRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, shader] : shaders_)
    names.push_back(name);
  return names;
}

void ShaderRegistry::Reset() {
  shaders_.clear();
  globals_.Clear();
  RegisterBuiltins();
}

}  // namespace platform::render
