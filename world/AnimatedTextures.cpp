/*
 * Picks a sheet cell from the engine clock and writes its scale and offset to the renderer's
 * material each frame. Start judges the cell counts once and stores the verdict that Update obeys.
 * CellAt does the arithmetic and keeps no state, so the same time and settings give the same cell.
 */
#include "world/AnimatedTextures.h"

#include <cmath>
#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RawImage.h"

using platform::engine::Vector2;

void AnimatedTextures::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("AnimatedTextures")) return;
  registry.Register<AnimatedTextures>("AnimatedTextures")
      .Field("colCount", &AnimatedTextures::colCount)
      .Field("rowCount", &AnimatedTextures::rowCount)
      .Field("rowNumber", &AnimatedTextures::rowNumber)
      .Field("colNumber", &AnimatedTextures::colNumber)
      .Field("totalCells", &AnimatedTextures::totalCells)
      .Field("fps", &AnimatedTextures::fps)
      .Field("noVideoPlay", &AnimatedTextures::noVideoPlay);
}

void AnimatedTextures::Start() {
  // m_texture stays empty when the child or its raw image is absent.
  if (platform::engine::Transform* raw = transform().Find("Canvas/RawImage"))
    if (auto* image = raw->gameObject().GetComponent<platform::ui::RawImage>()) m_texture = image->texture();
  configured_ = colCount > 0 && rowCount > 0 && totalCells > 0;
  if (!configured_)
    VireLog::LogError("AnimatedTextures on '" + name() + "': cell counts " + std::to_string(colCount) +
                      " x " + std::to_string(rowCount) + ", " + std::to_string(totalCells) +
                      " cells refused (each must be above 0); the animation stays idle");
}

bool AnimatedTextures::CellAt(double seconds, Vector2& scale, Vector2& cellOffset) const {
  // Checked again here because the counts are public fields and this method can be called without
  // Start.
  if (colCount <= 0 || rowCount <= 0 || totalCells <= 0) return false;
  // With a 4 x 4 sheet, 16 cells, fps 10 and no shift, 0.65 s gives index 6, so u is 2 and v is 1.
  // The scale is then (0.25, 0.25) and the offset (0.5, 0.5).
  const long long index = static_cast<long long>(std::floor(seconds * fps)) % totalCells;
  const long long u = index % colCount;
  const long long v = index / colCount;
  scale = Vector2(1.0f / static_cast<float>(colCount), 1.0f / static_cast<float>(rowCount));
  // The row is subtracted from 1 because the vertical texture coordinate grows upwards while cells
  // count downwards.
  cellOffset = Vector2(static_cast<float>(u + colNumber) * scale.x,
                       1.0f - scale.y - static_cast<float>(v + rowNumber) * scale.y);
  return true;
}

void AnimatedTextures::Update() {
  if (!configured_) return;
  auto* renderer = GetComponent<platform::render::Renderer>();
  if (!renderer) return;
  Vector2 scale, cellOffset;
  if (!CellAt(platform::engine::Engine::Current().clock().time(), scale, cellOffset)) return;
  if (auto material = renderer->material()) {
    material->SetMainTextureScale(scale);
    material->SetMainTextureOffset(cellOffset);
  }
}
