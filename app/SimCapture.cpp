/*
 * Tallies the photos and recordings found in a stream of host messages, then checks the photo
 * files on disk and renders the result as JSON or text. `Seen` collects into `seen_` and never
 * touches a file. `Finish` copies that tally and fills in the file facts, so it belongs after the
 * last message. No flag says whether a recording runs: the last entry without an `end` is the
 * running one, and the start, stop and frame branches all rely on that.
 */
#include "app/SimCapture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "platform/render/ImageCodec.h"
#include "standins/host/MessageHub.h"

namespace vessa::app {

namespace {

// Both paths are canonicalised first, so "..", links and relative forms do not decide the answer.
// A path that cannot be resolved counts as outside.
bool IsUnder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path f = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  const std::filesystem::path d = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  // Compares whole path components, not characters: for the folder /data/run1 the file
  // /data/run10/a.jpg stops matching at "run1" and is outside. Passing both end iterators keeps a
  // file path shorter than the folder's from being read past its end.
  const auto [end, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
  return end == d.end();
}

// What a photo shows at a glance: its mean colour.
std::array<int, 3> MeanColour(const platform::render::PixelBuffer& picture) {
  std::array<double, 3> sum{};
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const platform::render::Rgba p = picture.Read(x, y);
      for (int c = 0; c < 3; ++c)
        sum[c] += p[c];
    }
  // The floor of 1 keeps an empty picture from dividing by zero; its mean stays 0 0 0. Widening
  // before the multiplication keeps a large picture's pixel count from overflowing int.
  const double n = std::max(1.0, static_cast<double>(picture.width()) * picture.height());
  std::array<int, 3> mean{};
  // Components are scaled by 255 and rounded, so a mean of 0.5 gives 127.5 and is stored as 128.
  for (int c = 0; c < 3; ++c)
    mean[c] = static_cast<int>(std::lround(sum[c] / n * 255.0));
  return mean;
}

}  // namespace

// Methods not named here are ignored. The branches that read arguments test how many there are
// before indexing them.
void SimCapture::Seen(const standins::host::HostMessage& m) {
  try {
    if (m.method == "setupOpenGL") {
      ++seen_.setupOpenGL;
    } else if (m.method == "taskComplete" && m.args.size() >= 2 && m.args[0].asInt() == 0) {
      // Only time and path are noted here; size, picture and colour keep their defaults until
      // `Finish` reads the file.
      SimPhoto photo;
      photo.t = m.time;
      photo.path = m.args[1].asText();
      seen_.photos.push_back(std::move(photo));
    } else if (m.method == "startRecord" && m.args.size() >= 2) {
      // A start while one runs restarts the one running: the host has one recording at a time.
      if (!seen_.recordings.empty() && !seen_.recordings.back().end) {
        seen_.recordings.back().startedAgain.push_back(m.time);
        return;
      }
      // Filled completely before it is appended, so an argument that throws on conversion leaves
      // no half-made recording behind.
      SimRecording recording;
      recording.start = m.time;
      recording.width = m.args[0].asInt();
      recording.height = m.args[1].asInt();
      seen_.recordings.push_back(std::move(recording));
    } else if (m.method == "stopRecord") {
      // A stop with nothing running is dropped, so a second stop cannot move an end already noted.
      if (!seen_.recordings.empty() && !seen_.recordings.back().end) seen_.recordings.back().end = m.time;
    } else if (m.method == "sendTexture" && !m.args.empty()) {
      if (seen_.recordings.empty() || seen_.recordings.back().end) {
        ++seen_.framesOutsideRecording;
        return;
      }
      SimRecording& r = seen_.recordings.back();
      ++r.frames;
      const std::int32_t id = m.args[0].asInt();
      // A linear search keeps the ids in order of first use: frames naming 7, 9, 7 give the list
      // 7, 9 and a frame count of 3.
      if (std::find(r.textureIds.begin(), r.textureIds.end(), id) == r.textureIds.end())
        r.textureIds.push_back(id);
    }
  } catch (const std::exception&) {
    // A message of another shape than the host interface declares is not a capture; the hub already
    // checked the declared types.
  }
}

// Works on a copy and leaves `seen_` alone, so each call looks at the files afresh.
SimCaptureSummary SimCapture::Finish(const std::filesystem::path& dataFolder) const {
  SimCaptureSummary out = seen_;
  for (SimPhoto& photo : out.photos) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(photo.path, ec);
    // Without a size the photo keeps `bytes` empty, which `Text` reports as "no such file" and
    // `ToJson` as null.
    if (ec) continue;
    photo.bytes = size;
    photo.underDataFolder = IsUnder(photo.path, dataFolder);
    std::ifstream in(photo.path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a vector.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A file that does not decode still keeps its size and folder answer, with width and height 0.
    if (const auto picture = platform::render::ImageCodec::Decode(bytes)) {
      photo.width = picture->width();
      photo.height = picture->height();
      photo.colour = MeanColour(*picture);
    }
  }
  return out;
}

// The ordered JSON type writes keys in the order given here. An absent size or end becomes null,
// which keeps it apart from a real 0.
nlohmann::ordered_json SimCaptureSummary::ToJson() const {
  using Json = nlohmann::ordered_json;
  Json photoList = Json::array();
  for (const SimPhoto& p : photos)
    photoList.push_back({{"t", p.t},
                         {"path", p.path},
                         {"bytes", p.bytes ? Json(*p.bytes) : Json(nullptr)},
                         {"width", p.width},
                         {"height", p.height},
                         {"colour", p.colour},
                         {"underDataFolder", p.underDataFolder}});
  Json recordingList = Json::array();
  for (const SimRecording& r : recordings)
    recordingList.push_back({{"start", r.start},
                             {"end", r.end ? Json(*r.end) : Json(nullptr)},
                             {"width", r.width},
                             {"height", r.height},
                             {"frames", r.frames},
                             {"textureIds", r.textureIds},
                             {"startedAgain", r.startedAgain}});
  return Json{{"setupOpenGL", setupOpenGL},
              {"photos", std::move(photoList)},
              {"recordings", std::move(recordingList)},
              {"framesOutsideRecording", framesOutsideRecording}};
}

// Photos come first, then recordings, each in order of arrival. The `setupOpenGL` and
// `framesOutsideRecording` counts appear only in the JSON.
std::string SimCaptureSummary::Text() const {
  std::string out;
  for (const SimPhoto& p : photos) {
    if (p.bytes)
      out += fmt::format("photo          {} at {:.3f} s, {} bytes, {} x {}, mean colour {} {} {}\n", p.path,
                         p.t, *p.bytes, p.width, p.height, p.colour[0], p.colour[1], p.colour[2]);
    else
      out += fmt::format("photo          {} at {:.3f} s, no such file\n", p.path, p.t);
  }
  for (const SimRecording& r : recordings) {
    std::string ids;
    for (std::int32_t id : r.textureIds)
      ids += fmt::format("{}{}", ids.empty() ? "" : ", ", id);
    std::string again;
    for (double t : r.startedAgain)
      again += fmt::format("{}{:.3f}", again.empty() ? "" : ", ", t);
    // A recording from 2 s that never stopped, with one frame naming id 7, reads "2.000 s to the
    // end, ... 1 frame, texture id 7".
    out += fmt::format("recording      {:.3f} s to {}, {} x {}, {} frame{}, texture id {}{}\n", r.start,
                       r.end ? fmt::format("{:.3f} s", *r.end) : std::string("the end"), r.width, r.height,
                       r.frames, r.frames == 1 ? "" : "s", ids.empty() ? "none" : ids,
                       again.empty() ? "" : "; started again at " + again + " s");
  }
  return out;
}

}  // namespace vessa::app
