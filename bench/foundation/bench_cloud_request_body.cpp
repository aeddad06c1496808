// Cost of the body of one cloud localisation request with a 2 MB JPEG: the JPEG (and a mask) as Base64 text
// in the payload object, wrapped in the signed-transfer body and written as compact JSON, as the client sends
// it. Compared with the same text put together by hand (Base64 into a reused buffer, the JSON appended
// directly), which bounds what the JSON layer costs on top of the encoding; the ratio (ours / by hand) is the
// counter "ratio" of the second benchmark. Run the whole file so both halves run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/CloudServiceApi.h"
#include "foundation/GlobalStatic.h"
#include "platform/io/Base64.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kJpegBytes = 2 * 1024 * 1024;
constexpr std::size_t kMaskBytes = 64 * 1024;

const std::vector<std::uint8_t>& Bytes(std::size_t size, unsigned seed) {
  static std::vector<std::vector<std::uint8_t>> blocks;
  for (const auto& b : blocks)
    if (b.size() == size) return b;
  std::mt19937 random(seed);
  std::vector<std::uint8_t> block(size);
  for (auto& byte : block)
    byte = static_cast<std::uint8_t>(random());
  blocks.push_back(std::move(block));
  return blocks.back();
}

// The text fields of a request record besides the pictures (camera, gps, slam, ...): about forty short
// values.
Json RequestFields() {
  Json fields = Json::object();
  for (int i = 0; i < 40; ++i)
    fields["field_" + std::to_string(i)] = std::to_string(1000.123456 + i);
  return fields;
}

double oursSeconds = 0;

void BM_TransferBodyOfJpegRequest(benchmark::State& state) {
  const auto& jpeg = Bytes(kJpegBytes, 1);
  const auto& mask = Bytes(kMaskBytes, 2);
  const Json fields = RequestFields();
  std::size_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Json payload = fields;
    payload["image"] = GlobalStatic::EncodeBase64(jpeg);
    payload["mask"] = GlobalStatic::EncodeBase64(mask);
    std::string body = CloudServiceApi::BuildBody({{"requestUrl", std::string("QUOR")},
                                                   {"service", std::string("QUOR")},
                                                   {"serviceVersion", std::string("v1.0.0")},
                                                   {"signature", std::string("sig-QUOR-1")},
                                                   {"payload", std::move(payload)}});
    bytes += body.size();
    benchmark::DoNotOptimize(body);
  }
  oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (kJpegBytes + kMaskBytes));
  state.counters["body_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TransferBodyOfJpegRequest)->Unit(benchmark::kMillisecond);

void BM_TransferBodyByHand(benchmark::State& state) {
  const auto& jpeg = Bytes(kJpegBytes, 1);
  const auto& mask = Bytes(kMaskBytes, 2);
  const Json fields = RequestFields();
  const std::string fieldText = fields.dump();
  std::string image, maskText, body;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    platform::io::Base64::EncodeTo(jpeg, image);
    platform::io::Base64::EncodeTo(mask, maskText);
    body.clear();
    body +=
        "{\"requestUrl\":\"QUOR\",\"service\":\"QUOR\",\"serviceVersion\":\"v1.0.0\",\"signature\":\"sig-"
        "QUOR-1\","
        "\"payload\":";
    body.append(fieldText, 0, fieldText.size() - 1);
    body += ",\"image\":\"" + image + "\",\"mask\":\"" + maskText + "\"}}";
    benchmark::DoNotOptimize(body);
  }
  const double reference = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (kJpegBytes + kMaskBytes));
  if (oursSeconds > 0 && reference > 0) state.counters["ratio"] = oursSeconds / reference;
}
BENCHMARK(BM_TransferBodyByHand)->Unit(benchmark::kMillisecond);

}  // namespace
