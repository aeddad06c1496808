// Sun light: the solar-position formula and the once-a-second update of the directional light.
#include "world/LightControl.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/WallClock.h"
#include "platform/render/Light.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 180.0f / 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

// The latest light to wake becomes the shared instance. m_Light may be null, which is why it is
// tested before each use.
void LightControl::Awake() {
  m_Light = GetComponent<platform::render::Light>();
  _instance = platform::engine::Handle<LightControl>(this);
}

void LightControl::OnDestroy() {
  // Cleared only if it still points here, so destroying an older light does not drop a newer one.
  if (_instance.get() == this) _instance = {};
}

void LightControl::PushGlobalLightEstimation(float estimation) {
  // The oldest value leaves before the new one enters, which caps the list at kMaxEstimates. After
  // the push it holds at least one value, so the division below is never by zero.
  if (m_GlobalLightEstimationList.size() >= kMaxEstimates) m_GlobalLightEstimationList.pop_front();
  m_GlobalLightEstimationList.push_back(estimation);
  const float sum =
      std::accumulate(m_GlobalLightEstimationList.begin(), m_GlobalLightEstimationList.end(), 0.0f);
  _GlobalLightEstimation = sum / static_cast<float>(m_GlobalLightEstimationList.size());
  // An average of 0.75 gives a shadow strength of 0.6. The average is stored even when there is no
  // light.
  if (m_Light) m_Light->shadowStrength = _GlobalLightEstimation * 0.8f;
}

// Works out the sun's elevation (angleH) and its azimuth clockwise from north (angleD), both in
// degrees. The hour is taken as clock time at the 120 degree meridian, with 4 minutes for each
// whole degree away from it: longitude 121 adds 4 minutes, 118 takes off 8.
void LightControl::CalCulateSun(float year, float month, float day, float hour, float minute, float longitude,
                                float latitude, float& angleH, float& angleD) {
  float a = 0.0f;
  // The offset `a` turns month and day into the day of the year. For 1 March 2025, 91.8 - 32.8 +
  // 0.5 floors to 59, and adding the day gives 60; in 2024 the offset 31.8 gives 61.
  if (month <= 2.0f)
    a = 30.6f;
  else if (year / 4.0f == std::floor(year / 4.0f))
    a = 31.8f;
  else
    a = 32.8f;
  // The day of the year on which theta is 0, near the March equinox: for 2025 it is 79.6764 +
  // 9.688 - 10, about 79.36.
  const float n0 = 79.6764f + 0.2422f * (year - 1985.0f) - std::floor((year - 1985.0f) / 4.0f);
  const float t =
      std::floor(30.6f * month - a + 0.5f) + day - n0 + (hour + minute / 60.0f - longitude / 15.0f) / 24.0f;
  const float theta = kTwoPi * t / 365.2422f;
  // In degrees. At theta 0 the constant and cosine terms cancel out, so the sun stands over the
  // equator.
  const float declination = 0.3723f + 23.2567f * std::sin(theta) + 0.1149f * std::sin(2 * theta) -
                            0.1712f * std::sin(3 * theta) - 0.758f * std::cos(theta) +
                            0.3656f * std::cos(2 * theta) + 0.0201f * std::cos(3 * theta);
  // In minutes, hence the division by 60 where it joins the hours. At theta 0 it is about -7.8.
  const float equation = 0.0028f - 1.9857f * std::sin(theta) + 9.9059f * std::sin(2 * theta) -
                         7.0924f * std::cos(theta) - 0.6882f * std::cos(2 * theta);
  // Only the whole degrees of the longitude enter the hour angle.
  const float omega = 15.0f * (hour + minute / 60.0f + (std::floor(longitude) - 120.0f) * 4.0f / 60.0f +
                               equation / 60.0f - 12.0f);
  const float phi = latitude * kDegToRad;
  const float delta = declination * kDegToRad;
  const float w = omega * kDegToRad;
  const float sinH = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(w);
  const float h = std::asin(std::clamp(sinH, -1.0f, 1.0f));
  // Rounding can push the cosine a hair past 1; acos of that would be NaN. A zero cos H (zenith) stays NaN.
  float cosA =
      (std::sin(delta) * std::cos(phi) - std::cos(w) * std::cos(delta) * std::sin(phi)) / std::cos(h);
  if (!std::isnan(cosA)) cosA = std::clamp(cosA, -1.0f, 1.0f);
  const float azimuth = std::acos(cosA) * kRadToDeg;
  angleH = h * kRadToDeg;
  // acos only gives 0 to 180, the eastern half. A positive hour angle means afternoon, so the
  // result is mirrored to the west: 100 becomes 260.
  angleD = omega > 0.0f ? 360.0f - azimuth : azimuth;
}

void LightControl::UpdateSunLight() {
  if (m_SunLightTimer <= 0.0f) {
    // Set before the calculation, so a failed one also waits a second and does not log every
    // frame.
    m_SunLightTimer = 1.0f;
    const platform::engine::LocalDateTime now = platform::engine::WallClock::Current()->Now();
    m_Year = static_cast<float>(now.year);
    m_Month = static_cast<float>(now.month);
    m_Day = static_cast<float>(now.day);
    m_Hour = static_cast<float>(now.hour);
    m_Minute = static_cast<float>(now.minute);
    // Used unchecked: before the first fix (or without a provider) the position is (0, 0).
    Virelia::VxApi::VxGPSLocation gps;
    if (auto* provider = Virelia::VxApi::VxApiProvider::Instance()) gps = provider->GetGPSPosition();
    m_Longitude = static_cast<float>(gps.mLongitude);
    m_Latitude = static_cast<float>(gps.mLatitude);
    float elevation = 0.0f;
    float azimuth = 0.0f;
    CalCulateSun(m_Year, m_Month, m_Day, m_Hour, m_Minute, m_Longitude, m_Latitude, elevation, azimuth);
    // Catches the NaN of a sun exactly overhead before it can reach the rotation.
    if (!std::isfinite(elevation) || !std::isfinite(azimuth)) {
      VireLog::LogError("LightControl sun position not finite; light left as it is");
    } else {
      // An elevation of 12 becomes 30 and keeps soft shadows; -5 becomes -90 without shadows.
      // Exactly 0 counts as up.
      const bool up = elevation >= 0.0f;
      // Below the horizon the light points straight up and casts nothing; a low sun is lifted to 30 degrees.
      elevation = up ? std::max(elevation, 30.0f) : -90.0f;
      if (m_Light)
        m_Light->shadows = up ? platform::render::LightShadows::Soft : platform::render::LightShadows::None;
      transform().SetRotation(platform::engine::Quaternion::Euler(elevation, azimuth, 0.0f));
    }
  }
  m_SunLightTimer -= platform::engine::Engine::Current().clock().deltaTime();
}
