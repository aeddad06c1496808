// ARHand implementation: the hand queries through ARHandAdapter.
#include "sdk/ARHand.h"

#include <stdexcept>

#include "sdk/ARHandAdapter.h"
#include "sdk/AdapterConstants.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARSDK {

using OrvaneARInternal::AdapterConstants;
using OrvaneARInternal::ARHandAdapter;
using OrvaneARInternal::ValueLegalityChecker;

namespace {
// `method` is the name handed to the checker along with the value, so a rejected point type can be
// tied to the query that met it.
bool LegalPoint(int32_t type, const char* method) {
  return ValueLegalityChecker::CheckInt(method, type,
                                        AdapterConstants::Enum_HandSkeletonPointName_MinIntValue,
                                        AdapterConstants::Enum_HandSkeletonPointName_MaxIntValue);
}
}  // namespace

// Declares `session` and `adapter` in the calling method, so it must stand as its own statement,
// once per method. The locked `session` keeps the native session alive until that method returns.
// An empty argument expands to a plain return, which is how the void methods use it.
#define VX_WITH_HAND(fallback)                                   \
  auto session = m_ndkSession.lock();                            \
  if (!session || m_trackableHandle == nullptr) return fallback; \
  ARHandAdapter adapter(*session)

ARHand::HandType ARHand::GetHandType() const {
  VX_WITH_HAND(HandType::UNKNOWN);
  return adapter.GetHandType(m_trackableHandle);
}

int32_t ARHand::GetGestureType() const {
  VX_WITH_HAND(-1);
  return adapter.GetGestureType(m_trackableHandle);
}

ARCoordinateSystemType ARHand::GetGestureCoordinateSystemType() const {
  VX_WITH_HAND(ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_2D_IMAGE);
  return adapter.GetGestureCoordinateSystem(m_trackableHandle);
}

ARCoordinateSystemType ARHand::GetSkeletonCoordinateSystemType() const {
  VX_WITH_HAND(ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_CAMERA);
  return adapter.GetSkeletonCoordinateSystem(m_trackableHandle);
}

std::array<platform::engine::Vector3, 2> ARHand::GetHandBox() const {
  // The extra parentheses stop the preprocessor from splitting the argument at the comma inside
  // std::array<..., 2>.
  VX_WITH_HAND((std::array<platform::engine::Vector3, 2>{}));
  return adapter.GetGestureHandBox(m_trackableHandle);
}

platform::engine::Vector3 ARHand::GetGestureCenter() const {
  VX_WITH_HAND(platform::engine::Vector3(0, 0, 0));
  return adapter.GetGestureCenter(m_trackableHandle);
}

platform::engine::Vector4 ARHand::GetGestureOrientation() const {
  VX_WITH_HAND(platform::engine::Vector4(0, 0, 0, 0));
  return adapter.GetGestureOrientation(m_trackableHandle);
}

std::vector<int32_t> ARHand::GetGestureAction() const {
  VX_WITH_HAND(std::vector<int32_t>{});
  return adapter.GetGestureAction(m_trackableHandle);
}

int32_t ARHand::GetHandSkeletonCount() const {
  VX_WITH_HAND(0);
  return adapter.GetHandSkeletonCount(m_trackableHandle);
}

void ARHand::GetSkeletons(std::map<SkeletonPointName, SkeletonPointEntry>* skeletons) const {
  if (skeletons == nullptr) throw std::invalid_argument("skeletons");
  // Emptied before the session check, so a vanished session leaves an empty map rather than old
  // points.
  skeletons->clear();
  VX_WITH_HAND();
  const std::vector<int32_t> types = adapter.GetHandSkeletonType(m_trackableHandle);
  const std::vector<platform::engine::Vector3> points = adapter.GetHandSkeletonArray(m_trackableHandle);
  // Types and points are parallel arrays; the shorter one sets the limit, so 21 types with 20
  // points fill at most 20 entries. If a type repeats, the later point replaces the earlier one.
  for (size_t i = 0; i < types.size() && i < points.size(); ++i)
    if (LegalPoint(types[i], "GetSkeletons"))
      (*skeletons)[static_cast<SkeletonPointName>(types[i])] = SkeletonPointEntry{points[i]};
}

void ARHand::GetSkeletonConnection(std::vector<Connection>* connections) const {
  if (connections == nullptr) throw std::invalid_argument("connections");
  connections->clear();
  VX_WITH_HAND();
  const std::vector<int32_t> c = adapter.GetHandSkeletonConnection(m_trackableHandle);
  const std::vector<int32_t> t = adapter.GetHandSkeletonType(m_trackableHandle);
  // `c` is a flat list of index pairs into `t`, not of point names. With c = {0, 2} and t = {0, 1,
  // 13}, the pair picks types 0 and 13 and yields (Root, Index_1). A trailing unpaired index is
  // ignored.
  for (size_t k = 0; 2 * k + 1 < c.size(); ++k) {
    const int32_t a = c[2 * k], b = c[2 * k + 1];
    // Has to come before `t` is indexed; the negative test runs first because a negative index
    // cast to size_t would become a huge number.
    if (a < 0 || b < 0 || static_cast<size_t>(a) >= t.size() || static_cast<size_t>(b) >= t.size()) continue;
    const int32_t ta = t[static_cast<size_t>(a)], tb = t[static_cast<size_t>(b)];
    // Both ends must be legal names, otherwise the whole connection is dropped. Repeated pairs are
    // kept, in the engine's order.
    if (!LegalPoint(ta, "GetSkeletonConnection") || !LegalPoint(tb, "GetSkeletonConnection")) continue;
    connections->emplace_back(static_cast<SkeletonPointName>(ta), static_cast<SkeletonPointName>(tb));
  }
}

#undef VX_WITH_HAND

}  // namespace OrvaneARSDK
