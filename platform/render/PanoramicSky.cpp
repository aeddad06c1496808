#include "platform/render/PanoramicSky.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/engine/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/PixelBuffer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/ShaderRegistry.h"

namespace platform::render {
namespace {

using platform::engine::Vector3;
using platform::engine::Vector4;

bool Has(const ShaderPassArgs& args, const char* name) {
  return args.material.properties().HasVector(name) || ShaderRegistry::Instance().globals().HasVector(name);
}

Vector3 Direction(const ShaderPassArgs& args, const char* name, const Vector3& fallback) {
  if (!Has(args, name)) return fallback;
  const Vector4 v = args.Vector(name);
  return {v.x, v.y, v.z};
}

float FloatOr(const ShaderPassArgs& args, const char* name, float fallback) {
  const bool has =
      args.material.properties().HasFloat(name) || ShaderRegistry::Instance().globals().HasFloat(name);
  return has ? args.Float(name) : fallback;
}

std::uint8_t Scaled(std::uint8_t channel, float factor) {
  const float v = channel * factor + 0.5f;
  return v >= 255.0f ? 255 : static_cast<std::uint8_t>(v);
}

}  // namespace

void PanoramicSky::Pass(const ShaderPassArgs& args) {
  PixelBuffer& out = args.destination.pixels();
  if (out.empty()) return;
  const PixelBuffer* picture = args.Pixels("_MainTex");
  if (picture == nullptr || picture->empty()) {
    out.Fill({0, 0, 0, 1});
    return;
  }
  // Straight ahead with a 60 degree vertical field of view, for a draw outside a camera.
  const float half = std::tan(30.0f * std::numbers::pi_v<float> / 180.0f);
  const float aspect = static_cast<float>(out.width()) / static_cast<float>(out.height());
  const Vector3 bl = Direction(args, kRayBottomLeft, {-half * aspect, -half, 1.0f});
  const Vector3 br = Direction(args, kRayBottomRight, {half * aspect, -half, 1.0f});
  const Vector3 tl = Direction(args, kRayTopLeft, {-half * aspect, half, 1.0f});
  const Vector3 across = br - bl, up = tl - bl;
  const float turn = FloatOr(args, "_Rotation", 0.0f) / 360.0f;
  const float exposure = FloatOr(args, "_Exposure", 1.0f);

  constexpr float kInvTwoPi = 0.5f / std::numbers::pi_v<float>;
  constexpr float kInvPi = 1.0f / std::numbers::pi_v<float>;
  const int w = out.width(), h = out.height();
  const int pw = picture->width(), ph = picture->height();
  const bool fast = out.format() == TextureFormat::RGBA32 &&
                    (picture->format() == TextureFormat::RGBA32 || picture->format() == TextureFormat::RGB24);
  const std::size_t step = BytesPerPixel(picture->format());
  for (int y = 0; y < h; ++y) {
    const Vector3 rowStart = bl + up * ((y + 0.5f) / h);
    for (int x = 0; x < w; ++x) {
      const Vector3 d = rowStart + across * ((x + 0.5f) / w);
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      if (!(length > 0.0f)) continue;
      float u = 0.5f + std::atan2(d.x, d.z) * kInvTwoPi - turn;
      u -= std::floor(u);
      const float v = 0.5f + std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y / length))) * kInvPi;
      const int px = std::min(pw - 1, static_cast<int>(u * pw));
      const int py = std::min(ph - 1, std::max(0, static_cast<int>(v * ph)));
      if (fast) {
        const std::uint8_t* p = picture->data() + (static_cast<std::size_t>(py) * pw + px) * step;
        std::uint8_t* q = out.data() + (static_cast<std::size_t>(y) * w + x) * 4;
        q[0] = Scaled(p[0], exposure);
        q[1] = Scaled(p[1], exposure);
        q[2] = Scaled(p[2], exposure);
        q[3] = 255;
      } else {
        const Rgba p = picture->Read(px, py);
        out.Write(x, y, {p[0] * exposure, p[1] * exposure, p[2] * exposure, 1.0f});
      }
    }
  }
}

}  // namespace platform::render
