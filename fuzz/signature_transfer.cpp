// The business service's answers to a signed transfer, as the cloud client reads them: the signature answer
// (fetched first, since no signature is held) and then the transfer's answer, each with the HTTP status the
// input gives, served by a loopback server. The input: a byte choosing the two statuses, the length of the
// signature answer, the signature answer, and the transfer answer.
//
// What must hold: the caller's callback comes exactly once; "ok" only for a transfer the service answered
// with success; a signature is held only from an answer that gives one; and no log line ever shows the held
// signature (checked for signatures that cannot occur in the client's own text: at least 4 bytes, one of
// them not ASCII), whatever the answers hold around it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CloudServiceApi.h"
#include "foundation/VireLog.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/LoopbackServer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "standins/cloud/kit/CloudKit.h"
#include "world/ResourceManager.h"

using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitResponse;

namespace {

bool Distinctive(const std::string& signature) {
  if (signature.size() < 4) return false;
  for (unsigned char c : signature)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int statuses[] = {200, 200, 500, 401};
  const int signatureStatus = statuses[data[0] & 3];
  const int transferStatus = statuses[(data[0] >> 2) & 3];
  const std::size_t length = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
  const std::string signatureAnswer = vessa::fuzz::Text(data + 3, length);
  const std::string transferAnswer = vessa::fuzz::Text(data + 3 + length, size - 3 - length);

  CloudKit& kit = vessa::fuzz::LoopbackServer();
  kit.ClearRequests();
  kit.Respond("POST", CloudServiceApi::kSignaturePath, KitResponse::Text(signatureAnswer, signatureStatus));
  kit.Respond("POST", CloudServiceApi::kTransferPath, KitResponse::Text(transferAnswer, transferStatus));

  vessa::fuzz::FreshApp app(true);
  auto config = std::make_shared<ResourceManager::GameConfig>();
  config->CloudServiceUrl = kit.baseUrl();
  config->CloudServiceUrl2 = kit.baseUrl();
  ResourceManager::m_GameConfig = config;
  VireLog::m_UseLog = true;
  std::mutex logMutex;
  std::vector<std::string> log;
  const int subscription = platform::engine::EngineLog::Global().Subscribe(
      [&](const std::string& message, const std::string&, platform::engine::LogType) {
        std::lock_guard lock(logMutex);
        log.push_back(message);
      });

  int calls = 0;
  bool ok = false;
  CloudServiceApi* api = CloudServiceApi::Instance();
  api->GetVpsInfo(nlohmann::ordered_json{{"user", {{"id", "fuzz"}}}}, [&](bool answerOk, const std::string&) {
    ++calls;
    ok = answerOk;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
    app.engine().RunFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (int i = 0; i < 3; ++i)
    app.engine().RunFrame();
  const std::string held = CloudServiceApi::signatureQuor;
  platform::engine::EngineLog::Global().Unsubscribe(subscription);

  FUZZ_REQUIRE(calls == 1, "a transfer calls back exactly once");
  if (ok)
    FUZZ_REQUIRE(transferStatus == 200, "a transfer is ok only when the service answered it with success");
  if (!held.empty())
    FUZZ_REQUIRE(signatureAnswer.find(held) != std::string::npos || held.find('\\') != std::string::npos ||
                     signatureAnswer.find('\\') != std::string::npos,
                 "a held signature comes from the signature answer");
  if (Distinctive(held)) {
    std::lock_guard lock(logMutex);
    for (const std::string& line : log)
      FUZZ_REQUIRE(line.find(held) == std::string::npos, "no log line shows the held signature: " + line);
  }
  return 0;
}
