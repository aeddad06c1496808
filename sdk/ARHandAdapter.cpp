// ARHandAdapter implementation.
#include "sdk/ARHandAdapter.h"

#include <climits>

#include "platform/native/TrevaneBindings.h"
#include "sdk/AdapterConstants.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARInternal {

using OrvaneARSDK::ARCoordinateSystemType;
using OrvaneARSDK::ARHand;
using platform::engine::Vector3;
using platform::native::TrevaneBindings;

namespace {
// Reads hand data from the native API for one session and turns it into checked enums, engine
// vectors and lists that the caller owns. The getters preset a local, pass its address to a native
// call, then range-check the number or copy the array behind the returned pointer. The skeleton
// type and point getters build on the count getter, and the point getter also asks for the
// coordinate system to choose the sign of z. CheckedSystem serves both coordinate-system getters:
// a number that fails the check becomes the caller's fallback, so the cast is reached only by
// accepted numbers.
ARCoordinateSystemType CheckedSystem(const char* method, int32_t type, ARCoordinateSystemType fallback) {
  if (!ValueLegalityChecker::CheckInt(method, type, AdapterConstants::Enum_CoordSystem_MinIntValue,
                                      AdapterConstants::Enum_CoordSystem_MaxIntValue))
    return fallback;
  return static_cast<ARCoordinateSystemType>(type);
}
}  // namespace

ARHand::HandType ARHandAdapter::GetHandType(const VxArTrackable* hand) {
  int32_t type = -1;
  TrevaneBindings::Get().VxArHand_getHandType(m_ndkSession.SessionHandle(), hand, &type);
  // The cast below is reached only when the check accepts the number; a rejected one comes back as
  // UNKNOWN.
  if (!ValueLegalityChecker::CheckInt("getHandType", type, AdapterConstants::Enum_HandType_MinIntValue,
                                      AdapterConstants::Enum_HandType_MaxIntValue))
    return ARHand::HandType::UNKNOWN;
  return static_cast<ARHand::HandType>(type);
}

int32_t ARHandAdapter::GetGestureType(const VxArTrackable* hand) {
  int32_t type = -1;
  TrevaneBindings::Get().VxArHand_getGestureType(m_ndkSession.SessionHandle(), hand, &type);
  // The lower bound is -1, the same as the preset, so a value the native call leaves alone is not
  // treated as illegal. A rejected value such as -5 also comes back as -1, which leaves callers
  // one number to test.
  return ValueLegalityChecker::CheckInt("getGestureType", type, -1, INT_MAX) ? type : -1;
}

ARCoordinateSystemType ARHandAdapter::GetGestureCoordinateSystem(const VxArTrackable* hand) {
  int32_t type = -1;
  TrevaneBindings::Get().VxArHand_getGestureCoordinateSystem(m_ndkSession.SessionHandle(), hand, &type);
  return CheckedSystem("getGestureCoordinateSystem", type,
                       ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_2D_IMAGE);
}

ARCoordinateSystemType ARHandAdapter::GetSkeletonCoordinateSystem(const VxArTrackable* hand) {
  int32_t type = -1;
  TrevaneBindings::Get().VxArHand_getSkeletonCoordinateSystem(m_ndkSession.SessionHandle(), hand, &type);
  // The fallback matters beyond this method: GetHandSkeletonArray takes a rejected value as camera
  // coordinates and then leaves z unchanged.
  return CheckedSystem("getSkeletonCoordinateSystem", type,
                       ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_CAMERA);
}

std::array<Vector3, 2> ARHandAdapter::GetGestureHandBox(const VxArTrackable* hand) {
  const float* box = nullptr;
  TrevaneBindings::Get().VxArHand_getGestureHandBox(m_ndkSession.SessionHandle(), hand, &box);
  const auto v = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(box, 6);
  // Guards the indexing below: a copy shorter than six floats gives two value-initialised vectors.
  if (v.size() < 6) return {};
  // The six floats are two points in a row, with z negated to change handedness: 1, 2, 3, 4, 5, 6
  // becomes (1, 2, -3) and (4, 5, -6).
  return {Vector3(v[0], v[1], -v[2]), Vector3(v[3], v[4], -v[5])};
}

Vector3 ARHandAdapter::GetGestureCenter(const VxArTrackable* hand) {
  const float* center = nullptr;
  TrevaneBindings::Get().VxArHand_getGestureCenter(m_ndkSession.SessionHandle(), hand, &center);
  const auto v = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(center, 3);
  // A copy shorter than three floats gives the zero vector, so no missing element is read.
  return v.size() < 3 ? Vector3(0, 0, 0) : Vector3(v[0], v[1], v[2]);
}

platform::engine::Vector4 ARHandAdapter::GetGestureOrientation(const VxArTrackable* hand) {
  const float* orientation = nullptr;
  TrevaneBindings::Get().VxArHand_getGestureOrientation(m_ndkSession.SessionHandle(), hand, &orientation);
  const auto v = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(orientation, 4);
  return v.size() < 4 ? platform::engine::Vector4(0, 0, 0, 0)
                      : platform::engine::Vector4(v[0], v[1], v[2], v[3]);
}

std::vector<int32_t> ARHandAdapter::GetGestureAction(const VxArTrackable* hand) {
  const auto& api = TrevaneBindings::Get();
  int32_t size = 0;
  api.VxArHand_getGestureActionSize(m_ndkSession.SessionHandle(), hand, &size);
  // The size has to be read and accepted first, because the data call returns a bare pointer
  // without a length.
  if (!ValueLegalityChecker::CheckInt("getGestureActionSize", size, 0, INT_MAX)) return {};
  const int32_t* actions = nullptr;
  api.VxArHand_getGestureAction(m_ndkSession.SessionHandle(), hand, &actions);
  return MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(actions, size);
}

int32_t ARHandAdapter::GetHandSkeletonCount(const VxArTrackable* hand) {
  int32_t count = 0;
  TrevaneBindings::Get().VxArHand_getHandSkeletonCount(m_ndkSession.SessionHandle(), hand, &count);
  // A negative count becomes 0, so the skeleton getters can use the result as a length without
  // checking it again.
  return ValueLegalityChecker::CheckInt("getHandSkeletonCount", count, 0, INT_MAX) ? count : 0;
}

std::vector<int32_t> ARHandAdapter::GetHandSkeletonType(const VxArTrackable* hand) {
  const int32_t count = GetHandSkeletonCount(hand);
  const int32_t* types = nullptr;
  TrevaneBindings::Get().VxArHand_getHandSkeletonType(m_ndkSession.SessionHandle(), hand, &types);
  return MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(types, count);
}

std::vector<Vector3> ARHandAdapter::GetHandSkeletonArray(const VxArTrackable* hand) {
  const int32_t count = GetHandSkeletonCount(hand);
  // Camera coordinates keep their z; points in another system are mirrored by negating it.
  const bool camera =
      GetSkeletonCoordinateSystem(hand) == ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_CAMERA;
  const float* points = nullptr;
  TrevaneBindings::Get().VxArHand_getHandSkeletonArray(m_ndkSession.SessionHandle(), hand, &points);
  // Each point takes three floats, so the length is three times the joint count.
  const auto raw = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(points, 3 * count);
  std::vector<Vector3> out;
  // The test on i + 2 drops an incomplete last point: 7 floats give two points, as i = 6 fails
  // with 8 < 7. A raw (1, 2, 3) stays as it is in camera coordinates and becomes (1, 2, -3)
  // otherwise.
  for (size_t i = 0; i + 2 < raw.size(); i += 3)
    out.emplace_back(raw[i], raw[i + 1], camera ? raw[i + 2] : -raw[i + 2]);
  return out;
}

std::vector<int32_t> ARHandAdapter::GetHandSkeletonConnection(const VxArTrackable* hand) {
  const auto& api = TrevaneBindings::Get();
  int32_t size = 0;
  api.VxArHand_getHandSkeletonConnectionSize(m_ndkSession.SessionHandle(), hand, &size);
  if (!ValueLegalityChecker::CheckInt("getHandSkeletonConnectionSize", size, 0, INT_MAX)) return {};
  const int32_t* pairs = nullptr;
  api.VxArHand_getHandSkeletonConnection(m_ndkSession.SessionHandle(), hand, &pairs);
  // The size counts single integers, not pairs, so it is passed on without doubling.
  return MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(pairs, size);
}

}  // namespace OrvaneARInternal
