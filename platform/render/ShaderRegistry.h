// The shaders the app carries, by name, and the global shader values. Holds a few built-in shaders from the
// start (see BuiltinShaderNames()); the rest are registered by the app, with a CPU pass where their pixels
// matter. One per process. Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Shader.h"
#include "platform/render/ShaderProperties.h"

namespace platform::render {

class ShaderRegistry {
 public:
  // Copies the source (resampled and converted to the destination's size and format).
  static constexpr const char* kBlitCopy = "Hidden/BlitCopy";
  // Test and tint shader: destination = source x "_Color" (white when unset), channel by channel, then
  // "_Offset" (a vector, zero when unset) added.
  static constexpr const char* kTint = "Hidden/Vessa/Tint";

  static ShaderRegistry& Instance();

  // Registers (or, for a known name, updates in place, so materials holding it see the new pass) a shader.
  std::shared_ptr<Shader> Register(const std::string& name, CpuShaderPass pass = {}, int passCount = 1);
  // The shader of that name, or nullptr.
  std::shared_ptr<Shader> Find(const std::string& name) const;
  bool Contains(const std::string& name) const { return shaders_.count(name) != 0; }
  std::vector<std::string> Names() const;

  ShaderProperties& globals() { return globals_; }

  // Back to the start: only the built-in shaders, no global values (tests).
  void Reset();
  // Names of the shaders registered from the start: the two above, the CpuShaders passes (camera background,
  // watermark, occlusion composite), the panoramic sky (PanoramicSky), plus passes-less "Standard",
  // "Diffuse", "Unlit/Texture", "Unlit/Color", "Unlit/Transparent", "Sprites/Default", "UI/Default",
  // "Skybox/Procedural", "Particles/Standard Unlit", "GUI/Text Shader".
  static std::vector<std::string> BuiltinShaderNames();

 private:
  ShaderRegistry();
  void RegisterBuiltins();

  std::map<std::string, std::shared_ptr<Shader>> shaders_;
  ShaderProperties globals_;
};

}  // namespace platform::render
