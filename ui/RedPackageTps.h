// One tip line of the red-envelope campaign: a short text shown for about a second.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform::ui {
class Text;
}

class RedPackageTps : public platform::engine::Component {
 public:
  static constexpr double kShowSeconds = 1.0;

  // Sets the text, shows the line and notes the time (real seconds since start); nothing without a text
  // element.
  void ShowTips(const std::string& text);

  // The line's text element (set in the scene: `tipsPath` names it below the line, "" the line itself).
  platform::engine::Handle<platform::ui::Text> tips;
  std::string tipsPath;
  double tipsAppearTime = 0.0;

  // A shown line hides itself once more than kShowSeconds passed since it was last set.
  void Update() override;

 private:
  platform::ui::Text* Tips();
};
