#include "standins/trevane/engine/StandinSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/ExternalTextureRegistry.h"
#include "standins/trevane/engine/DisplayMap.h"
#include "standins/trevane/engine/EngineState.h"
#include "standins/trevane/engine/Handles.h"

namespace standin::trevane {

using namespace platform::native;

namespace {

constexpr char kSaveMagic[8] = {'V', 'X', 'S', 'T', 'S', 'A', 'V', '1'};
// couplingType of a record answering a localisation the user asked for (a scan).
constexpr int32_t kCouplingUser = 1;
// Camera axes of the cloud (right, down, forward) -> the engine's (right, up, backward): a half turn about x.
const Rigid kCameraFlip{{1, 0, 0, 0}, {}};

// A mapping from UTM (z up) into the SLAM frame (y up) kept gravity-aligned: only its turn about the
// vertical is kept, and the translation is chosen so that `utm` still lands exactly on `slam`.
Rigid GravityAligned(const Rigid& utmToSlam, const Vec3& slam, const Vec3& utm) {
  // The mapping of heading 0: SLAM x east, y up, z south.
  const Quat level = Quat::FromAxes({1, 0, 0}, {0, 0, 1}, {0, -1, 0}).Conjugate();
  const Vec3 x = (utmToSlam.q * level.Conjugate()).Rotate({1, 0, 0});
  const Quat q = (Quat::AxisAngle({0, 1, 0}, std::atan2(-x.z, x.x)) * level).Normalized();
  return {q, slam - q.Rotate(utm)};
}
constexpr int64_t kSaveSize = 8 + 8 + 8 + 7 * 8;

bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

void CopyPose(const Rigid& pose, double position[3], double rotation[4]) {
  position[0] = pose.t.x;
  position[1] = pose.t.y;
  position[2] = pose.t.z;
  rotation[0] = pose.q.x;
  rotation[1] = pose.q.y;
  rotation[2] = pose.q.z;
  rotation[3] = pose.q.w;
}

}  // namespace

StandinSession::StandinSession(std::shared_ptr<const TrevaneScenario> scenario)
    : scenario_(std::move(scenario)) {}

StandinSession::~StandinSession() {
  Shutdown();
}

void StandinSession::Shutdown() {
  render_.Stop();
  cameraThread_.Stop();  // draws the pictures already promised
  notify_.Stop();
}

int32_t StandinSession::Configure(ConfigValues& config) {
  constexpr int32_t kKnownTypes = kArTypeWorld | kArTypeBody | kArTypeHand | kArTypeFace | kArTypeImage;
  if (config.arType == 0 || (config.arType & ~kKnownTypes) != 0) return VXAR_ERROR_UNSUPPORTED_CONFIGURATION;
  // What the device cannot do does not survive: the caller reads the accepted values back.
  config.enableItem &= scenario_->capabilities;
  config.semanticMode &= kSemanticModePlane;
  std::vector<std::string> images;
  if (const auto* database =
          Live(kFamilyImageDatabase, const_cast<VxArAugmentedImageDatabase*>(config.augmentedImageDatabase)))
    for (const ImageDatabaseEntry& entry : database->entries)
      images.push_back(entry.name);
  std::lock_guard lock(mutex_);
  config_ = config;  // takes effect at once, also while resumed
  imageDatabase_ = std::move(images);
  configured_ = true;
  return VXAR_SUCCESS;
}

int32_t StandinSession::Resume() {
  std::lock_guard lock(mutex_);
  if (!configured_) {
    config_ = ConfigValues{};
    config_.enableItem &= scenario_->capabilities;
    configured_ = true;
  }
  state_ = State::Resumed;
  return VXAR_SUCCESS;
}

int32_t StandinSession::Pause() {
  std::lock_guard lock(mutex_);
  if (state_ != State::Stopped) state_ = State::Paused;
  return VXAR_SUCCESS;
}

void StandinSession::Stop() {
  std::lock_guard lock(mutex_);
  state_ = State::Stopped;
}

void StandinSession::SetDisplayGeometry(int32_t rotation, int32_t width, int32_t height) {
  std::lock_guard lock(mutex_);
  displayWidth_ = width;
  displayHeight_ = height;
  displayRotation_ = rotation & 3;
  displayChanged_ = true;
}

void StandinSession::SetCameraTextureName(uint32_t textureId) {
  std::lock_guard lock(mutex_);
  textureId_ = textureId;
}

void StandinSession::SetNotifyCallback(VxArNotifyDataCallback callback) {
  notify_.SetCallback(callback);
}

uint64_t StandinSession::enableItems() const {
  std::lock_guard lock(mutex_);
  return config_.enableItem;
}

int32_t StandinSession::arType() const {
  std::lock_guard lock(mutex_);
  return config_.arType;
}

std::vector<std::string> StandinSession::imageDatabase() const {
  std::lock_guard lock(mutex_);
  return imageDatabase_;
}

bool StandinSession::objectDatabaseLoaded() const {
  std::lock_guard lock(mutex_);
  return !objectDatabase_.empty();
}

std::vector<ObjectDatabaseEntry> StandinSession::objectDatabase() const {
  std::lock_guard lock(mutex_);
  return objectDatabase_;
}

int32_t StandinSession::LoadEntity(int32_t type, const uint8_t* data, int64_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return VXAR_ERROR_INVALID_ARGUMENT;
  switch (type) {
    case kEntity3DTracking: {
      // Object database of the 3D recognition: only a well-formed one is taken (a refused one leaves the
      // loaded database as it was); objects it names are recognised from then on.
      auto entries = ReadObjectDatabase(data, length);
      if (!entries) return VXAR_ERROR_INVALID_ARGUMENT;
      EngineState::Get().RecordEntity(type, length);
      std::lock_guard lock(mutex_);
      objectDatabase_ = std::move(*entries);
      return VXAR_SUCCESS;
    }
    case kEntitySegMask: {
      if (length == 0) return VXAR_ERROR_INVALID_ARGUMENT;
      EngineState::Get().RecordEntity(type, length);
      const auto& m = scenario_->maskInfo;
      const NDKSegMaskInfo info{m[0], m[1], m[2], m[3], m[4]};
      notify_.Post(kNotifyMaskInfo, &info, sizeof info);
      return VXAR_SUCCESS;
    }
    case kEntitySlamVps: {
      if (length != static_cast<int64_t>(sizeof(SlamVpsCouplingRecord))) return VXAR_ERROR_INVALID_ARGUMENT;
      SlamVpsCouplingRecord record;
      std::memcpy(&record, data, sizeof record);
      const double cloudNorm = std::sqrt(record.quorQw * record.quorQw + record.quorQx * record.quorQx +
                                         record.quorQy * record.quorQy + record.quorQz * record.quorQz);
      const double slamNorm = std::sqrt(record.slamQw * record.slamQw + record.slamQx * record.slamQx +
                                        record.slamQy * record.slamQy + record.slamQz * record.slamQz);
      if (!Finite({record.quorX, record.quorY, record.quorZ, record.slamX, record.slamY, record.slamZ,
                   cloudNorm, slamNorm}) ||
          cloudNorm < 1e-6 || slamNorm < 1e-6)
        return VXAR_ERROR_INVALID_ARGUMENT;
      EngineState::Get().RecordEntity(type, length);
      EngineState::Get().RecordCoupling(record);
      std::lock_guard lock(mutex_);
      ApplyCoupling(record);
      return VXAR_SUCCESS;
    }
    default:
      return VXAR_ERROR_INVALID_ARGUMENT;
  }
}

void StandinSession::ApplyCoupling(const SlamVpsCouplingRecord& r) {
  // The record's SLAM pose is the SDK's left-handed engine pose: mirror z back to the SLAM frame.
  const Rigid recorded{Quat{-r.slamQx, -r.slamQy, r.slamQz, r.slamQw}.Normalized(),
                       {r.slamX, r.slamY, -r.slamZ}};
  const Rigid cloudUtm{Quat{r.quorQx, r.quorQy, r.quorQz, r.quorQw}.Normalized(),
                       {r.quorX, r.quorY, r.quorZ}};
  // Everything comes from the records: the engine knows no UTM pose of its own. A record's two poses of one
  // camera imply a mapping from UTM into the SLAM frame; the mapping of a user's localisation, the one the
  // app aligns its view with (and the first record's, before there is any), becomes the engine's, and the
  // SLAM world stays where it is so that the alignment made from the recorded pose holds. A later record
  // whose cloud pose, mapped through it, misses the recorded pose reveals drift, which is removed.
  const Rigid implied = GravityAligned(recorded * kCameraFlip * cloudUtm.Inverse(), recorded.t, cloudUtm.t);
  if (!utmToSlam_ || r.couplingType == kCouplingUser) {
    utmToSlam_ = implied;
    return;
  }
  const Rigid cloudSlam = *utmToSlam_ * cloudUtm * kCameraFlip;
  // Correction of the SLAM world that moves the recorded pose onto the cloud's, kept gravity-aligned
  // (yaw about y and a translation), scaled by the coupling gain.
  const Rigid correction = cloudSlam * recorded.Inverse();
  const Vec3 xAxis = correction.q.Rotate({1, 0, 0});
  const double yaw = std::atan2(-xAxis.z, xAxis.x) * scenario_->couplingGain;
  const Quat turn = Quat::AxisAngle({0, 1, 0}, yaw);
  const Vec3 target = recorded.t + (cloudSlam.t - recorded.t) * scenario_->couplingGain;
  const Rigid applied{turn, target - turn.Rotate(recorded.t)};
  drift_ = applied * drift_;
}

int32_t StandinSession::Save(uint8_t* buffer, int64_t capacity, int64_t* length) {
  if (buffer == nullptr || capacity < kSaveSize) {
    if (length != nullptr) *length = -1;
    return buffer == nullptr ? VXAR_ERROR_INVALID_ARGUMENT : VXAR_ERROR_RESOURCE_EXHAUSTED;
  }
  std::lock_guard lock(mutex_);
  const double values[7] = {drift_.q.x, drift_.q.y, drift_.q.z, drift_.q.w,
                            drift_.t.x, drift_.t.y, drift_.t.z};
  std::memcpy(buffer, kSaveMagic, 8);
  std::memcpy(buffer + 8, &frameIndex_, 8);
  std::memcpy(buffer + 16, &walked_, 8);
  std::memcpy(buffer + 24, values, sizeof values);
  if (length != nullptr) *length = kSaveSize;
  return VXAR_SUCCESS;
}

int32_t StandinSession::Load(const uint8_t* buffer, int64_t size) {
  if (buffer == nullptr || size != kSaveSize || std::memcmp(buffer, kSaveMagic, 8) != 0)
    return VXAR_ERROR_INVALID_ARGUMENT;
  double values[7];
  std::memcpy(values, buffer + 24, sizeof values);
  for (double v : values)
    if (!std::isfinite(v)) return VXAR_ERROR_INVALID_ARGUMENT;
  std::lock_guard lock(mutex_);
  // The saved map brings back its drift; time and walked distance go on from here.
  drift_ = {Quat{values[0], values[1], values[2], values[3]}.Normalized(), {values[4], values[5], values[6]}};
  return VXAR_SUCCESS;
}

void StandinSession::IssueRenderEvent() {
  render_.Post([this] { ProduceFrame(); });
}

void StandinSession::WaitRendered() {
  render_.WaitIdle();
}

std::shared_ptr<const FrameData> StandinSession::lastFrame(int32_t* status) const {
  std::lock_guard lock(mutex_);
  if (status != nullptr) *status = lastStatus_;
  return lastFrame_;
}

int32_t StandinSession::ProduceFrame() {
  EngineState& engine = EngineState::Get();
  const double configuredStep = engine.stepSeconds();
  const auto scripted = engine.scriptedFrameStates();
  std::unique_lock lock(mutex_);
  if (state_ != State::Resumed) {
    lastFrame_.reset();
    lastStatus_ = VXAR_ERROR_SESSION_PAUSED;
    return lastStatus_;
  }
  const TrevaneScenario& sc = *scenario_;
  const double step = configuredStep > 0 ? configuredStep : 1.0 / sc.frameRate;
  ++frameIndex_;
  const Rigid before = sc.GroundTruth(t_);
  // Time advances in whole nanoseconds so that time stamps and scenario time agree exactly.
  if (frameIndex_ > 0) elapsedNs_ += std::max<int64_t>(1, std::llround(step * 1e9));
  t_ = static_cast<double>(elapsedNs_) / 1e9;
  const Rigid truth = sc.GroundTruth(t_);
  const Rigid trueSlam = sc.UtmToSlamCamera(truth);
  if (frameIndex_ > 0) {
    // Drift grows with the distance walked: the SLAM world turns about the phone and slides.
    const double walkedNow = std::hypot(truth.t.x - before.t.x, truth.t.y - before.t.y);
    walked_ += walkedNow;
    const Vec3 pivot = (drift_ * trueSlam).t;
    const Quat turn = Quat::AxisAngle({0, 1, 0}, Radians(sc.driftYawDegPerMetre * walkedNow));
    const Rigid aroundPhone{turn, pivot - turn.Rotate(pivot)};
    const Rigid slide{{}, sc.driftDirection * (sc.driftPositionPerMetre * walkedNow)};
    drift_ = slide * aroundPhone * drift_;
  }
  const Rigid tracked = drift_ * trueSlam;

  auto frame = std::make_shared<FrameData>();
  frame->scenario = scenario_;
  frame->index = frameIndex_;
  frame->t = t_;
  frame->timestampNs = sc.startTimestampNs + elapsedNs_;
  frame->frameId = static_cast<uint32_t>(frameIndex_) & 0xFFFFFFu;
  frame->trackingState = sc.TrackingStateAt(t_);
  frame->utmTruth = truth;
  frame->drift = drift_;
  frame->walkedMetres = walked_;
  if (frame->trackingState == kTrackingStateTracking || !haveTrackedPose_) {
    frame->slamPose = tracked;
    if (frame->trackingState == kTrackingStateTracking) {
      lastTrackedPose_ = tracked;
      haveTrackedPose_ = true;
    }
  } else {
    frame->slamPose = lastTrackedPose_;  // tracking lost: the last tracked pose holds
  }
  // The sensor is fixed in the phone, which is held so that the display shows the scene upright: the sensor
  // camera is the upright camera turned as the display's rotation turns the picture back.
  const double uprightTurn = DisplayMap::UprightTurnDegrees(displayRotation_);
  frame->sensorTurnDegrees = uprightTurn;
  frame->sensorUtm = truth * Rigid{Quat::AxisAngle({0, 0, 1}, Radians(uprightTurn)), {}};
  frame->sensorSlamPose = frame->slamPose * Rigid{Quat::AxisAngle({0, 0, 1}, Radians(-uprightTurn)), {}};
  frame->displayRotation = displayRotation_;
  frame->displayWidth = displayWidth_;
  frame->displayHeight = displayHeight_;
  frame->displayGeometryChanged = displayChanged_;
  displayChanged_ = false;
  frame->mappingState = scripted ? scripted->first : sc.mappingState;
  frame->alignState = scripted ? scripted->second : sc.alignState;
  frame->enableItems = config_.enableItem;

  // Notify events due with this frame (delivered on the notify thread).
  while (nextReason_ < sc.reasons.size() && sc.reasons[nextReason_].t <= t_) {
    const int32_t reason = sc.reasons[nextReason_++].reason;
    notify_.Post(kNotifySlamState, &reason, sizeof reason);
  }
  if (sc.onlineIntrinsicsEveryFrames > 0 && frameIndex_ % sc.onlineIntrinsicsEveryFrames == 0) {
    NDKCameraIntrinsics k{640, 480, sc.fx, sc.fy, sc.cx, sc.cy, {}};
    for (int i = 0; i < 5; ++i)
      k.distortion[i] = sc.distortion[i];
    notify_.Post(kNotifyOnlineIntrinsics, &k, sizeof k);
  }

  VxStandinFrameTruth truthRecord{};
  truthRecord.frameIndex = frame->index;
  truthRecord.timestampNs = frame->timestampNs;
  truthRecord.scenarioSeconds = frame->t;
  truthRecord.frameId = frame->frameId;
  truthRecord.trackingState = frame->trackingState;
  // The camera's: the sensor's, whose pose the engine reports and whose pictures it takes.
  CopyPose(frame->sensorUtm, truthRecord.utmPosition, truthRecord.utmRotation);
  CopyPose(frame->sensorSlamPose, truthRecord.slamPosition, truthRecord.slamRotation);
  const Vec3 error = tracked.t - trueSlam.t;
  truthRecord.driftPosition[0] = error.x;
  truthRecord.driftPosition[1] = error.y;
  truthRecord.driftPosition[2] = error.z;
  const Vec3 driftX = drift_.q.Rotate({1, 0, 0});
  truthRecord.driftYawDeg = std::atan2(-driftX.z, driftX.x) * 180.0 / kPi;
  truthRecord.walkedMetres = walked_;

  // The camera streams the frame's picture into the texture the app gave. It is drawn on the camera's own
  // thread while the app goes on with the frame; the texture's readers wait for it (the promise), as a GPU
  // waits for a texture update before sampling it.
  if (const auto textureId = static_cast<int32_t>(textureId_); textureId != 0) {
    // Where the sensor will be at the next frame if the step and the holding stay as they are.
    const int64_t nextNs = elapsedNs_ + std::max<int64_t>(1, std::llround(step * 1e9));
    const Rigid nextSensorUtm = sc.GroundTruth(static_cast<double>(nextNs) / 1e9) *
                                Rigid{Quat::AxisAngle({0, 0, 1}, Radians(uprightTurn)), {}};
    platform::render::ExternalTextureRegistry::Instance().Promise(textureId);
    cameraThread_.Post([this, frame, textureId, nextSensorUtm] {
      platform::render::ExternalTextureRegistry::Instance().Write(textureId, camera_.Take(*frame));
      camera_.DrawAhead(frame->scenario, nextSensorUtm);
    });
  }
  lastFrame_ = frame;
  lastStatus_ = VXAR_SUCCESS;
  lock.unlock();
  engine.RecordFrame(std::move(frame), truthRecord);
  return VXAR_SUCCESS;
}

}  // namespace standin::trevane
