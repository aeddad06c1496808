/*
 * Turns the host's calls into work for the system's managers. The constructor builds a table that
 * leads from a method name and its parameter types to a member function; a command's member packs
 * its arguments into an action and queues it, and the main thread later runs that action, which
 * looks up the manager it needs. Answers go back through AndroidBridge, from inside an action or
 * directly from the calling thread. An action may run some frames after the call, so it must own
 * its data and test changing conditions itself.
 */
#include "foundation/AndroidCallbacks.h"

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"
#include "ui/UIDebug.h"
#include "ui/UILobby.h"
#include "world/PanoramaControl.h"

using platform::host::HostArgs;
using platform::host::HostType;
using platform::host::HostValue;

namespace {

// Actions run in arrival order, one per frame, so commands queued together are spread out: three
// calls made within one frame need three frames.
void Enqueue(APITest::Action action) {
  APITest::ExecuteOnMainThread.Enqueue(std::move(action));
}

// A String argument; the host's null counts as the empty text.
std::string Text(const HostValue& v) {
  return v.isNull() ? std::string() : v.asText();
}

// Commands without arguments: one action each, made once and reused.
const APITest::Action& EndNavigationAction() {
  // The language initialises a local static once even when two host threads arrive together.
  // Enqueue takes its parameter by value, so the queue gets a copy and the shared action stays
  // intact.
  static const APITest::Action action = [] { NavigationManager::Instance()->CancleNavigation(); };
  return action;
}

const APITest::Action& EndRecordAction() {
  static const APITest::Action action = [] {
    VireLog::Log("endRecord!!!!!!!!!!!!!!!");
    // The host hears of the end before the recording flag is cleared, in the same frame.
    AndroidBridge::SendToHub("stopRecord");
    TestRecord::StopRecord();
  };
  return action;
}

const APITest::Action& StartScanAction() {
  static const APITest::Action action = [] {
    VireLog::Log("AndroidVessaBridge startScan start.");
    UILobby::DealOnScan();
  };
  return action;
}

const APITest::Action& CloseNetAction() {
  static const APITest::Action action = [] {};
  return action;
}

const APITest::Action& ReleasePanoramicAction() {
  static const APITest::Action action = [] { PanoramaControl::Instance()->releasePanoramaTexture(); };
  return action;
}

}  // namespace

// make_shared needs a public constructor; the Tag argument, whose type is private, steers outside
// code to this function. Shared ownership from the start is what self() relies on.
std::shared_ptr<AndroidCallbacks> AndroidCallbacks::Create() {
  return std::make_shared<AndroidCallbacks>(Tag{});
}

// The object must already be owned by a shared_ptr, so the constructor must not call this. The
// static cast is enough because the object is known to be an AndroidCallbacks.
std::shared_ptr<AndroidCallbacks> AndroidCallbacks::self() {
  return std::static_pointer_cast<AndroidCallbacks>(shared_from_this());
}

// The declared type list and the indices used in the handler must match: startNavigation declares
// {D, D, D, S}, so a[0] to a[2] are read as doubles and a[3] as text. The handlers return an empty
// HostValue because the members have no result.
AndroidCallbacks::AndroidCallbacks(Tag) : HostProxy(kInterfaceName) {
  const auto D = HostType::Double();
  const auto I = HostType::Int();
  const auto S = HostType::Text();
  const auto B = HostType::Bool();
  // Each host method unboxes its declared types and calls the member of the same name; the proxy lives as
  // long as its method table, so capturing `this` is safe.
  define("startNavigation", {D, D, D, S}, [this](const HostArgs& a) {
    startNavigation(a[0].asDouble(), a[1].asDouble(), a[2].asDouble(), Text(a[3]));
    return HostValue();
  });
  define("endNavigation", {}, [this](const HostArgs&) {
    endNavigation();
    return HostValue();
  });
  define("shootPhoto", {I, I}, [this](const HostArgs& a) {
    shootPhoto(a[0].asInt(), a[1].asInt());
    return HostValue();
  });
  define("onPhotoCompleted", {S}, [this](const HostArgs& a) {
    onPhotoCompleted(Text(a[0]));
    return HostValue();
  });
  define("onRecordCompleted", {S}, [this](const HostArgs& a) {
    onRecordCompleted(Text(a[0]));
    return HostValue();
  });
  define("startRecord", {I, I}, [this](const HostArgs& a) {
    startRecord(a[0].asInt(), a[1].asInt());
    return HostValue();
  });
  define("endRecord", {}, [this](const HostArgs&) {
    endRecord();
    return HostValue();
  });
  define("cancelRecord", {}, [this](const HostArgs&) {
    cancelRecord();
    return HostValue();
  });
  define("startScan", {}, [this](const HostArgs&) {
    startScan();
    return HostValue();
  });
  define("closeNet", {B}, [this](const HostArgs& a) {
    closeNet(a[0].asBool());
    return HostValue();
  });
  define("switchScreenRotation", {I}, [this](const HostArgs& a) {
    switchScreenRotation(a[0].asInt());
    return HostValue();
  });
  define("downloadPanoramic", {S}, [this](const HostArgs& a) {
    downloadPanoramic(Text(a[0]));
    return HostValue();
  });
  define("panoramicExperience", {B, S, S}, [this](const HostArgs& a) {
    panoramicExperience(a[0].asBool(), Text(a[1]), Text(a[2]));
    return HostValue();
  });
  define("closePanoramicVessa", {B}, [this](const HostArgs& a) {
    closePanoramicVessa(a[0].asBool());
    return HostValue();
  });
  define("releasePanoramicResource", {}, [this](const HostArgs&) {
    releasePanoramicResource();
    return HostValue();
  });
  define("showVessaUI", {}, [this](const HostArgs&) {
    showVessaUI();
    return HostValue();
  });
  define("hideVessaUI", {}, [this](const HostArgs&) {
    hideVessaUI();
    return HostValue();
  });
  define("isResourceAvailable", {B}, [this](const HostArgs& a) {
    isResourceAvailable(a[0].asBool());
    return HostValue();
  });
}

// The two refusals come at different times: an active route is refused here with 18 and nothing is
// queued, while missing tracking is found only when the action runs and gives 12.
void AndroidCallbacks::startNavigation(double utmX, double utmY, double utmZ, const std::string& title) {
  // Read once: the test and the refusal below must agree even if the main thread changes the flag meanwhile.
  const bool navigating = NavigationManager::m_IsNavigating.load();
  VireLog::Log(std::string("startNavigation: ") + (navigating ? "True" : "False"));
  if (navigating) {
    AndroidBridge::fireNavigationError(18);
    return;
  }
  Enqueue([utmX, utmY, utmZ, title] {
    // Tracking is tested when the action runs, not at the call, since it may be gained or lost in
    // the frames between.
    if (VireSessionManager::IsTracking()) {
      VireLog::Log("Now DoNavigation...");
      // DoNavigation tests the navigating flag again: a route that started since the host's call is refused.
      NavigationManager::Instance()->DoNavigation(utmX, utmY, utmZ, title);
    } else {
      UIDebug::Instance()->Log("请先进行quor扫描定位后再发起导航");
      AndroidBridge::fireNavigationError(12);
    }
  });
}

void AndroidCallbacks::endNavigation() {
  Enqueue(EndNavigationAction());
}

// The action holds a shared reference to the proxy and passes it on into the completion callback,
// so the proxy stays alive until the photo tool drops that callback, however long the capture
// takes.
void AndroidCallbacks::shootPhoto(int width, int height) {
  Enqueue([proxy = self(), width, height] {
    TakePhoto* photo = TakePhoto::Instance();
    if (photo == nullptr) return;  // no photo tool in the scene: nothing to do
    photo->CaptureCameraTexture([proxy](const std::string& path) { proxy->onPhotoCompleted(path); }, width,
                                height);
  });
}

void AndroidCallbacks::onPhotoCompleted(const std::string& path) {
  AndroidBridge::taskComplete(0, path);
}

void AndroidCallbacks::onRecordCompleted(const std::string& path) {
  AndroidBridge::taskComplete(1, path);
}

void AndroidCallbacks::startRecord(int width, int height) {
  Enqueue([width, height] {
    VireLog::Log("startRecord!!!!!!!!!!!!!!!!!!");
    // Recording starts before the host is told, while endRecord tells the host before it stops;
    // both messages thus fall between StartRecord and StopRecord.
    TestRecord::StartRecord(width, height);
    // The host records at the screen's size, not at the size it asked for.
    const auto& screen = platform::engine::Engine::Current().screen();
    AndroidBridge::SendToHub("startRecord",
                             {HostValue::Int(screen.width()), HostValue::Int(screen.height())});
  });
}

void AndroidCallbacks::endRecord() {
  Enqueue(EndRecordAction());
}

void AndroidCallbacks::cancelRecord() {}

void AndroidCallbacks::startScan() {
  Enqueue(StartScanAction());
}

void AndroidCallbacks::closeNet(bool spState) {
  (void)spState;
  Enqueue(CloseNetAction());
}

void AndroidCallbacks::switchScreenRotation(int orientation) {
  Enqueue([orientation] {
    using Virelia::Utility::VireliaUtil;
    // An unlisted value such as 3 is still queued and uses up one frame's action before it reaches
    // the default case.
    switch (orientation) {
      case 2:
        VireliaUtil::SetScreenOrientationLanscape();
        break;
      case 1:
        VireliaUtil::SetScreenOrientationPortrait();
        break;
      case 0:
        VireliaUtil::SetScreenOrientationAuto();
        break;
      default:
        break;
    }
  });
}

// The text is captured by value because the caller's string may be gone by the frame in which the
// action runs.
void AndroidCallbacks::downloadPanoramic(const std::string& fullScreenImageUrl) {
  Enqueue([fullScreenImageUrl] { PanoramaControl::Instance()->downPanoramatexture(fullScreenImageUrl); });
}

void AndroidCallbacks::panoramicExperience(bool status, const std::string& objectId,
                                           const std::string& fullScreenImageUrl) {
  // The status becomes a number on the host thread and a boolean again in the action: true becomes
  // 1, and 1 != 0 gives true; false becomes 0 and gives false.
  Enqueue([status = PanoramaStatus(status), objectId, fullScreenImageUrl] {
    PanoramaControl::Instance()->showPanoramaNew(status != 0, objectId, fullScreenImageUrl);
  });
}

void AndroidCallbacks::closePanoramicVessa(bool status) {
  Enqueue([status = PanoramaStatus(status)] { PanoramaControl::Instance()->closePanorama(status != 0); });
}

void AndroidCallbacks::releasePanoramicResource() {
  Enqueue(ReleasePanoramicAction());
}

void AndroidCallbacks::showVessaUI() {}

void AndroidCallbacks::hideVessaUI() {}

void AndroidCallbacks::isResourceAvailable(bool isResAvailable) {
  (void)isResAvailable;
}
