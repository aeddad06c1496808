// The localisation answer, as the positioning client reads it on both paths: the cloud transfer's answer
// (the business service's wrapper around the positioning answer) and the direct multipart path's HTTP
// result. The first byte chooses the path, how the transport ended, whether the answer belongs to an older
// request and the map-offset switch; the rest is the answer text.
//
// What must hold: the request's handler is called exactly once for the latest request and never for an
// older one; the outcome is None, Success or Fail; a failed transport is never a Success; a Success carries
// a finite position, no rotation (a success without a pose) or a unit one, and a finite confidence; the
// handler sees the request's type.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/VireSwitch.h"
#include "fuzz/support/FuzzCheck.h"
#include "platform/io/HttpResult.h"
#include "session/LocalizationData.h"
#include "session/QuorApi.h"
#include "session/VireSessionManager.h"

using Virelia::QuorModule::LocalizationData;
using Virelia::QuorModule::LocalizationStatus;
using Virelia::QuorModule::RequestType;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string text = vessa::fuzz::Text(data + 1, size - 1);
  const bool cloud = (mode & 1) != 0;
  const int transport =
      (mode >> 1) & 3;  // cloud: 0 failed, else ok; direct: 0 network, 1 HTTP error, else ok
  const bool stale = (mode & 8) != 0;
  const RequestType type = static_cast<RequestType>((mode >> 5) % 3);

  vessa::fuzz::FreshApp app(true);
  VireSwitch::switchData().vpsMapOffset = (mode & 16) != 0 ? 1 : 0;
  QuorApi* api = QuorApi::Instance();
  FUZZ_REQUIRE(api != nullptr, "the positioning client exists");

  VireSessionManager::uploadTimestamps = 1'000'000'000;
  int calls = 0;
  std::shared_ptr<LocalizationData> answer;
  QuorApi::Request request{type, stale ? 999'000'000 : VireSessionManager::uploadTimestamps, 0.0,
                           [&](std::shared_ptr<LocalizationData> result) {
                             ++calls;
                             answer = std::move(result);
                           }};
  bool transportFailed = false;
  if (cloud) {
    transportFailed = transport == 0;
    api->OnCloudAnswer(request, !transportFailed, text);
  } else {
    platform::io::HttpResult result;
    result.outcome = transport == 0   ? platform::io::HttpOutcome::NetworkError
                     : transport == 1 ? platform::io::HttpOutcome::HttpError
                                      : platform::io::HttpOutcome::Success;
    result.status = transport == 0 ? 0 : transport == 1 ? 500 : 200;
    result.body = text;
    if (transport == 0) result.error = "Couldn't connect to server";
    transportFailed = transport < 2;
    api->OnDirectAnswer(request, result);
  }

  FUZZ_REQUIRE(!api->IsInUploadingStatus(), "an answered request is no longer in flight");
  if (stale) {
    FUZZ_REQUIRE(calls == 0, "an answer to an older request is dropped");
    return 0;
  }
  FUZZ_REQUIRE(calls == 1, "the handler is called exactly once");
  FUZZ_REQUIRE(answer != nullptr, "the handler gets a result");
  FUZZ_REQUIRE(answer->requestType == type, "the result carries the request's type");
  const LocalizationStatus status = answer->status;
  FUZZ_REQUIRE(status == LocalizationStatus::None || status == LocalizationStatus::Success ||
                   status == LocalizationStatus::Fail,
               "the outcome is None, Success or Fail");
  if (transportFailed)
    FUZZ_REQUIRE(status != LocalizationStatus::Success, "a failed transport is no success");
  if (status == LocalizationStatus::Success) {
    const auto& p = answer->UtmPosition;
    const auto& q = answer->UtmRotation;
    FUZZ_REQUIRE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
                 "a success's position is finite");
    const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // An answer that says "succeeded" without a rotation leaves it all zero (the session manager keeps no
    // pose from it); any rotation read is a rotation.
    FUZZ_REQUIRE(norm == 0.0 || (std::isfinite(norm) && std::fabs(norm - 1.0) < 1e-3),
                 "a success's rotation is none or a unit quaternion");
    FUZZ_REQUIRE(std::isfinite(answer->Confidence), "a success's confidence is finite");
  }
  if (!cloud) FUZZ_REQUIRE(answer->ResultText == text, "the direct path keeps the raw answer");
  return 0;
}
