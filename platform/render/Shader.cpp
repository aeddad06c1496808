/*
 * Holds a shader's optional CPU function and forwards the static calls to the process-wide
 * ShaderRegistry. Find looks a shader up there, while the global setters and getters share the
 * registry's one ShaderProperties, so its defaults and conversions apply to them.
 */
#include "platform/render/Shader.h"

#include <algorithm>

#include "platform/render/ShaderRegistry.h"

namespace platform::render {

using platform::engine::Color;
using platform::engine::Matrix4x4;
using platform::engine::Vector4;

// A pass count below 1 is raised to 1. The registry builds its built-in shaders inside its own
// constructor, so calling Find or Globals() from here would re-enter that unfinished
// initialisation.
Shader::Shader(std::string name, CpuShaderPass pass, int passCount)
    : name_(std::move(name)), pass_(std::move(pass)), passCount_(std::max(passCount, 1)) {}

void Shader::SetCpuPass(CpuShaderPass pass, int passCount) {
  // Changes the object in place, so holders of this shader run the new function; an empty one
  // makes RunPass return false.
  pass_ = std::move(pass);
  passCount_ = std::max(passCount, 1);
}

bool Shader::RunPass(const ShaderPassArgs& args) const {
  // Calling an empty std::function would throw.
  if (!pass_) return false;
  pass_(args);
  return true;
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
  return ShaderRegistry::Instance().Find(name);
}

namespace {
ShaderProperties& Globals() {
  return ShaderRegistry::Instance().globals();
}
}  // namespace

void Shader::SetGlobalFloat(const std::string& name, float value) {
  Globals().SetFloat(name, value);
}
// Goes through a float, exact only up to 16777216 in size: 16777217 reads back as 16777216.
void Shader::SetGlobalInt(const std::string& name, int value) {
  Globals().SetInt(name, value);
}
void Shader::SetGlobalVector(const std::string& name, const Vector4& value) {
  Globals().SetVector(name, value);
}
void Shader::SetGlobalColor(const std::string& name, const Color& value) {
  Globals().SetColor(name, value);
}
// A null texture still leaves an entry, so the name counts as set.
void Shader::SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> value) {
  Globals().SetTexture(name, std::move(value));
}
void Shader::SetGlobalMatrix(const std::string& name, const Matrix4x4& value) {
  Globals().SetMatrix(name, value);
}
float Shader::GetGlobalFloat(const std::string& name) {
  return Globals().GetFloat(name);
}
int Shader::GetGlobalInt(const std::string& name) {
  return Globals().GetInt(name);
}
Vector4 Shader::GetGlobalVector(const std::string& name) {
  return Globals().GetVector(name);
}
Color Shader::GetGlobalColor(const std::string& name) {
  return Globals().GetColor(name);
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(const std::string& name) {
  return Globals().GetTexture(name);
}
Matrix4x4 Shader::GetGlobalMatrix(const std::string& name) {
  return Globals().GetMatrix(name);
}

}  // namespace platform::render
