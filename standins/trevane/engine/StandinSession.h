// One session of the tracking-engine stand-in: its configuration, state (created, resumed, paused,
// stopped), drift, render thread, camera thread and notify thread. The render thread produces a frame for
// each plugin render event, and the camera thread then streams its picture into the app's camera texture;
// notify events (reasons, online intrinsics, mask info) go out on the notify thread. Main-thread calls and
// the render thread share the state under one mutex; produced frames are published whole as
// std::shared_ptr<const FrameData>.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "standins/trevane/engine/CameraStream.h"
#include "standins/trevane/engine/ConfigValues.h"
#include "standins/trevane/engine/FrameData.h"
#include "standins/trevane/engine/NotifyQueue.h"
#include "standins/trevane/engine/RenderWorker.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"

namespace standin::trevane {

class StandinSession {
 public:
  explicit StandinSession(std::shared_ptr<const TrevaneScenario> scenario);
  ~StandinSession();

  // Stops the render and notify threads (joined); later render events are ignored.
  void Shutdown();

  // Main thread. Status codes are NDKARStatus values.
  int32_t Configure(ConfigValues& config);
  int32_t Resume();
  int32_t Pause();
  void Stop();
  void SetDisplayGeometry(int32_t rotation, int32_t width, int32_t height);
  void SetCameraTextureName(uint32_t textureId);
  void SetNotifyCallback(VxArNotifyDataCallback callback);
  int32_t LoadEntity(int32_t type, const uint8_t* data, int64_t length);
  int32_t Save(uint8_t* buffer, int64_t capacity, int64_t* length);
  int32_t Load(const uint8_t* buffer, int64_t size);
  uint64_t enableItems() const;
  // The accepted configuration's AR type bits.
  int32_t arType() const;
  // Names of the image database the accepted configuration held when it was applied (database order).
  std::vector<std::string> imageDatabase() const;
  // True once a well-formed object database (entity type 0) was loaded into this session.
  bool objectDatabaseLoaded() const;
  // The loaded object database's entries (empty before one is loaded).
  std::vector<ObjectDatabaseEntry> objectDatabase() const;

  // Plugin: render event 1 posts a frame production to the render thread; WaitRendered blocks
  // until it ran; lastFrame answers its result (the frame, none when none, and the status).
  void IssueRenderEvent();
  void WaitRendered();
  std::shared_ptr<const FrameData> lastFrame(int32_t* status) const;
  // Produces the next frame on the calling thread (VxArSession_update); returns its status.
  int32_t ProduceFrame();

  const std::shared_ptr<const TrevaneScenario>& scenario() const { return scenario_; }
  NotifyQueue& notify() { return notify_; }

 private:
  enum class State { Created, Resumed, Paused, Stopped };
  void ApplyCoupling(const platform::native::SlamVpsCouplingRecord& record);

  const std::shared_ptr<const TrevaneScenario> scenario_;
  mutable std::mutex mutex_;
  State state_ = State::Created;
  bool configured_ = false;
  ConfigValues config_;
  std::vector<std::string> imageDatabase_;  // copied at configuration: the caller may destroy its database
  std::vector<ObjectDatabaseEntry> objectDatabase_;  // the last well-formed object database loaded
  int32_t displayRotation_ = 0;
  int32_t displayWidth_ = 0, displayHeight_ = 0;
  bool displayChanged_ = false;
  uint32_t textureId_ = 0;  // the app's camera texture (0: none given)
  // Frame production.
  int64_t frameIndex_ = -1;
  int64_t elapsedNs_ = 0;  // scenario time of the last frame, whole nanoseconds
  double t_ = 0;
  Rigid drift_;
  // The mapping from UTM into the SLAM frame that the coupling records define (none before the first).
  std::optional<Rigid> utmToSlam_;
  double walked_ = 0;
  Rigid lastTrackedPose_;
  bool haveTrackedPose_ = false;
  std::shared_ptr<const FrameData> lastFrame_;
  int32_t lastStatus_ = platform::native::VXAR_ERROR_NOT_YET_AVAILABLE;
  size_t nextReason_ = 0;
  CameraStream camera_;  // the camera thread only

  NotifyQueue notify_;
  RenderWorker render_;
  RenderWorker cameraThread_;  // draws the camera texture's pictures
};

}  // namespace standin::trevane
