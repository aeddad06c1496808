/*
 * Keeps one display state behind a mutex and works out which orientation the display has. The
 * requested orientation, the device's physical orientation and the four auto-rotation flags decide
 * it together. A setter that can affect rotation stores its value and runs FollowDeviceLocked,
 * which asks AllowedLocked and then lets MakeCurrentLocked change current_ and the size. Methods
 * whose names end in Locked expect the caller to hold mutex_.
 */
#include "platform/engine/Screen.h"

#include <utility>

namespace platform::engine {
namespace {

bool IsPortrait(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}
bool IsLandscape(ScreenOrientation o) {
  return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

// The display orientation a device orientation asks for; Unknown for face up/down and unknown.
ScreenOrientation FromDevice(DeviceOrientation d) {
  switch (d) {
    case DeviceOrientation::Portrait:
      return ScreenOrientation::Portrait;
    case DeviceOrientation::PortraitUpsideDown:
      return ScreenOrientation::PortraitUpsideDown;
    case DeviceOrientation::LandscapeLeft:
      return ScreenOrientation::LandscapeLeft;
    case DeviceOrientation::LandscapeRight:
      return ScreenOrientation::LandscapeRight;
    default:
      return ScreenOrientation::Unknown;
  }
}

}  // namespace

// The switch has no default, so a compiler can warn when a new enumerator lacks a case; the return
// after it covers values outside the enum.
const char* ToString(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Unknown:
      return "Unknown";
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
    case ScreenOrientation::AutoRotation:
      return "AutoRotation";
  }
  return "Unknown";
}

const char* ToString(DeviceOrientation o) {
  switch (o) {
    case DeviceOrientation::Unknown:
      return "Unknown";
    case DeviceOrientation::Portrait:
      return "Portrait";
    case DeviceOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case DeviceOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case DeviceOrientation::LandscapeRight:
      return "LandscapeRight";
    case DeviceOrientation::FaceUp:
      return "FaceUp";
    case DeviceOrientation::FaceDown:
      return "FaceDown";
  }
  return "Unknown";
}

// Getters lock even for one value, because a setter on another thread may be writing it and an
// unsynchronised read would be a data race.
int Screen::width() const {
  std::lock_guard lock(mutex_);
  return width_;
}
int Screen::height() const {
  std::lock_guard lock(mutex_);
  return height_;
}
float Screen::dpi() const {
  std::lock_guard lock(mutex_);
  return dpi_;
}
ScreenOrientation Screen::orientation() const {
  std::lock_guard lock(mutex_);
  return orientation_;
}
ScreenOrientation Screen::currentOrientation() const {
  std::lock_guard lock(mutex_);
  return current_;
}
DeviceOrientation Screen::deviceOrientation() const {
  std::lock_guard lock(mutex_);
  return device_;
}
bool Screen::autorotateToPortrait() const {
  std::lock_guard lock(mutex_);
  return toPortrait_;
}
bool Screen::autorotateToPortraitUpsideDown() const {
  std::lock_guard lock(mutex_);
  return toPortraitUpsideDown_;
}
bool Screen::autorotateToLandscapeLeft() const {
  std::lock_guard lock(mutex_);
  return toLandscapeLeft_;
}
bool Screen::autorotateToLandscapeRight() const {
  std::lock_guard lock(mutex_);
  return toLandscapeRight_;
}
int Screen::sleepTimeout() const {
  std::lock_guard lock(mutex_);
  return sleepTimeout_;
}

// Takes the size as given, without comparing it with current_; only MakeCurrentLocked reorders the
// two sides.
void Screen::SetResolution(int width, int height) {
  std::lock_guard lock(mutex_);
  width_ = width;
  height_ = height;
}

void Screen::SetDpi(float dpi) {
  std::lock_guard lock(mutex_);
  dpi_ = dpi;
}

// Unknown is stored too, which ends auto-rotation, but the display then keeps its current
// orientation and size.
void Screen::SetOrientation(ScreenOrientation o) {
  std::lock_guard lock(mutex_);
  orientation_ = o;
  if (o == ScreenOrientation::AutoRotation)
    FollowDeviceLocked();
  else if (o != ScreenOrientation::Unknown)
    MakeCurrentLocked(o);
}

// The device orientation is recorded even while a fixed one is set, so a later switch to
// AutoRotation can use it: turn the device to LandscapeLeft under Portrait, then set AutoRotation,
// and the display becomes LandscapeLeft if that flag is on.
void Screen::SetDeviceOrientation(DeviceOrientation o) {
  std::lock_guard lock(mutex_);
  device_ = o;
  if (orientation_ == ScreenOrientation::AutoRotation) FollowDeviceLocked();
}

// Turning a flag on can rotate the display at once, if the device is already held that way.
// Turning off the flag of the current orientation leaves the display as it is.
void Screen::SetAutorotateToPortrait(bool on) {
  std::lock_guard lock(mutex_);
  toPortrait_ = on;
  if (orientation_ == ScreenOrientation::AutoRotation) FollowDeviceLocked();
}
void Screen::SetAutorotateToPortraitUpsideDown(bool on) {
  std::lock_guard lock(mutex_);
  toPortraitUpsideDown_ = on;
  if (orientation_ == ScreenOrientation::AutoRotation) FollowDeviceLocked();
}
void Screen::SetAutorotateToLandscapeLeft(bool on) {
  std::lock_guard lock(mutex_);
  toLandscapeLeft_ = on;
  if (orientation_ == ScreenOrientation::AutoRotation) FollowDeviceLocked();
}
void Screen::SetAutorotateToLandscapeRight(bool on) {
  std::lock_guard lock(mutex_);
  toLandscapeRight_ = on;
  if (orientation_ == ScreenOrientation::AutoRotation) FollowDeviceLocked();
}

void Screen::SetSleepTimeout(int seconds) {
  std::lock_guard lock(mutex_);
  sleepTimeout_ = seconds;
}

// Expects a concrete orientation. From 1080 x 1920, LandscapeLeft finds the height larger and
// swaps to 1920 x 1080; LandscapeRight after that swaps nothing.
void Screen::MakeCurrentLocked(ScreenOrientation o) {
  current_ = o;
  // The display's long side follows the orientation.
  if ((IsPortrait(o) && width_ > height_) || (IsLandscape(o) && height_ > width_)) std::swap(width_, height_);
}

// Face up, face down and unknown ask for no display orientation, so the current one stays, as it
// does when the wanted one's flag is off.
void Screen::FollowDeviceLocked() {
  const ScreenOrientation wanted = FromDevice(device_);
  if (wanted != ScreenOrientation::Unknown && AllowedLocked(wanted)) MakeCurrentLocked(wanted);
}

// Unknown and AutoRotation have no flag of their own and are refused.
bool Screen::AllowedLocked(ScreenOrientation o) const {
  switch (o) {
    case ScreenOrientation::Portrait:
      return toPortrait_;
    case ScreenOrientation::PortraitUpsideDown:
      return toPortraitUpsideDown_;
    case ScreenOrientation::LandscapeLeft:
      return toLandscapeLeft_;
    case ScreenOrientation::LandscapeRight:
      return toLandscapeRight_;
    default:
      return false;
  }
}

}  // namespace platform::engine
