// The red-envelope campaign's cloud requests (campaign switch, participation, lottery draw, all through the
// business-service client with the host account's access token) and the effect bundles the campaign plays,
// which the world descriptions name. Each effect bundle keeps its own upload time, so that an update of one
// reloads that one only.
//
// Threads: main thread; the callbacks run on the main thread, once per request.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

class RedPackageService {
 public:
  // (ok, answer text or the client's failure text)
  using Callback = std::function<void(bool ok, const std::string& text)>;

  static constexpr const char* kServiceVersion = "v1.0.0";
  static constexpr const char* kRainAssetName = "hongbaoyu";
  static constexpr const char* kFireworksAssetName = "xiexiecanyu";
  // A device id for draws while the host has not named its installation: a whole number in this range.
  static constexpr int kRandomDeviceIdMin = 10000;
  static constexpr int kRandomDeviceIdMax = 19999;
  // The stand-in device id is drawn from the app's own generator, seeded with this at every reset: two runs
  // of the same visit draw the same id (a generator seeded by the device would not repeat).
  static constexpr std::uint32_t kDeviceIdSeed = 20220601;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    DeviceId.clear();
    RedPackageRainUrl.clear();
    yanhuaUrl.clear();
    RedPackageRainUploadTime.clear();
    yanhuaUploadTime.clear();
    deviceIdRandom.seed(kDeviceIdSeed);
  }

  // "hongbaoyu" stores the address and upload time of the rain bundle, "xiexiecanyu" those of the fireworks
  // bundle; other names store nothing.
  static void SetRedPackageBundleUrl(const std::string& assetName, const std::string& bundleUrl,
                                     const std::string& uploadTime);
  static void SetDeviceId(const std::string& id) { DeviceId = id; }

  // The host account's access token ("getAccessToken"), "" when there is no account manager or the call
  // fails (logged without the token).
  static std::string AccessToken();

  // Campaign switch: "/lens/v1/business/apk/config" with "serviceVersion".
  static void CheckSwitch(Callback callback);
  // Participation: "/lens/v1/business/activity/invove" with "serviceVersion".
  static void Envove(Callback callback);
  // One draw: "/lens/v1/business/lottery/draw" with "lotteryId" and the header "deviceId"; an empty
  // DeviceId first becomes a random whole number from 10000 to 19999.
  static void Draw(const std::string& lotteryId, Callback callback);

  static inline std::string DeviceId;                  // sent with draws
  static inline std::string RedPackageRainUrl;         // rain effect bundle waiting to be loaded
  static inline std::string yanhuaUrl;                 // fireworks effect bundle waiting to be loaded
  static inline std::string RedPackageRainUploadTime;  // the rain bundle's upload time
  static inline std::string yanhuaUploadTime;          // the fireworks bundle's upload time

 private:
  static inline std::mt19937 deviceIdRandom{kDeviceIdSeed};  // draws the stand-in device id
};
