// Screen: the display as the app sees it: size in pixels, dpi, the requested screen orientation, the
// four auto-rotation flags, the device's physical orientation and the sleep time-out. Tests and the
// app (host stand-in) set it; every setter is visible to the next read on any thread.
#pragma once

#include <mutex>

namespace platform::engine {

enum class ScreenOrientation {
  Unknown,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  AutoRotation
};

enum class DeviceOrientation {
  Unknown,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  FaceUp,
  FaceDown
};

// Sleep time-out values besides a number of seconds.
struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

const char* ToString(ScreenOrientation o);
const char* ToString(DeviceOrientation o);

class Screen {
 public:
  Screen() = default;  // 1080 x 1920 portrait, 420 dpi, auto-rotation flags all on

  int width() const;   // pixels
  int height() const;  // pixels
  float dpi() const;
  // The orientation last set (AutoRotation when rotation is left to the device).
  ScreenOrientation orientation() const;
  // The orientation the display actually has: the set one, or under AutoRotation the device's
  // orientation when its flag allows it (else the previous one).
  ScreenOrientation currentOrientation() const;
  DeviceOrientation deviceOrientation() const;
  bool autorotateToPortrait() const;
  bool autorotateToPortraitUpsideDown() const;
  bool autorotateToLandscapeLeft() const;
  bool autorotateToLandscapeRight() const;
  int sleepTimeout() const;  // seconds, or SleepTimeout::NeverSleep / SystemSetting

  // Size of the display as it is now; a later orientation change swaps width and height when the
  // display goes between portrait and landscape.
  void SetResolution(int width, int height);
  void SetDpi(float dpi);
  // Setting a concrete orientation makes it current; AutoRotation makes the device orientation current
  // when allowed.
  void SetOrientation(ScreenOrientation o);
  // The device was turned (host sensor / test); under AutoRotation the display follows when allowed.
  void SetDeviceOrientation(DeviceOrientation o);
  void SetAutorotateToPortrait(bool on);
  void SetAutorotateToPortraitUpsideDown(bool on);
  void SetAutorotateToLandscapeLeft(bool on);
  void SetAutorotateToLandscapeRight(bool on);
  void SetSleepTimeout(int seconds);

 private:
  void MakeCurrentLocked(ScreenOrientation o);
  void FollowDeviceLocked();
  bool AllowedLocked(ScreenOrientation o) const;

  mutable std::mutex mutex_;
  int width_ = 1080;
  int height_ = 1920;
  float dpi_ = 420;
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  ScreenOrientation current_ = ScreenOrientation::Portrait;
  DeviceOrientation device_ = DeviceOrientation::Portrait;
  bool toPortrait_ = true;
  bool toPortraitUpsideDown_ = true;
  bool toLandscapeLeft_ = true;
  bool toLandscapeRight_ = true;
  int sleepTimeout_ = SleepTimeout::SystemSetting;
};

}  // namespace platform::engine
