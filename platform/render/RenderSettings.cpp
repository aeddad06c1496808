/*
 * Keeps the sky material and ambient light in one static object that the accessors reach through
 * Current, without locking; getters return copies, so changes must go through the setters.
 */
#include "platform/render/RenderSettings.h"

namespace platform::render {
namespace {

struct Settings {
  std::shared_ptr<Material> skybox;
  platform::engine::Color ambient{0.212f, 0.227f, 0.259f, 1.0f};
  float ambientIntensity = 1.0f;
};

// Built on first call, so it is ready even for callers that run during static initialisation.
Settings& Current() {
  static Settings settings;
  return settings;
}

}  // namespace

std::shared_ptr<Material> RenderSettings::skybox() {
  return Current().skybox;
}
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) {
  Current().skybox = std::move(material);
}
platform::engine::Color RenderSettings::ambientLight() {
  return Current().ambient;
}
void RenderSettings::SetAmbientLight(const platform::engine::Color& color) {
  Current().ambient = color;
}
float RenderSettings::ambientIntensity() {
  return Current().ambientIntensity;
}
void RenderSettings::SetAmbientIntensity(float intensity) {
  Current().ambientIntensity = intensity;
}
void RenderSettings::Reset() {
  // Assigning a fresh object restores the member defaults and drops the hold on the sky material.
  Current() = Settings();
}

}  // namespace platform::render
