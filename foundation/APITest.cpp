/*
 * Links the app's main thread with the Android host. Start and OnApplicationPause fetch host
 * objects from the player's current activity and hand them to AndroidBridge, through which later
 * messages go out. Update runs queued host commands one at a time and forwards the GPS fix.
 * UpdateNavigationInfo turns distance reports into a smoothed speed and a walking time, keeping
 * its samples and the last report between calls until ResetStatics restores them.
 */
#include "foundation/APITest.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadCheck.h"
#include "platform/host/HostRegistry.h"

using platform::host::HostRegistry;
using platform::host::HostValue;

namespace {

constexpr std::size_t kMaxSpeedSamples = 10;
// Only reports closer together than this give a speed sample.
constexpr float kSampleWindowSeconds = 0.5f;
constexpr double kMaxSpeed = 10.0;  // metres per second

// Numbers in reports are decimal text in the invariant form; surrounding blanks and a leading '+' are
// accepted, anything else is a format error.
std::string_view NumberText(std::string_view text) {
  // The cast matters: isspace is undefined for negative char values, which bytes of UTF-8 text can
  // have. Text of blanks alone ends up empty, and both parsers reject that.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  // from_chars takes no leading '+', so it is dropped here: " +12 " becomes "12". A lone "+" and
  // "+-5" stay as they are and fail to parse.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

double ParseDouble(const std::string& text, const char* what) {
  const std::string_view t = NumberText(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The number must fill the text, so "12.5m" fails. from_chars also accepts "inf" and "nan",
  // which the isfinite test turns away.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) {
    throw std::invalid_argument(std::string("navigation report ") + what + " \"" + text +
                                "\" is not a decimal number");
  }
  return value;
}

int ParseInt(const std::string& text, const char* what) {
  const std::string_view t = NumberText(text);
  int value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // "3.0" fails because parsing stops at the point, and a value beyond int fails through ec.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
    throw std::invalid_argument(std::string("navigation report ") + what + " \"" + text +
                                "\" is not an integer");
  }
  return value;
}

// Whole seconds toward zero, held inside the int range.
int WholeSeconds(double seconds) {
  // Converting an out-of-range double to int is undefined, so the limits are tested before the
  // cast. In range, 59.9 gives 59.
  if (seconds >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (seconds <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(seconds);
}

}  // namespace

// Looked up anew on each call, so a resume gets the activity the field holds at that moment, not
// the one Start saw.
HostValue APITest::CurrentActivity() {
  return HostRegistry::Instance()
      .findClass(HostRegistry::kPlayerClassName)
      ->getStatic(HostRegistry::kPlayerActivityField);
}

void APITest::Start() {
  VESSA_ASSERT_MAIN_THREAD("APITest::Start");
  const HostValue activity = CurrentActivity();
  AndroidBridge::SetAppEnvironment(activity.call("getAppEnvironment").asObject());
  AndroidBridge::SetSharedDataManager(activity.call("getSharedDataManager").asObject());
  AndroidBridge::SetAppConfig(activity.call("getAppConfig").asObject());
  AndroidBridge::SetAccountManager(activity.call("getAccountManager").asObject());
  // The start test message: 5.6 as a single-precision value, widened.
  AndroidBridge::navigateMessage(static_cast<double>(5.6f), "5h2min", 2, "xxxxxx");
  AndroidBridge::SetStativaToolsManager(activity.call("getStativaToolsManager").asObject());
}

void APITest::OnApplicationPause(bool paused) {
  VESSA_ASSERT_MAIN_THREAD("APITest::OnApplicationPause");
  VireLog::Log(std::string("APITest OnApplicationPause paused: ") + (paused ? "True" : "False"));
  // A hub that is already set marks the link as open, so later resumes return here without running
  // init and notifyStart again.
  if (paused || AndroidBridge::AndroidVessaMessageHub()) return;
  // A failure in the host calls is logged and does not leave the pause callback.
  try {
    VireLog::Log("APITest opening the host link");
    const HostValue activity = CurrentActivity();
    AndroidBridge::SetAndroidVessaMessageHub(activity.call("getMsgHub").asObject());
    AndroidBridge::SetAndroidVessaBridge(activity.call("getBridge").asObject());
    AndroidBridge::init();
    AndroidBridge::notifyStart();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("APITest OnApplicationPause error: ") + e.what());
  }
}

// A command is taken off the queue before it runs, so it runs at most once even if it throws.
void APITest::Update() {
  VESSA_ASSERT_MAIN_THREAD("APITest::Update");
  // One host command per frame: commands that arrive together take as many frames as there are commands.
  if (std::optional<Action> action = ExecuteOnMainThread.TryDequeue()) (*action)();
  // Without a provider no location is sent. Otherwise the fix goes out each frame, changed or not,
  // with longitude before latitude.
  if (auto* provider = Virelia::VxApi::VxApiProvider::Instance()) {
    const auto fix = provider->GetGPSPosition();
    AndroidBridge::getVessaLocation(fix.mLongitude, fix.mLatitude, fix.mAltitude,
                                    static_cast<double>(fix.mAccuracy));
  }
}

// Keeps the two largest units and drops the rest: 3725 gives " 1小时2分钟", 125 gives " 2分钟" and 45
// gives " 45秒". The text starts with a blank.
std::string APITest::WalkingTimeText(int seconds) {
  if (seconds >= 3600) {
    return " " + std::to_string(seconds / 3600) + "小时" + std::to_string((seconds % 3600) / 60) + "分钟";
  }
  if (seconds % 3600 >= 60) return " " + std::to_string((seconds % 3600) / 60) + "分钟";
  return " " + std::to_string(seconds) + "秒";
}

void APITest::UpdateNavigationInfo(const NavigationStatus& status) {
  VESSA_ASSERT_MAIN_THREAD("APITest::UpdateNavigationInfo");
  // Both fields are parsed before any state changes, so a malformed report throws and leaves the
  // samples and the last report untouched. An empty direction counts as 1.
  const double distance = ParseDouble(status.distance, "distance");
  const int direction = status.dirction.empty() ? 1 : ParseInt(status.dirction, "direction");

  const float now = static_cast<float>(platform::engine::Engine::Current().clock().realtimeSinceStartup());
  const float elapsed = now - lastUpdateTime;
  // A gap of zero would divide by zero. After a longer gap no sample is taken, but the report
  // still becomes the base for the next one.
  if (elapsed > 0.0f && elapsed < kSampleWindowSeconds) {
    // Positive while the distance shrinks. From 100 to 95 in 0.25 s is 20 m/s, held at 10; moving
    // away gives a negative value, raised to defaultSpeed.
    double sample = (lastDistance - distance) / static_cast<double>(elapsed);
    if (sample > kMaxSpeed) {
      sample = kMaxSpeed;
    } else if (sample < defaultSpeed) {
      sample = defaultSpeed;
    }
    speedQueue.push_back(sample);
  }
  // At most one sample is added per call, so removing one is enough to keep the limit of ten.
  if (speedQueue.size() > kMaxSpeedSamples) speedQueue.pop_front();
  // The mean of the samples, or defaultSpeed while there are none.
  const double speed = speedQueue.empty() ? defaultSpeed
                                          : std::accumulate(speedQueue.begin(), speedQueue.end(), 0.0) /
                                                static_cast<double>(speedQueue.size());
  lastUpdateTime = now;
  lastDistance = distance;

  // 300 m at a mean of 1.25 m/s is 240 s, shown as " 4分钟".
  const std::string time = WalkingTimeText(WholeSeconds(distance / speed));
  // On arrival only the completion is sent, without distance, time or tips.
  if (status.isArrive) {
    AndroidBridge::navigationComplete();
  } else {
    AndroidBridge::navigateMessage(distance, time, direction, status.tips);
  }
}

// Commands still queued are dropped without running, and the next report is measured from the
// initial time and distance again.
void APITest::ResetStatics() {
  VESSA_ASSERT_MAIN_THREAD("APITest::ResetStatics");
  ExecuteOnMainThread.Clear();
  speedQueue.clear();
  defaultSpeed = kInitialDefaultSpeed;
  lastUpdateTime = kInitialLastUpdateTime;
  lastDistance = kInitialLastDistance;
}
