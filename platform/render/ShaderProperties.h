// Named shader inputs: floats (ints are stored as floats), vectors and colours (one store: a colour is read
// back as the vector (r, g, b, a) and the other way round), textures and matrices. Used by materials and by
// the global shader values. Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Texture.h"

namespace platform::render {

class ShaderProperties {
 public:
  using Color = platform::engine::Color;
  using Vector4 = platform::engine::Vector4;
  using Matrix4x4 = platform::engine::Matrix4x4;

  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  void SetInt(const std::string& name, int value) { floats_[name] = static_cast<float>(value); }
  void SetVector(const std::string& name, const Vector4& value) { vectors_[name] = value; }
  void SetColor(const std::string& name, const Color& value) {
    vectors_[name] = {value.r, value.g, value.b, value.a};
  }
  void SetTexture(const std::string& name, std::shared_ptr<Texture> value) {
    textures_[name] = std::move(value);
  }
  void SetMatrix(const std::string& name, const Matrix4x4& value) { matrices_[name] = value; }
  void SetFloatArray(const std::string& name, std::vector<float> values) {
    floatArrays_[name] = std::move(values);
  }

  // Values that were never set read as 0 (floats, ints), zero vectors, clear black colours, no texture and
  // the identity matrix.
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
  Vector4 GetVector(const std::string& name) const;
  Color GetColor(const std::string& name) const;
  std::shared_ptr<Texture> GetTexture(const std::string& name) const;
  Matrix4x4 GetMatrix(const std::string& name) const;
  std::vector<float> GetFloatArray(const std::string& name) const;

  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  bool HasVector(const std::string& name) const { return vectors_.count(name) != 0; }
  bool HasTexture(const std::string& name) const { return textures_.count(name) != 0; }
  bool HasMatrix(const std::string& name) const { return matrices_.count(name) != 0; }
  // True when a value of any kind was set under `name`.
  bool Has(const std::string& name) const;
  // Every name that holds a value, sorted.
  std::vector<std::string> Names() const;
  void Clear();

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, std::shared_ptr<Texture>> textures_;
  std::map<std::string, Matrix4x4> matrices_;
  std::map<std::string, std::vector<float>> floatArrays_;
};

}  // namespace platform::render
