// The shader "Custom/ColorMask" the recolouring of buildings draws with, registered with a CPU pass: every
// pixel the source covers (alpha above 0) becomes the mask colour "_Color" (white when unset), its alpha the
// colour's alpha times the source's; uncovered pixels stay clear. Without a source the whole target is the
// mask colour.
//
// Threads: main thread.
#pragma once

#include <memory>

#include "platform/render/Shader.h"
#include "platform/render/ShaderPassArgs.h"

class ColorMaskShader {
 public:
  static constexpr const char* kName = "Custom/ColorMask";

  // Registers the shader with its pass (idempotent: a name registered without a pass gets it) and answers it.
  static std::shared_ptr<platform::render::Shader> Register();

  static void Pass(const platform::render::ShaderPassArgs& args);
};
