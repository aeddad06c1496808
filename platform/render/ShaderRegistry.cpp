#include "platform/render/ShaderRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/CpuShaders.h"
#include "platform/render/Material.h"
#include "platform/render/PanoramicSky.h"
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

// Process-wide: a table that follows from its per-channel input alone, made again when the input changes.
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

#if defined(__SSE2__)
// A channel's results as ((b << 7) x m >> 16, plus a with saturation, shifted down by 7) clamped to 0..255:
// arithmetic on 16-bit lanes that SSE2 does eight at a time. The pair (m, a) is searched near the factor and
// accepted only when it gives the table's byte for every one of the 256 values, so the results are the
// table's. Factors outside 0..1 (and some in it) have none; the pass then keeps to the tables.
struct TintLane {
  std::uint16_t m;
  std::int16_t a;
};

bool FitTintLane(const std::array<std::uint8_t, 256>& table, float scale, TintLane& lane) {
  if (!(scale >= 0.0f && scale <= 1.0f)) return false;
  const long centre = std::lround(scale * 65536.0f);
  for (long m = std::max(0L, centre - 3); m <= std::min(65535L, centre + 3); ++m) {
    long low = -32768, high = 32767;  // the a that give every byte so far
    for (int b = 0; b < 256 && low <= high; ++b) {
      const long product = (static_cast<long>(b) << 7) * m >> 16;
      const long target = table[b];
      low = std::max(low, (target == 0 ? -32768 : target * 128) - product);
      high = std::min(high, (target == 255 ? 32767 : target * 128 + 127) - product);
    }
    if (low <= high) {
      lane = {static_cast<std::uint16_t>(m), static_cast<std::int16_t>(low)};
      return true;
    }
  }
  return false;
}

// The tint of whole RGBA32 pixels, four at a time, when every channel has its lane pair; false otherwise.
bool TintByLanes(const std::array<std::array<std::uint8_t, 256>, 4>& bytes, const float scale[4],
                 const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
  TintLane lanes[4];
  for (int c = 0; c < 4; ++c) {
    if (!FitTintLane(bytes[c], scale[c], lanes[c])) return false;
  }
  const __m128i m = _mm_setr_epi16(static_cast<short>(lanes[0].m), static_cast<short>(lanes[1].m),
                                   static_cast<short>(lanes[2].m), static_cast<short>(lanes[3].m),
                                   static_cast<short>(lanes[0].m), static_cast<short>(lanes[1].m),
                                   static_cast<short>(lanes[2].m), static_cast<short>(lanes[3].m));
  const __m128i a = _mm_setr_epi16(lanes[0].a, lanes[1].a, lanes[2].a, lanes[3].a, lanes[0].a, lanes[1].a,
                                   lanes[2].a, lanes[3].a);
  const __m128i zero = _mm_setzero_si128();
  const auto channels = [&](__m128i b) {
    return _mm_srai_epi16(_mm_adds_epi16(_mm_mulhi_epu16(_mm_slli_epi16(b, 7), m), a), 7);
  };
  std::size_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
    const __m128i q =
        _mm_packus_epi16(channels(_mm_unpacklo_epi8(p, zero)), channels(_mm_unpackhi_epi8(p, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), q);
  }
  for (; i < pixels; ++i) {
    for (int c = 0; c < 4; ++c)
      out[4 * i + c] = bytes[c][in[4 * i + c]];
  }
  return true;
}
#endif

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
    const std::uint8_t* in = source->data();
    std::uint8_t* o = out.data();
    const std::size_t pixels = out.byteSize() / 4;
#if defined(__SSE2__)
    if (TintByLanes(bytes, scale, in, o, pixels)) return;
#endif
    const TintPairs& pairs = TintPairsFor(bytes);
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
  // Process-wide: the shaders the engine has for the process; RenderStatics clears a run's global properties.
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
          PanoramicSky::kShaderName,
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
  Register(PanoramicSky::kShaderName, PanoramicSky::Pass);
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
