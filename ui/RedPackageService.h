// The red-envelope campaign's cloud requests and the effect bundles it plays. Here the hand-over of the
// two effect bundles that the world descriptions name; the requests come with the campaign.
//
// Threads: main thread.
#pragma once

#include <string>

class RedPackageService {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    RedPackageRainUrl.clear();
    yanhuaUrl.clear();
    _uploadTime.clear();
  }
  // "hongbaoyu" stores the address as RedPackageRainUrl, "xiexiecanyu" as yanhuaUrl, other names none; the
  // upload time is stored in every case.
  static void SetRedPackageBundleUrl(const std::string& assetName, const std::string& bundleUrl,
                                     const std::string& uploadTime);

  static inline std::string RedPackageRainUrl;  // rain effect bundle waiting to be loaded
  static inline std::string yanhuaUrl;          // fireworks effect bundle
  static inline std::string _uploadTime;
};
