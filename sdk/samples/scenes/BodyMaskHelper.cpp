#include "sdk/samples/scenes/BodyMaskHelper.h"

#include <cstddef>

#include "platform/render/Shader.h"

namespace Common {

using platform::render::Shader;
using platform::render::Texture2D;
using platform::render::TextureFormat;

void BodyMaskHelper::Publish(const float* mask, int32_t maskWidth, int32_t maskHeight) {
  UseMask = 1;
  bodyMaskPtr = mask;
  width = maskWidth;
  height = maskHeight;
}

void BodyMaskHelper::ResetStatics() {
  UseMask = 0;
  bodyMaskPtr = nullptr;
  width = 0;
  height = 0;
}

void BodyMaskHelper::Start() {
  m_texture = std::make_shared<Texture2D>(width, height, TextureFormat::RFloat, false);
}

void BodyMaskHelper::LateUpdate() {
  // Nothing to read without a buffer or a size; such a frame shows no mask.
  const bool usable = UseMask > 0 && bodyMaskPtr != nullptr && width > 0 && height > 0;
  Shader::SetGlobalFloat("_UseBodyMask", usable ? static_cast<float>(UseMask) : 0.0f);
  if (usable) {
    if (!m_texture) m_texture = std::make_shared<Texture2D>(width, height, TextureFormat::RFloat, false);
    m_texture->Resize(width, height, TextureFormat::RFloat, false);
    // The copy is as long as the texture just sized to width x height: one float a pixel, never more.
    const std::size_t bytes = m_texture->pixels().byteSize();
    m_texture->LoadRawTextureData(reinterpret_cast<const std::uint8_t*>(bodyMaskPtr), bytes);
    m_texture->Apply();
    Shader::SetGlobalTexture("_BodyMaskTex", m_texture);
  }
  UseMask = 0;
}

}  // namespace Common
