/*
 * Answers localisation requests by redrawing the synthetic scene and comparing it with the picture
 * sent. Both doors follow one path: check the request's shape, extract the picture, then let
 * Decide match it, choose the answer and record the request. Problems are collected in a list
 * rather than thrown, and a non-empty list skips the matching. Options, scripted refusals, the
 * random generator and the records are shared between threads under one mutex, which is not held
 * while a picture is matched or a latency is waited out.
 */
#include "standins/cloud/positioning/PositioningService.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/io/Base64.h"
#include "platform/io/JpegCodec.h"
#include "standins/cloud/kit/RecordBound.h"
#include "standins/trevane/VxStandin.h"
#include "standins/trevane/scenario/SyntheticScene.h"

namespace standins::cloud::positioning {

namespace {

using Json = nlohmann::ordered_json;
using standin::trevane::Quat;
using standin::trevane::Rigid;
using standin::trevane::SyntheticScene;
using standin::trevane::Vec3;

// The views of the scene a picture is compared with are drawn at this size, and the picture's pixels at
// the even pixels of those views are compared (the view's colour there is its own, not shared with a
// neighbour as the picture's chroma is): coarse enough to be quick, fine enough that the scene's regions
// show.
constexpr int kViewWidth = 320, kViewHeight = 240;
// A compared pixel differs when a colour channel differs by more than this: the codec changes a region's
// colour by a few levels, another region differs by tens.
constexpr int kColourStep = 48;
// The share of the compared pixels that may differ in a view that matches: those at the regions' edges.
constexpr double kMatchShare = 0.05;
// The holdings a phone's camera can have: quarter turns about the optical axis from the upright view
// (degrees, camera axes x right, y down, z forward).
constexpr std::array<double, 4> kHoldings = {0.0, 90.0, 180.0, -90.0};

// RGB of an NV21 colour as a JPEG decoder turns it back (full-range BT.601).
std::array<int, 3> Rgb(int y, int u, int v) {
  // Chroma is stored with 128 as its zero. Results can leave the byte range and are clamped: y 200
  // with v 228 gives red 200 + 140.2, which becomes 255.
  const double cb = u - 128.0, cr = v - 128.0;
  const auto clamp = [](double c) { return std::clamp(static_cast<int>(std::lround(c)), 0, 255); };
  return {clamp(y + 1.402 * cr), clamp(y - 0.344136 * cb - 0.714136 * cr), clamp(y + 1.772 * cb)};
}

// The share of the compared pixels at which the picture (RGB) differs from the scene as `camera` sees it,
// the mark's rows left out.
double Difference(const standin::trevane::TrevaneScenario& sc, const platform::io::ImageBuffer& picture,
                  const Rigid& camera) {
  // The scenario's focal lengths and centre are taken as those of a 640-pixel-wide image, so at
  // 320 they are halved.
  constexpr double scale = static_cast<double>(kViewWidth) / 640;
  const SyntheticScene::Camera view{camera,        sc.fx * scale, sc.fy * scale, sc.cx * scale,
                                    sc.cy * scale, kViewWidth,    kViewHeight};
  // NV21 holds a full-size brightness plane followed by a half-height plane of V, U pairs: 76800 +
  // 38400 bytes at 320 x 240.
  std::vector<std::uint8_t> nv21(static_cast<std::size_t>(kViewWidth) * kViewHeight * 3 / 2);
  sc.scene.RenderNv21(view, 0, nv21.data());
  const std::uint8_t* vu = nv21.data() + static_cast<std::size_t>(kViewWidth) * kViewHeight;
  // One factor serves both axes because MatchPicture lets only 4:3 pictures through. For a picture
  // 1280 wide it is 4, and view column 10 is compared with picture column 42, the middle of the
  // matching block.
  const double across = static_cast<double>(picture.width) / kViewWidth;
  int compared = 0, differing = 0;
  // The first compared row is 8, below the mark. That leaves 116 rows of 160 pixels, 18560 in all,
  // so a share of 0.05 is 928 pixels.
  for (int y = 2 * (kViewHeight / 60); y < kViewHeight; y += 2) {
    const int py = std::clamp(static_cast<int>((y + 0.5) * across), 0, picture.height - 1);
    for (int x = 0; x < kViewWidth; x += 2) {
      const int px = std::clamp(static_cast<int>((x + 0.5) * across), 0, picture.width - 1);
      // x is even, so this points at the V byte of the pair that covers the pixel, with U right
      // after it; hence the swapped indices in the call below.
      const std::uint8_t* c = vu + static_cast<std::size_t>(y / 2) * kViewWidth + x;
      const std::array<int, 3> want = Rgb(nv21[static_cast<std::size_t>(y) * kViewWidth + x], c[1], c[0]);
      const std::uint8_t* got = picture.pixels.data() + static_cast<std::size_t>(py) * picture.rowBytes() +
                                static_cast<std::size_t>(px) * 3;
      ++compared;
      for (int k = 0; k < 3; ++k)
        if (std::abs(got[k] - want[static_cast<std::size_t>(k)]) > kColourStep) {
          ++differing;
          // A pixel counts once, however many of its channels differ.
          break;
        }
    }
  }
  return compared > 0 ? static_cast<double>(differing) / compared : 1.0;
}

// The picture a request carries: the Base64 "image" of the payload's user group, or the form's image part.
std::vector<std::uint8_t> PictureOf(const nlohmann::ordered_json& payload,
                                    const std::vector<kit::KitFormPart>& parts) {
  // An image text in the payload takes precedence over the form parts. The direct door passes a
  // null payload and so falls through to the parts. Text that does not decode, or no picture at
  // all, gives an empty vector rather than an error.
  if (payload.is_object() && payload.contains("user") && payload.at("user").is_object() &&
      payload.at("user").contains("image") && payload.at("user").at("image").is_string()) {
    return platform::io::Base64::Decode(payload.at("user").at("image").get<std::string>())
        .value_or(std::vector<std::uint8_t>{});
  }
  for (const kit::KitFormPart& part : parts)
    if (part.name == "image_0_bytes") return {part.data.begin(), part.data.end()};
  return {};
}

// The expected shape of one payload group; CheckPayload compares `members` in this order, not as a
// set.
struct Group {
  const char* key;
  bool array;     // an array of exactly one object
  bool optional;  // may be left out (gpose while not tracking)
  std::vector<const char*> members;
};

// The order of the entries is itself part of the check: CheckPayload expects the groups to arrive
// in this sequence. The optional "image" and "mask" of "user" are not listed here but added during
// the check.
const std::vector<Group>& PayloadGroups() {
  static const std::vector<Group> groups = {
      {"user", false, false, {"id", "vpsType", "vpsMode", "intfVersion", "slamSession"}},
      {"camera", false, false, {"fx", "fy", "cx", "cy", "utmcode", "weather"}},
      {"distortion", false, false, {"k1", "k2", "k3", "r1", "r2"}},
      {"gpose", true, true, {"x", "y", "z", "qx", "qy", "qz", "qw"}},
      {"slam2", true, false, {"x", "y", "z", "qx", "qy", "qz", "qw", "index"}},
      {"slam", true, false, {"x", "y", "z", "qx", "qy", "qz", "qw", "mode", "index"}},
      {"imu", true, false, {"azimuth", "pitch", "roll", "qx", "qy", "qz", "qw", "accuracy"}},
      {"gps",
       true,
       false,
       {"longitude", "latitude", "altitude", "accuracy", "utcTime", "timestamp", "hz", "speed", "bearing"}},
      {"lbs",
       true,
       false,
       {"env", "envConfidence", "floor", "floorConfidence", "hz", "utcTime", "timestamp"}},
      {"imgDetail", true, false, {"aperture", "exposureTime", "iso", "timestamp", "utcTime"}},
      {"magnet", true, false, {"x", "y", "z", "accuracy"}},
      {"gravity", true, false, {"x", "y", "z", "accuracy"}},
  };
  return groups;
}

// Tests the form only, without decoding: a length that is a non-zero multiple of 4, the standard
// alphabet, and '=' nowhere but in the last two places. "QUI=" passes, "QUI" fails on its length.
bool IsBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (letter) continue;
    if (c == '=' && i + 2 >= text.size()) continue;
    return false;
  }
  return true;
}

// The whole text must be a number that fits: an empty text, "12a", a leading space or an
// overflowing value gives none.
std::optional<std::int64_t> ParseInt64(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Appends every problem it finds instead of stopping at the first, so a record shows all of them;
// only a payload that is not an object ends the check early. `stamp` is left as it was when no
// time stamp can be read.
void CheckPayload(const Json& payload, std::vector<std::string>& problems,
                  std::optional<std::int64_t>& stamp) {
  if (!payload.is_object()) {
    problems.push_back("payload is not an object");
    return;
  }
  // Holds only the groups that are present, so a missing one is reported as missing and not a
  // second time as wrong order. A group unknown to the table still makes the comparison at the end
  // fail.
  std::vector<std::string> expectedOrder;
  for (const Group& group : PayloadGroups()) {
    if (!payload.contains(group.key)) {
      if (!group.optional) problems.push_back(std::string("missing group ") + group.key);
      continue;
    }
    // Noted before the shape checks, whose `continue` would otherwise turn a badly shaped group
    // into an order problem as well.
    expectedOrder.push_back(group.key);
    const Json& value = payload.at(group.key);
    const Json* object = &value;
    if (group.array) {
      if (!value.is_array() || value.size() != 1) {
        problems.push_back(std::string(group.key) + " is not an array of one object");
        continue;
      }
      object = &value.at(0);
    }
    if (!object->is_object()) {
      problems.push_back(std::string(group.key) + " is not an object");
      continue;
    }
    std::vector<std::string> keys;
    for (const auto& item : object->items())
      keys.push_back(item.key());
    // ordered_json iterates in the order the members were sent, so comparing the two lists catches
    // a missing, extra or misplaced member at once. For "user", "image" and then "mask" must
    // follow the fixed members.
    std::vector<std::string> expected(group.members.begin(), group.members.end());
    if (std::string(group.key) == "user") {
      if (object->contains("image")) expected.push_back("image");
      if (object->contains("mask")) expected.push_back("mask");
    }
    if (keys != expected)
      problems.push_back(std::string(group.key) + " members are not the expected ones in order");
    // Numbers have to arrive as texts: "fx": "500.0" passes, "fx": 500.0 is a problem.
    for (const auto& item : object->items()) {
      if (!item.value().is_string() && !item.value().is_null()) {
        problems.push_back(std::string(group.key) + "." + item.key() + " is neither a text nor null");
      }
    }
  }
  std::vector<std::string> keys;
  for (const auto& item : payload.items())
    keys.push_back(item.key());
  if (keys != expectedOrder) problems.push_back("groups are not in the expected order");
  // A missing image is reported here and not by the member comparison above, which expects "image"
  // only when it is there.
  if (payload.contains("user") && payload.at("user").is_object()) {
    const Json& user = payload.at("user");
    if (!user.contains("image") || !user.at("image").is_string() ||
        !IsBase64(user.at("image").get<std::string>())) {
      problems.push_back("user.image is not a Base64 image");
    }
    if (user.contains("mask") &&
        (!user.at("mask").is_string() || !IsBase64(user.at("mask").get<std::string>()))) {
      problems.push_back("user.mask is not Base64");
    }
  }
  // The shape is tested again because the loop above records a wrong shape and carries on; at(0)
  // on an empty array would throw.
  if (payload.contains("imgDetail") && payload.at("imgDetail").is_array() &&
      !payload.at("imgDetail").empty()) {
    const Json& detail = payload.at("imgDetail").at(0);
    // A null time stamp satisfies the text-or-null rule but is not read here, so it ends as the
    // missing-stamp problem below.
    if (detail.is_object() && detail.contains("timestamp") && detail.at("timestamp").is_string()) {
      stamp = ParseInt64(detail.at("timestamp").get<std::string>());
    }
  }
  if (!stamp) problems.push_back("no frame time stamp (imgDetail.timestamp)");
}

// Returns the first part of that name, or null. The pointer leads into `parts` and is valid only
// while that vector is left unchanged.
const kit::KitFormPart* FindPart(const std::vector<kit::KitFormPart>& parts, const std::string& name) {
  for (const kit::KitFormPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

// The form's counterpart of CheckPayload. `parts` receives the parsed parts even when they have
// problems, so that they are recorded; it stays empty when the body cannot be parsed.
void CheckForm(const kit::KitRequest& request, std::vector<kit::KitFormPart>& parts,
               std::vector<std::string>& problems, std::optional<std::int64_t>& stamp) {
  if (request.method != "POST") problems.push_back("method is not POST");
  if (request.chunked) problems.push_back("body came chunked");
  const std::string contentType = request.header("Content-Type").value_or("");
  std::optional<std::vector<kit::KitFormPart>> parsed =
      kit::KitMultipart::ParseRequest(contentType, request.body);
  if (!parsed) {
    problems.push_back("body is not multipart/form-data");
    return;
  }
  parts = std::move(*parsed);
  for (const char* name : {"user_0_id", "user_0_vpsType", "user_0_vpsMode", "image_0_bytes"}) {
    if (!FindPart(parts, name)) problems.push_back(std::string("missing part ") + name);
  }
  for (const kit::KitFormPart& part : parts) {
    // The name's ending decides which content type is expected: "image_0_bytes" must be an octet
    // stream, "user_0_id" a text. An empty part is a problem only among the texts.
    const bool bytes = part.name.size() > 6 && part.name.compare(part.name.size() - 6, 6, "_bytes") == 0;
    const char* expected = bytes ? "application/octet-stream" : "text/plain; encoding=utf-8";
    if (part.contentType != expected) problems.push_back(part.name + " has content type " + part.contentType);
    if (!bytes && part.data.empty()) problems.push_back(part.name + " is empty");
  }
  // The second name is tried only when the first part is absent, not when its number cannot be
  // read.
  const kit::KitFormPart* time = FindPart(parts, "imgDetail_0_timestamp");
  if (!time) time = FindPart(parts, "image_0_timestamp");
  if (time) stamp = ParseInt64(time->data);
  if (!stamp) problems.push_back("no frame time stamp (imgDetail_0_timestamp)");
}

// Carries no "pose" member; `status` and `information` are all a refused caller gets.
Json Refusal(const std::string& status, const std::string& information) {
  return Json{{"status", status}, {"information", information}};
}

}  // namespace

// Registers the direct route only; StartDirect starts the kit that serves it. The route's handler
// uses this object, so the kit has to be stopped before the members go.
PositioningService::PositioningService(std::shared_ptr<const standin::trevane::TrevaneScenario> scenario,
                                       PositioningOptions options)
    : scenario_(std::move(scenario)), options_(options), random_(options.seed) {
  direct_.On("POST", kDirectPath, [this](const kit::KitRequest& request) {
    Received received;
    received.direct = true;
    CheckForm(request, received.parts, received.problems, received.timestampNs);
    // Must be read before `received` is moved into Decide.
    const bool bad = !received.problems.empty();
    const std::vector<std::uint8_t> picture = PictureOf(Json(), received.parts);
    std::string raw;
    std::optional<Json> answer = Decide(std::move(received), picture, raw);
    // No answer object means a scripted malformed text, sent as it is. Otherwise 400 marks a
    // request with problems; a scripted refusal or a failed match is still a 200 whose "status"
    // tells the outcome.
    if (!answer) return kit::KitResponse::Text(raw);
    return kit::KitResponse::Json(answer->dump(), bad ? 400 : 200);
  });
}

PositioningService::~PositioningService() {
  // The mutex and the records are declared after direct_ and so are destroyed before it. Stopping
  // here keeps a running handler from using them once they are gone.
  direct_.Stop();
}

std::shared_ptr<const standin::trevane::TrevaneScenario> PositioningService::ScenarioFromJson(
    const std::string& text) {
  return standin::trevane::TrevaneScenario::Parse(text);
}

// The returned handler keeps a pointer to this service, which must outlive every call made through
// it.
business::BusinessService::TransferHandler PositioningService::TransferHandler() {
  return [this](const Json& payload, const kit::KitRequest& request) {
    Received received;
    received.payload = payload;
    const std::string contentType = request.header("Content-Type").value_or("");
    // A prefix test, so "application/json; charset=utf-8" passes too.
    if (contentType.rfind("application/json", 0) != 0) {
      received.problems.push_back("Content-Type is not JSON: " + contentType);
    }
    if (!request.header("Authorization")) received.problems.push_back("no Authorization header");
    CheckPayload(payload, received.problems, received.timestampNs);
    const std::vector<std::uint8_t> picture = PictureOf(payload, {});
    std::string raw;
    std::optional<Json> answer = Decide(std::move(received), picture, raw);
    // A malformed answer still travels inside the transfer's content list, as a text.
    return Json{{"content", Json::array({answer ? *answer : Json(raw)})}};
  };
}

void PositioningService::Attach(business::BusinessService& business) {
  business.SetTransferHandler("QUOR", TransferHandler());
}

void PositioningService::StartDirect() {
  direct_.Start();
}

void PositioningService::StopDirect() {
  direct_.Stop();
}

std::string PositioningService::directUrl() const {
  return direct_.Url(kDirectPath);
}

// Reseeding restarts the noise: the same seed and the same sequence of requests give the same
// errors again. Scripted refusals and malformed answers still pending are kept.
void PositioningService::SetOptions(PositioningOptions options) {
  std::lock_guard lock(mutex_);
  options_ = options;
  random_.seed(options.seed);
}

// Leaves the random generator alone, so changing the step does not restart the noise.
void PositioningService::SetFrameSeconds(double seconds) {
  std::lock_guard lock(mutex_);
  options_.frameSeconds = seconds;
}

// Replaces what is left of an earlier call rather than adding to it; a count of 0 cancels it.
// Decide uses one up only for a request without problems, whether or not its picture would match.
void PositioningService::RefuseNext(int count, std::string information, std::string status) {
  std::lock_guard lock(mutex_);
  refuseCount_ = count;
  refuseInformation_ = std::move(information);
  refuseStatus_ = std::move(status);
}

// Replaces an earlier count too. This takes precedence over everything else in Decide, so requests
// with problems use it up as well.
void PositioningService::MalformNext(int count, std::string text) {
  std::lock_guard lock(mutex_);
  malformCount_ = count;
  malformText_ = std::move(text);
}

// Returns a copy made under the lock, which the caller can read while handlers go on recording.
std::vector<PositioningService::Received> PositioningService::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::size_t PositioningService::receivedCount() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

void PositioningService::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

// Goes from cheap to costly: grey decode, shape, mark, colour decode, then one drawn view per
// holding. `frameId` is set as soon as the mark is read, so a record names the frame even when no
// view matches. Takes mutex_ itself and must not be called with it held.
std::optional<Rigid> PositioningService::MatchPicture(const std::vector<std::uint8_t>& jpeg,
                                                      std::optional<std::uint32_t>& frameId) const {
  const auto grey = platform::io::JpegCodec::Decode(jpeg, 1);
  // The engine's pictures are landscape, 4:3; a picture of another shape shows no view of its camera.
  if (!grey || grey->width < kViewWidth || grey->width * 3 != grey->height * 4) return std::nullopt;
  frameId = SyntheticScene::ReadFrameMark(grey->pixels.data(), grey->width, grey->height,
                                          static_cast<int>(grey->rowBytes()));
  if (!frameId) return std::nullopt;
  const auto picture = platform::io::JpegCodec::Decode(jpeg, 3);
  if (!picture) return std::nullopt;
  double frameSeconds = 0;
  {
    std::lock_guard lock(mutex_);
    frameSeconds = options_.frameSeconds;
  }
  const standin::trevane::TrevaneScenario& sc = *scenario_;
  // Written as a negation so that NaN also falls back to the scenario's frame rate.
  if (!(frameSeconds > 0)) frameSeconds = 1.0 / sc.frameRate;
  // The frame's time as the engine counts it: whole nanoseconds a step.
  const std::int64_t stepNs = std::max<std::int64_t>(1, std::llround(frameSeconds * 1e9));
  const Rigid upright = sc.GroundTruth(static_cast<double>(*frameId) * static_cast<double>(stepNs) / 1e9);
  std::optional<Rigid> best;
  double bestDifference = std::numeric_limits<double>::infinity();
  for (double holding : kHoldings) {
    // Multiplying on the right turns the camera about its own optical axis; on the left it would
    // turn about the world's z axis.
    const Rigid camera =
        upright * Rigid{Quat::AxisAngle(Vec3{0, 0, 1}, standin::trevane::Radians(holding)), {}};
    const double difference = Difference(sc, *picture, camera);
    // A strict comparison, so on a tie the earlier holding wins, the upright one first.
    if (difference < bestDifference) {
      bestDifference = difference;
      best = camera;
    }
  }
  // The best holding is not enough by itself: a picture of something else also has a least bad
  // one.
  if (bestDifference > kMatchShare) return std::nullopt;
  return best;
}

// Picks the answer by a fixed precedence: malformed text, problems, scripted refusal, no match,
// pose. Takes `received` by value and moves it into the records, whatever the outcome.
std::optional<PositioningService::Json> PositioningService::Decide(Received received,
                                                                   const std::vector<std::uint8_t>& picture,
                                                                   std::string& raw) {
  double latency = 0.0;
  std::optional<Json> answer;
  // The picture is matched before the lock is taken: other requests need not wait for it.
  std::optional<Rigid> camera;
  // Also fills in received.frameId. A request with problems is not matched, so its record has no
  // frame.
  if (received.problems.empty()) camera = MatchPicture(picture, received.frameId);
  {
    std::lock_guard lock(mutex_);
    // Copied while locked because the wait comes after the lock is released; SetOptions may change
    // it meanwhile.
    latency = options_.latencySeconds;
    if (malformCount_ > 0) {
      --malformCount_;
      raw = malformText_;
    } else if (!received.problems.empty()) {
      answer = Refusal("failed", "bad request: " + received.problems.front());
    } else if (refuseCount_ > 0) {
      --refuseCount_;
      answer = Refusal(refuseStatus_, refuseInformation_);
    } else if (!camera) {
      answer = Refusal("failed", "no match");
    } else {
      // PoseAnswer reads the options and draws from random_, so it has to run under this lock.
      answer = PoseAnswer(*camera, true);
    }
    // Comes after the branches, which still read `received`, and before the latency, so a test can
    // see a request whose answer is still being held back.
    received_.push_back(std::move(received));
    // With five records the index is 5 - 4 - 1 = 0. Records grow by one at a time, so cutting one
    // per request keeps up. A record has either a payload or parts filled, and cutting the other
    // does nothing.
    if (const std::size_t old = kit::RecordBound::Leaving(received_.size()); old != kit::RecordBound::npos) {
      kit::RecordBound::Cut(received_[old].payload);
      for (kit::KitFormPart& part : received_[old].parts)
        kit::RecordBound::Cut(part.data);
    }
  }
  // Cut short when the serving stand-in stops: shutting down never waits for a scripted latency.
  if (latency > 0.0) kit::CloudKit::WaitInHandler(latency);
  return answer;
}

// Takes the time from the stamp and the holding from the engine's sensor, where Decide has to find
// both in the picture.
PositioningService::Json PositioningService::AnswerFor(std::int64_t timestampNs) const {
  // The subtraction is done in whole nanoseconds first; a large stamp turned into a double
  // beforehand would lose its last digits.
  const double t = static_cast<double>(timestampNs - scenario_->startTimestampNs) / 1e9;
  double turn = 0;
  // When the engine gives no turn for this time, the camera counts as upright.
  if (VxStandin_SensorTurnAt(timestampNs, &turn) != 0) turn = 0;
  const Rigid pose =
      scenario_->GroundTruth(t) * Rigid{Quat::AxisAngle(Vec3{0, 0, 1}, standin::trevane::Radians(turn)), {}};
  std::lock_guard lock(mutex_);
  // PoseAnswer is not const because noise advances random_; with `noisy` false it draws nothing
  // and only reads the options.
  return const_cast<PositioningService*>(this)->PoseAnswer(pose, false);
}

// The caller must hold mutex_. `pose` is a copy, so the noise never reaches the caller's value.
PositioningService::Json PositioningService::PoseAnswer(Rigid pose, bool noisy) {
  // normal_distribution needs a deviation above zero. Skipping the draws also means that noise
  // switched off does not advance random_.
  if (noisy && options_.positionNoiseMetres > 0.0) {
    std::normal_distribution<double> noise(0.0, options_.positionNoiseMetres);
    // Braces evaluate from left to right, so the draws go to x, y and z in a fixed order and a
    // seed gives repeatable errors.
    pose.t = Vec3{pose.t.x + noise(random_), pose.t.y + noise(random_), pose.t.z + noise(random_)};
  }
  if (noisy && options_.yawNoiseDeg > 0.0) {
    std::normal_distribution<double> noise(0.0, options_.yawNoiseDeg);
    // Heading is clockwise from north: a positive yaw error turns about -z (UTM up is +z).
    const Quat turn = Quat::AxisAngle(Vec3{0, 0, -1}, standin::trevane::Radians(noise(random_)));
    // Multiplied on the left, the turn is about the world's vertical, however the camera is
    // tilted; the position stays as it is.
    pose.q = (turn * pose.q).Normalized();
  }
  // The camera's axes expressed in UTM are the columns of the rotation matrix.
  const Vec3 ax = pose.q.Rotate(Vec3{1, 0, 0});
  const Vec3 ay = pose.q.Rotate(Vec3{0, 1, 0});
  const Vec3 az = pose.q.Rotate(Vec3{0, 0, 1});
  // Written row by row, so each row takes one coordinate of all three axes. An upright camera
  // looking north has x east, y down and z north, which gives [1, 0, 0, 0, 0, 1, 0, -1, 0].
  const Json r = Json::array({ax.x, ay.x, az.x, ax.y, ay.y, az.y, ax.z, ay.z, az.z});
  return Json{
      {"pose",
       {{"confidence", options_.confidence}, {"t", Json::array({pose.t.x, pose.t.y, pose.t.z})}, {"r", r}}},
      {"status", "succeeded"},
      {"information", "ok"}};
}

}  // namespace standins::cloud::positioning
