// AndroidPermissionsRequestResult: the answer to one permission request: one entry per permission asked for,
// in request order. A result without entries (no Results) is the answer "not granted" given to a request
// whose answer text was empty or could not be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneARSDK {

class AndroidPermissionsRequestResult {
 public:
  struct PermissionResult {
    std::string permissionName;
    int32_t granted = 0;  // non-zero when granted
  };

  AndroidPermissionsRequestResult() = default;
  explicit AndroidPermissionsRequestResult(std::vector<PermissionResult> results)
      : Results(std::move(results)) {}

  // True when Results exists and every entry is granted (an empty list counts as all granted).
  bool IsAllGranted() const {
    if (!Results) return false;
    for (const auto& r : *Results)
      if (r.granted == 0) return false;
    return true;
  }

  std::optional<std::vector<PermissionResult>> Results;
};

}  // namespace OrvaneARSDK
