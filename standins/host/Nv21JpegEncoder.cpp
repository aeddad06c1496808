/*
 * Checks a frame's dimensions and byte count, then points a frame view at the two planes inside
 * the caller's vector and passes it to the JPEG codec. Nothing is copied before encoding, so the
 * input must stay unchanged during the call.
 */
#include "standins/host/Nv21JpegEncoder.h"

#include <stdexcept>
#include <string>

#include "platform/io/JpegCodec.h"
#include "platform/io/Nv21Frame.h"

namespace standins::host {

std::size_t Nv21JpegEncoder::FrameSize(int width, int height) {
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  // Halves round up so that an odd last column or row keeps its colour: 5x3 gives 3x2 pairs, so 15
  // + 12 = 27 bytes.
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
  // Comes after the sign check, since a negative size would turn into a huge unsigned one. Surplus
  // bytes are accepted and ignored.
  const std::size_t need = FrameSize(width, height);
  if (nv21.size() < need) {
    throw std::invalid_argument("YuvToJpeg: " + std::to_string(nv21.size()) + " bytes for a " +
                                std::to_string(width) + "x" + std::to_string(height) + " NV21 frame, need " +
                                std::to_string(need));
  }
  // The host's frames are packed: Y rows of `width` bytes, then (width+1)/2 V,U pairs a row.
  platform::io::Nv21Frame frame;
  frame.y = nv21.data();
  frame.vu = nv21.data() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  frame.width = width;
  frame.height = height;
  auto jpeg = platform::io::JpegCodec::EncodeNv21(frame, quality);
  if (!jpeg) throw std::runtime_error("YuvToJpeg: the JPEG encoder failed");
  return std::move(*jpeg);
}

}  // namespace standins::host
