// Anchors of the stand-in engine: world-fixed poses created by a session, listed by it, detached, serialised
// and deserialised. A native anchor is reference counted: each acquire (creation, a list's acquireItem) hands
// the caller one reference, each VxArAnchor_release gives one back, and the handle stays the same pointer for
// the anchor's whole life, so an SDK can keep one wrapper per anchor. Anchor lists hold a reference to each
// item until they are destroyed. Tracking of an attached anchor is TRACKING; a detached one is STOPPED and no
// longer listed. An anchor made on a trackable follows the trackable's state (TrackableWorld.h).
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/Handles.h"
#include "standins/trevane/engine/StandinSession.h"
#include "standins/trevane/engine/TrackableStore.h"
#include "standins/trevane/engine/TrackableWorld.h"

using namespace platform::native;
using namespace standin::trevane;

struct VxArAnchor {
  std::weak_ptr<StandinSession> owner;
  NDKPoseData pose{0, 0, 0, 1, 0, 0, 0};
  int32_t refs = 1;
  bool detached = false;
  const VxArTrackable* parent = nullptr;  // the trackable it was made on, none for a session anchor
};
struct VxArAnchorList {
  std::vector<VxArAnchor*> items;  // one reference each
};

namespace {

constexpr const char* kFamilyAnchor = "Anchor";
constexpr const char* kFamilyAnchorList = "AnchorList";
// Serialised form: "VXAN", count (int32), then count pose records.
constexpr char kMagic[4] = {'V', 'X', 'A', 'N'};

std::recursive_mutex g_mutex;

#define VX_INJECTED(name) \
  if (auto injected = EngineState::Get().TakeInjected(name)) return *injected

std::shared_ptr<StandinSession> SessionOf(const VxArSession* session) {
  auto* live = Live(kFamilySession, const_cast<VxArSession*>(session));
  return live != nullptr ? live->impl : nullptr;
}

VxArAnchor* LiveAnchor(const VxArAnchor* anchor) {
  return Live(kFamilyAnchor, const_cast<VxArAnchor*>(anchor));
}

VxArAnchorList* LiveList(const VxArAnchorList* list) {
  return Live(kFamilyAnchorList, const_cast<VxArAnchorList*>(list));
}

// All live anchors, in creation order (guarded by g_mutex).
std::vector<VxArAnchor*>& Anchors() {
  static std::vector<VxArAnchor*> anchors;
  return anchors;
}

VxArAnchor* NewAnchor(const std::shared_ptr<StandinSession>& owner, const NDKPoseData& pose) {
  VxArAnchor* anchor = NewHandle<VxArAnchor>(kFamilyAnchor, owner, pose, 1, false, nullptr);
  Anchors().push_back(anchor);
  return anchor;
}

void ReleaseLocked(VxArAnchor* anchor) {
  if (LiveAnchor(anchor) == nullptr || --anchor->refs > 0) return;
  auto& all = Anchors();
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (*it == anchor) {
      all.erase(it);
      break;
    }
  }
  DeleteHandle(kFamilyAnchor, anchor);
}

void AddToList(VxArAnchorList* list, VxArAnchor* anchor) {
  ++anchor->refs;
  list->items.push_back(anchor);
}

}  // namespace

namespace standin::trevane {

void SetAnchorParent(VxArAnchor* anchor, const VxArTrackable* parent) {
  std::lock_guard lock(g_mutex);
  if (VxArAnchor* live = LiveAnchor(anchor)) live->parent = parent;
}

}  // namespace standin::trevane

extern "C" {

VxArStatus VxArSession_acquireNewAnchor(VxArSession* session, const VxArPose* pose, VxArAnchor** outAnchor) {
  VX_INJECTED("VxArSession_acquireNewAnchor");
  if (outAnchor == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outAnchor = nullptr;
  auto owner = SessionOf(session);
  auto* livePose = Live(kFamilyPose, const_cast<VxArPose*>(pose));
  if (owner == nullptr || livePose == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  std::lock_guard lock(g_mutex);
  *outAnchor = NewAnchor(owner, livePose->raw);
  return VXAR_SUCCESS;
}

void VxArSession_getAllAnchors(const VxArSession* session, VxArAnchorList* outList) {
  auto owner = SessionOf(session);
  std::lock_guard lock(g_mutex);
  VxArAnchorList* list = LiveList(outList);
  if (owner == nullptr || list == nullptr) return;
  for (VxArAnchor* anchor : Anchors())
    if (!anchor->detached && anchor->owner.lock() == owner) AddToList(list, anchor);
}

void VxArAnchorList_create(const VxArSession*, VxArAnchorList** outList) {
  if (outList == nullptr) return;
  *outList = NewHandle<VxArAnchorList>(kFamilyAnchorList);
}

void VxArAnchorList_destroy(VxArAnchorList* list) {
  std::lock_guard lock(g_mutex);
  if (LiveList(list) == nullptr) return;
  for (VxArAnchor* anchor : list->items)
    ReleaseLocked(anchor);
  DeleteHandle(kFamilyAnchorList, list);
}

void VxArAnchorList_getSize(const VxArSession*, const VxArAnchorList* list, int32_t* outSize) {
  std::lock_guard lock(g_mutex);
  if (outSize == nullptr) return;
  const VxArAnchorList* live = LiveList(list);
  *outSize = live != nullptr ? static_cast<int32_t>(live->items.size()) : 0;
}

void VxArAnchorList_acquireItem(const VxArSession*, const VxArAnchorList* list, int32_t index,
                                VxArAnchor** outAnchor) {
  std::lock_guard lock(g_mutex);
  if (outAnchor == nullptr) return;
  *outAnchor = nullptr;
  const VxArAnchorList* live = LiveList(list);
  if (live == nullptr || index < 0 || index >= static_cast<int32_t>(live->items.size())) return;
  VxArAnchor* anchor = live->items[static_cast<std::size_t>(index)];
  ++anchor->refs;
  *outAnchor = anchor;
}

void VxArAnchorList_addItem(const VxArSession*, VxArAnchorList* list, VxArAnchor* anchor) {
  std::lock_guard lock(g_mutex);
  VxArAnchorList* live = LiveList(list);
  if (live == nullptr || LiveAnchor(anchor) == nullptr) return;
  AddToList(live, anchor);
}

void VxArAnchor_getPose(const VxArSession*, const VxArAnchor* anchor, VxArPose* outPose) {
  std::lock_guard lock(g_mutex);
  const VxArAnchor* live = LiveAnchor(anchor);
  auto* pose = Live(kFamilyPose, outPose);
  if (live != nullptr && pose != nullptr) pose->raw = live->pose;
}

void VxArAnchor_getTrackingState(const VxArSession*, const VxArAnchor* anchor, int32_t* outState) {
  std::lock_guard trackables(TrackableMutex());  // the trackable lock comes first
  std::lock_guard lock(g_mutex);
  const VxArAnchor* live = LiveAnchor(anchor);
  if (outState == nullptr || live == nullptr) return;
  if (auto injected = EngineState::Get().TakeInjected("VxArAnchor_getTrackingState")) {
    *outState = *injected;  // a value the engine should never answer, for tests of its checks
    return;
  }
  if (live->detached || live->owner.expired())
    *outState = kTrackingStateStopped;
  else
    *outState = live->parent != nullptr ? AnchorParentState(live->parent) : kTrackingStateTracking;
}

void VxArAnchor_detach(VxArSession*, VxArAnchor* anchor) {
  std::lock_guard lock(g_mutex);
  if (VxArAnchor* live = LiveAnchor(anchor)) live->detached = true;
}

void VxArAnchor_release(VxArAnchor* anchor) {
  std::lock_guard lock(g_mutex);
  ReleaseLocked(anchor);
}

VxArStatus VxArSession_getSerializeAnchorsLimit(const VxArSession* session, int64_t* outLimit) {
  VX_INJECTED("VxArSession_getSerializeAnchorsLimit");
  if (SessionOf(session) == nullptr || outLimit == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outLimit = 1 << 16;
  return VXAR_SUCCESS;
}

VxArStatus VxArSession_serializeAnchors(VxArSession* session, const VxArAnchorList* anchors, int32_t,
                                        uint8_t* buffer, int64_t capacity, int64_t* outSize) {
  VX_INJECTED("VxArSession_serializeAnchors");
  std::lock_guard lock(g_mutex);
  const VxArAnchorList* list = LiveList(anchors);
  if (SessionOf(session) == nullptr || list == nullptr || outSize == nullptr)
    return VXAR_ERROR_INVALID_ARGUMENT;
  const int32_t count = static_cast<int32_t>(list->items.size());
  const int64_t size = 8 + static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(NDKPoseData));
  *outSize = 0;
  if (buffer == nullptr || capacity < size) return VXAR_ERROR_RESOURCE_EXHAUSTED;
  std::memcpy(buffer, kMagic, 4);
  std::memcpy(buffer + 4, &count, 4);
  for (int32_t i = 0; i < count; ++i)
    std::memcpy(buffer + 8 + i * sizeof(NDKPoseData), &list->items[static_cast<std::size_t>(i)]->pose,
                sizeof(NDKPoseData));
  *outSize = size;
  return VXAR_SUCCESS;
}

VxArStatus VxArSession_deserializeAnchors(VxArSession* session, const uint8_t* buffer, int64_t size,
                                          VxArAnchorList* outAnchors) {
  VX_INJECTED("VxArSession_deserializeAnchors");
  auto owner = SessionOf(session);
  std::lock_guard lock(g_mutex);
  VxArAnchorList* list = LiveList(outAnchors);
  if (owner == nullptr || list == nullptr || buffer == nullptr || size < 8 ||
      std::memcmp(buffer, kMagic, 4) != 0)
    return VXAR_ERROR_INVALID_ARGUMENT;
  int32_t count = 0;
  std::memcpy(&count, buffer + 4, 4);
  if (count < 0 || size != 8 + static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(NDKPoseData)))
    return VXAR_ERROR_INVALID_ARGUMENT;
  for (int32_t i = 0; i < count; ++i) {
    NDKPoseData pose;
    std::memcpy(&pose, buffer + 8 + i * sizeof(NDKPoseData), sizeof pose);
    list->items.push_back(NewAnchor(owner, pose));  // the list holds the new anchor's first reference
  }
  return VXAR_SUCCESS;
}

}  // extern "C"
