/*
 * Sends queued localisation records to a service and turns the answer into a LocalizationData for
 * the caller's handler. StartUpLoading picks one of two routes: UploadFunction2 sends the first
 * record as JSON through CloudServiceApi, UploadFunction posts the whole list as a multipart form.
 * Both answers pass through DealWebRequestDownLoadText, which tries a JSON format and then a
 * space-separated one, and end in Finish. Records must be queued before StartUpLoading. The routes
 * share mStatus, curVpsData and VireSessionManager::uploadTimestamps, which decides in Finish
 * whether an answer still counts.
 */
#include "session/QuorApi.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "foundation/CloudServiceApi.h"
#include "foundation/GlobalStatic.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpResult.h"
#include "platform/io/Json.h"
#include "platform/io/NumberText.h"
#include "session/AngleYawJudger.h"
#include "session/VireSessionManager.h"
#include "ui/UIDebug.h"
#include "ui/UIMessageBox.h"
#include "world/ResourceManager.h"

namespace {

using Json = nlohmann::ordered_json;
using platform::io::HttpFormPart;
using platform::io::NumberText;
using Virelia::QuorModule::LocalizationData;
using Virelia::QuorModule::LocalizationStatus;
using Virelia::QuorModule::QuorData;
using Text = QuorData::Text;

// An unset text becomes JSON null, so its key stays in the payload; a set one goes out as a JSON
// string even when it holds a number, "1.5" and not 1.5.
Json Value(const Text& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Unset and empty count as the same here, unlike in Value, which keeps an empty text as an empty
// string.
bool Filled(const Text& text) {
  return text && !text->empty();
}

// A pose as the service reads it: position then rotation; callers append their extra keys after these.
Json PoseJson(const Text& x, const Text& y, const Text& z, const Text& qx, const Text& qy, const Text& qz,
              const Text& qw) {
  return Json{{"x", Value(x)},   {"y", Value(y)},   {"z", Value(z)},  {"qx", Value(qx)},
              {"qy", Value(qy)}, {"qz", Value(qz)}, {"qw", Value(qw)}};
}

// Unset or empty: no yaw (0); anything else must be a number.
double ParseYaw(const Text& azimuth) {
  if (!Filled(azimuth)) return 0.0;
  if (std::optional<double> value = NumberText::ParseDouble(*azimuth)) return *value;
  // The upload functions catch this while they build the request, so a bad azimuth ends in
  // FailUnbuilt before anything is sent.
  throw std::invalid_argument("imu_azimuth is not a number: " + *azimuth);
}

// The line goes to the overlay or, when there is none, to the log, not to both from here.
void DebugOverlay(const std::string& line) {
  if (UIDebug* overlay = UIDebug::Instance()) {
    overlay->Log(line);
  } else {
    VireLog::Log(line);
  }
}

// The double a JSON member stands for: a number as it is, a text parsed (0 when it is no number), any
// other value 0 (its text is no number either).
double NumberOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return NumberText::ParseDouble(value.get<std::string>()).value_or(0.0);
  return 0.0;
}

// The bounds are tested first because operator[] on a const nlohmann array does not check them.
// The exception leaves ParseNewFormat and makes the caller try the old format: a "t" of two
// numbers fails at index 2 with "has fewer than 3 elements".
const Json& Element(const Json& array, std::size_t index, const char* name) {
  if (!array.is_array()) throw std::invalid_argument(std::string("\"") + name + "\" is not an array");
  if (index >= array.size()) {
    throw std::invalid_argument(std::string("\"") + name + "\" has fewer than " + std::to_string(index + 1) +
                                " elements");
  }
  return array[index];
}

// at() throws on a missing key, so callers test contains() first where the member is optional. A
// member of another type throws too, which rejects the whole answer as new format.
std::string TextMember(const Json& object, const char* name) {
  const Json& value = object.at(name);
  if (!value.is_string()) throw std::invalid_argument(std::string("\"") + name + "\" is not a text");
  return value.get<std::string>();
}

// A rotation matrix (rows, single precision) as a unit quaternion (x, y, z, w): the matrix's columns are the
// rotated axes, which the engine's quaternion turns into a rotation with the stable trace method.
Quaterniond MatrixToQuaternion(const std::array<float, 9>& m) {
  using platform::engine::Quaternion;
  using platform::engine::Vector3;
  // The matrix is stored by rows, so a column is every third number. For the rows (0,-1,0),
  // (1,0,0), (0,0,1) the axes passed are (0,1,0), (-1,0,0) and (0,0,1).
  const Quaternion q =
      Quaternion::FromAxes(Vector3(m[0], m[3], m[6]), Vector3(m[1], m[4], m[7]), Vector3(m[2], m[5], m[8]));
  return Quaterniond(q.x, q.y, q.z, q.w);
}

// The nine numbers (rows) are a rotation: finite, orthonormal columns within 0.05 (room for numbers written
// rounded) and no mirror. An all-zero or scaled matrix would still turn into some unit quaternion and place
// the world in a wrong, plausible-looking pose.
bool IsRotation(const std::array<float, 9>& m) {
  // Tested before the dot products because a comparison with NaN is false, so the tolerance test
  // alone would let a NaN by.
  for (const float v : m)
    if (!std::isfinite(v)) return false;
  constexpr double kTolerance = 0.05;
  // The six column pairs with j >= i are enough, as the dot product is symmetric. A column with
  // itself must give 1, two different ones 0. A matrix scaled by 1.02 gives 1.0404 and passes; one
  // scaled by 1.03 gives 1.0609 and is refused.
  for (int i = 0; i < 3; ++i) {
    for (int j = i; j < 3; ++j) {
      const double dot = static_cast<double>(m[i]) * m[j] + static_cast<double>(m[3 + i]) * m[3 + j] +
                         static_cast<double>(m[6 + i]) * m[6 + j];
      if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > kTolerance) return false;
    }
  }
  // Columns that passed the test above give a determinant near 1 or -1, so its sign alone tells a
  // rotation from a mirror: the diagonal (1, 1, -1) passes each dot product but has determinant
  // -1.
  const double det = static_cast<double>(m[0]) * (m[4] * m[8] - m[5] * m[7]) -
                     static_cast<double>(m[1]) * (m[3] * m[8] - m[5] * m[6]) +
                     static_cast<double>(m[2]) * (m[3] * m[7] - m[4] * m[6]);
  return det > 0.0;
}

bool IsFinite(const Vector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A success whose pose cannot be used ("nan", "inf", a matrix that is no rotation) is a failed
// localisation: the alignment would refuse it, and the session must not go to Tracking on it.
// The pose is not kept either, so that no reader of the result meets a non-finite number.
void RefuseUnusablePose(const char* reason, LocalizationData& result) {
  VireLog::LogError(std::string("QuorApi answer pose is not usable: ") + reason);
  // Only the status and the pose are reset; `information` keeps what the service said.
  result.status = LocalizationStatus::Fail;
  result.UtmPosition = Vector3d(0.0, 0.0, 0.0);
  result.UtmRotation = Quaterniond(0.0, 0.0, 0.0, 1.0);
  result.Confidence = 0.0f;
}

// Reads the JSON answer: an object with an optional "pose" (t, r, confidence), "status" and
// "information". It throws on whatever does not fit that shape, which is the signal for
// DealWebRequestDownLoadText to try the old format. Fields written before the throw stay in the
// result.
void ParseNewFormat(bool http_error, const std::string& text, LocalizationData& result) {
  const Json answer = platform::io::Json::Parse(text);
  if (!answer.is_object()) throw std::invalid_argument("the answer is not a JSON object");
  // Holds the first reason found against the pose. It is acted on only at the end, because the
  // status is read after the pose and only a success is turned into a failure by it.
  const char* unusable = nullptr;
  // With a failed transport the pose is not read at all, but the status and the information below
  // still are.
  if (!http_error && answer.contains("pose")) {
    const Json& pose = answer.at("pose");
    if (!pose.is_object()) throw std::invalid_argument("\"pose\" is not an object");
    // A missing confidence counts as full, 1; one that is there but is no number becomes 0 through
    // NumberOf.
    result.Confidence =
        pose.contains("confidence") ? static_cast<float>(NumberOf(pose.at("confidence"))) : 1.0f;
    if (pose.contains("t")) {
      const Json& t = pose.at("t");
      Vector3d position(NumberOf(Element(t, 0, "t")), NumberOf(Element(t, 1, "t")),
                        NumberOf(Element(t, 2, "t")));
      // Moves the position by a fixed offset while the switch is on: (100, 200, 5) becomes
      // (350100, 3450200, 15). The finite check comes after it and so covers the value that is
      // stored.
      if (PreferenceManager::m_MapOffsetSwitch()) {
        position = Vector3d(position.x + 350000.0, position.y + 3450000.0, position.z + 10.0);
      }
      result.UtmPosition = position;
      if (!IsFinite(position)) unusable = "the position is not finite";
    } else {
      result.UtmPosition = Vector3d(0.0, 0.0, 0.0);
    }
    if (pose.contains("r")) {
      const Json& r = pose.at("r");
      // "r" is a flat list of nine numbers by rows, so r[3] starts the second row. A nested
      // three-by-three list has only three elements and throws at index 3. An element that is no
      // number counts as 0, which IsRotation then judges with the rest.
      std::array<float, 9> matrix{};
      for (std::size_t i = 0; i < matrix.size(); ++i)
        matrix[i] = static_cast<float>(NumberOf(Element(r, i, "r")));
      result.UtmRotation = MatrixToQuaternion(matrix);
      if (!unusable && !IsRotation(matrix)) unusable = "the rotation matrix is no rotation";
    } else {
      result.UtmRotation = Quaterniond(0.0, 0.0, 0.0, 1.0);
    }
    if (!unusable && !std::isfinite(result.Confidence)) unusable = "the confidence is not finite";
  }
  // Only the exact text "succeeded" is a success; another text or a missing status is a failure. A
  // status that is not a text throws, and the answer is then tried as the old format.
  const bool succeeded = answer.contains("status") && TextMember(answer, "status") == "succeeded";
  // A failed transport never makes a success, whatever its body says.
  result.status = succeeded && !http_error ? LocalizationStatus::Success : LocalizationStatus::Fail;
  // Replaces the transport error that OnDirectAnswer may have put there, so the service's own
  // words win when the error body carries some.
  if (answer.contains("information")) result.information = TextMember(answer, "information");
  if (unusable && result.status == LocalizationStatus::Success) RefuseUnusablePose(unusable, result);
}

// Each single space separates, so two in a row give an empty piece: "1  2" becomes "1", "" and
// "2". An empty text gives one empty piece. Line breaks and tabs do not separate.
std::vector<std::string> SplitAtSpaces(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(' ', start);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Reads the space-separated answer: pieces 0 to 2 are the position, 3 to 11 the rotation matrix by
// rows, and 12, if there, the confidence. Pieces that are no numbers are caught inside and become
// a failed status, so they do not reach the caller as exceptions.
void ParseOldFormat(bool http_error, const std::string& text, LocalizationData& result) {
  const std::vector<std::string> pieces = SplitAtSpaces(text);
  // Too few pieces for a position and a matrix (3 + 9): the text is no pose, and the result keeps
  // the status it came with.
  if (pieces.size() < 12) return;
  auto number = [&pieces](std::size_t i) {
    std::optional<double> value = NumberText::ParseDouble(pieces[i]);
    if (!value) throw std::invalid_argument("piece " + std::to_string(i) + " is not a number: " + pieces[i]);
    return *value;
  };
  // The throws in this block, the transport failure included, share one exit that logs the reason
  // and sets the status to Fail. A position stored before a bad matrix piece stays in the result,
  // so readers must look at the status first.
  try {
    if (http_error) {
      // An error body that happens to look like a pose is no answer of the service.
      throw std::invalid_argument("the transport failed; the body is no pose");
    }
    const Vector3d position(number(0), number(1), number(2));
    result.UtmPosition = position;
    std::array<float, 9> matrix{};
    for (std::size_t i = 0; i < matrix.size(); ++i) {
      std::optional<float> value = NumberText::ParseFloat(pieces[3 + i]);
      if (!value)
        throw std::invalid_argument("piece " + std::to_string(3 + i) + " is not a number: " + pieces[3 + i]);
      matrix[i] = *value;
    }
    result.UtmRotation = MatrixToQuaternion(matrix);
    // Twelve pieces mean no confidence was sent, which counts as 1. A thirteenth that is no number
    // gives 0 and does not fail the pose, unlike a bad piece among the first twelve.
    result.Confidence = pieces.size() >= 13 ? NumberText::ParseFloat(pieces[12]).value_or(0.0f) : 1.0f;
    // Set before the checks because RefuseUnusablePose turns it back to Fail; in the other order a
    // refused pose would end as a success.
    result.status = LocalizationStatus::Success;
    if (!IsFinite(position)) {
      RefuseUnusablePose("the position is not finite", result);
    } else if (!IsRotation(matrix)) {
      RefuseUnusablePose("the rotation matrix is no rotation", result);
    } else if (!std::isfinite(result.Confidence)) {
      RefuseUnusablePose("the confidence is not finite", result);
    }
  } catch (const std::exception& error) {
    VireLog::LogError(std::string("Parse old downLoadText error: ") + error.what());
    result.status = LocalizationStatus::Fail;
  }
}

HttpFormPart TextPart(const std::string& name, const std::string& text) {
  return HttpFormPart{name, text, "text/plain; encoding=utf-8", ""};
}

}  // namespace

QuorApi::QuorApi() = default;
QuorApi::~QuorApi() = default;

void QuorApi::OnDestroy() {
  // Requests in flight end with their completion ("client shut down") on the main thread.
  client_.reset();
}

// Made on first use. OnDestroy resets it, so a call after that would make a new client.
platform::io::HttpClient& QuorApi::client() {
  if (!client_) client_ = std::make_unique<platform::io::HttpClient>();
  return *client_;
}

// Neither upload route empties the list. Without this call the next request would send the old
// records again, and the cloud route would still take the oldest one.
void QuorApi::ClearQuorData() {
  mQuorDataList.clear();
}

// Null records are dropped here because the upload functions dereference the entries without a
// check.
void QuorApi::AddQuorData(std::shared_ptr<QuorData> record) {
  if (record) mQuorDataList.push_back(std::move(record));
}

namespace {
// Null without a config or when the stored index lies outside its service list. The pointer leads
// into the shared config and does not keep it alive, so callers read it at once and do not store
// it.
const ResourceManager::QuorServiceInfo* SelectedService() {
  std::shared_ptr<const ResourceManager::GameConfig> config = ResourceManager::m_GameConfig;
  const int index = PreferenceManager::m_DefaultQuorServiceIndex;
  if (!config || index < 0 || static_cast<std::size_t>(index) >= config->QuorServices.size()) return nullptr;
  return &config->QuorServices[static_cast<std::size_t>(index)];
}
}  // namespace

// Empty when no service is selected.
std::string QuorApi::DEFAULT_QUOR_URL() {
  const ResourceManager::QuorServiceInfo* service = SelectedService();
  return service ? service->url : std::string();
}

std::string QuorApi::DEFAULT_VPS_TYPE() {
  const ResourceManager::QuorServiceInfo* service = SelectedService();
  return service ? service->vpsType : std::string();
}

// The handler is stored in a member and then copied into the Request, so a later call does not
// change who gets the answer of a request already under way. With an empty record list both routes
// return without calling the handler, though the request count has already gone up.
void QuorApi::StartUpLoading(RequestType requestType, Handler handler) {
  ++m_VpsRequestCount;
  m_ongetVpsCompletedCallback = std::move(handler);
  if (ResourceManager::m_OpenCloudService()) {
    UploadFunction2(requestType);
  } else {
    UploadFunction(requestType);
  }
}

namespace {

// Every field of the payload but the image and the mask.
Json PayloadFields(const QuorData& d, double& yaw) {
  // Values go out as texts or null. The groups "user", "camera" and "distortion" are plain
  // objects; the others are arrays with a single object. `yaw` is a second result, taken from the
  // azimuth for Finish. BuildPayload and BuildPayloadParts share this function, so a field added
  // here reaches both.
  Json payload = Json::object();
  payload["user"] = Json{{"id", Value(d.user_id)},
                         {"vpsType", Value(d.user_vpsType)},
                         {"vpsMode", Value(d.user_vpsMode)},
                         {"intfVersion", Value(d.user_intfVersion)},
                         {"slamSession", Value(d.user_slamSession)}};
  payload["camera"] = Json{{"fx", Value(d.camera_fx)},           {"fy", Value(d.camera_fy)},
                           {"cx", Value(d.camera_cx)},           {"cy", Value(d.camera_cy)},
                           {"utmcode", Value(d.camera_UTMcode)}, {"weather", Value(d.camera_weather)}};
  payload["distortion"] = Json{{"k1", Value(d.distortion_k1)},
                               {"k2", Value(d.distortion_k2)},
                               {"k3", Value(d.distortion_k3)},
                               {"r1", Value(d.distortion_r1)},
                               {"r2", Value(d.distortion_r2)}};
  // Json::array is spelled out because nlohmann may take a braced list with a single JSON value as
  // a copy of that value instead of an array, depending on the compiler.
  auto one = [](Json object) { return Json::array({std::move(object)}); };
  // This group is left out unless all three position texts are filled, while the other poses are
  // sent with nulls in the gaps. The rotation is not tested, so its members may be null here too.
  if (Filled(d.gpose_x) && Filled(d.gpose_y) && Filled(d.gpose_z)) {
    payload["gpose"] =
        one(PoseJson(d.gpose_x, d.gpose_y, d.gpose_z, d.gpose_qx, d.gpose_qy, d.gpose_qz, d.gpose_qw));
  }
  Json slam2 = PoseJson(d.slam2_x, d.slam2_y, d.slam2_z, d.slam2_qx, d.slam2_qy, d.slam2_qz, d.slam2_qw);
  slam2["index"] = Value(d.slam2_index);
  payload["slam2"] = one(std::move(slam2));
  Json slam = PoseJson(d.slam_x, d.slam_y, d.slam_z, d.slam_qx, d.slam_qy, d.slam_qz, d.slam_qw);
  slam["mode"] = Value(d.slam_mode);
  slam["index"] = Value(d.slam_index);
  payload["slam"] = one(std::move(slam));
  // Read while building, so an azimuth that is no number stops the request before it is sent.
  yaw = ParseYaw(d.imu_azimuth);
  payload["imu"] = one(Json{{"azimuth", Value(d.imu_azimuth)},
                            {"pitch", Value(d.imu_pitch)},
                            {"roll", Value(d.imu_roll)},
                            {"qx", Value(d.imu_qx)},
                            {"qy", Value(d.imu_qy)},
                            {"qz", Value(d.imu_qz)},
                            {"qw", Value(d.imu_qw)},
                            {"accuracy", Value(d.imu_accuracy)}});
  payload["gps"] = one(Json{{"longitude", Value(d.gps_longitude)},
                            {"latitude", Value(d.gps_latitude)},
                            {"altitude", Value(d.gps_altitude)},
                            {"accuracy", Value(d.gps_accuracy)},
                            {"utcTime", Value(d.gps_utcTime)},
                            {"timestamp", Value(d.gps_timeStamp)},
                            {"hz", Value(d.gps_hz)},
                            {"speed", Value(d.gps_speed)},
                            {"bearing", Value(d.gps_bearing)}});
  payload["lbs"] = one(Json{{"env", Value(d.lbs_env)},
                            {"envConfidence", Value(d.lbs_envConfidence)},
                            {"floor", Value(d.lbs_floor)},
                            {"floorConfidence", Value(d.lbs_floorConfidence)},
                            {"hz", Value(d.lbs_hz)},
                            {"utcTime", Value(d.lbs_utcTime)},
                            {"timestamp", Value(d.lbs_timestamp)}});
  payload["imgDetail"] = one(Json{{"aperture", Value(d.imgDetail_aperture)},
                                  {"exposureTime", Value(d.imgDetail_exposureTime)},
                                  {"iso", Value(d.imgDetail_iso)},
                                  {"timestamp", Value(d.imgDetail_timestamp)},
                                  {"utcTime", Value(d.imgDetail_utcTime)}});
  payload["magnet"] = one(Json{{"x", Value(d.magnet_x)},
                               {"y", Value(d.magnet_y)},
                               {"z", Value(d.magnet_z)},
                               {"accuracy", Value(d.magnet_accuracy)}});
  payload["gravity"] = one(Json{{"x", Value(d.gravity_x)},
                                {"y", Value(d.gravity_y)},
                                {"z", Value(d.gravity_z)},
                                {"accuracy", Value(d.gravity_accuracy)}});

  // Logged before the callers deal with the image and the mask, which keeps the encoded bytes out
  // of the log.
  VireLog::Log("quor msg send url: " + QuorApi::DEFAULT_QUOR_URL() + " data: " + payload.dump());
  return payload;
}

bool Present(const QuorData::Bytes& bytes, const char* absentLine) {
  if (bytes && !bytes->empty()) return true;
  VireLog::Log(absentLine);
  return false;
}

}  // namespace

// The whole payload in one JSON value, with image and mask as base64 texts. Base64 makes 4
// characters of 3 bytes, so 300,000 image bytes add 400,000 characters. An absent image or mask
// leaves its key out.
Json QuorApi::BuildPayload(const QuorData& d, double& yaw) {
  Json payload = PayloadFields(d, yaw);
  if (Present(d.image_bytes, "QuorApi image_bytes == null.")) {
    payload["user"]["image"] = GlobalStatic::EncodeBase64(*d.image_bytes);
  }
  if (Present(d.mask_bytes, "QuorApi mask == null.")) {
    payload["user"]["mask"] = GlobalStatic::EncodeBase64(*d.mask_bytes);
  }
  return payload;
}

// The same payload as BuildPayload, but with the image and mask kept as raw bytes next to the
// JSON, each labelled with the place it has there ("user" and "image" or "mask").
QuorApi::PayloadParts QuorApi::BuildPayloadParts(const std::shared_ptr<const QuorData>& record, double& yaw) {
  PayloadParts parts{PayloadFields(*record, yaw), {}};
  // The byte fields hold the record, so the bytes stay while the body waits for a signature.
  using Shared = std::shared_ptr<const std::vector<std::uint8_t>>;
  if (Present(record->image_bytes, "QuorApi image_bytes == null.")) {
    // This shared_ptr constructor shares ownership of the record but points at its bytes, so
    // nothing is copied. The record's image must therefore not be changed until the request is
    // done with it.
    parts.bytes.push_back({"user", "image", Shared(record, &*record->image_bytes)});
  }
  if (Present(record->mask_bytes, "QuorApi mask == null.")) {
    parts.bytes.push_back({"user", "mask", Shared(record, &*record->mask_bytes)});
  }
  return parts;
}

void QuorApi::UploadFunction2(RequestType requestType) {
  if (mQuorDataList.empty()) return;
  // Only the first record goes out on this route; UploadFunction sends the whole list.
  std::shared_ptr<QuorData> record = mQuorDataList.front();
  // The session manager reads the record of the request in flight, also while the payload is built.
  curVpsData = record;
  // The timestamp taken here is compared in Finish when the answer arrives. The yaw starts at 0
  // and is filled in by the build below, which must come before the lambda copies the request.
  Request request{requestType, VireSessionManager::uploadTimestamps, 0.0, m_ongetVpsCompletedCallback};
  PayloadParts payload;
  try {
    payload = BuildPayloadParts(record, request.yaw);
  } catch (const std::exception& error) {
    DebugOverlay(std::string("uploadfuc formData error: ") + error.what());
    FailUnbuilt(request, error.what());
    return;
  }
  // Set before the call, so that an answer arriving before GetVpsInfo returns would not have its
  // finished status overwritten.
  mStatus = QuorStatus::STATUS_UPLOADING;
  CloudServiceApi* cloud = CloudServiceApi::Instance();
  // The callback holds a handle and not `this`: if the component is gone when the answer comes,
  // get() gives null and the answer is dropped.
  platform::engine::Handle<QuorApi> self(this);
  cloud->GetVpsInfo(std::move(payload.json), std::move(payload.bytes),
                    [self, request](bool ok, const std::string& answer) {
                      if (QuorApi* api = self.get()) api->OnCloudAnswer(request, ok, answer);
                    });
}

// Makes the form parts for the records, numbered by their place in the list, and collects a
// readable copy of the fields in `debug`. It throws on an azimuth or a gps value that is no
// number; `debug` then holds the fields up to that point, which the caller logs.
std::vector<HttpFormPart> QuorApi::BuildForm(const std::vector<std::shared_ptr<QuorData>>& records,
                                             double& yaw, std::string& debug) {
  std::vector<HttpFormPart> parts;
  for (std::size_t i = 0; i < records.size(); ++i) {
    QuorData& d = *records[i];
    const std::string index = std::to_string(i);
    // Part names are group, record index and key, such as "gps_0_longitude". An unset or empty
    // text makes no part but still shows up in `debug` with nothing after the colon.
    auto field = [&](const char* group, const char* key, const Text& text) {
      const std::string name = std::string(group) + "_" + index + "_" + key;
      if (Filled(text)) parts.push_back(TextPart(name, *text));
      debug += name + ": " + text.value_or("") + " ";
    };
    // The user and camera groups are sent once, from the first record, and stand for the whole
    // form.
    if (i == 0) {
      field("user", "id", d.user_id);
      field("user", "vpsType", d.user_vpsType);
      field("user", "vpsMode", d.user_vpsMode);
      field("user", "intfVersion", d.user_intfVersion);
      field("user", "slamSession", d.user_slamSession);
      field("camera", "fx", d.camera_fx);
      field("camera", "fy", d.camera_fy);
      field("camera", "cx", d.camera_cx);
      field("camera", "cy", d.camera_cy);
      field("camera", "utmcode", d.camera_UTMcode);
      field("camera", "weather", d.camera_weather);
    }
    field("distortion", "k1", d.distortion_k1);
    field("distortion", "k2", d.distortion_k2);
    field("distortion", "k3", d.distortion_k3);
    field("distortion", "r1", d.distortion_r1);
    field("distortion", "r2", d.distortion_r2);
    field("gpose", "x", d.gpose_x);
    field("gpose", "y", d.gpose_y);
    field("gpose", "z", d.gpose_z);
    field("gpose", "qx", d.gpose_qx);
    field("gpose", "qy", d.gpose_qy);
    field("gpose", "qz", d.gpose_qz);
    field("gpose", "qw", d.gpose_qw);
    field("slam2", "x", d.slam2_x);
    field("slam2", "y", d.slam2_y);
    field("slam2", "z", d.slam2_z);
    field("slam2", "qw", d.slam2_qw);
    field("slam2", "qx", d.slam2_qx);
    field("slam2", "qy", d.slam2_qy);
    field("slam2", "qz", d.slam2_qz);
    field("slam2", "index", d.slam2_index);
    field("slam", "x", d.slam_x);
    field("slam", "y", d.slam_y);
    field("slam", "z", d.slam_z);
    field("slam", "qw", d.slam_qw);
    field("slam", "qx", d.slam_qx);
    field("slam", "qy", d.slam_qy);
    field("slam", "qz", d.slam_qz);
    field("slam", "mode", d.slam_mode);
    field("slam", "index", d.slam_index);
    // The azimuth of each record must be a number if it is filled, but only the first record's
    // becomes the yaw. If that one is unset, the caller's 0 stays.
    if (Filled(d.imu_azimuth)) {
      const double azimuth = ParseYaw(d.imu_azimuth);
      if (i == 0) yaw = azimuth;
    }
    field("imu", "azimuth", d.imu_azimuth);
    field("imu", "pitch", d.imu_pitch);
    field("imu", "roll", d.imu_roll);
    // The first rotation text decides for the whole group: without it the other three and the
    // accuracy are left out as well.
    if (Filled(d.imu_qx)) {
      field("imu", "qx", d.imu_qx);
      field("imu", "qy", d.imu_qy);
      field("imu", "qz", d.imu_qz);
      field("imu", "qw", d.imu_qw);
      field("imu", "accuracy", d.imu_accuracy);
    }
    const bool offset = PreferenceManager::m_MapOffsetSwitch();
    const std::array<double, 3> shift =
        offset ? std::array<double, 3>{567.805678, 678.906789, -10.0} : std::array<double, 3>{0.0, 0.0, 0.0};
    std::array<std::pair<const char*, Text*>, 3> gps{{{"gps_longitude", &d.gps_longitude},
                                                      {"gps_latitude", &d.gps_latitude},
                                                      {"gps_altitude", &d.gps_altitude}}};
    // The texts are parsed even when the shift is zero, so a value that is no number stops the
    // build with the switch on or off. The new text is written into the record itself, so
    // curVpsData shows the first record's values as they were sent.
    for (std::size_t k = 0; k < gps.size(); ++k) {
      Text& text = *gps[k].second;
      if (!Filled(text)) continue;
      std::optional<double> value = NumberText::ParseDouble(*text);
      if (!value) throw std::invalid_argument(std::string(gps[k].first) + " is not a number: " + *text);
      text = NumberText::Format(*value + shift[k]);
    }
    field("gps", "longitude", d.gps_longitude);
    field("gps", "latitude", d.gps_latitude);
    field("gps", "altitude", d.gps_altitude);
    field("gps", "accuracy", d.gps_accuracy);
    field("gps", "utcTime", d.gps_utcTime);
    field("gps", "timestamp", d.gps_timeStamp);
    field("gps", "hz", d.gps_hz);
    field("gps", "speed", d.gps_speed);
    field("gps", "bearing", d.gps_bearing);
    field("lbs", "env", d.lbs_env);
    field("lbs", "envConfidence", d.lbs_envConfidence);
    field("lbs", "floor", d.lbs_floor);
    field("lbs", "floorConfidence", d.lbs_floorConfidence);
    field("image", "utcTime", d.image_utcTime);
    field("image", "timestamp", d.image_timeStamp);
    // The part is named like "image_0_bytes". `debug` gets only the length, which keeps raw bytes
    // out of the log. Missing bytes leave the part out and do not stop the request.
    auto bytes = [&](const char* prefix, const QuorData::Bytes& data, const char* missing) {
      if (data && !data->empty()) {
        const std::string name = std::string(prefix) + index + "_bytes";
        parts.push_back(
            HttpFormPart{name, std::string(data->begin(), data->end()), "application/octet-stream", ""});
        debug += std::string(prefix) + index + "_bytes len: " + std::to_string(data->size()) + " ";
      } else {
        DebugOverlay(missing);
      }
    };
    bytes("image_", d.image_bytes, "image_bytes is null");
    bytes("mask_", d.mask_bytes, "image_mask is null");
    field("imgDetail", "aperture", d.imgDetail_aperture);
    field("imgDetail", "exposureTime", d.imgDetail_exposureTime);
    field("imgDetail", "iso", d.imgDetail_iso);
    field("imgDetail", "timestamp", d.imgDetail_timestamp);
    field("imgDetail", "utcTime", d.imgDetail_utcTime);
    field("magnet", "x", d.magnet_x);
    field("magnet", "y", d.magnet_y);
    field("magnet", "z", d.magnet_z);
    field("magnet", "accuracy", d.magnet_accuracy);
    field("gravity", "x", d.gravity_x);
    field("gravity", "y", d.gravity_y);
    field("gravity", "z", d.gravity_z);
    field("gravity", "accuracy", d.gravity_accuracy);
  }
  return parts;
}

void QuorApi::UploadFunction(RequestType requestType) {
  sb.clear();
  // Nothing queued: nothing to send (an empty form would only earn an error answer).
  if (mQuorDataList.empty()) return;
  Request request{requestType, 0, 0.0, m_ongetVpsCompletedCallback};
  curVpsData = mQuorDataList.front();
  std::vector<HttpFormPart> parts;
  try {
    parts = BuildForm(mQuorDataList, request.yaw, sb);
  } catch (const std::exception& error) {
    DebugOverlay(std::string("uploadfuc formData error: ") + error.what() + " data: " + sb);
    // Finish drops a result whose timestamp is not the current one. With the 0 from the start of
    // this function the failure could be dropped and the handler would not hear of it.
    request.timestamp = VireSessionManager::uploadTimestamps;
    FailUnbuilt(request, error.what());
    return;
  }
  DebugOverlay("quor msg send url: " + DEFAULT_QUOR_URL() + " data: " + sb);
  request.timestamp = VireSessionManager::uploadTimestamps;
  platform::io::HttpRequest post = platform::io::HttpRequest::PostForm(DEFAULT_QUOR_URL(), std::move(parts));
  post.chunked = false;
  post.timeoutSeconds = kDirectTimeoutSeconds;
  mStatus = QuorStatus::STATUS_UPLOADING;
  platform::engine::Handle<QuorApi> self(this);
  client().Send(std::move(post), [self, request](const platform::io::HttpResult& result) {
    if (QuorApi* api = self.get()) api->OnDirectAnswer(request, result);
  });
}

// An empty result means that the service's answer is to be used: either the switch is off, or it
// is on and the stored text is empty, in which case a notice is shown.
std::string QuorApi::FixedAnswer() {
  if (!ResourceManager::m_FixQuor()) return {};
  std::string fixed = GlobalStatic::ReadLastFixQuor();
  if (fixed.empty()) {
    if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(kFixQuorNotice, kFixQuorNoticeSeconds);
  } else {
    VireLog::Log("get fixquor file success: " + fixed);
  }
  return fixed;
}

void QuorApi::OnCloudAnswer(const Request& request, bool ok, const std::string& answer) {
  VireLog::Log("QuorApi test CloudServiceApi.Instance.GetVpsInfo callback！！");
  mStatus = QuorStatus::STATUS_NORMAL_FINISH;
  auto result = std::make_shared<LocalizationData>();
  result->requestType = request.type;
  // Asked for only now that an answer has arrived, so the request itself goes out even when a
  // fixed answer replaces what came back.
  const std::string fixed = FixedAnswer();
  if (!fixed.empty()) {
    // The fixed answer of field tests stands in for the service whatever the transport did: its text is
    // no error body, so it is read with the error flag off (as on the direct path).
    DealWebRequestDownLoadText(false, fixed, *result);
  } else if (ok) {
    try {
      const Json transfer = platform::io::Json::Parse(answer);
      // The service's answer sits inside the transfer as the first element of payload.content. If
      // that path is missing or the list is empty, the result stays as it was made and still goes
      // to Finish.
      if (transfer.is_object() && transfer.contains("payload") && transfer.at("payload").is_object() &&
          transfer.at("payload").contains("content")) {
        const Json& content = transfer.at("payload").at("content");
        if (content.is_array() && content.empty()) {
          VireLog::Log("Cloud Service transfer payload content count == 0");
        } else if (content.is_array()) {
          // The element is written back to text so that both routes share one parser. ResultText
          // then holds this element and not the whole transfer.
          DealWebRequestDownLoadText(false, content.at(0).dump(), *result);
        }
      }
    } catch (const std::exception& error) {
      // An answer that is no JSON is a failed localisation, reported like any other. The parser's text is
      // for developers (the log), not for the failure notice: `information` stays the service's own.
      VireLog::LogError(std::string("QuorApi transfer answer is not JSON: ") + error.what());
      result->status = LocalizationStatus::Fail;
      result->ResultText = answer;
    }
  } else {
    result->status = LocalizationStatus::Fail;
  }
  Finish(request, std::move(result), false);
}

void QuorApi::OnDirectAnswer(const Request& request, const platform::io::HttpResult& answer) {
  mStatus = QuorStatus::STATUS_NORMAL_FINISH;
  auto result = std::make_shared<LocalizationData>();
  result->requestType = request.type;
  const std::string fixed = FixedAnswer();
  if (!fixed.empty()) {
    DealWebRequestDownLoadText(false, fixed, *result);
  } else {
    bool error = false;
    // A failed transport does not end the work here: the body is still parsed, with the error flag
    // set, because it may carry the service's own information. Without a body the fixed no-network
    // text is used and the transport's error is not shown.
    if (!answer.succeeded()) {
      const std::string text =
          answer.body.empty() ? std::string(kNoNetworkText) : answer.error + " " + answer.body;
      VireLog::Log("quor receive error: " + text);
      result->information = text;
      error = true;
    }
    VireLog::Log("quor receive data: " + answer.body);
    DealWebRequestDownLoadText(error, answer.body, *result);
  }
  Finish(request, std::move(result), true);
}

// Ends a request that could not be built with a failed result. It runs inside StartUpLoading, so
// the handler may be called before that function has returned.
void QuorApi::FailUnbuilt(const Request& request, const std::string& error) {
  mStatus = QuorStatus::STATUS_NORMAL_FINISH;
  // The reason goes to the log (and the debug overlay, by the caller); the failure notice shows only what
  // a service said, and no service was asked.
  VireLog::LogError("QuorApi request not sent: " + error);
  auto result = std::make_shared<LocalizationData>();
  result->requestType = request.type;
  result->status = LocalizationStatus::Fail;
  Finish(request, std::move(result), false);
}

void QuorApi::Finish(const Request& request, std::shared_ptr<LocalizationData> result, bool logYaw) {
  // The session manager's timestamp has moved on since this request was stamped, so its answer is
  // out of date: the handler is not called and the stored yaw stays. The callers have already set
  // mStatus to finished by then.
  if (request.timestamp != VireSessionManager::uploadTimestamps) {
    VireLog::Log(
        "QuorApi:: UploadFunction VireSessionManager.tc != VireSessionManager.uploadTimestamps: v1 = " +
        std::to_string(VireSessionManager::uploadTimestamps) + " v2 = " + std::to_string(request.timestamp));
    return;
  }
  // Stored before the handler runs, so the handler already finds the yaw that belongs to this
  // answer.
  AngleYawJudger::yaw_old = request.yaw;
  if (logYaw)
    VireLog::Log("QuorApi Set AngleYawJudger.yaw_old: " + NumberText::Format(AngleYawJudger::yaw_old));
  if (request.handler) request.handler(std::move(result));
}

// Tries the JSON format first and the space-separated one when that throws; a line of plain
// numbers is no JSON object and so always takes the second way. A well-formed JSON answer that
// reports a failure does not throw and is final.
void QuorApi::DealWebRequestDownLoadText(bool http_error, const std::string& downloadText,
                                         LocalizationData& result) {
  VireLog::Log("QuorApi::DealWebRequestDownLoadText data: " + downloadText);
  try {
    ParseNewFormat(http_error, downloadText, result);
  } catch (const std::exception& error) {
    VireLog::Log(std::string("Parse new downLoadText error: ") + error.what());
    ParseOldFormat(http_error, downloadText, result);
  }
  // Set after both attempts, so the raw text is kept whether or not it could be read.
  result.ResultText = downloadText;
}
