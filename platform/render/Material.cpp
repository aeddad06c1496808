/*
 * Binds a material to its shader and derives colour and main texture tiling from the property set.
 * Scale and offset share one vector, so each setter reads the other half and writes both back.
 */
#include "platform/render/Material.h"

#include "platform/render/ShaderRegistry.h"

namespace platform::render {

Material::Material(std::shared_ptr<Shader> shader) {
  SetShader(std::move(shader));
}

Material::Material(const std::string& shaderName)
    : shader_(ShaderRegistry::Instance().Find(shaderName)), shaderName_(shaderName) {}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  shader_ = std::move(shader);
  // A null shader leaves the previous name in place, so the material can still be re-bound by it.
  if (shader_) shaderName_ = shader_->name();
}

Material::Color Material::color() const {
  return properties_.HasVector("_Color") ? GetColor("_Color") : Color(1.0f, 1.0f, 1.0f, 1.0f);
}

Material::Vector2 Material::mainTextureScale() const {
  if (!properties_.HasVector("_MainTex_ST")) return {1.0f, 1.0f};
  const Vector4 st = GetVector("_MainTex_ST");
  return {st.x, st.y};
}

Material::Vector2 Material::mainTextureOffset() const {
  if (!properties_.HasVector("_MainTex_ST")) return {0.0f, 0.0f};
  const Vector4 st = GetVector("_MainTex_ST");
  return {st.z, st.w};
}

void Material::SetMainTextureScale(Vector2 scale) {
  // Read before the write: on an untouched material, scale (2, 2) stores (2, 2, 0, 0).
  const Vector2 offset = mainTextureOffset();
  SetVector("_MainTex_ST", Vector4(scale.x, scale.y, offset.x, offset.y));
}

void Material::SetMainTextureOffset(Vector2 offset) {
  const Vector2 scale = mainTextureScale();
  SetVector("_MainTex_ST", Vector4(scale.x, scale.y, offset.x, offset.y));
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
  // Replaces the whole set, so values only this material had are lost.
  properties_ = other.properties_;
  keywords_ = other.keywords_;
}

}  // namespace platform::render
