// A running AR session for a benchmark, for as long as it lives: a host stand-in that grants the camera, and
// the session created, configured, resumed and updated once, so that it holds a frame. Which tracking engine
// it runs on is the benchmark's choice (the library folder is set before the first session opens it).
#pragma once

#include "sdk/ARSession.h"
#include "sdk/ARWorldTrackingConfig.h"
#include "standins/host/HostApp.h"

class BenchSession {
 public:
  BenchSession()
      : host_(standins::host::HostScenario::FromText(
            R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})")) {
    host_.Start();
    OrvaneARSDK::ARSession::CreateSession();
    OrvaneARSDK::ARSession::Config(config_);
    OrvaneARSDK::ARSession::Resume();
    OrvaneARSDK::ARSession::Update();
  }
  ~BenchSession() {
    OrvaneARSDK::ARSession::Stop();
    host_.Stop();
  }
  BenchSession(const BenchSession&) = delete;
  BenchSession& operator=(const BenchSession&) = delete;

 private:
  standins::host::HostApp host_;
  OrvaneARSDK::ARWorldTrackingConfig config_;
};
