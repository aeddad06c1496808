// A shader plus its named inputs and keywords. Shared by renderers (std::shared_ptr); copying makes an
// independent material with the same shader, values and keywords. Main thread.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderProperties.h"

namespace platform::render {

class Material {
 public:
  using Color = platform::engine::Color;
  using Vector2 = platform::engine::Vector2;
  using Vector4 = platform::engine::Vector4;
  using Matrix4x4 = platform::engine::Matrix4x4;

  // A material on `shader` (may be nullptr: a material whose shader is missing).
  explicit Material(std::shared_ptr<Shader> shader);
  // A material on the registered shader of that name; a missing one leaves the shader nullptr but keeps the
  // name (shaderName()), so it can be re-bound later.
  explicit Material(const std::string& shaderName);
  Material(const Material& other) = default;
  Material& operator=(const Material& other) = default;

  std::string name;
  // Draw order hint (recorded).
  int renderQueue = 2000;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> shader);
  // The shader's name, or the name asked for when the shader was missing.
  const std::string& shaderName() const { return shaderName_; }
  int passCount() const { return shader_ ? shader_->passCount() : 1; }

  void SetFloat(const std::string& n, float v) { properties_.SetFloat(n, v); }
  void SetInt(const std::string& n, int v) { properties_.SetInt(n, v); }
  void SetVector(const std::string& n, const Vector4& v) { properties_.SetVector(n, v); }
  void SetColor(const std::string& n, const Color& v) { properties_.SetColor(n, v); }
  void SetTexture(const std::string& n, std::shared_ptr<Texture> v) {
    properties_.SetTexture(n, std::move(v));
  }
  void SetMatrix(const std::string& n, const Matrix4x4& v) { properties_.SetMatrix(n, v); }
  void SetFloatArray(const std::string& n, std::vector<float> v) {
    properties_.SetFloatArray(n, std::move(v));
  }
  float GetFloat(const std::string& n) const { return properties_.GetFloat(n); }
  int GetInt(const std::string& n) const { return properties_.GetInt(n); }
  Vector4 GetVector(const std::string& n) const { return properties_.GetVector(n); }
  Color GetColor(const std::string& n) const { return properties_.GetColor(n); }
  std::shared_ptr<Texture> GetTexture(const std::string& n) const { return properties_.GetTexture(n); }
  Matrix4x4 GetMatrix(const std::string& n) const { return properties_.GetMatrix(n); }
  std::vector<float> GetFloatArray(const std::string& n) const { return properties_.GetFloatArray(n); }
  // True when a value was set under `name` on this material.
  bool HasProperty(const std::string& n) const { return properties_.Has(n); }
  const ShaderProperties& properties() const { return properties_; }

  // "_Color": white until set.
  Color color() const;
  void SetColor(const Color& c) { SetColor("_Color", c); }
  // "_MainTex".
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
  // "_MainTex_ST" (scale x, y, offset z, w); scale (1, 1) and offset (0, 0) until set.
  Vector2 mainTextureScale() const;
  Vector2 mainTextureOffset() const;
  void SetMainTextureScale(Vector2 scale);
  void SetMainTextureOffset(Vector2 offset);

  void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
  std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

  // Copies the values and keywords of `other` (not its shader).
  void CopyPropertiesFromMaterial(const Material& other);

 private:
  std::shared_ptr<Shader> shader_;
  std::string shaderName_;
  ShaderProperties properties_;
  std::set<std::string> keywords_;
};

}  // namespace platform::render
