// A photo the app wrote, read back for what it shows of the tracking stand-in's scene: each region of the
// synthetic scene has a fixed NV21 colour, which the camera background turns into RGB (full-range BT.601) and
// the JPEG keeps within a few levels, so a pixel tells the region it shows.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/ImageCodec.h"
#include "standins/trevane/scenario/SyntheticScene.h"

namespace vessa::test {

class PhotoPixels {
 public:
  using Region = standin::trevane::SyntheticScene::Region;

  // The decoded photo, or none when the file is no picture.
  static std::optional<PhotoPixels> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto decoded = platform::render::ImageCodec::Decode(bytes);
    if (!decoded) return std::nullopt;
    return PhotoPixels(std::move(*decoded));
  }

  int width() const { return pixels_.width(); }
  int height() const { return pixels_.height(); }
  // The colour at column x, row y from the top.
  std::array<int, 3> Rgb(int x, int y) const {
    const auto p = pixels_.Read(x, height() - 1 - y);
    return {static_cast<int>(std::lround(p[0] * 255)), static_cast<int>(std::lround(p[1] * 255)),
            static_cast<int>(std::lround(p[2] * 255))};
  }
  // The scene region whose colour the pixel has (within `tolerance` levels a channel), if any.
  std::optional<Region> RegionAt(int x, int y, int tolerance = 24) const {
    const auto c = Rgb(x, y);
    for (Region r :
         {Region::Sky, Region::Ground, Region::Facade, Region::Window, Region::Tree, Region::Person}) {
      const auto e = Expected(r);
      if (std::abs(c[0] - e[0]) <= tolerance && std::abs(c[1] - e[1]) <= tolerance &&
          std::abs(c[2] - e[2]) <= tolerance)
        return r;
    }
    return std::nullopt;
  }
  // The share of the pixels of rows [top, bottom) (fractions of the height from the top) that show one of
  // `regions`.
  double Share(double top, double bottom, std::initializer_list<Region> regions) const {
    int all = 0, shown = 0;
    for (int y = static_cast<int>(top * height()); y < static_cast<int>(bottom * height()); ++y)
      for (int x = 0; x < width(); ++x) {
        ++all;
        const auto r = RegionAt(x, y);
        for (Region want : regions)
          if (r && *r == want) {
            ++shown;
            break;
          }
      }
    return all > 0 ? static_cast<double>(shown) / all : 0;
  }

  // A region's colour after the camera background's NV21 to RGB conversion.
  static std::array<int, 3> Expected(Region region) {
    const auto yuv = standin::trevane::SyntheticScene::RegionColor(region);
    const double y = yuv.y, u = yuv.u - 128.0, v = yuv.v - 128.0;
    const auto clamp = [](double value) { return std::max(0, std::min(255, static_cast<int>(value))); };
    return {clamp(y + 1.402 * v), clamp(y - 0.34413 * u - 0.71414 * v), clamp(y + 1.772 * u)};
  }

 private:
  explicit PhotoPixels(platform::render::PixelBuffer pixels) : pixels_(std::move(pixels)) {}
  platform::render::PixelBuffer pixels_;
};

}  // namespace vessa::test
