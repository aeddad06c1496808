// The cloud positioning stand-in. Like a visual positioning service it knows only the picture it is sent
// (the JPEG of the request) and its map of the place (the scenario's synthetic scene and ground-truth
// trajectory): it reads the frame-id mark the tracking engine stamps into every picture, takes the
// trajectory's camera at that frame's time, finds how that camera was held (the quarter turn about the
// optical axis whose view of the scene matches the picture) and answers the pose of the camera that took the
// picture. A picture it cannot match (no JPEG, no readable mark, no holding that shows what the picture
// shows) is not localised: "status" "failed", "information" "no match". Two doors: the "QUOR" handler of the
// business service's signed transfer (TransferHandler, installed with BusinessService::SetTransferHandler)
// and a direct multipart/form-data service on its own loopback port (StartDirect). Noise, latency, refusals
// and malformed answers can be set.
//
// What it checks: on the transfer door the JSON Content-Type and an Authorization header (the business
// service checks their values and the signature), the payload's shape (the groups and their member types,
// every value a text or null, a Base64 image), the direct form's method, Content-Type and part names; and the
// frame time stamp. Every request is recorded with the problems found, for tests. A request with problems is
// answered as refused
// ("status" "failed", "information" naming the first problem; HTTP 400 on the direct door).
//
// Answer: {"pose": {"confidence", "t": [east, north, height], "r": [row-major 3x3]}, "status": "succeeded",
// "information": "ok"}; r turns camera axes (x right, y down, z forward) into UTM, t in metres.
//
// Threads: configure and read from any thread; handlers run on the kits' server threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/kit/CloudKit.h"
#include "standins/cloud/kit/KitMultipart.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standins::cloud::positioning {

struct PositioningOptions {
  double positionNoiseMetres = 0.0;  // standard deviation per axis
  double yawNoiseDeg = 0.0;          // standard deviation of a turn about the vertical
  std::uint32_t seed = 1;
  double latencySeconds = 0.0;  // real time before each answer (cut short when the stand-in stops)
  float confidence = 0.9f;
  // Scenario seconds between the tracking engine's frames, which turn the frame a picture's mark names into
  // the trajectory's time (0: one over the scenario's frame rate).
  double frameSeconds = 0.0;
};

class PositioningService {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr const char* kDirectPath = "/quor/v1/locate";

  struct Received {
    bool direct = false;
    Json payload;                         // the transfer payload (cloud door)
    std::vector<kit::KitFormPart> parts;  // the form parts (direct door)
    std::vector<std::string> problems;    // shape and header problems found; empty when well formed
    std::optional<std::int64_t> timestampNs;
    std::optional<std::uint32_t> frameId;  // the frame-id mark read in the picture, when readable
  };

  explicit PositioningService(std::shared_ptr<const standin::trevane::TrevaneScenario> scenario =
                                  standin::trevane::TrevaneScenario::Default(),
                              PositioningOptions options = {});
  ~PositioningService();
  PositioningService(const PositioningService&) = delete;
  PositioningService& operator=(const PositioningService&) = delete;

  // Reads the scenario file's text (the "engine" section's trajectory); throws std::runtime_error.
  static std::shared_ptr<const standin::trevane::TrevaneScenario> ScenarioFromJson(const std::string& text);

  // The handler of service "QUOR" for the business service.
  business::BusinessService::TransferHandler TransferHandler();
  // Installs TransferHandler() as the "QUOR" handler of `business`.
  void Attach(business::BusinessService& business);

  // The direct door on a free port of 127.0.0.1; directUrl() is the address to post the form to.
  void StartDirect();
  void StopDirect();
  std::string directUrl() const;
  kit::CloudKit& directKit() { return direct_; }

  void SetOptions(PositioningOptions options);
  // PositioningOptions::frameSeconds alone: the step at which the engine plays the scenario.
  void SetFrameSeconds(double seconds);
  // The next `count` well-formed requests are refused with "status" `status` and that information.
  void RefuseNext(int count, std::string information = "no match", std::string status = "failed");
  // The next `count` requests are answered with `text` as the answer (not JSON, or an old-format line).
  void MalformNext(int count, std::string text);

  std::vector<Received> received() const;
  // received().size(), without copying the requests.
  std::size_t receivedCount() const;
  void ClearReceived();

  // The ground truth of the frame with this time stamp as an answer object (no noise, no refusal), the
  // camera held as the tracking engine in this process says its sensor was: for tests that compare.
  Json AnswerFor(std::int64_t timestampNs) const;

 private:
  // The camera that took the picture (UTM, camera axes x right, y down, z forward), found from the frame its
  // mark names (`frameId`, when the mark can be read); none when the picture does not match.
  std::optional<standin::trevane::Rigid> MatchPicture(const std::vector<std::uint8_t>& jpeg,
                                                      std::optional<std::uint32_t>& frameId) const;
  // Decides the answer for one recorded request with its picture: none (malformed text in `raw`) or the
  // answer object.
  std::optional<Json> Decide(Received received, const std::vector<std::uint8_t>& picture, std::string& raw);
  Json PoseAnswer(standin::trevane::Rigid pose, bool noisy);

  std::shared_ptr<const standin::trevane::TrevaneScenario> scenario_;
  kit::CloudKit direct_;
  mutable std::mutex mutex_;
  PositioningOptions options_;
  std::mt19937 random_;
  int refuseCount_ = 0;
  std::string refuseInformation_;
  std::string refuseStatus_;
  int malformCount_ = 0;
  std::string malformText_;
  std::vector<Received> received_;
};

}  // namespace standins::cloud::positioning
