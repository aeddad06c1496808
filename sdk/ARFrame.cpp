// The frame API's gate (RUNNING or PAUSED with a native session) and its queries over the frame and camera
// adapters; every camera acquired for a query is released before the query returns.
#include "sdk/ARFrame.h"

#include <stdexcept>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARAnchorManager.h"
#include "sdk/ARCameraAdapter.h"
#include "sdk/ARDebug.h"
#include "sdk/ARFrameAdapter.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/ARSessionManager.h"
#include "sdk/NDKSession.h"
#include "sdk/ScopedRelease.h"
// --- trackables and hit results (includes) ---
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "sdk/ARPlane.h"
// --- end of trackables and hit results includes ---

namespace OrvaneARSDK {

using OrvaneARInternal::ARSessionManager;
using OrvaneARInternal::NDKSession;
using platform::engine::Matrix4x4;
using platform::engine::Vector3;

namespace {

// Runs a query on a camera acquired from the current frame and releases the camera before returning.
template <class F>
auto WithCamera(NDKSession& session, F&& query) {
  // The handle can be null, and it is passed to the query in that case too.
  VxArCamera* camera = session.FrameAdapter().AcquireCameraHandle();
  OrvaneARInternal::ScopedRelease release("camera", [&session, camera] {
    if (camera != nullptr) session.CameraAdapter().Release(camera);
  });
  // The result is computed before the guard goes out of scope, so the camera is still held while
  // the query runs. The result must not refer to the camera, which is released right after.
  return query(camera);
}

}  // namespace

// Gate for most queries below. The result can be null even in an accepted status, when the manager
// has no session. The shared pointer keeps the session alive for as long as the caller's query
// holds it.
std::shared_ptr<NDKSession> ARFrame::OpenSession() {
  ARSessionManager& manager = ARSessionManager::Instance();
  const ARSessionStatus status = manager.SessionStatus();
  if (status != ARSessionStatus::RUNNING && status != ARSessionStatus::PAUSED) return nullptr;
  return manager.NdkSession();
}

// For queries without a neutral answer, such as those that hand out acquired objects; the others
// call OpenSession and return a default.
std::shared_ptr<NDKSession> ARFrame::OpenSessionOrThrow() {
  auto session = OpenSession();
  if (!session) throw ARNotYetAvailableException();
  return session;
}

bool ARFrame::TextureIsAvailable() {
  // Stricter than OpenSession: while PAUSED this is false although pose queries still reach the
  // session.
  return ARSessionManager::Instance().SessionStatus() == ARSessionStatus::RUNNING;
}

std::shared_ptr<platform::render::Texture2D> ARFrame::CameraTexture() {
  return ARSessionManager::Instance().BackgroundTexture();
}

std::array<float, 8> ARFrame::GetTransformDisplayUvCoords(const std::vector<float>& inUVCoords) {
  // Checked before the session, so a wrong length throws invalid_argument even when no session is
  // open. It also guarantees that the copy below fits the eight-element array.
  if (inUVCoords.size() != 8) {
    ARDebug::LogError("wrong inUVCoords");
    throw std::invalid_argument("inUVCoords is wrong");
  }
  auto session = OpenSessionOrThrow();
  std::array<float, 8> in{};
  std::copy(inUVCoords.begin(), inUVCoords.end(), in.begin());
  return session->FrameAdapter().TransformDisplayUvCoords(in);
}

NDKSession* ARFrame::OpenSessionInCall() {
  ARSessionManager& manager = ARSessionManager::Instance();
  const ARSessionStatus status = manager.SessionStatus();
  if (status != ARSessionStatus::RUNNING && status != ARSessionStatus::PAUSED) return nullptr;
  // No reference is added, so the pointer is good only within the current call and must not be
  // stored.
  return manager.NdkSession().get();
}

Pose ARFrame::GetPose() {
  // Read for every camera pose of every frame: the session is borrowed, not shared (nothing in the call can
  // end it), so the read pays no reference counting; the camera is acquired and released straight through
  // the bindings (what the frame and camera adapters' calls do), so it pays little beyond its engine calls.
  NDKSession* session = OpenSessionInCall();
  if (session == nullptr) return Pose::identity();
  const platform::native::TrevaneBindings& api = platform::native::TrevaneBindings::Get();
  VxArCamera* camera = nullptr;
  api.VxArFrame_acquireCamera(session->SessionHandle(), session->FrameHandle(), &camera);
  // Returning here, before the guard exists, lets its lambda release the camera without a null
  // check, unlike the one in WithCamera.
  if (camera == nullptr) return Pose::identity();
  OrvaneARInternal::ScopedRelease release("camera", [&api, camera] { api.VxArCamera_release(camera); });
  // This uses the camera adapter's GetPose2, while GetDisplayPose uses its GetPose; the names do
  // not line up with the methods of this class.
  return session->CameraAdapter().GetPose2(camera);
}

Pose ARFrame::GetPose2() {
  return GetPose();
}

Pose ARFrame::GetDisplayPose() {
  auto session = OpenSession();
  if (!session) return Pose::identity();
  return WithCamera(*session, [&](VxArCamera* camera) { return session->CameraAdapter().GetPose(camera); });
}

Matrix4x4 ARFrame::GetViewMatrix() {
  // A missing session answers identity here. A missing camera ends the same way, since GetPose
  // then gives the identity pose and the inverse of an identity matrix is identity.
  if (!OpenSession()) return Matrix4x4::identity();
  const Pose pose = GetPose();
  // The pose places the camera in the world, so its inverse takes world points into camera space:
  // for an unrotated camera at (0, 0, 2), the point (0, 0, 5) becomes (0, 0, 3). The unit scale
  // leaves distances unchanged.
  return Matrix4x4::TRS(pose.position, pose.rotation, Vector3(1, 1, 1)).inverse();
}

ARTrackable::TrackingState ARFrame::GetTrackingState() {
  auto session = OpenSession();
  if (!session) return ARTrackable::TrackingState::STOPPED;
  return WithCamera(*session,
                    [&](VxArCamera* camera) { return session->CameraAdapter().GetTrackingState(camera); });
}

int64_t ARFrame::GetTimestampNs() {
  auto session = OpenSession();
  // A timestamp of 0 stands for no open session.
  return session ? session->FrameAdapter().GetTimestamp() : 0;
}

bool ARFrame::IsDisplayGeometryChanged() {
  auto session = OpenSession();
  if (!session) return false;
  ARSessionManager& manager = ARSessionManager::Instance();
  // The manager's flag is consumed by reading it: the first call answers true and clears it, and
  // the next call asks the engine's frame instead. Two callers sharing one change will therefore
  // not both see this flag. Without a session the method returns earlier, which leaves the flag
  // set for later.
  if (manager.DisplayGeometrySet()) {
    manager.SetDisplayGeometrySet(false);
    return true;
  }
  return session->FrameAdapter().GetDisplayGeometryChanged();
}

ARLightEstimate ARFrame::GetLightEstimate() {
  auto session = OpenSession();
  if (!session) return ARLightEstimate(false, 1.0f);
  return session->FrameAdapter().GetLightEstimate();
}

std::shared_ptr<ARPointCloud> ARFrame::AcquirePointCloud() {
  auto session = OpenSessionOrThrow();
  VxArPointCloud* handle = session->FrameAdapter().AcquirePointCloudHandle();
  return std::make_shared<ARPointCloud>(handle, session);
}

VxArSegmentMask* ARFrame::AcquireSegmentMask() {
  // The temporary session pointer lasts until the end of the expression, so the session is held
  // during the call. The caller receives the bare native handle, whereas the point cloud, images,
  // metadata and scene mesh are wrapped.
  return OpenSessionOrThrow()->FrameAdapter().AcquireSegmentMask();
}

std::unique_ptr<ARCameraImageBytes> ARFrame::AcquireCameraImageBytes() {
  auto session = OpenSessionOrThrow();
  return std::make_unique<ARCameraImageBytes>(session->FrameAdapter().AcquireCameraImage(), session);
}

std::unique_ptr<ARCameraImageBytes> ARFrame::AcquireDepthImageBytes() {
  auto session = OpenSessionOrThrow();
  return std::make_unique<ARCameraImageBytes>(session->FrameAdapter().AcquireDepthImage(), session);
}

std::unique_ptr<ARCameraImageBytes> ARFrame::AcquireCameraHDImageBytes() {
  auto session = OpenSessionOrThrow();
  return std::make_unique<ARCameraImageBytes>(session->FrameAdapter().AcquireCameraPreviewImage(), session);
}

std::unique_ptr<ARCameraMetadata> ARFrame::GetCameraMetadata() {
  auto session = OpenSessionOrThrow();
  return std::make_unique<ARCameraMetadata>(session->FrameAdapter().AcquireImageMetadata(), session);
}

std::unique_ptr<ARSceneMesh> ARFrame::AcquireSceneMesh() {
  auto session = OpenSessionOrThrow();
  return std::make_unique<ARSceneMesh>(session->FrameAdapter().AcquireSceneMesh(), session);
}

ARCameraIntrinsics ARFrame::ImageIntrinsics() {
  // Skips the status gate and asks only for a session with a current frame, so intrinsics can be
  // read in statuses that OpenSession turns away.
  const auto& session = ARSessionManager::Instance().NdkSession();
  if (!session || session->FrameHandle() == nullptr)
    return ARCameraIntrinsics({0, 0}, {0, 0}, {0, 0}, std::vector<float>(5, 0.0f));
  return WithCamera(*session, [&](VxArCamera* camera) {
    // WithCamera passes a null camera on, so it is caught here with the same zero intrinsics, five
    // zero floats included. Both returns must have the same type because the lambda deduces its
    // result from them.
    if (camera == nullptr) return ARCameraIntrinsics({0, 0}, {0, 0}, {0, 0}, std::vector<float>(5, 0.0f));
    return session->CameraAdapter().GetImageIntrinsics(camera);
  });
}

ARWorldMappingState ARFrame::GetWorldMappingStatus() {
  auto session = OpenSession();
  return session ? session->FrameAdapter().GetMappingState() : ARWorldMappingState::NOT_AVAILABLE;
}

ARAlignState ARFrame::GetAlignState() {
  auto session = OpenSession();
  return session ? session->FrameAdapter().GetAlignState() : ARAlignState::NONE;
}

std::vector<std::shared_ptr<ARAnchor>> ARFrame::GetAnchors(ARTrackableQueryFilter filter) {
  std::vector<std::shared_ptr<ARAnchor>> anchors;
  auto session = OpenSession();
  if (!session) return anchors;
  // UPDATED asks the current frame and ALL asks the anchor manager. NEW adds nothing, so its
  // answer is an empty list.
  switch (filter) {
    case ARTrackableQueryFilter::UPDATED:
      session->FrameAdapter().GetUpdatedAnchors(anchors);
      break;
    case ARTrackableQueryFilter::ALL:
      session->AnchorManager().GetAllAnchor(anchors);
      break;
    case ARTrackableQueryFilter::NEW:
      break;
  }
  return anchors;
}

// --- trackables and hit results ---

namespace {

// Height of the display in pixels (the platform's default display while no engine runs).
int ScreenHeight() {
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) return engine->screen().height();
  return platform::engine::Screen().height();
}

}  // namespace

// Takes y from the top of the screen and flips it for the engine: on a display 2000 pixels high, y
// = 300 is sent as 1700.
std::vector<std::unique_ptr<ARHitResult>> ARFrame::HitTest(float xPx, float yPx) {
  std::vector<std::unique_ptr<ARHitResult>> results;
  auto session = OpenSession();
  if (!session) return results;
  // The engine counts y from the bottom of the screen.
  session->FrameAdapter().HitTest(xPx, static_cast<float>(ScreenHeight()) - yPx, results);
  return results;
}

// The flip here and the one in the overload above cancel out: at height 2000 a touch at y = 500
// becomes 1500 and reaches the frame adapter as 500 again.
std::vector<std::unique_ptr<ARHitResult>> ARFrame::HitTest(const platform::engine::Touch& touch) {
  // A touch position counts y from the bottom; HitTest takes it from the top.
  return HitTest(touch.position.x, static_cast<float>(ScreenHeight()) - touch.position.y);
}

std::vector<std::unique_ptr<ARHitResult>> ARFrame::HitTestArea(const std::vector<float>& input2DPoints) {
  std::vector<std::unique_ptr<ARHitResult>> results;
  auto session = OpenSession();
  if (!session) return results;
  // The points are handed on as given, without the y flip that HitTest applies.
  session->FrameAdapter().HitTestArea(input2DPoints, results);
  return results;
}

std::shared_ptr<OrvaneARInternal::ARTrackableManager> ARFrame::OpenTrackableManager() {
  auto session = OpenSession();
  if (!session) {
    ARDebug::LogWarning("GetTrackables test SessionStatus != ARSessionStatus.RUNNING");
    return nullptr;
  }
  OrvaneARInternal::ARTrackableManager& manager = session->TrackableManager();
  // The aliasing constructor yields a pointer to the manager that shares ownership of the session,
  // so the session that holds the manager outlives the caller's use of it. The reference is taken
  // on the line above because session is moved from here.
  return std::shared_ptr<OrvaneARInternal::ARTrackableManager>(std::move(session), &manager);
}

void ARFrame::LogMissingTrackableList() {
  ARDebug::LogWarning("GetTrackables test trackableList == null");
}

std::vector<std::shared_ptr<ARPlane>> ARFrame::GetPlanes(ARTrackableQueryFilter filter) {
  std::vector<std::shared_ptr<ARPlane>> planes;
  // The list is passed by address and returned as the call leaves it, so it stays empty when
  // nothing is added.
  GetTrackables(&planes, filter);
  return planes;
}

// --- end of trackables and hit results ---

}  // namespace OrvaneARSDK
