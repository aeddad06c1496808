// ARBodyAdapter implementation.
#include "sdk/ARBodyAdapter.h"

#include <climits>

#include "platform/native/TrevaneBindings.h"
#include "sdk/AdapterConstants.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARInternal {

using OrvaneARSDK::ARCoordinateSystemType;
using platform::engine::Vector3;
using platform::native::TrevaneBindings;

namespace {
// Groups a flat x, y, z array into vectors, negating z when mirrorZ is set: {1, 2, 3} becomes (1,
// 2, -3). Mirroring one axis switches between right-handed and left-handed coordinates.
std::vector<Vector3> Triples(const float* data, int32_t count, bool mirrorZ) {
  const std::vector<float> raw = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(data, 3 * count);
  std::vector<Vector3> out;
  out.reserve(static_cast<size_t>(count));
  // The bound needs a whole triple, so leftover values are ignored: 7 floats give 2 vectors. An
  // empty array gives none.
  for (size_t i = 0; i + 2 < raw.size(); i += 3)
    out.emplace_back(raw[i], raw[i + 1], mirrorZ ? -raw[i + 2] : raw[i + 2]);
  return out;
}
}  // namespace

int32_t ARBodyAdapter::GetSkeletonPointCount(const VxArTrackable* body) {
  int32_t count = 0;
  TrevaneBindings::Get().VxArBody_getSkeletonPointCount(m_ndkSession.SessionHandle(), body, &count);
  // The upper bound is INT_MAX, so only a negative count fails; -1 becomes 0. The array readers
  // below rely on this for their element counts.
  return ValueLegalityChecker::CheckInt("GetSkeletonPointCount", count, 0, INT_MAX) ? count : 0;
}

// The engine lends a pointer to its own array and gives no length with it, so the count is fetched
// separately first. The values are then returned in a vector. The other per-point readers follow
// the same pattern.
std::vector<int32_t> ARBodyAdapter::GetSkeletonTypes(const VxArTrackable* body) {
  const int32_t count = GetSkeletonPointCount(body);
  const int32_t* types = nullptr;
  TrevaneBindings::Get().VxArBody_getSkeletonTypes(m_ndkSession.SessionHandle(), body, &types);
  return MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(types, count);
}

// Only exactly 1 counts as present; 0, 2 or -1 all give false.
std::vector<bool> ARBodyAdapter::Flags(const int32_t* flags, int32_t count) {
  std::vector<bool> out;
  for (int32_t flag : MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(flags, count))
    out.push_back(flag == 1);
  return out;
}

std::vector<bool> ARBodyAdapter::GetSkeletonPointIsExist2D(const VxArTrackable* body) {
  const int32_t count = GetSkeletonPointCount(body);
  const int32_t* flags = nullptr;
  TrevaneBindings::Get().VxArBody_getSkeletonPointIsExist2D(m_ndkSession.SessionHandle(), body, &flags);
  return Flags(flags, count);
}

std::vector<bool> ARBodyAdapter::GetSkeletonPointIsExist3D(const VxArTrackable* body) {
  const int32_t count = GetSkeletonPointCount(body);
  const int32_t* flags = nullptr;
  TrevaneBindings::Get().VxArBody_getSkeletonPointIsExist3D(m_ndkSession.SessionHandle(), body, &flags);
  return Flags(flags, count);
}

// z is passed on as the engine gives it, with no mirroring; ARBody replaces it with 0.
std::vector<Vector3> ARBodyAdapter::GetSkeletonPoint2D(const VxArTrackable* body) {
  const int32_t count = GetSkeletonPointCount(body);
  const float* points = nullptr;
  TrevaneBindings::Get().VxArBody_getSkeletonPoint2D(m_ndkSession.SessionHandle(), body, &points);
  return Triples(points, count, false);
}

std::vector<Vector3> ARBodyAdapter::GetSkeletonPoint3D(const VxArTrackable* body) {
  const int32_t count = GetSkeletonPointCount(body);
  // Camera-space points keep their z; every other coordinate system has it negated. That includes
  // the 2D_IMAGE fallback GetCoordinateSystemType returns for an illegal value. The type is asked
  // for on each call, so the sign follows the system the engine reports at that time.
  const bool camera =
      GetCoordinateSystemType(body) == ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_CAMERA;
  const float* points = nullptr;
  TrevaneBindings::Get().VxArBody_getSkeletonPoint3D(m_ndkSession.SessionHandle(), body, &points);
  return Triples(points, count, !camera);
}

std::vector<float> ARBodyAdapter::GetSkeletonConfidence(const VxArTrackable* body) {
  const int32_t count = GetSkeletonPointCount(body);
  const float* confidence = nullptr;
  TrevaneBindings::Get().VxArBody_getSkeletonConfidence(m_ndkSession.SessionHandle(), body, &confidence);
  return MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(confidence, count);
}

std::vector<int32_t> ARBodyAdapter::GetSkeletonConnection(const VxArTrackable* body) {
  const auto& api = TrevaneBindings::Get();
  int32_t size = 0;
  // Connections have their own size, unrelated to the point count. It is used as the number of
  // int32 values and not of pairs, so a size of 4 describes two connections.
  api.VxArBody_getSkeletonConnectionSize(m_ndkSession.SessionHandle(), body, &size);
  // A negative size returns early, before the array is asked for.
  if (!ValueLegalityChecker::CheckInt("GetSkeletonConnectionSize", size, 0, INT_MAX)) return {};
  const int32_t* pairs = nullptr;
  api.VxArBody_getSkeletonConnection(m_ndkSession.SessionHandle(), body, &pairs);
  return MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(pairs, size);
}

// No range check is made, so callers must expect codes they do not know; 0 is returned if the
// engine writes nothing.
int32_t ARBodyAdapter::GetBodyAction(const VxArTrackable* body) {
  int32_t action = 0;
  TrevaneBindings::Get().VxArBody_getBodyAction(m_ndkSession.SessionHandle(), body, &action);
  return action;
}

// Stays null when the engine provides no mask. No size is returned with the buffer, so the reader
// has to take it from the camera texture's dimensions.
const float* ARBodyAdapter::GetMaskConfidence(const VxArTrackable* body) {
  const float* mask = nullptr;
  TrevaneBindings::Get().VxArBody_getMaskConfidence(m_ndkSession.SessionHandle(), body, &mask);
  return mask;
}

const int16_t* ARBodyAdapter::GetMaskDepth(const VxArTrackable* body) {
  const int16_t* mask = nullptr;
  TrevaneBindings::Get().VxArBody_getMaskDepth(m_ndkSession.SessionHandle(), body, &mask);
  return mask;
}

ARCoordinateSystemType ARBodyAdapter::GetCoordinateSystemType(const VxArTrackable* body) {
  int32_t type = -1;
  TrevaneBindings::Get().VxArBody_getCoordinateSystemType(m_ndkSession.SessionHandle(), body, &type);
  // Checked before the cast so that callers only receive values inside the enum's range.
  if (!ValueLegalityChecker::CheckInt("GetCoordinateSystemType", type,
                                      AdapterConstants::Enum_CoordSystem_MinIntValue,
                                      AdapterConstants::Enum_CoordSystem_MaxIntValue))
    return ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_2D_IMAGE;
  return static_cast<ARCoordinateSystemType>(type);
}

}  // namespace OrvaneARInternal
