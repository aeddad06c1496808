#include "platform/media/AudioFileFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace platform::media {
namespace {

std::uint32_t ReadLe32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t ReadLe16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint16_t(b[at] | b[at + 1] << 8);
}

std::uint64_t ReadLe64(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint64_t(ReadLe32(b, at)) | std::uint64_t(ReadLe32(b, at + 4)) << 32;
}

bool StartsWith(std::span<const std::uint8_t> b, std::size_t at, const char* magic) {
  std::size_t n = std::strlen(magic);
  return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

bool IsWav(std::span<const std::uint8_t> b) {
  return StartsWith(b, 0, "RIFF") && StartsWith(b, 8, "WAVE");
}

// One decoded MPEG audio frame header.
struct MpegFrame {
  int bitrateKbps = 0;
  int frequency = 0;
  int channels = 0;
};

// Decodes the 4-byte frame header at `at`; nothing when the sync word or any field is invalid
// (reserved version, layer, bit rate or sample rate).
std::optional<MpegFrame> MpegFrameAt(std::span<const std::uint8_t> b, std::size_t at) {
  if (b.size() < at + 4) return std::nullopt;
  std::uint8_t b1 = b[at + 1], b2 = b[at + 2], b3 = b[at + 3];
  if (b[at] != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
  int version = (b1 >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  int layer = (b1 >> 1) & 3;    // 0: reserved, 1: III, 2: II, 3: I
  int bitrateIndex = b2 >> 4;
  int rateIndex = (b2 >> 2) & 3;
  if (version == 1 || layer == 0 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
  static constexpr int kV1[3][15] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},       // layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},      // layer II
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}};  // layer I
  static constexpr int kV2[2][15] = {
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},        // layers II, III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}};  // layer I
  static constexpr int kRates[3] = {44100, 48000, 32000};
  MpegFrame frame;
  frame.bitrateKbps = version == 3 ? kV1[layer - 1][bitrateIndex] : kV2[layer == 3 ? 1 : 0][bitrateIndex];
  frame.frequency = kRates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
  frame.channels = (b3 >> 6) == 3 ? 1 : 2;
  return frame;
}

// Size of a leading ID3v2 tag (header, body and optional footer), 0 when there is none.
std::size_t Id3Size(std::span<const std::uint8_t> b) {
  if (!StartsWith(b, 0, "ID3") || b.size() < 10) return 0;
  std::size_t body = std::size_t(b[6] & 0x7F) << 21 | std::size_t(b[7] & 0x7F) << 14 |
                     std::size_t(b[8] & 0x7F) << 7 | std::size_t(b[9] & 0x7F);
  bool footer = (b[5] & 0x10) != 0;
  return 10 + body + (footer ? 10 : 0);
}

std::optional<AudioFileFormat::Header> ParseWav(std::span<const std::uint8_t> b) {
  AudioFileFormat::Header h;
  h.type = AudioType::WAV;
  std::uint32_t byteRate = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::uint32_t size = ReadLe32(b, at + 4);
    if (StartsWith(b, at, "fmt ") && at + 8 + 16 <= b.size()) {
      h.channels = ReadLe16(b, at + 10);
      h.frequency = int(ReadLe32(b, at + 12));
      byteRate = ReadLe32(b, at + 16);
    } else if (StartsWith(b, at, "data")) {
      // A streamed file may carry a placeholder size; the bytes present are what plays.
      std::size_t available = b.size() - (at + 8);
      std::size_t dataSize = std::min<std::size_t>(size, available);
      if (byteRate > 0) h.length = double(dataSize) / byteRate;
      break;
    }
    at += 8 + std::size_t(size) + (size & 1);  // chunks are padded to even sizes
  }
  return h;
}

std::optional<AudioFileFormat::Header> ParseMpeg(std::span<const std::uint8_t> b) {
  AudioFileFormat::Header h;
  h.type = AudioType::MPEG;
  std::size_t start = Id3Size(b);
  // After a tag, the first frame may follow some padding; look a little way for it.
  std::size_t limit = std::min(b.size(), start + 64 * 1024);
  for (std::size_t at = start; at + 4 <= limit; ++at) {
    auto frame = MpegFrameAt(b, at);
    if (!frame) continue;
    h.channels = frame->channels;
    h.frequency = frame->frequency;
    if (frame->bitrateKbps > 0) h.length = double(b.size() - at) * 8.0 / (frame->bitrateKbps * 1000.0);
    break;
  }
  return h;
}

std::optional<AudioFileFormat::Header> ParseOgg(std::span<const std::uint8_t> b) {
  AudioFileFormat::Header h;
  h.type = AudioType::OGGVORBIS;
  // First page: 27-byte header, segment table, then the Vorbis identification packet.
  if (b.size() >= 27) {
    std::size_t packet = 27 + b[26];
    if (StartsWith(b, packet, "\x01vorbis") && b.size() >= packet + 16) {
      h.channels = b[packet + 11];
      h.frequency = int(ReadLe32(b, packet + 12));
    }
  }
  // The granule position of the last page is the sample count at the end of the stream.
  if (h.frequency > 0) {
    for (std::size_t at = b.size() >= 27 ? b.size() - 27 + 1 : 0; at-- > 0;) {
      if (StartsWith(b, at, "OggS")) {
        std::uint64_t granule = ReadLe64(b, at + 6);
        if (granule != ~std::uint64_t{0}) h.length = double(granule) / h.frequency;
        break;
      }
    }
  }
  return h;
}

}  // namespace

AudioType AudioFileFormat::FromExtension(std::string_view path) {
  auto slash = path.find_last_of('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return AudioType::UNKNOWN;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == "wav" || ext == "wave") return AudioType::WAV;
  if (ext == "mp3" || ext == "mp2" || ext == "mpeg" || ext == "mpga") return AudioType::MPEG;
  if (ext == "ogg" || ext == "oga") return AudioType::OGGVORBIS;
  return AudioType::UNKNOWN;
}

AudioType AudioFileFormat::FromBytes(std::span<const std::uint8_t> bytes) {
  if (IsWav(bytes)) return AudioType::WAV;
  if (StartsWith(bytes, 0, "OggS")) return AudioType::OGGVORBIS;
  if (StartsWith(bytes, 0, "ID3") || MpegFrameAt(bytes, 0)) return AudioType::MPEG;
  return AudioType::UNKNOWN;
}

std::optional<AudioFileFormat::Header> AudioFileFormat::Parse(std::span<const std::uint8_t> bytes) {
  switch (FromBytes(bytes)) {
    case AudioType::WAV:
      return ParseWav(bytes);
    case AudioType::MPEG:
      return ParseMpeg(bytes);
    case AudioType::OGGVORBIS:
      return ParseOgg(bytes);
    case AudioType::UNKNOWN:
      break;
  }
  return std::nullopt;
}

}  // namespace platform::media
