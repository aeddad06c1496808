// ARFaceBlendShapeAdapter implementation.
#include "sdk/ARFaceBlendShapeAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARDebug.h"
#include "sdk/AdapterConstants.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

// Turns a native blend-shape object into (type, weight) pairs. The count is read and checked
// first, then the parallel type and weight arrays are acquired, copied and joined by index. The
// caller keeps ownership of the native object and hands it to Release afterwards.
std::vector<std::pair<int32_t, float>> ARFaceBlendShapeAdapter::GetBlendShapeData(
    const VxArFaceBlendShapes* shapes) {
  const auto& api = TrevaneBindings::Get();
  int32_t count = 0;
  api.VxArFaceBlendShapes_getCount(m_ndkSession.SessionHandle(), shapes, &count);
  constexpr int32_t kMax = AdapterConstants::Enum_FaceBlendShapeLocation_MaxIntValue;
  // This has to come before the count sizes the copies below. A count equal to kMax is still
  // legal, although the largest legal type is kMax - 1.
  if (count < 0 || count > kMax) {
    OrvaneARSDK::ARDebug::LogWarning(
        "VxArFaceBlendShapes_getCount return value:{0}, while the legal max value is {1}", count, kMax);
    return {};
  }
  const int32_t* types = nullptr;
  const float* weights = nullptr;
  api.VxArFaceBlendShapes_acquireTypes(m_ndkSession.SessionHandle(), shapes, &types);
  api.VxArFaceBlendShapes_acquireData(m_ndkSession.SessionHandle(), shapes, &weights);
  const auto t = MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(types, count);
  const auto w = MarshalingHelper::GetArrayOfUnmanagedArrayElement<float>(weights, count);
  std::vector<std::pair<int32_t, float>> out;
  // The shorter copy bounds the loop. An illegal type drops its weight with it, so the remaining
  // pairs stay matched.
  for (size_t i = 0; i < t.size() && i < w.size(); ++i)
    if (ValueLegalityChecker::CheckInt("GetBlendShapeData", t[i],
                                       AdapterConstants::Enum_FaceBlendShapeLocation_MinIntValue, kMax - 1))
      out.emplace_back(t[i], w[i]);
  return out;
}

// Static, so a caller can release in a catch block without building an adapter.
void ARFaceBlendShapeAdapter::Release(VxArFaceBlendShapes* shapes) {
  TrevaneBindings::Get().VxArFaceBlendShapes_release(shapes);
}

}  // namespace OrvaneARInternal
