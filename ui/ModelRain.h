// The earlier, purely local red-envelope rain: no login, no cloud and no draw counting. Buttons of a scene
// or template call its operations; it shows the built-in rain and start-draw effects, and a tap on the rain
// shows the fireworks of a draw without a prize (the rain takes no taps while they show) or, for a prize,
// the prize panel under the scene's prize-panel holder.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ModelRain : public platform::engine::Component {
 public:
  static constexpr const char* kRainTemplatePath = "Model/Effects_hongbaoyu";
  static constexpr const char* kLuckDrawTemplatePath = "Model/LuckDraw";
  static constexpr const char* kFireworksTemplatePath = "Model/yanhua_gxfc";
  static constexpr const char* kPrizePanelTemplatePath = "Model/PanelRedPackets";
  static constexpr const char* kRainName = "Effects_hongbaoyu(Clone)";
  static constexpr const char* kLuckDrawName = "LuckDraw(Clone)";
  static constexpr const char* kFireworksName = "yanhua_gxfc(Clone)";
  // The scene object that holds the prize panel.
  static constexpr const char* kPrizePanelHolderName = "RedPacketsHolder";

  // Registers the component type "ModelRain" and the content types its effects carry (idempotent).
  static void RegisterType();

  // OnRainClick with area 0, 4 draws in total and 2 drawn.
  void OnYuClick();
  // Starts the rain with the start-draw object, once; nothing when more draws were made than there are.
  void OnRainClick(int areaId, int totalDraws, int drawsMade);
  // A draw's result: the prize panel, or the fireworks for 5 s (the rain takes no taps meanwhile).
  void OnLuckyDrawClick(bool prize, const std::string& picture, const std::string& prizeText);
  // Hides the rain (kept to be shown again by OnEnterAera).
  void OnDeleteRainClick();
  void OnEnterAera();

  platform::engine::Handle<platform::engine::SceneObject> rain;       // the rain template once started
  float luckDrawTime = 3.0f;                                          // seconds the start-draw object stays
  float getRichTime = 5.0f;                                           // seconds the fireworks stay
  platform::engine::Handle<platform::engine::SceneObject> hongbaoyu;  // the rain hidden last

  void Awake() override;
  // A press of the primary pointer on the rain counts as a draw without a prize.
  void Update() override;

 private:
  void Delayed();
  void DelayedRich();
  void SetRainColliderEnabled(bool on);
};
