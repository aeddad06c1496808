// The renderer of a particle system (its material slots). Main thread.
#pragma once

#include "platform/render/Renderer.h"

namespace platform::render {

class ParticleSystemRenderer : public Renderer {};

}  // namespace platform::render
