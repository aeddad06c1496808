// Downloaded pictures and audio, as the resource hub checks an answer before it stores it: a picture is
// decoded into a texture (PNG or JPEG), audio is recognised by its first bytes against the extension of its
// address. The first byte chooses which; the rest is the answer's body.
//
// What must hold: a picture either decodes into a texture of at least one pixel, its pixels and size
// standing, or is refused leaving the texture as it was; a decoded picture written as PNG decodes to the same
// pixels. Audio is recognised as the type its first bytes show, with a finite length, or not at all.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "platform/media/AudioFileFormat.h"
#include "platform/render/Texture2D.h"

using platform::media::AudioFileFormat;
using platform::media::AudioType;

namespace {

bool SamePixels(const platform::render::Texture2D& a, const platform::render::Texture2D& b) {
  const auto pa = a.GetPixels32();
  const auto pb = b.GetPixels32();
  return pa.size() == pb.size() &&
         (pa.empty() || std::memcmp(pa.data(), pb.data(), pa.size() * sizeof pa[0]) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> body(data + 1, size - 1);
  vessa::fuzz::FreshApp app(true);
  if ((data[0] & 1) == 0) {
    platform::render::Texture2D texture(2, 2);
    if (!texture.LoadImage(body)) {
      FUZZ_REQUIRE(texture.width() == 2 && texture.height() == 2, "a refused picture leaves the texture");
      return 0;
    }
    FUZZ_REQUIRE(texture.width() > 0 && texture.height() > 0, "a picture has pixels");
    const auto png = texture.EncodeToPNG();
    platform::render::Texture2D again(2, 2);
    FUZZ_REQUIRE(again.LoadImage(png), "a decoded picture written as PNG decodes");
    FUZZ_REQUIRE(
        again.width() == texture.width() && again.height() == texture.height() && SamePixels(again, texture),
        "a decoded picture written as PNG decodes to the same pixels");
    return 0;
  }
  const char* names[] = {"http://127.0.0.1/a.mp3", "http://127.0.0.1/a.wav", "http://127.0.0.1/a.ogg",
                         "http://127.0.0.1/a"};
  const AudioType named = AudioFileFormat::FromExtension(names[(data[0] >> 1) % 4]);
  const auto header = AudioFileFormat::Parse(body);
  if (!header) return 0;
  FUZZ_REQUIRE(header->type != AudioType::UNKNOWN, "recognised audio has a known type");
  FUZZ_REQUIRE(header->type == AudioFileFormat::FromBytes(body),
               "the header's type is the one the bytes show");
  FUZZ_REQUIRE(header->channels >= 0 && std::isfinite(header->length) && header->length >= 0,
               "an audio header has no negative channel count and a finite length");
  (void)named;
  return 0;
}
