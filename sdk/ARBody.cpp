// ARBody implementation: the body queries through ARBodyAdapter.
#include "sdk/ARBody.h"

#include <stdexcept>

#include "sdk/ARBodyAdapter.h"
#include "sdk/AdapterConstants.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARSDK {

using OrvaneARInternal::AdapterConstants;
using OrvaneARInternal::ARBodyAdapter;
using OrvaneARInternal::ValueLegalityChecker;

namespace {
// Tells whether a raw engine value may be cast to SkeletonPointName; `method` names the caller to
// the checker.
bool LegalPoint(int32_t type, const char* method) {
  return ValueLegalityChecker::CheckInt(method, type,
                                        AdapterConstants::Enum_BodySkeletonPointName_MinIntValue,
                                        AdapterConstants::Enum_BodySkeletonPointName_MaxIntValue);
}
}  // namespace

int32_t ARBody::GetSkeletonPointCount() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return 0;
  return ARBodyAdapter(*session).GetSkeletonPointCount(m_trackableHandle);
}

void ARBody::GetSkeletons(std::map<SkeletonPointName, SkeletonPointEntry>* skeletons) const {
  if (skeletons == nullptr) throw std::invalid_argument("skeletons");
  // Cleared before the session check, so a lost session leaves an empty map and not the points of
  // an earlier call.
  skeletons->clear();
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return;
  ARBodyAdapter adapter(*session);
  // The six arrays are parallel: index i describes the same point in each. Each adapter call asks
  // the engine for the count anew, which is why their lengths can differ.
  const std::vector<bool> exist2D = adapter.GetSkeletonPointIsExist2D(m_trackableHandle);
  const std::vector<platform::engine::Vector3> points2D = adapter.GetSkeletonPoint2D(m_trackableHandle);
  const std::vector<bool> exist3D = adapter.GetSkeletonPointIsExist3D(m_trackableHandle);
  const std::vector<platform::engine::Vector3> points3D = adapter.GetSkeletonPoint3D(m_trackableHandle);
  const std::vector<int32_t> types = adapter.GetSkeletonTypes(m_trackableHandle);
  const std::vector<float> confidence = adapter.GetSkeletonConfidence(m_trackableHandle);
  const int32_t count = adapter.GetSkeletonPointCount(m_trackableHandle);
  for (int32_t k = 0; k < count; ++k) {
    const auto i = static_cast<size_t>(k);
    // Arrays are read with one count; a shorter one (the count changed between calls) ends the read.
    if (i >= exist2D.size() || i >= points2D.size() || i >= exist3D.size() || i >= points3D.size() ||
        i >= types.size() || i >= confidence.size())
      break;
    SkeletonPointEntry entry;
    entry.Is2DValid = exist2D[i];
    // The adapter delivers 2D points as triples; the third value is dropped here to keep z at 0.
    entry.Coordinate2D = platform::engine::Vector3(points2D[i].x, points2D[i].y, 0);
    entry.Is3DValid = exist3D[i];
    entry.Coordinate3D = points3D[i];
    entry.Confidence = confidence[i];
    // The map key is the point's type, not its index i. If two points report the same type, the
    // later one overwrites the earlier.
    if (LegalPoint(types[i], "GetSkeletons")) (*skeletons)[static_cast<SkeletonPointName>(types[i])] = entry;
  }
}

void ARBody::GetSkeletonConnection(std::vector<Connection>* connections) const {
  if (connections == nullptr) throw std::invalid_argument("connections");
  connections->clear();
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return;
  ARBodyAdapter adapter(*session);
  // A flat list in which each two values form one connection. The values are indices into the type
  // array, not point names, so they are translated through t. With c = {0, 1, 1, 2} and t = {1, 0,
  // 2} the result is (Neck, Head_Top) and (Head_Top, Right_Shoulder).
  const std::vector<int32_t> c = adapter.GetSkeletonConnection(m_trackableHandle);
  const std::vector<int32_t> t = adapter.GetSkeletonTypes(m_trackableHandle);
  // An odd value at the end has no partner and is ignored: 5 values give 2 pairs.
  for (size_t k = 0; 2 * k + 1 < c.size(); ++k) {
    const int32_t a = c[2 * k], b = c[2 * k + 1];
    // Indices are checked before they are used on t, since the type array may be shorter than the
    // connections expect.
    if (a < 0 || b < 0 || static_cast<size_t>(a) >= t.size() || static_cast<size_t>(b) >= t.size()) continue;
    const int32_t ta = t[static_cast<size_t>(a)], tb = t[static_cast<size_t>(b)];
    if (!LegalPoint(ta, "GetSkeletonConnection") || !LegalPoint(tb, "GetSkeletonConnection")) continue;
    connections->emplace_back(static_cast<SkeletonPointName>(ta), static_cast<SkeletonPointName>(tb));
  }
}

// Ordered by the engine's point index, including points GetSkeletons skips for an illegal type, so
// a position here is not a SkeletonPointName.
std::vector<float> ARBody::GetSkeletonConfidence() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return {};
  return ARBodyAdapter(*session).GetSkeletonConfidence(m_trackableHandle);
}

int32_t ARBody::GetBodyAction() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return 0;
  return ARBodyAdapter(*session).GetBodyAction(m_trackableHandle);
}

// Returns the engine's own buffer without copying. The session lock ends on return, so the pointer
// keeps nothing alive and must not be freed by the caller.
const float* ARBody::GetMaskConfidence() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return nullptr;
  return ARBodyAdapter(*session).GetMaskConfidence(m_trackableHandle);
}

const int16_t* ARBody::GetMaskDepth() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return nullptr;
  return ARBodyAdapter(*session).GetMaskDepth(m_trackableHandle);
}

ARCoordinateSystemType ARBody::GetCoordinateSystemType() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr)
    return ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_2D_IMAGE;
  return ARBodyAdapter(*session).GetCoordinateSystemType(m_trackableHandle);
}

}  // namespace OrvaneARSDK
