// The click component of a piece of digital content: an action name and its argument, which a tap on the
// content hands to the click relay (StaticEventCall::OnClickCall) together with the clicked object. The
// object goes on the clickable-content layer when the component is created, so the main screen's tap ray
// finds it.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class DigitalOnClickInfo : public platform::engine::Component {
 public:
  static constexpr int kClickableLayer = 12;  // ray-cast mask 4096

  // Registers the component type "DigitalOnClickInfo" with its fields "onClickMethod" and "onClickArgs"
  // (idempotent), so content templates can carry it.
  static void RegisterType();

  // Logs the click and, when a click relay is installed, hands it (onClickMethod, onClickArgs, own object).
  void OnClick();

  std::string onClickMethod;  // action name, compared exactly by the dispatcher
  std::string onClickArgs;    // the action's argument

  void Awake() override;
};
