#include "sdk/samples/scenes/BodyMaskHelper.h"

#include <string>

#include "platform/render/Shader.h"
#include "sdk/ARDebug.h"

namespace Common {

using platform::render::Shader;
using platform::render::Texture2D;
using platform::render::TextureFormat;

void BodyMaskHelper::Publish(const float* mask, std::size_t length, int32_t maskWidth, int32_t maskHeight) {
  UseMask = 1;
  bodyMaskPtr = mask;
  bodyMaskLength = length;
  width = maskWidth;
  height = maskHeight;
}

void BodyMaskHelper::ResetStatics() {
  UseMask = 0;
  bodyMaskPtr = nullptr;
  bodyMaskLength = 0;
  width = 0;
  height = 0;
}

void BodyMaskHelper::Start() {
  m_texture = std::make_shared<Texture2D>(width, height, TextureFormat::RFloat, false);
}

void BodyMaskHelper::LateUpdate() {
  // The size copied is the mask's own, and it must fit the buffer it comes from: a mask bigger than its
  // buffer (or none) is not read at all.
  const int64_t cells = static_cast<int64_t>(width) * static_cast<int64_t>(height);
  const bool usable = UseMask > 0 && bodyMaskPtr != nullptr && width > 0 && height > 0 &&
                      static_cast<uint64_t>(cells) <= bodyMaskLength;
  if (UseMask > 0 && !usable && !m_loggedBadMask) {
    m_loggedBadMask = true;
    OrvaneARSDK::ARDebug::LogWarning(
        "body mask of {0} x {1} does not fit its buffer of {2} values, not shown", width, height,
        bodyMaskLength);
  }
  Shader::SetGlobalFloat("_UseBodyMask", usable ? static_cast<float>(UseMask) : 0.0f);
  if (usable) {
    if (!m_texture) m_texture = std::make_shared<Texture2D>(width, height, TextureFormat::RFloat, false);
    m_texture->Resize(width, height, TextureFormat::RFloat, false);
    m_texture->LoadRawTextureData(reinterpret_cast<const uint8_t*>(bodyMaskPtr),
                                  static_cast<std::size_t>(cells) * sizeof(float));
    m_texture->Apply();
    Shader::SetGlobalTexture("_BodyMaskTex", m_texture);
  }
  UseMask = 0;
}

}  // namespace Common
