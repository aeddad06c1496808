// The kind-specific calls of the stand-in engine's augmented images (and their database), recognised objects,
// faces (pose, mesh, blend shapes), bodies (skeleton, connections, mask) and hands (box, gesture, skeleton).
// Every array a call hands out lies in the session's immutable scenario, so it stays valid as long as the
// trackable (or the face geometry / blend-shape object) it came from. Names are malloc'd copies the caller
// frees. All functions are thread-safe (the trackable lock).
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/Handles.h"
#include "standins/trevane/engine/TrackableStore.h"

using namespace platform::native;
using namespace standin::trevane;

// Answers kind-specific queries by resolving a trackable handle to the script that describes it in
// the session's scenario, then copying a value or lending a pointer into that script. Trackable
// calls hold the trackable lock while they resolve and read; Kind checks handle and type, and
// Image, Object, Face, Body and Hand pick the script by the trackable's index. Face geometry and
// blend shapes are handles of their own that share ownership of the scenario, so their getters
// need only the ledger's check. When a session goes, ForgetSessionFaceData ends those it still
// owns. A getter whose check fails mostly leaves its output untouched, so callers should
// initialise it.
struct VxArFaceGeometry {
  std::shared_ptr<const TrevaneScenario> scenario;
  const TrevaneScenario::FaceScript* face = nullptr;
};
// The face pointer points into the scenario, so the shared_ptr beside it is what keeps it valid;
// neither may be replaced without the other.
struct VxArFaceBlendShapes {
  std::shared_ptr<const TrevaneScenario> scenario;
  const TrevaneScenario::FaceScript* face = nullptr;
};

namespace {

// Returns from the function that uses it, so it belongs before any work: an injected result then
// leaves the outputs as they were.
#define VX_INJECTED(name) \
  if (auto injected = EngineState::Get().TakeInjected(name)) return *injected

// The caller's trackable of `type` (live and of the session), else nullptr.
const VxArTrackable* Kind(const VxArSession* session, const VxArTrackable* trackable, int32_t type,
                          const Where& where) {
  const VxArTrackable* t = TrackableArg(session, trackable, where);
  // A live trackable of another type gives nullptr without a fault being counted here; the calls
  // above treat it like a missing one.
  return t != nullptr && t->type == type ? t : nullptr;
}
// The default argument is evaluated where Image is called, so a fault text names the API function
// and not this helper. The same holds for the four helpers below and for WritePose.
const TrevaneScenario::ImageScript* Image(const VxArSession* session, const VxArTrackable* t,
                                          const Where& where = Where::current()) {
  t = Kind(session, t, kTrackableAugmentedImage, where);
  // The index is used without a range check: a trackable of this type must carry a valid position
  // in scenario->images. The other kinds rely on the same rule for their own lists.
  return t != nullptr ? &t->scenario->images[static_cast<size_t>(t->index)] : nullptr;
}
const TrevaneScenario::ObjectScript* Object(const VxArSession* session, const VxArTrackable* t,
                                            const Where& where = Where::current()) {
  t = Kind(session, t, kTrackableObject, where);
  // A recognisable object is turned away, as its data comes from RecognisedObject and its index
  // must not be used on scenario->objects.
  return t != nullptr && !t->recognisable ? &t->scenario->objects[static_cast<size_t>(t->index)] : nullptr;
}
const TrevaneScenario::FaceScript* Face(const VxArSession* session, const VxArTrackable* t,
                                        const Where& where = Where::current()) {
  t = Kind(session, t, kTrackableFace, where);
  return t != nullptr ? &t->scenario->faces[static_cast<size_t>(t->index)] : nullptr;
}
const TrevaneScenario::BodyScript* Body(const VxArSession* session, const VxArTrackable* t,
                                        const Where& where = Where::current()) {
  t = Kind(session, t, kTrackableBody, where);
  return t != nullptr ? &t->scenario->bodies[static_cast<size_t>(t->index)] : nullptr;
}
const TrevaneScenario::HandScript* Hand(const VxArSession* session, const VxArTrackable* t,
                                        const Where& where = Where::current()) {
  t = Kind(session, t, kTrackableHand, where);
  return t != nullptr ? &t->scenario->hands[static_cast<size_t>(t->index)] : nullptr;
}

// Builds a pose turned about the y axis alone; scripts give the angle in degrees, and a yaw of 0
// leaves the axes unturned.
Rigid YawPose(const Vec3& center, double yawDeg) {
  return {Quat::AxisAngle({0, 1, 0}, Radians(yawDeg)), center};
}
// The pose is an output but also a handle: a stale one, or one of another session, is counted as a
// fault and nothing is written. A null pose is ignored without a fault.
void WritePose(const VxArSession* session, VxArPose* outPose, const Rigid& pose,
               const Where& where = Where::current()) {
  if (auto* live = Owned(kFamilyPose, outPose, session, where)) live->raw = ToRaw(pose);
}
char* Copy(const std::string& text) {
  // One byte more than the text for the terminator: "cup" takes 4 bytes. It must come from malloc,
  // since callers release it with free; on failure they get nullptr.
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}
// Makes each output optional. Both arguments must give the same T, which is why double extents are
// cast to float before the call.
template <class T>
void Out(T* out, T value) {
  if (out != nullptr) *out = value;
}
// The API counts in int32_t, so a list must stay below 2^31 elements.
template <class V>
int32_t Size(const V& v) {
  return static_cast<int32_t>(v.size());
}

}  // namespace

extern "C" {

// ---- AugmentedImage, AugmentedImageDatabase, Object -----------------------------------------------

VxArStatus VxArAugmentedImageDatabase_deserialize(const VxArSession* session, const uint8_t* data,
                                                  int64_t length, VxArAugmentedImageDatabase** outDatabase) {
  // Comes before the output is cleared, so an injected status leaves *outDatabase as the caller
  // set it.
  VX_INJECTED("VxArAugmentedImageDatabase_deserialize");
  // The output is cleared right after this test, so the failures that follow leave null and not an
  // old pointer.
  if (outDatabase == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outDatabase = nullptr;
  if (!CheckSessionArg(session)) return VXAR_ERROR_INVALID_ARGUMENT;
  // Parsed in full before a handle exists, so input that cannot be read leaves nothing in the
  // ledger to release.
  auto entries = ReadImageDatabase(data, length);
  if (!entries) return VXAR_ERROR_INVALID_ARGUMENT;
  *outDatabase = NewHandle<VxArAugmentedImageDatabase>(kFamilyImageDatabase, session, std::move(*entries));
  return VXAR_SUCCESS;
}

void VxArAugmentedImageDatabase_destroy(VxArAugmentedImageDatabase* database) {
  // A null database is ignored; a second destroy finds the released entry and is counted instead
  // of freeing again.
  DeleteHandle(kFamilyImageDatabase, database);
}

void VxArAugmentedImage_acquireName(const VxArSession* session, const VxArTrackable* image, char** outName) {
  std::lock_guard lock(TrackableMutex());
  // Tested before the image, so a call without an output returns without checking its handles or
  // counting a fault.
  if (outName == nullptr) return;
  // An image that fails the check sets the name to null, unlike VxArObject_getName, which leaves
  // the caller's value alone.
  const auto* described = Image(session, image);
  *outName = described != nullptr ? Copy(described->name) : nullptr;
}

void VxArAugmentedImage_getCenterPose(const VxArSession* session, const VxArTrackable* image,
                                      VxArPose* outPose) {
  std::lock_guard lock(TrackableMutex());
  // Called with the lock held and before the image is resolved, so the lookup below sees whatever
  // it changes.
  RefreshWorld(session);
  if (const auto* described = Image(session, image))
    WritePose(session, outPose, YawPose(described->center, described->yawDeg));
}

void VxArAugmentedImage_getExtentX(const VxArSession* session, const VxArTrackable* image, float* outX) {
  std::lock_guard lock(TrackableMutex());
  // The script's double is narrowed to float; the extent is read as described and needs no pose
  // handle.
  if (const auto* described = Image(session, image)) Out(outX, static_cast<float>(described->extentX));
}

void VxArAugmentedImage_getExtentZ(const VxArSession* session, const VxArTrackable* image, float* outZ) {
  std::lock_guard lock(TrackableMutex());
  if (const auto* described = Image(session, image)) Out(outZ, static_cast<float>(described->extentZ));
}

void VxArAugmentedImage_getIndex(const VxArSession* session, const VxArTrackable* image, int32_t* outIndex) {
  std::lock_guard lock(TrackableMutex());
  RefreshWorld(session);
  // Kind has no default for its last argument, so the location is passed here and names this
  // function.
  if (const VxArTrackable* t = Kind(session, image, kTrackableAugmentedImage, Where::current()))
    Out(outIndex, t->databaseIndex);
}

// Tries the recognised object first and the scripted one second. If the object is recognisable but
// RecognisedObject returns false, Object refuses it as well and the pose stays as it was.
void VxArObject_getCenterPose(const VxArSession* session, const VxArTrackable* object, VxArPose* outPose) {
  std::lock_guard lock(TrackableMutex());
  RefreshWorld(session);
  Rigid pose;
  // Null is passed for the name and the index because this call needs only the pose; the two calls
  // below ask for their one value in the same way.
  if (const VxArTrackable* t = Kind(session, object, kTrackableObject, Where::current());
      t != nullptr && RecognisedObject(t, nullptr, nullptr, &pose)) {
    WritePose(session, outPose, pose);
    return;
  }
  if (const auto* described = Object(session, object))
    WritePose(session, outPose, YawPose(described->center, described->yawDeg));
}

// The name is replaced only when one is found, so a caller must set it to null first to tell that
// from failure.
void VxArObject_getName(const VxArSession* session, const VxArTrackable* object, char** inOutName) {
  std::lock_guard lock(TrackableMutex());
  if (inOutName == nullptr) return;
  std::string name;
  if (const VxArTrackable* t = Kind(session, object, kTrackableObject, Where::current());
      t != nullptr && RecognisedObject(t, &name, nullptr, nullptr)) {
    *inOutName = Copy(name);
    // Must leave here: going on could write a second copy over the first and leak it.
    return;
  }
  if (const auto* described = Object(session, object)) *inOutName = Copy(described->name);
}

void VxArObject_getObjectIndex(const VxArSession* session, const VxArTrackable* object, int32_t* outIndex) {
  std::lock_guard lock(TrackableMutex());
  // A holder for RecognisedObject to fill; the 0 is not reported unless that call succeeds.
  int32_t index = 0;
  if (const VxArTrackable* t = Kind(session, object, kTrackableObject, Where::current());
      t != nullptr && RecognisedObject(t, nullptr, &index, nullptr)) {
    Out(outIndex, index);
    return;
  }
  // This is the index field written in the script, not the trackable's own index, which is the
  // position in scenario->objects.
  if (const auto* described = Object(session, object)) Out(outIndex, described->index);
}

// ---- Face, FaceGeometry, FaceBlendShapes ----------------------------------------------------------

void VxArFace_getPose(const VxArSession* session, const VxArTrackable* face, VxArPose* outPose) {
  // Held until the pose is written; the ledger's lock is taken inside it by WritePose, so code
  // holding the ledger's lock must not ask for this one.
  std::lock_guard lock(TrackableMutex());
  if (const auto* described = Face(session, face))
    WritePose(session, outPose, YawPose(described->center, described->yawDeg));
}

void VxArFace_acquireGeometry(const VxArSession* session, const VxArTrackable* face,
                              VxArFaceGeometry** outGeometry) {
  std::lock_guard lock(TrackableMutex());
  if (outGeometry == nullptr) return;
  *outGeometry = nullptr;
  // The face is dereferenced only after Face has accepted it. The new handle copies the scenario's
  // shared_ptr, so its arrays outlive the trackable; on failure the output stays null.
  if (const auto* described = Face(session, face))
    *outGeometry = NewHandle<VxArFaceGeometry>(kFamilyFaceGeometry, session, face->scenario, described);
}

// Works as VxArFace_acquireGeometry does but gives a handle of its own family, so each of the two
// must be released by its own call.
void VxArFace_acquireBlendShapes(const VxArSession* session, const VxArTrackable* face,
                                 VxArFaceBlendShapes** outBlendShapes) {
  std::lock_guard lock(TrackableMutex());
  if (outBlendShapes == nullptr) return;
  *outBlendShapes = nullptr;
  if (const auto* described = Face(session, face))
    *outBlendShapes =
        NewHandle<VxArFaceBlendShapes>(kFamilyFaceBlendShapes, session, face->scenario, described);
}

// Reads the variable session of the function that uses it, so that parameter must keep its name.
// It expands in place, so a fault names the getter. The trackable lock is not needed: the handle
// holds its own share of a constant scenario.
#define VX_GEOMETRY(g) Owned(kFamilyFaceGeometry, const_cast<VxArFaceGeometry*>(g), session)

// Counts floats, not vertices: a list of 12 floats reports 12.
void VxArFaceGeometry_getVerticesSize(const VxArSession* session, const VxArFaceGeometry* geometry,
                                      int32_t* outFloatCount) {
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outFloatCount, Size(g->face->vertices));
}
// Despite its name this takes no reference: the array is lent and has no release of its own, so it
// must not be freed.
void VxArFaceGeometry_acquireVertices(const VxArSession* session, const VxArFaceGeometry* geometry,
                                      const float** outVertices) {
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outVertices, g->face->vertices.data());
}
void VxArFaceGeometry_getTexCoordSize(const VxArSession* session, const VxArFaceGeometry* geometry,
                                      int32_t* outFloatCount) {
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outFloatCount, Size(g->face->texCoords));
}
void VxArFaceGeometry_acquireTexCoord(const VxArSession* session, const VxArFaceGeometry* geometry,
                                      const float** outTexCoords) {
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outTexCoords, g->face->texCoords.data());
}
void VxArFaceGeometry_getTriangleCount(const VxArSession* session, const VxArFaceGeometry* geometry,
                                       int32_t* outCount) {
  // Three indices make a triangle: 12 indices give 4, and a remainder is dropped, so 7 give 2.
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outCount, Size(g->face->triangleIndices) / 3);
}
void VxArFaceGeometry_getTriangleIndicesSize(const VxArSession* session, const VxArFaceGeometry* geometry,
                                             int32_t* outCount) {
  // The full number of indices, 12 for 4 triangles; this is the length to use for the array from
  // acquireTriangleIndices.
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outCount, Size(g->face->triangleIndices));
}
void VxArFaceGeometry_acquireTriangleIndices(const VxArSession* session, const VxArFaceGeometry* geometry,
                                             const int32_t** outIndices) {
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outIndices, g->face->triangleIndices.data());
}
void VxArFaceGeometry_getTriangleLabelsSize(const VxArSession* session, const VxArFaceGeometry* geometry,
                                            int32_t* outCount) {
  // Taken from the label list itself and not from the triangle count, so it stays right for that
  // array even if the two differ.
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outCount, Size(g->face->triangleLabels));
}
void VxArFaceGeometry_acquireTriangleLabels(const VxArSession* session, const VxArFaceGeometry* geometry,
                                            const int32_t** outLabels) {
  if (const auto* g = VX_GEOMETRY(geometry)) Out(outLabels, g->face->triangleLabels.data());
}
void VxArFaceGeometry_release(VxArFaceGeometry* geometry) {
  // Drops the handle's share of the scenario. Pointers lent from it must not be used once the last
  // share is gone, and later getters on this handle are refused by the ledger.
  DeleteHandle(kFamilyFaceGeometry, geometry);
}

// Same pattern as VX_GEOMETRY with the blend-shape family, and again it needs a parameter called
// session.
#define VX_SHAPES(b) Owned(kFamilyFaceBlendShapes, const_cast<VxArFaceBlendShapes*>(b), session)

void VxArFaceBlendShapes_getCount(const VxArSession* session, const VxArFaceBlendShapes* blendShapes,
                                  int32_t* outCount) {
  // This count serves both arrays: no call gives the number of weights, so a script must hold one
  // weight per type, in the same order.
  if (const auto* b = VX_SHAPES(blendShapes)) Out(outCount, Size(b->face->blendShapeTypes));
}
void VxArFaceBlendShapes_acquireTypes(const VxArSession* session, const VxArFaceBlendShapes* blendShapes,
                                      const int32_t** outTypes) {
  if (const auto* b = VX_SHAPES(blendShapes)) Out(outTypes, b->face->blendShapeTypes.data());
}
void VxArFaceBlendShapes_acquireData(const VxArSession* session, const VxArFaceBlendShapes* blendShapes,
                                     const float** outWeights) {
  if (const auto* b = VX_SHAPES(blendShapes)) Out(outWeights, b->face->blendShapeWeights.data());
}
void VxArFaceBlendShapes_release(VxArFaceBlendShapes* blendShapes) {
  DeleteHandle(kFamilyFaceBlendShapes, blendShapes);
}

}  // extern "C"

namespace standin::trevane {

// Compares the session only as an owner address and does not check that it is live. The ledger's
// lock is not held between calls, which is needed because counting and ending each take it.
void ForgetSessionFaceData(const VxArSession* session) {
  HandleLedger& ledger = EngineState::Get().ledger();
  // The list is a copy, so ending handles inside the loop does not disturb the walk.
  for (const void* handle : ledger.OwnedBy(kFamilyFaceGeometry, session)) {
    CountHeldPastSession(kFamilyFaceGeometry, handle);
    // Marks the handle as ended by the engine, so a release the caller makes later counts as stale
    // and not as double. If the caller released it in the meantime, EndHandle does nothing and the
    // contents are not destroyed twice.
    EndHandle(kFamilyFaceGeometry, static_cast<VxArFaceGeometry*>(const_cast<void*>(handle)));
  }
  for (const void* handle : ledger.OwnedBy(kFamilyFaceBlendShapes, session)) {
    CountHeldPastSession(kFamilyFaceBlendShapes, handle);
    EndHandle(kFamilyFaceBlendShapes, static_cast<VxArFaceBlendShapes*>(const_cast<void*>(handle)));
  }
}

}  // namespace standin::trevane

extern "C" {

// ---- Body -----------------------------------------------------------------------------------------

#define VX_BODY_OF(session, body, ...)               \
  std::lock_guard lock(TrackableMutex());            \
  if (const auto* described = Body(session, body)) { \
    __VA_ARGS__;                                     \
  }

// VX_BODY_OF puts its statements straight into the function body, so the lock lasts to the end of
// the call and the macro can stand only once per function. Its last argument may use the name
// described, which exists only inside the macro.
void VxArBody_getBodyAction(const VxArSession* session, const VxArTrackable* body, int32_t* outAction) {
  VX_BODY_OF(session, body, Out(outAction, described->action))
}
void VxArBody_getCoordinateSystemType(const VxArSession* session, const VxArTrackable* body,
                                      int32_t* outType) {
  VX_BODY_OF(session, body, Out(outType, described->coordinateSystem))
}
void VxArBody_getMaskConfidence(const VxArSession* session, const VxArTrackable* body,
                                const float** outConfidence) {
  // An empty mask is reported as an explicit null, because data() of an empty vector may be any
  // pointer; the caller can then test for a missing mask.
  VX_BODY_OF(
      session, body,
      Out(outConfidence, described->maskConfidence.empty() ? nullptr : described->maskConfidence.data()))
}
void VxArBody_getMaskDepth(const VxArSession* session, const VxArTrackable* body, const int16_t** outDepth) {
  // Null for an empty mask, as with the confidence; the two lists are tested apart, so one can be
  // present without the other.
  VX_BODY_OF(session, body,
             Out(outDepth, described->maskDepth.empty() ? nullptr : described->maskDepth.data()))
}
void VxArBody_getSkeletonConfidence(const VxArSession* session, const VxArTrackable* body,
                                    const float** outConfidence) {
  // Holds one value per skeleton point, to be read up to the count from getSkeletonPointCount.
  VX_BODY_OF(session, body, Out(outConfidence, described->confidence.data()))
}
void VxArBody_getSkeletonConnection(const VxArSession* session, const VxArTrackable* body,
                                    const int32_t** outPairs) {
  VX_BODY_OF(session, body, Out(outPairs, described->connections.data()))
}
void VxArBody_getSkeletonConnectionSize(const VxArSession* session, const VxArTrackable* body,
                                        int32_t* outCount) {
  // Counts the integers and not the pairs: the connections {0, 1, 1, 2} give 4 for two links.
  VX_BODY_OF(session, body, Out(outCount, Size(described->connections)))
}
void VxArBody_getSkeletonPoint2D(const VxArSession* session, const VxArTrackable* body,
                                 const float** outXyz) {
  VX_BODY_OF(session, body, Out(outXyz, described->points2D.data()))
}
void VxArBody_getSkeletonPoint3D(const VxArSession* session, const VxArTrackable* body,
                                 const float** outXyz) {
  VX_BODY_OF(session, body, Out(outXyz, described->points3D.data()))
}
void VxArBody_getSkeletonPointCount(const VxArSession* session, const VxArTrackable* body,
                                    int32_t* outCount) {
  // Taken from the list of types, yet it is also the caller's bound for the confidences, flags and
  // points; a script must keep those lists in step or a reader runs past an end.
  VX_BODY_OF(session, body, Out(outCount, Size(described->skeletonTypes)))
}
void VxArBody_getSkeletonPointIsExist2D(const VxArSession* session, const VxArTrackable* body,
                                        const int32_t** outFlags) {
  // Flags are lent as they stand and the points are not filtered by them, so a caller has to test
  // the flag before using a point at the same place.
  VX_BODY_OF(session, body, Out(outFlags, described->exist2D.data()))
}
void VxArBody_getSkeletonPointIsExist3D(const VxArSession* session, const VxArTrackable* body,
                                        const int32_t** outFlags) {
  VX_BODY_OF(session, body, Out(outFlags, described->exist3D.data()))
}
void VxArBody_getSkeletonTypes(const VxArSession* session, const VxArTrackable* body,
                               const int32_t** outTypes) {
  VX_BODY_OF(session, body, Out(outTypes, described->skeletonTypes.data()))
}

// ---- Hand -----------------------------------------------------------------------------------------

#define VX_HAND(session, hand, ...)                  \
  std::lock_guard lock(TrackableMutex());            \
  if (const auto* described = Hand(session, hand)) { \
    __VA_ARGS__;                                     \
  }

// VX_HAND follows the pattern of VX_BODY_OF: lock for the whole call, resolve the hand, then run
// the given statement. A trackable that is no live hand of this session leaves the output as it
// was.
void VxArHand_getGestureAction(const VxArSession* session, const VxArTrackable* hand,
                               const int32_t** outActions) {
  VX_HAND(session, hand, Out(outActions, described->actions.data()))
}
void VxArHand_getGestureActionSize(const VxArSession* session, const VxArTrackable* hand, int32_t* outCount) {
  // The length of the list from getGestureAction; with 0 the pointer given there must not be read.
  VX_HAND(session, hand, Out(outCount, Size(described->actions)))
}
void VxArHand_getGestureCenter(const VxArSession* session, const VxArTrackable* hand, const float** outXyz) {
  // No call reports a length for the centre, box or orientation, so a script must fill them to the
  // size callers expect.
  VX_HAND(session, hand, Out(outXyz, described->center.data()))
}
void VxArHand_getGestureCoordinateSystem(const VxArSession* session, const VxArTrackable* hand,
                                         int32_t* outType) {
  // Kept apart from the skeleton's coordinate system: each applies to its own group of values, and
  // the two may differ.
  VX_HAND(session, hand, Out(outType, described->gestureCoordinateSystem))
}
void VxArHand_getGestureHandBox(const VxArSession* session, const VxArTrackable* hand,
                                const float** outTwoCorners) {
  VX_HAND(session, hand, Out(outTwoCorners, described->box.data()))
}
void VxArHand_getGestureOrientation(const VxArSession* session, const VxArTrackable* hand,
                                    const float** outXyzw) {
  VX_HAND(session, hand, Out(outXyzw, described->orientation.data()))
}
void VxArHand_getGestureType(const VxArSession* session, const VxArTrackable* hand, int32_t* outType) {
  VX_HAND(session, hand, Out(outType, described->gestureType))
}
void VxArHand_getHandSkeletonArray(const VxArSession* session, const VxArTrackable* hand,
                                   const float** outXyz) {
  // Must be long enough for the number of points from getHandSkeletonCount, which is not derived
  // from this list.
  VX_HAND(session, hand, Out(outXyz, described->skeleton.data()))
}
void VxArHand_getHandSkeletonConnection(const VxArSession* session, const VxArTrackable* hand,
                                        const int32_t** outPairs) {
  VX_HAND(session, hand, Out(outPairs, described->connections.data()))
}
void VxArHand_getHandSkeletonConnectionSize(const VxArSession* session, const VxArTrackable* hand,
                                            int32_t* outCount) {
  // As for bodies, two integers per link: three links are reported as 6.
  VX_HAND(session, hand, Out(outCount, Size(described->connections)))
}
void VxArHand_getHandSkeletonCount(const VxArSession* session, const VxArTrackable* hand, int32_t* outCount) {
  // Counts the types, which stand for one skeleton point each; it is not a number of floats.
  VX_HAND(session, hand, Out(outCount, Size(described->skeletonTypes)))
}
void VxArHand_getHandSkeletonType(const VxArSession* session, const VxArTrackable* hand,
                                  const int32_t** outTypes) {
  VX_HAND(session, hand, Out(outTypes, described->skeletonTypes.data()))
}
void VxArHand_getHandType(const VxArSession* session, const VxArTrackable* hand, int32_t* outType) {
  // Copied by value, so unlike the arrays it stays usable after the trackable is released.
  VX_HAND(session, hand, Out(outType, described->handType))
}
void VxArHand_getSkeletonCoordinateSystem(const VxArSession* session, const VxArTrackable* hand,
                                          int32_t* outType) {
  VX_HAND(session, hand, Out(outType, described->skeletonCoordinateSystem))
}

}  // extern "C"
