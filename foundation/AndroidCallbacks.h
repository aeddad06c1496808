// The system's implementation of the host's callback interface: the host calls these methods by name, on a
// host thread. Almost every command is wrapped into an action (its arguments captured by value) and queued
// into APITest::ExecuteOnMainThread, which runs one action per frame on the main thread; the photo and
// recording completions and the refusal of a navigation while one is active act at once on the calling
// thread; some commands do nothing. The proxy has no state.
//
// Threads: every method may be called on any host thread (concurrently); the queued actions run on the main
// thread. onPhotoCompleted also serves as the photo tool's completion callback on the main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/host/HostProxy.h"

class AndroidCallbacks : public platform::host::HostProxy {
 public:
  static constexpr const char* kInterfaceName =
      "com.orvane.ostaro.ui.main.vessa.AndroidVessaBridge$AndroidCallback";

  // A proxy with every method of the interface declared with its host parameter types.
  static std::shared_ptr<AndroidCallbacks> Create();

  // UTM metres. Refused at once with host error 18 while a navigation is active, else queued.
  void startNavigation(double utmX, double utmY, double utmZ, const std::string& title);
  void endNavigation();
  void shootPhoto(int width, int height);
  void onPhotoCompleted(const std::string& path);
  void onRecordCompleted(const std::string& path);
  void startRecord(int width, int height);
  void endRecord();
  void cancelRecord();
  void startScan();
  void closeNet(bool spState);
  // 2 landscape, 1 portrait, 0 automatic rotation; other values change nothing.
  void switchScreenRotation(int orientation);
  void downloadPanoramic(const std::string& fullScreenImageUrl);
  // The host's panorama status is a boolean; the viewer's is the number 1 (on) or 0 (off), and the viewer
  // acts on "status not 0". PanoramaStatus is the one place the two meet.
  static int PanoramaStatus(bool hostStatus) { return hostStatus ? 1 : 0; }
  void panoramicExperience(bool status, const std::string& objectId, const std::string& fullScreenImageUrl);
  void closePanoramicVessa(bool status);
  void releasePanoramicResource();
  void showVessaUI();
  void hideVessaUI();
  void isResourceAvailable(bool isResAvailable);

 private:
  struct Tag {};

 public:
  explicit AndroidCallbacks(Tag);

 private:
  std::shared_ptr<AndroidCallbacks> self();
};
