// Loads audio clips from files on the device. The file must exist and hold the format the caller
// asks for; otherwise the load fails with an error text and no clip. Main thread or any thread
// (the loader keeps no state).
#pragma once

#include <memory>
#include <string>

#include "platform/media/AudioClip.h"
#include "platform/media/AudioType.h"

namespace platform::media {

// Outcome of one load: either a clip or an error text, never both.
struct AudioClipLoadResult {
  std::shared_ptr<const AudioClip> clip;
  std::string error;

  bool ok() const { return clip != nullptr; }
  explicit operator bool() const { return ok(); }
};

class AudioClipLoader {
 public:
  // `path` is a file path or a "file://" URL. `type` is the format asked for; `UNKNOWN` accepts
  // any format the loader recognises. A load fails when the file is missing or unreadable, when
  // its bytes are no audio format we know, when they are not of the asked type, or when the file
  // extension names another audio format than its bytes hold.
  static AudioClipLoadResult Load(const std::string& path, AudioType type);
};

}  // namespace platform::media
