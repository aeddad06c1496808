// Anchors of the stand-in engine: world-fixed poses created by a session, listed by it, detached, serialised
// and deserialised. A native anchor is reference counted: each acquire (creation, a list's acquireItem) hands
// the caller one reference, each VxArAnchor_release gives one back, and the handle stays the same pointer for
// the anchor's whole life, so an SDK can keep one wrapper per anchor. Anchor lists hold a reference to each
// item until they are destroyed. Tracking of an attached anchor is TRACKING; a detached one is STOPPED and no
// longer listed. An anchor made on a trackable follows the trackable's state (TrackableWorld.h) and is kept
// by the engine for the trackable's anchor list while the session lives. Anchors and anchor lists belong to
// their session: destroying it ends them, and a caller's release after that is a stale handle.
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
  const VxArSession* owner = nullptr;  // the session's handle
  NDKPoseData pose{0, 0, 0, 1, 0, 0, 0};
  int32_t callerRefs = 1;   // references handed to callers and not given back
  int32_t listRefs = 0;     // references held by anchor lists
  bool engineHeld = false;  // kept for the trackable it was made on
  bool detached = false;
  const VxArTrackable* parent = nullptr;  // the trackable it was made on, none for a session anchor
};
struct VxArAnchorList {
  std::vector<VxArAnchor*> items;  // one reference each
};

namespace {

// Serialised form: "VXAN", count (int32), then count pose records.
constexpr char kMagic[4] = {'V', 'X', 'A', 'N'};

std::recursive_mutex g_mutex;

#define VX_INJECTED(name) \
  if (auto injected = EngineState::Get().TakeInjected(name)) return *injected

VxArAnchor* AnchorArg(const VxArAnchor* anchor, const VxArSession* session, const Where& where) {
  return Owned(kFamilyAnchor, const_cast<VxArAnchor*>(anchor), session, where);
}

VxArAnchorList* ListArg(const VxArAnchorList* list, const VxArSession* session, const Where& where) {
  return Owned(kFamilyAnchorList, const_cast<VxArAnchorList*>(list), session, where);
}

// All live anchors, in creation order (guarded by g_mutex).
// Process-wide: the anchors alive, each freed by its release or with its session.
std::vector<VxArAnchor*>& Anchors() {
  static std::vector<VxArAnchor*> anchors;
  return anchors;
}

VxArAnchor* NewAnchor(const VxArSession* owner, const NDKPoseData& pose, int32_t callerRefs) {
  VxArAnchor* anchor = NewHandle<VxArAnchor>(kFamilyAnchor, owner, owner, pose, callerRefs);
  Anchors().push_back(anchor);
  return anchor;
}

void Free(VxArAnchor* anchor) {
  std::erase(Anchors(), anchor);
  DeleteHandle(kFamilyAnchor, anchor);
}

void FreeIfUnused(VxArAnchor* anchor) {
  if (anchor->callerRefs <= 0 && anchor->listRefs <= 0 && !anchor->engineHeld) Free(anchor);
}

void AddToList(VxArAnchorList* list, VxArAnchor* anchor) {
  ++anchor->listRefs;
  list->items.push_back(anchor);
}

int32_t StateOf(const VxArAnchor* anchor) {
  if (anchor->detached) return kTrackingStateStopped;
  return anchor->parent != nullptr ? AnchorParentState(anchor->parent) : kTrackingStateTracking;
}

}  // namespace

namespace standin::trevane {

VxArAnchor* NewTrackableAnchor(const VxArSession* session, const VxArTrackable* parent,
                               const NDKPoseData& pose) {
  std::lock_guard lock(g_mutex);
  VxArAnchor* anchor = NewAnchor(session, pose, 1);
  anchor->engineHeld = true;
  anchor->parent = parent;
  return anchor;
}

void AppendTrackableAnchors(const VxArSession* session, const VxArTrackable* parent, VxArAnchorList* outList,
                            const Where& where) {
  std::lock_guard lock(g_mutex);
  VxArAnchorList* list = ListArg(outList, session, where);
  if (list == nullptr) return;
  for (VxArAnchor* anchor : Anchors())
    if (anchor->parent == parent && StateOf(anchor) != kTrackingStateStopped) AddToList(list, anchor);
}

void ForgetSessionAnchors(const VxArSession* session) {
  std::lock_guard lock(g_mutex);
  HandleLedger& ledger = EngineState::Get().ledger();
  for (const void* handle : ledger.OwnedBy(kFamilyAnchorList, session)) {
    CountHeldPastSession(kFamilyAnchorList, handle);
    auto* list = static_cast<VxArAnchorList*>(const_cast<void*>(handle));
    EndHandle(kFamilyAnchorList, list);
  }
  std::vector<VxArAnchor*> owned;
  for (VxArAnchor* anchor : Anchors())
    if (anchor->owner == session) owned.push_back(anchor);
  for (VxArAnchor* anchor : owned) {
    if (anchor->callerRefs > 0) CountHeldPastSession(kFamilyAnchor, anchor);
    std::erase(Anchors(), anchor);
    EndHandle(kFamilyAnchor, anchor);
  }
}

}  // namespace standin::trevane

extern "C" {

VxArStatus VxArSession_acquireNewAnchor(VxArSession* session, const VxArPose* pose, VxArAnchor** outAnchor) {
  VX_INJECTED("VxArSession_acquireNewAnchor");
  if (outAnchor == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outAnchor = nullptr;
  if (SessionArg(session) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  auto* livePose = Owned(kFamilyPose, const_cast<VxArPose*>(pose), session);
  if (livePose == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  std::lock_guard lock(g_mutex);
  *outAnchor = NewAnchor(session, livePose->raw, 1);
  return VXAR_SUCCESS;
}

void VxArSession_getAllAnchors(const VxArSession* session, VxArAnchorList* outList) {
  std::lock_guard lock(g_mutex);
  VxArAnchorList* list = ListArg(outList, session, Where::current());
  if (list == nullptr) return;
  for (VxArAnchor* anchor : Anchors())
    if (!anchor->detached && anchor->owner == session) AddToList(list, anchor);
}

void VxArAnchorList_create(const VxArSession* session, VxArAnchorList** outList) {
  if (outList == nullptr) return;
  *outList = CheckSessionArg(session) ? NewHandle<VxArAnchorList>(kFamilyAnchorList, session) : nullptr;
}

void VxArAnchorList_destroy(VxArAnchorList* list) {
  std::lock_guard lock(g_mutex);
  if (!IsLive(kFamilyAnchorList, list)) {
    DeleteHandle(kFamilyAnchorList, list);  // refused and counted, unless none
    return;
  }
  const std::vector<VxArAnchor*> items = std::move(list->items);
  DeleteHandle(kFamilyAnchorList, list);
  for (VxArAnchor* anchor : items)
    --anchor->listRefs;
  for (VxArAnchor* anchor : items)
    if (IsLive(kFamilyAnchor, anchor)) FreeIfUnused(anchor);  // an anchor may be listed twice
}

void VxArAnchorList_getSize(const VxArSession* session, const VxArAnchorList* list, int32_t* outSize) {
  std::lock_guard lock(g_mutex);
  if (outSize == nullptr) return;
  const VxArAnchorList* live = ListArg(list, session, Where::current());
  *outSize = live != nullptr ? static_cast<int32_t>(live->items.size()) : 0;
}

void VxArAnchorList_acquireItem(const VxArSession* session, const VxArAnchorList* list, int32_t index,
                                VxArAnchor** outAnchor) {
  std::lock_guard lock(g_mutex);
  if (outAnchor == nullptr) return;
  *outAnchor = nullptr;
  const VxArAnchorList* live = ListArg(list, session, Where::current());
  if (live == nullptr || index < 0 || index >= static_cast<int32_t>(live->items.size())) return;
  VxArAnchor* anchor = live->items[static_cast<std::size_t>(index)];
  ++anchor->callerRefs;
  *outAnchor = anchor;
}

void VxArAnchorList_addItem(const VxArSession* session, VxArAnchorList* list, VxArAnchor* anchor) {
  std::lock_guard lock(g_mutex);
  VxArAnchorList* live = ListArg(list, session, Where::current());
  if (live == nullptr || AnchorArg(anchor, session, Where::current()) == nullptr) return;
  AddToList(live, anchor);
}

void VxArAnchor_getPose(const VxArSession* session, const VxArAnchor* anchor, VxArPose* outPose) {
  std::lock_guard lock(g_mutex);
  const VxArAnchor* live = AnchorArg(anchor, session, Where::current());
  auto* pose = Owned(kFamilyPose, outPose, session);
  if (live != nullptr && pose != nullptr) pose->raw = live->pose;
}

void VxArAnchor_getTrackingState(const VxArSession* session, const VxArAnchor* anchor, int32_t* outState) {
  std::lock_guard trackables(TrackableMutex());  // the trackable lock comes first
  std::lock_guard lock(g_mutex);
  const VxArAnchor* live = AnchorArg(anchor, session, Where::current());
  if (outState == nullptr || live == nullptr) return;
  if (auto injected = EngineState::Get().TakeInjected("VxArAnchor_getTrackingState")) {
    *outState = *injected;  // a value the engine should never answer, for tests of its checks
    return;
  }
  *outState = StateOf(live);
}

void VxArAnchor_detach(VxArSession* session, VxArAnchor* anchor) {
  std::lock_guard lock(g_mutex);
  if (VxArAnchor* live = AnchorArg(anchor, session, Where::current())) live->detached = true;
}

void VxArAnchor_release(VxArAnchor* anchor) {
  std::lock_guard lock(g_mutex);
  if (!IsLive(kFamilyAnchor, anchor)) {
    DeleteHandle(kFamilyAnchor, anchor);  // refused and counted, unless none
    return;
  }
  if (anchor->callerRefs <= 0) {
    // Only anchor lists hold it: the caller gives back a reference it no longer has.
    EngineState::Get().ledger().Count(HandleLedger::Fault::DoubleRelease,
                                      "VxArAnchor_release: Anchor released more often than acquired");
    return;
  }
  --anchor->callerRefs;
  FreeIfUnused(anchor);
}

VxArStatus VxArSession_getSerializeAnchorsLimit(const VxArSession* session, int64_t* outLimit) {
  VX_INJECTED("VxArSession_getSerializeAnchorsLimit");
  if (SessionArg(session) == nullptr || outLimit == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outLimit = 1 << 16;
  return VXAR_SUCCESS;
}

VxArStatus VxArSession_serializeAnchors(VxArSession* session, const VxArAnchorList* anchors, int32_t,
                                        uint8_t* buffer, int64_t capacity, int64_t* outSize) {
  VX_INJECTED("VxArSession_serializeAnchors");
  std::lock_guard lock(g_mutex);
  if (SessionArg(session) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  const VxArAnchorList* list = ListArg(anchors, session, Where::current());
  if (list == nullptr || outSize == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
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
  std::lock_guard lock(g_mutex);
  if (SessionArg(session) == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  VxArAnchorList* list = ListArg(outAnchors, session, Where::current());
  if (list == nullptr || buffer == nullptr || size < 8 || std::memcmp(buffer, kMagic, 4) != 0)
    return VXAR_ERROR_INVALID_ARGUMENT;
  int32_t count = 0;
  std::memcpy(&count, buffer + 4, 4);
  if (count < 0 || size != 8 + static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(NDKPoseData)))
    return VXAR_ERROR_INVALID_ARGUMENT;
  for (int32_t i = 0; i < count; ++i) {
    NDKPoseData pose;
    std::memcpy(&pose, buffer + 8 + i * sizeof(NDKPoseData), sizeof pose);
    AddToList(list, NewAnchor(session, pose, 0));  // the list holds the new anchor's first reference
  }
  return VXAR_SUCCESS;
}

}  // extern "C"
