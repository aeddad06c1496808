#include "standins/host/Nv21JpegEncoder.h"

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace standins::host {

std::size_t Nv21JpegEncoder::FrameSize(int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  const std::size_t cw = (w + 1) / 2;
  const std::size_t ch = (h + 1) / 2;
  return w * h + 2 * cw * ch;
}

std::vector<std::uint8_t> Nv21JpegEncoder::Encode(const std::vector<std::uint8_t>& nv21, int width,
                                                  int height, int quality) {
  if (width <= 0 || height <= 0) {
    throw std::invalid_argument("YuvToJpeg: bad frame size " + std::to_string(width) + "x" +
                                std::to_string(height));
  }
  const std::size_t need = FrameSize(width, height);
  if (nv21.size() < need) {
    throw std::invalid_argument("YuvToJpeg: " + std::to_string(nv21.size()) + " bytes for a " +
                                std::to_string(width) + "x" + std::to_string(height) + " NV21 frame, need " +
                                std::to_string(need));
  }
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  const std::size_t cw = (w + 1) / 2;
  const std::size_t ch = (h + 1) / 2;
  // De-interleave V/U into the separate U and V planes the encoder takes.
  std::vector<std::uint8_t> u(cw * ch), v(cw * ch);
  const std::uint8_t* vu = nv21.data() + w * h;
  for (std::size_t i = 0; i < cw * ch; ++i) {
    v[i] = vu[2 * i];
    u[i] = vu[2 * i + 1];
  }
  const unsigned char* planes[3] = {nv21.data(), u.data(), v.data()};
  const int strides[3] = {width, static_cast<int>(cw), static_cast<int>(cw)};

  std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
  if (!handle) throw std::runtime_error("YuvToJpeg: cannot start the JPEG encoder");
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompressFromYUVPlanes(handle.get(), planes, width, strides, height, TJSAMP_420, &jpeg, &size, quality,
                              TJFLAG_ACCURATEDCT) != 0) {
    const std::string why = tjGetErrorStr2(handle.get());
    if (jpeg) tjFree(jpeg);
    throw std::runtime_error("YuvToJpeg: " + why);
  }
  std::vector<std::uint8_t> out(jpeg, jpeg + size);
  tjFree(jpeg);
  return out;
}

}  // namespace standins::host
