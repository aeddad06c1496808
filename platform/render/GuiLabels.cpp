/*
 * Labels and the current style live in one process-wide State, built on first use and reached
 * without a lock. The short Label overload fills in the stored style and forwards to the full one,
 * which stamps the frame number and appends.
 */
#include "platform/render/GuiLabels.h"

#include "platform/engine/Engine.h"
#include "platform/render/RenderSystem.h"

namespace platform::render {
namespace {

struct State {
  std::vector<GuiLabel> labels;
  int fontSize = 0;
  platform::engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
};

State& Labels() {
  static State state;
  return state;
}

// Without a running engine labels get frame 0.
std::int64_t CurrentFrame() {
  auto* engine = platform::engine::Engine::CurrentOrNull();
  return engine ? static_cast<std::int64_t>(engine->clock().frameCount()) : 0;
}

}  // namespace

void GuiLabels::SetFontSize(int size) {
  Labels().fontSize = size;
}
int GuiLabels::fontSize() {
  return Labels().fontSize;
}
void GuiLabels::SetColor(const platform::engine::Color& color) {
  Labels().color = color;
}
platform::engine::Color GuiLabels::color() {
  return Labels().color;
}

void GuiLabels::Label(const platform::engine::Rect& rect, const std::string& text) {
  Label(rect, text, Labels().fontSize, Labels().color);
}

void GuiLabels::Label(const platform::engine::Rect& rect, const std::string& text, int fontSize,
                      const platform::engine::Color& color) {
  RenderSystem::EnsureAttached();
  Labels().labels.push_back({text, rect, fontSize, color, CurrentFrame()});
}

// The reference is to the live list: later Label and BeginFrame calls change it, so copy it to
// keep a frame's labels.
const std::vector<GuiLabel>& GuiLabels::labels() {
  return Labels().labels;
}

void GuiLabels::BeginFrame() {
  Labels().labels.clear();
}

void GuiLabels::Reset() {
  Labels() = State();
}

}  // namespace platform::render
