// The sun of the virtual world: sits on the scene's directional light and once a second turns it to the
// sun's elevation and azimuth for the local date and time at the phone's GPS position, with soft shadows
// while the sun is up and none at night; the shadows fall on the real-world models' shadow copies. A
// light-estimate source may push estimates whose running mean (last 100) sets the shadow strength.
//
// Threads: main thread (per-frame update and the pushes of an estimate source).
#pragma once

#include <deque>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform::render {
class Light;
}

class LightControl : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  static constexpr std::size_t kMaxEstimates = 100;

  // The scene's sun-light controller, published when it wakes; nullptr before (not created on demand).
  static LightControl* Instance() { return _instance.get(); }

  // The mean of the latest light estimates (0 before the first).
  float m_GlobalLightEstimation() const { return _GlobalLightEstimation; }
  // Adds one estimate (the oldest of 100 is dropped) and sets the light's shadow strength to mean * 0.8.
  void PushGlobalLightEstimation(float estimation);

  // The sun's elevation angleH and azimuth angleD (degrees, azimuth clockwise from north) for a date and
  // time on a UTC+8 clock at longitude / latitude (degrees). Single precision. The azimuth is NaN when it is
  // undefined (the sun exactly at the zenith); callers check.
  static void CalCulateSun(float year, float month, float day, float hour, float minute, float longitude,
                           float latitude, float& angleH, float& angleD);

  // Once a second: reads the local clock and the newest GPS fix, computes the sun and turns the light.
  void UpdateSunLight();

  void Awake() override;
  void Update() override { UpdateSunLight(); }
  void OnDestroy() override;

  platform::render::Light* m_Light = nullptr;
  float m_Year = 2019, m_Month = 5, m_Day = 30, m_Hour = 12, m_Minute = 30;
  // A site's coordinates until the first computation replaces them.
  float m_Longitude = 120.0f, m_Latitude = 30.0f;
  float m_SunLightTimer = 0.0f;  // seconds until the next computation
  std::deque<float> m_GlobalLightEstimationList;

 private:
  float _GlobalLightEstimation = 0.0f;
  static inline platform::engine::Handle<LightControl> _instance;
};
