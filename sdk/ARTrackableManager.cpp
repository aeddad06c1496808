// ARTrackableManager implementation: the one-wrapper-per-trackable cache and its per-frame lists.
#include "sdk/ARTrackableManager.h"

#include <optional>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "sdk/ARAugmentedImage.h"
#include "sdk/ARBody.h"
#include "sdk/ARFace.h"
#include "sdk/ARFrameAdapter.h"
#include "sdk/ARHand.h"
#include "sdk/ARObject.h"
#include "sdk/ARPlane.h"
#include "sdk/ARPoint.h"
#include "sdk/ARSessionAdapter.h"
#include "sdk/ARTrackbaleAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using namespace OrvaneARSDK;
namespace abi = platform::native;

namespace {

// The engine's frame counter; none while no engine runs.
std::optional<int64_t> RenderedFrame() {
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) return engine->clock().frameCount();
  return std::nullopt;
}

// The wrapper of the kind `type` names; nullptr for a code without an SDK kind.
std::shared_ptr<ARTrackable> MakeKind(int32_t type, VxArTrackable* handle,
                                      std::weak_ptr<NDKSession> session) {
  switch (type) {
    case abi::kTrackablePlane:
      return std::make_shared<ARPlane>(handle, std::move(session));
    case abi::kTrackablePoint:
      return std::make_shared<ARPoint>(handle, std::move(session));
    case abi::kTrackableAugmentedImage:
      return std::make_shared<ARAugmentedImage>(handle, std::move(session));
    case abi::kTrackableHand:
      return std::make_shared<ARHand>(handle, std::move(session));
    case abi::kTrackableBody:
      return std::make_shared<ARBody>(handle, std::move(session));
    case abi::kTrackableFace:
      return std::make_shared<ARFace>(handle, std::move(session));
    case abi::kTrackableObject:
      return std::make_shared<ARObject>(handle, std::move(session));
    default:
      return nullptr;
  }
}

}  // namespace

ARTrackableManager::~ARTrackableManager() = default;

std::shared_ptr<ARTrackable> ARTrackableManager::ARTrackableFactory(VxArTrackable* nativeHandle,
                                                                    bool isCreate) {
  if (nativeHandle == nullptr) return nullptr;
  if (auto cached = m_trackableDict.find(nativeHandle); cached != m_trackableDict.end()) {
    ARTrackbaleAdapter::Release(nativeHandle);
    return cached->second;
  }
  if (!isCreate) {
    ARTrackbaleAdapter::Release(nativeHandle);
    return nullptr;
  }
  std::shared_ptr<ARTrackable> wrapper;
  try {
    const int32_t type = m_ndkSession.TrackableAdapter().GetType(nativeHandle);
    wrapper = MakeKind(type, nativeHandle, m_ndkSession.weak_from_this());
  } catch (...) {
    // The reference is the caller's to give back only while we have not taken it over.
    try {
      ARTrackbaleAdapter::Release(nativeHandle);
    } catch (...) {
    }
    throw;
  }
  if (!wrapper) {
    ARTrackbaleAdapter::Release(nativeHandle);
    throw std::logic_error("ARTrackableFactory: no constructor for requested type");
  }
  m_trackableDict.emplace(nativeHandle, wrapper);
  return wrapper;
}

const std::vector<std::shared_ptr<ARTrackable>>* ARTrackableManager::Selected(ARTrackableQueryFilter filter) {
  const std::optional<int64_t> frame = RenderedFrame();
  if (!frame || m_lastUpdateFrame < *frame) {
    // Both lists are read before anything is kept, so an engine error leaves the previous frame's lists.
    // The updated list comes first and creates nothing: a trackable new in this frame is cached by the
    // session's list just after, and shows up as updated from the next frame on.
    std::vector<std::shared_ptr<ARTrackable>> updated;
    m_ndkSession.FrameAdapter().GetUpdatedTrackables(updated);
    std::vector<std::shared_ptr<ARTrackable>> all;
    m_ndkSession.SessionAdapter().GetAllTrackables(all);
    m_updatedTrackables = std::move(updated);
    m_allTrackables = std::move(all);
    m_newTrackables.clear();
    for (const auto& trackable : m_allTrackables)
      if (m_oldTrackables.insert(trackable.get()).second) m_newTrackables.push_back(trackable);
    m_lastUpdateFrame = frame.value_or(-1);
  }
  switch (filter) {
    case ARTrackableQueryFilter::ALL:
      return &m_allTrackables;
    case ARTrackableQueryFilter::NEW:
      return &m_newTrackables;
    case ARTrackableQueryFilter::UPDATED:
      return &m_updatedTrackables;
  }
  return nullptr;
}

void ARTrackableManager::Clear() {
  for (auto& [handle, trackable] : m_trackableDict)
    trackable->ReleaseNativeReference();
  m_newTrackables.clear();
  m_allTrackables.clear();
  m_updatedTrackables.clear();
  m_oldTrackables.clear();
  m_trackableDict.clear();
}

}  // namespace OrvaneARInternal
