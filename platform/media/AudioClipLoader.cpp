/*
 * Turns a path or file URL into a clip description by reading the whole file, parsing its header
 * and cross-checking the detected type against the caller's and the file name's. Each failure
 * returns early with an error text and no clip assigned.
 */
#include "platform/media/AudioClipLoader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/media/AudioFileFormat.h"

namespace platform::media {

AudioClipLoadResult AudioClipLoader::Load(const std::string& pathOrUrl, AudioType type) {
  constexpr std::string_view kFileScheme = "file://";
  std::string path = pathOrUrl.starts_with(kFileScheme) ? pathOrUrl.substr(kFileScheme.size()) : pathOrUrl;
  AudioClipLoadResult result;

  std::error_code ec;
  // The error_code overload reports file system errors as false instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    result.error = "Cannot load audio clip: file not found: " + pathOrUrl;
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit, so it is caught here.
  if (!in.good() && !in.eof()) {
    result.error = "Cannot load audio clip: file not readable: " + pathOrUrl;
    return result;
  }

  auto header = AudioFileFormat::Parse(bytes);
  if (!header) {
    result.error = "Cannot load audio clip: not an audio file we know: " + pathOrUrl;
    return result;
  }
  // UNKNOWN means the caller accepts whatever type the header shows.
  if (type != AudioType::UNKNOWN && header->type != type) {
    result.error = "Cannot load audio clip: expected " + std::string(AudioTypeName(type)) +
                   " data but found " + std::string(AudioTypeName(header->type)) + ": " + pathOrUrl;
    return result;
  }
  AudioType byExtension = AudioFileFormat::FromExtension(path);
  // An unrecognised extension is tolerated, but WAV data named ".mp3" is rejected.
  if (byExtension != AudioType::UNKNOWN && byExtension != header->type) {
    result.error = "Cannot load audio clip: the file name says " + std::string(AudioTypeName(byExtension)) +
                   " but the data is " + std::string(AudioTypeName(header->type)) + ": " + pathOrUrl;
    return result;
  }

  std::filesystem::path fsPath(path);
  result.clip = std::make_shared<const AudioClip>(fsPath.stem().string(), path, header->type,
                                                  header->channels, header->frequency, header->length);
  return result;
}

}  // namespace platform::media
