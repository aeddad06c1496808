/*
 * Measures the average frame rate over short intervals of real time and draws it as a red label
 * near the screen's top right. Update counts and computes, and OnGUI only shows the last result.
 */
#include "ui/FPSCounter.h"

#include <cstdio>

#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Screen.h"
#include "platform/render/GuiLabels.h"

namespace {

double RealNow() {
  return platform::engine::Engine::Current().clock().realtimeSinceStartup();
}

}  // namespace

void FPSCounter::Start() {
  lastInterval = RealNow();
  frames = 0;
}

void FPSCounter::Update() {
  ++frames;
  const double now = RealNow();
  // The true elapsed time is the divisor, not the nominal interval: 30 updates in 0.5 seconds give
  // 60.
  if (now > lastInterval + updateInterval) {
    fps = static_cast<float>(frames / (now - lastInterval));
    frames = 0;
    lastInterval = now;
  }
}

void FPSCounter::OnGUI() {
  const float width = static_cast<float>(platform::engine::Engine::Current().screen().width());
  platform::render::GuiLabels::Label(platform::engine::Rect(width - 250.0f, 0.0f, 200.0f, 200.0f),
                                     LabelText(fps), 50, platform::engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

std::string FPSCounter::LabelText(float fps) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(fps));
  std::string plain(digits);
  const bool negative = !plain.empty() && plain[0] == '-';
  const std::size_t begin = negative ? 1 : 0;
  const std::size_t point = plain.find('.');
  std::string grouped;
  for (std::size_t i = begin; i < point; ++i) {
    // A comma goes where the digits left before the point are a multiple of three, but never
    // first: "1234.50" becomes "1,234.50" and "123.00" stays.
    if (i > begin && (point - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(plain[i]);
  }
  return std::string("fps:") + (negative ? "-" : "") + grouped + plain.substr(point);
}
