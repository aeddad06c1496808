// ARFace implementation: face pose, geometry and blend shapes through the face adapters.
#include "sdk/ARFace.h"

#include <array>

#include "sdk/ARFaceAdapter.h"
#include "sdk/ARFaceBlendShapeAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

namespace {
// Reads a tracked face by locking the weak session, building a short-lived adapter on it and
// passing the trackable handle along. When the session is gone or the handle is null, the getters
// answer an identity pose, nullptr or an empty map without asking the engine. Native objects
// arrive already acquired: a geometry is handed to an ARFaceGeometry that releases it later, while
// blend shapes are copied into a map and released before the call ends. The name table is indexed
// by the numeric value of BlendShapeLocation, so its order must follow the enum.
constexpr std::array<const char*, 64> kBlendShapeNames = {
    "Animoji_Eye_Blink_Left",      "Animoji_Eye_Look_Down_Left",
    "Animoji_Eye_Look_In_Left",    "Animoji_Eye_Look_Out_Left",
    "Animoji_Eye_Look_Up_Left",    "Animoji_Eye_Squint_Left",
    "Animoji_Eye_Wide_Left",       "Animoji_Eye_Blink_Right",
    "Animoji_Eye_Look_Down_Right", "Animoji_Eye_Look_In_Right",
    "Animoji_Eye_Look_Out_Right",  "Animoji_Eye_Look_Up_Right",
    "Animoji_Eye_Squint_Right",    "Animoji_Eye_Wide_Right",
    "Animoji_Jaw_Forward",         "Animoji_Jaw_Left",
    "Animoji_Jaw_Right",           "Animoji_Jaw_Open",
    "Animoji_Mouth_Funnel",        "Animoji_Mouth_Pucker",
    "Animoji_Mouth_Left",          "Animoji_Mouth_Right",
    "Animoji_Mouth_Smile_Left",    "Animoji_Mouth_Smile_Right",
    "Animoji_Mouth_Frown_Left",    "Animoji_Mouth_Frown_Right",
    "Animoji_Mouth_Dimple_Left",   "Animoji_Mouth_Dimple_Right",
    "Animoji_Mouth_Stretch_Left",  "Animoji_Mouth_Stretch_Right",
    "Animoji_Mouth_Roll_Lower",    "Animoji_Mouth_Roll_Upper",
    "Animoji_Mouth_Shrug_Lower",   "Animoji_Mouth_Shrug_Upper",
    "Animoji_Mouth_Upper_Up",      "Animoji_Mouth_Lower_Down",
    "Animoji_Mouth_Lower_Out",     "Animoji_Brow_Down_Left",
    "Animoji_Brow_Down_Right",     "Animoji_Brow_Inner_Up",
    "Animoji_Brow_Outter_Up_Left", "Animoji_Brow_Outter_Up_Right",
    "Animoji_Cheek_Puff",          "Animoji_Cheek_Squint_Left",
    "Animoji_Cheek_Squint_Right",  "Animoji_Frown_Nose_Mouth_Up",
    "Animoji_Tongue_In",           "Animoji_Tongue_Out_Slight",
    "Animoji_Tongue_Left",         "Animoji_Tongue_Right",
    "Animoji_Tongue_Up",           "Animoji_Tongue_Down",
    "Animoji_Tongue_Left_Up",      "Animoji_Tongue_Left_Down",
    "Animoji_Tongue_Right_Up",     "Animoji_Tongue_Right_Down",
    "Animoji_Left_EyeBall_Left",   "Animoji_Left_EyeBall_Right",
    "Animoji_Left_EyeBall_Up",     "Animoji_Left_EyeBall_Down",
    "Animoji_Right_EyeBall_Left",  "Animoji_Right_EyeBall_Right",
    "Animoji_Right_EyeBall_Up",    "Animoji_Right_EyeBall_Down",
};
}  // namespace

std::string ARFace::BlendShapeName(BlendShapeLocation location) {
  const auto i = static_cast<int32_t>(location);
  // The index is checked at both ends because a cast can put any int32_t into the enum: 17 gives
  // "Animoji_Jaw_Open", while -1 and 64 (Animoji_BLENDSHAPE_LENGTH) give "".
  return i >= 0 && i < static_cast<int32_t>(kBlendShapeNames.size())
             ? kBlendShapeNames[static_cast<size_t>(i)]
             : "";
}

Pose ARFace::GetPose() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return Pose::identity();
  Pose pose = OrvaneARInternal::ARFaceAdapter(*session).GetPose(m_trackableHandle);
  // The adapter's conversion has already negated z, so this second negation restores it: an engine
  // z of 0.5 arrives as -0.5 and leaves as 0.5.
  pose.position.z = -pose.position.z;  // the face pose keeps the engine's z
  return pose;
}

std::unique_ptr<ARFaceGeometry> ARFace::GetFaceGeometry() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return nullptr;
  VxArFaceGeometry* geometry = OrvaneARInternal::ARFaceAdapter(*session).AcquireGeometry(m_trackableHandle);
  if (geometry == nullptr) return nullptr;
  // From here the new object owns the native reference, so it must not be released in this method
  // too.
  return std::make_unique<ARFaceGeometry>(geometry, m_ndkSession);
}

std::map<ARFace::BlendShapeLocation, float> ARFace::GetBlendShape() const {
  std::map<BlendShapeLocation, float> weights;
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return weights;
  VxArFaceBlendShapes* shapes =
      OrvaneARInternal::ARFaceAdapter(*session).AcquireBlendShapes(m_trackableHandle);
  if (shapes == nullptr) return weights;
  // Building the vector and the map can throw on allocation, and shapes is a bare pointer, so the
  // failing path has to release it as well before passing the exception on.
  try {
    // If the engine lists a type twice, the later weight replaces the earlier one.
    for (const auto& [type, weight] :
         OrvaneARInternal::ARFaceBlendShapeAdapter(*session).GetBlendShapeData(shapes))
      weights[static_cast<BlendShapeLocation>(type)] = weight;
  } catch (...) {
    OrvaneARInternal::ARFaceBlendShapeAdapter::Release(shapes);
    throw;
  }
  OrvaneARInternal::ARFaceBlendShapeAdapter::Release(shapes);
  return weights;
}

std::map<std::string, float> ARFace::GetBlendShapeWithBlendName() const {
  std::map<std::string, float> named;
  // Names are looked up on top of GetBlendShape, so its filtering applies here and its empty map
  // gives an empty result.
  for (const auto& [location, weight] : GetBlendShape())
    named[BlendShapeName(location)] = weight;
  return named;
}

}  // namespace OrvaneARSDK
