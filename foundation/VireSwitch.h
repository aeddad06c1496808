// The build switches: one record of 33 values that select features, services and debug aids. The record
// is made in code with the shipping defaults on first use and never read from anywhere; a different set
// of values is a different build. A few switches are flipped at run time by debug pages.
// Main thread; other threads only read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"

class VireSwitch : public platform::engine::Component {
 public:
  // Public fields so that a reader filling fields by name could fill it (nothing does).
  struct SwitchData {
    int debugBtn = 0;
    int cloudService = 2;
    int vpsPredetection = 2;
    int vpsService = 0;
    int vireLog = 0;
    int vireMessageBoxLog = 0;
    int vpsMapOffset = 0;
    int showFps = 0;
    int autoVpsScan = 1;
    int vpsCoupling = 1;
    int vpsCouplingLog = 0;
    int gpsLbsSwitch = 1;
    int openRecognition2D = 1;
    int openRecognition3D = 1;
    int openFixQuor = 0;
    int loadRealWorld = 1;
    int loadDigital = 1;
    int showShadow = 1;
    int saveLodPredetectionLog = 0;
    float munualVpsRequestCoolingTime = 5.0f;  // seconds between accepted scan commands
    int profilingBtn = 0;
    int profilingGPUEnabled = 0;
    int fixGps = 0;
    double fixLongitude = 0.0;    // degrees
    double fixLatitude = 0.0;     // degrees
    float fixAccuracy = 500.0f;   // metres
    double forceInVpsArea = 0.0;  // counts only when exactly 1.0
    int fixLbs = 0;
    int fixmEnv = 2;
    int fixmEnvConfidence = 99;
    int fixmFloor = 1;
    int fixmFloorConfidence = 99;
    float farClippingPlane = 2000.0f;  // metres
  };

  // The one record; the first reader creates it with the defaults.
  static SwitchData& switchData();
  // Makes a new record with the defaults (undoing run-time changes). Only switchData calls it.
  static void Init();
  // Back to the defaults for a new app run (a new record, as Init makes).
  static void ResetStatics() { Init(); }
  // The text form of member `key` of `json`, or "" when it has none.
  static std::string SetJsonItem(std::string_view key, const nlohmann::ordered_json& json);

 private:
  static std::unique_ptr<SwitchData> _switchData;
};
