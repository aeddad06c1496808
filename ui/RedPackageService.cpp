#include "ui/RedPackageService.h"

void RedPackageService::SetRedPackageBundleUrl(const std::string& assetName, const std::string& bundleUrl,
                                               const std::string& uploadTime) {
  if (assetName == "hongbaoyu")
    RedPackageRainUrl = bundleUrl;
  else if (assetName == "xiexiecanyu")
    yanhuaUrl = bundleUrl;
  _uploadTime = uploadTime;
}
