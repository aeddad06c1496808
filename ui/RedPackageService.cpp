#include "ui/RedPackageService.h"

#include <random>

#include "foundation/AndroidBridge.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/VireLog.h"

void RedPackageService::SetRedPackageBundleUrl(const std::string& assetName, const std::string& bundleUrl,
                                               const std::string& uploadTime) {
  // Each bundle is compared in the cache under its own upload time: one shared time would file the second
  // bundle under the first's time, so its own update would be missed and the first's would reload it.
  if (assetName == kRainAssetName) {
    RedPackageRainUrl = bundleUrl;
    RedPackageRainUploadTime = uploadTime;
  } else if (assetName == kFireworksAssetName) {
    yanhuaUrl = bundleUrl;
    yanhuaUploadTime = uploadTime;
  }
}

std::string RedPackageService::AccessToken() {
  auto account = AndroidBridge::AccountManager();
  if (!account) return "";
  try {
    return account->call("getAccessToken").asText();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("RedPackageService getAccessToken error: ") + e.what());
    return "";
  }
}

namespace {
// The activity endpoints take the account's token as a bearer credential in place of the API key.
std::string Bearer() {
  const std::string token = RedPackageService::AccessToken();
  return token.empty() ? std::string() : "Bearer " + token;
}
}  // namespace

void RedPackageService::CheckSwitch(Callback callback) {
  CloudServiceApi::Instance()->Get(CloudServiceApi::kApkConfigPath, std::move(callback),
                                   {{"serviceVersion", std::string(kServiceVersion)}}, Bearer(), "", true);
}

void RedPackageService::Envove(Callback callback) {
  VireLog::Log("before envove");
  CloudServiceApi::Instance()->Get(CloudServiceApi::kActivityInvolvePath, std::move(callback),
                                   {{"serviceVersion", std::string(kServiceVersion)}}, Bearer(), "", true);
}

void RedPackageService::Draw(const std::string& lotteryId, Callback callback) {
  if (DeviceId.empty()) {
    std::uniform_int_distribution<int> pick(kRandomDeviceIdMin, kRandomDeviceIdMax);
    DeviceId = std::to_string(pick(deviceIdRandom));
  }
  CloudServiceApi::Instance()->Get(CloudServiceApi::kLotteryDrawPath, std::move(callback),
                                   {{"lotteryId", lotteryId}}, Bearer(), DeviceId, true);
}
