// BodyMaskHelper: hands the body mask that a 3D skeleton view published this frame to the shaders, as the
// global float "_UseBodyMask" (1 in such a frame, else 0) and the global one-channel float texture
// "_BodyMaskTex" of the published size (the camera texture's). The publication is used once and then
// cleared, so a frame without a 3D body view shows no mask. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Texture2D.h"

namespace Common {

class BodyMaskHelper : public platform::engine::Component {
 public:
  // This frame's publication: UseMask > 0 says there is one; the mask is width x height confidences (floats)
  // at bodyMaskPtr (the engine's buffer, valid during the frame).
  static inline int32_t UseMask = 0;
  static inline const float* bodyMaskPtr = nullptr;
  static inline int32_t width = 0;
  static inline int32_t height = 0;

  // Publishes a mask for this frame (a skeleton view calls it).
  static void Publish(const float* mask, int32_t maskWidth, int32_t maskHeight);
  // Back to no publication (a new app run, as each test is).
  static void ResetStatics();

  void Start() override;
  // After all per-frame updates, so the skeleton views of this frame have published and the engine's buffer
  // is still the frame's.
  void LateUpdate() override;

  const std::shared_ptr<platform::render::Texture2D>& texture() const { return m_texture; }

 private:
  std::shared_ptr<platform::render::Texture2D> m_texture;
};

}  // namespace Common
