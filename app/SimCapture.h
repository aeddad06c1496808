// What the host received of photos and recordings during a visit, for vessa-sim's summary: each photo the
// system reported done ("taskComplete" of task 0) with its file's size, picture size and mean colour as found
// on disk, each recording ("startRecord" to "stopRecord"; a "startRecord" while one runs starts that one
// again, it is no second recording) with the frames it sent ("sendTexture") and the texture ids they named,
// and how often the host was told to set up its side of the recording ("setupOpenGL").
//
// Main thread (fed with the messages the main job takes after each frame).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"

namespace standins::host {
struct HostMessage;
}

namespace vessa::app {

struct SimPhoto {
  double t = 0;                         // scenario seconds at which the host took "taskComplete"
  std::string path;                     // the path the system reported
  std::optional<std::uintmax_t> bytes;  // the file's size (none: there is no such file)
  int width = 0;                        // the JPEG's picture size (0: not a JPEG that decodes)
  int height = 0;
  std::array<int, 3> colour{};   // the picture's mean red, green and blue (0..255) as decoded
  bool underDataFolder = false;  // the file lies under the run's data folder
};

struct SimRecording {
  double start = 0;           // scenario seconds of the system's "startRecord"
  std::optional<double> end;  // of its "stopRecord" (none: still recording at the end)
  int width = 0;              // the size the system told the host it records at
  int height = 0;
  std::int64_t frames = 0;               // "sendTexture" messages while it ran
  std::vector<std::int32_t> textureIds;  // the distinct texture ids they named, in order of first use
  std::vector<double> startedAgain;      // scenario seconds of each further "startRecord" while it ran
};

struct SimCaptureSummary {
  int setupOpenGL = 0;  // "setupOpenGL" messages
  std::vector<SimPhoto> photos;
  std::vector<SimRecording> recordings;
  std::int64_t framesOutsideRecording = 0;  // "sendTexture" with no recording running

  nlohmann::ordered_json ToJson() const;
  // Summary lines ("photo ...", "recording ..."); none when nothing was captured.
  std::string Text() const;
};

class SimCapture : public SimObserver {
 public:
  void Seen(const standins::host::HostMessage& message);
  // The summary, with each photo's file looked at now (under `dataFolder` or not).
  SimCaptureSummary Finish(const std::filesystem::path& dataFolder) const;

  // SimObserver: the host messages as they arrive; the photos' files looked at in the data folder at the
  // end.
  std::string Key() const override { return "capture"; }
  void HostMessage(const SimMoment& /*now*/, const standins::host::HostMessage& message) override {
    Seen(message);
  }
  void Finish(const SimMoment& now) override { summary_ = Finish(now.dataDir); }
  Json ToJson() const override { return summary_.ToJson(); }
  std::string Text() const override { return summary_.Text(); }

 private:
  SimCaptureSummary seen_;
  SimCaptureSummary summary_;  // as Finish found it
};

}  // namespace vessa::app
