// The recommendation panel: a ticker of 13 buttons that start walking navigation to four fixed
// destinations of the site (child 0 the first, children 1-4 the second, 5-8 the third, 9-12 the fourth).
// While the panel is shown, one button after the other slides in and stays 8 s, with 20 s between them;
// after the last the ticker starts again at child 1. The destinations are site data set in the panel's
// template. Navigation starts directly, without going through the host. Reached only from scenes or
// templates.
//
// Threads: main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace platform::ui {
class RectTransform;
}

class UIRecommenPanel : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIRecommenPanel";
  static constexpr int kButtonCount = 13;
  static constexpr int kDestinationCount = 4;

  struct Destination {
    double x = 0, y = 0, z = 0;  // UTM easting, northing, height (metres)
    std::string nameZh;
    std::string nameEn;
  };

  // Registers the component type "UIRecommenPanel" with its field "destinations" ([{"position": [x, y, z],
  // "zh": ..., "en": ...}, ...]) (idempotent).
  static void RegisterType();
  // Which destination child `index` opens (0..3), or -1 for no child of the 13.
  static int DestinationOfChild(int index);

  // Starts navigation to the destination directly.
  void getDestination(double x, double y, double z, const std::string& name);
  // Moves the rectangle right by its own width.
  void MoveControl(platform::ui::RectTransform& rect);

  float m_uptime = 1.0f;     // seconds
  float m_staytime = 5.0f;   // seconds
  float m_righttime = 2.0f;  // seconds; one item's time is the sum of the three
  float m_IntTIme = 20.0f;   // seconds between items
  std::vector<Destination> destinations;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  platform::engine::Routine Ticker();
  platform::engine::RoutineId ticker_ = 0;
};
