// Forward declaration of RenderTexture. The engine's Component::OnRenderImage(RenderImage&, RenderImage&)
// names the picture type platform::engine::RenderImage and leaves it to this layer: RenderTexture is that
// class, so a component overrides OnRenderImage(RenderTexture& source, RenderTexture& destination).
#pragma once

namespace platform::engine {
class RenderImage;
}

namespace platform::render {
using RenderTexture = platform::engine::RenderImage;
}
