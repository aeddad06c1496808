// A shader known by name. Where its pixels matter it carries a CPU pass: a function that computes the
// destination pixels of a blit from the material's inputs (camera picture conversion, watermark, occlusion
// composite...). Shaders without one are only recorded by name; blitting through them copies the source.
// Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector4.h"
#include "platform/render/ShaderPassArgs.h"

namespace platform::render {

using CpuShaderPass = std::function<void(const ShaderPassArgs&)>;

class Shader {
 public:
  explicit Shader(std::string name, CpuShaderPass pass = {}, int passCount = 1);

  const std::string& name() const { return name_; }
  int passCount() const { return passCount_; }
  bool hasCpuPass() const { return static_cast<bool>(pass_); }
  void SetCpuPass(CpuShaderPass pass, int passCount = 1);
  // Runs the CPU pass; false (nothing done) when the shader has none.
  bool RunPass(const ShaderPassArgs& args) const;

  // The registered shader of that name (ShaderRegistry), or nullptr.
  static std::shared_ptr<Shader> Find(const std::string& name);

  // Global shader values (ShaderRegistry::globals()).
  static void SetGlobalFloat(const std::string& name, float value);
  static void SetGlobalInt(const std::string& name, int value);
  static void SetGlobalVector(const std::string& name, const platform::engine::Vector4& value);
  static void SetGlobalColor(const std::string& name, const platform::engine::Color& value);
  static void SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> value);
  static void SetGlobalMatrix(const std::string& name, const platform::engine::Matrix4x4& value);
  static float GetGlobalFloat(const std::string& name);
  static int GetGlobalInt(const std::string& name);
  static platform::engine::Vector4 GetGlobalVector(const std::string& name);
  static platform::engine::Color GetGlobalColor(const std::string& name);
  static std::shared_ptr<Texture> GetGlobalTexture(const std::string& name);
  static platform::engine::Matrix4x4 GetGlobalMatrix(const std::string& name);

 private:
  std::string name_;
  CpuShaderPass pass_;
  int passCount_;
};

}  // namespace platform::render
