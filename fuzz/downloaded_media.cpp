// Downloaded pictures and audio, as the resource hub checks an answer before it stores it: a picture is
// decoded into a texture (PNG or JPEG); audio is downloaded by the hub itself from a loopback server, under
// an address whose extension the first byte chooses, and stored only when the media layer would play it.
// The first byte chooses which; the rest is the answer's body.
//
// What must hold: a picture either decodes into a texture of at least one pixel, its pixels and size
// standing, or is refused leaving the texture as it was; a decoded picture written as PNG decodes to the same
// pixels. Audio is recognised as the type its first bytes show, with a finite length, or not at all; the hub
// hands it over (once) exactly when it is recognised and the address's extension names no other type, and
// the file it hands over holds the answer's bytes.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LoopbackServer.h"
#include "platform/engine/Engine.h"
#include "platform/io/Files.h"
#include "platform/media/AudioFileFormat.h"
#include "platform/render/Texture2D.h"
#include "standins/cloud/kit/CloudKit.h"
#include "world/ResourceManager.h"

using platform::media::AudioFileFormat;
using platform::media::AudioType;

namespace {

// The same pixels in the same format, compared as they are stored: a copy of each pixel as a colour would
// cost far more than the decode it checks (the decoder keeps RGB as RGB24 and RGBA as RGBA32, and the PNG
// writer writes the format it is given).
bool SamePixels(const platform::render::Texture2D& a, const platform::render::Texture2D& b) {
  return a.pixels().format() == b.pixels().format() && a.pixels().bytes() == b.pixels().bytes();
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
  const char* paths[] = {"/a.mp3", "/a.wav", "/a.ogg", "/a"};
  const std::string path = paths[(data[0] >> 1) % 4];
  const AudioType named = AudioFileFormat::FromExtension(path);
  const auto header = AudioFileFormat::Parse(body);
  if (header) {
    FUZZ_REQUIRE(header->type != AudioType::UNKNOWN, "recognised audio has a known type");
    FUZZ_REQUIRE(header->type == AudioFileFormat::FromBytes(body),
                 "the header's type is the one the bytes show");
    FUZZ_REQUIRE(header->channels >= 0 && std::isfinite(header->length) && header->length >= 0,
                 "an audio header has no negative channel count and a finite length");
  }

  const std::string bytes = vessa::fuzz::Text(body.data(), body.size());
  standins::cloud::kit::CloudKit& server = vessa::fuzz::LoopbackServer();
  server.Respond("GET", path, standins::cloud::kit::KitResponse::Text(bytes, 200));
  ResourceManager& hub = *ResourceManager::Instance();
  int calls = 0;
  std::string stored;
  hub.LoadAudio(server.Url(path), [&](const std::string& file) {
    ++calls;
    stored = file;
  });
  app.RunFramesWhile([&] { return hub.IsloadingResource(); }, 5);
  FUZZ_REQUIRE(!hub.IsloadingResource(), "an audio download ends");
  FUZZ_REQUIRE(calls <= 1, "an audio load hands over at most once");
  const bool playable = header && (named == AudioType::UNKNOWN || named == header->type);
  FUZZ_REQUIRE((calls == 1) == playable,
               "audio is handed over exactly when the media layer plays it under its address's extension");
  if (calls == 1)
    FUZZ_REQUIRE(platform::io::Files::ReadText(stored) == bytes,
                 "the file handed over holds the answer's bytes");
  return 0;
}
