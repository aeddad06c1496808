#include "platform/render/ShaderRegistry.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/render/CpuShaders.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"

namespace platform::render {
namespace {

void BlitCopyPass(const ShaderPassArgs& args) {
  if (const PixelBuffer* source = args.Pixels("_MainTex")) args.destination.pixels().CopyFrom(*source);
}

// The tint's results for two neighbouring channels at once: for each pair of bytes as they lie in memory (a
// 16-bit word in the machine's order), the pair of result bytes. 2 x 128 KiB, made again only when the
// per-channel results change (a tint colour held over frames costs nothing after its first pass); what it
// holds follows from the per-channel tables alone, so keeping it across passes changes no result.
struct TintPairs {
  std::array<std::array<std::uint8_t, 256>, 4> bytes{};
  std::array<std::vector<std::uint16_t>, 2> table;
  std::array<bool, 2> identity{};
};

const TintPairs& TintPairsFor(const std::array<std::array<std::uint8_t, 256>, 4>& bytes) {
  static TintPairs pairs;
  if (!pairs.table[0].empty() && pairs.bytes == bytes) return pairs;
  pairs.bytes = bytes;
  for (int half = 0; half < 2; ++half) {
    const std::array<std::uint8_t, 256>&first = bytes[2 * half], &second = bytes[2 * half + 1];
    std::vector<std::uint16_t>& table = pairs.table[half];
    table.resize(65536);
    bool identity = true;
    for (int b = 0; b < 256; ++b)
      identity = identity && first[b] == b && second[b] == b;
    pairs.identity[half] = identity;
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        const std::uint8_t in[2] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
        const std::uint8_t result[2] = {first[a], second[b]};
        std::uint16_t key, value;
        std::memcpy(&key, in, 2);
        std::memcpy(&value, result, 2);
        table[key] = value;
      }
    }
  }
  return pairs;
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
    // Byte in, byte out: each channel's result depends on that channel's byte only, so a table per channel
    // holds the pixel arithmetic below for each of the 256 values, and the pass looks up two channels at a
    // time (red with green, blue with alpha) in tables of every byte pair: the same results, two look-ups a
    // pixel, none for a pair that the colour leaves as it is.
    const float scale[4] = {tint.x, tint.y, tint.z, tint.w},
                add[4] = {offset.x, offset.y, offset.z, offset.w};
    std::array<std::array<std::uint8_t, 256>, 4> bytes;
    PixelBuffer one(1, 1, TextureFormat::RGBA32);
    for (int c = 0; c < 4; ++c) {
      for (int b = 0; b < 256; ++b) {
        Rgba p{0, 0, 0, 0};
        p[c] = static_cast<float>(b) / 255.0f * scale[c] + add[c];
        one.Write(0, 0, p);
        bytes[c][b] = one.data()[c];
      }
    }
    const TintPairs& pairs = TintPairsFor(bytes);
    const std::uint8_t* in = source->data();
    std::uint8_t* o = out.data();
    const std::size_t pixels = out.byteSize() / 4;
    if (pairs.identity[0] && pairs.identity[1]) {
      std::memcpy(o, in, out.byteSize());
      return;
    }
    // One loop for each pair left as it is, so the loop itself holds no test; the tables in locals, since the
    // byte stores could otherwise alias them.
    const std::uint16_t* firstTable = pairs.table[0].data();
    const std::uint16_t* secondTable = pairs.table[1].data();
    const auto run = [&](auto lookFirst, auto lookSecond) {
      for (std::size_t i = 0; i < pixels; ++i) {
        std::uint16_t first, second;
        std::memcpy(&first, in + 4 * i, 2);
        std::memcpy(&second, in + 4 * i + 2, 2);
        if constexpr (decltype(lookFirst)::value) first = firstTable[first];
        if constexpr (decltype(lookSecond)::value) second = secondTable[second];
        std::memcpy(o + 4 * i, &first, 2);
        std::memcpy(o + 4 * i + 2, &second, 2);
      }
    };
    if (pairs.identity[0])
      run(std::false_type{}, std::true_type{});
    else if (pairs.identity[1])
      run(std::true_type{}, std::false_type{});
    else
      run(std::true_type{}, std::true_type{});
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
