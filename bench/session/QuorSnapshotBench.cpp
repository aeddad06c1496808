// Cost of the whole localisation snapshot body: an HD NV21 camera frame (1440x1080) turned into a JPEG by the
// host (stand-in host, libjpeg-turbo at the host's quality), the JPEG as Base64 in the request payload, and
// the payload as the compact JSON text of the signed-transfer body. Compared with the floor set by the bare
// work: libjpeg-turbo compressing the same frame from planes, plus one memcpy of the JPEG's bytes. The
// counter "ratio" of the snapshot benchmark is its time over that floor (measured in the same run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <turbojpeg.h>

#include "bench/common/RatioGoal.h"
#include "foundation/CloudServiceApi.h"
#include "foundation/GlobalStatic.h"
#include "platform/engine/Engine.h"
#include "session/QuorApi.h"
#include "session/QuorData.h"
#include "standins/host/HostApp.h"
#include "standins/host/Nv21JpegEncoder.h"

namespace {

constexpr int kWidth = 1440;
constexpr int kHeight = 1080;

// A frame with structure and noise, so the JPEG has a realistic size.
const std::vector<std::uint8_t>& Frame() {
  static const std::vector<std::uint8_t> frame = [] {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        bytes[static_cast<std::size_t>(y) * kWidth + x] =
            static_cast<std::uint8_t>(((x / 24 + y / 16) % 2) * 120 + (x * 3 + y) % 90 + (seed >> 28));
      }
    }
    for (std::size_t i = static_cast<std::size_t>(kWidth) * kHeight; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(128 + (i % 37));
    }
    return bytes;
  }();
  return frame;
}

std::shared_ptr<QuorApi::QuorData> Record() {
  auto d = std::make_shared<QuorApi::QuorData>();
  d->user_id = "123";
  d->user_vpsType = "vps";
  d->user_vpsMode = "FullMode";
  d->camera_fx = "1125";
  d->camera_fy = "1125";
  d->camera_cx = "720";
  d->camera_cy = "540";
  d->slam_x = d->slam_y = d->slam_z = "0.25";
  d->slam_qw = "1";
  d->imu_azimuth = "12.5";
  d->gps_longitude = "121.4737";
  d->gps_latitude = "31.2304";
  d->imgDetail_timestamp = "1033333333";
  return d;
}

double g_floorSeconds = 0.0;  // per iteration, from the floor benchmark of this run

// libjpeg-turbo compression of the frame (planes split beforehand) plus a memcpy of the JPEG's size.
void BM_JpegCompressPlusMemcpy(benchmark::State& state) {
  const std::vector<std::uint8_t>& frame = Frame();
  const int cw = (kWidth + 1) / 2;
  const int chh = (kHeight + 1) / 2;
  std::vector<std::uint8_t> u(static_cast<std::size_t>(cw) * chh);
  std::vector<std::uint8_t> v(u.size());
  const std::uint8_t* vu = frame.data() + static_cast<std::size_t>(kWidth) * kHeight;
  for (std::size_t i = 0; i < u.size(); ++i) {
    v[i] = vu[2 * i];
    u[i] = vu[2 * i + 1];
  }
  const unsigned char* planes[3] = {frame.data(), u.data(), v.data()};
  tjhandle handle = tjInitCompress();
  if (!handle) throw std::runtime_error("tjInitCompress failed");
  std::vector<std::uint8_t> copy;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompressFromYUVPlanes(handle, planes, kWidth, nullptr, kHeight, TJSAMP_420, &jpeg, &size,
                                standins::host::Nv21JpegEncoder::kDefaultQuality, 0) != 0) {
      state.SkipWithError("compression failed");
      break;
    }
    copy.resize(size);
    std::memcpy(copy.data(), jpeg, size);
    benchmark::DoNotOptimize(copy.data());
    tjFree(jpeg);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (state.iterations() > 0) g_floorSeconds = seconds / static_cast<double>(state.iterations());
  state.counters["jpeg_bytes"] = static_cast<double>(copy.size());
  tjDestroy(handle);
}
BENCHMARK(BM_JpegCompressPlusMemcpy)->Unit(benchmark::kMillisecond);

// The whole snapshot body as the client builds it.
void BM_SnapshotBody(benchmark::State& state) {
  platform::engine::Engine engine;
  standins::host::HostApp host;
  host.Start();
  const std::vector<std::uint8_t>& frame = Frame();
  std::shared_ptr<QuorApi::QuorData> record = Record();
  std::size_t bodySize = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    record->image_bytes = GlobalStatic::YuvToJpeg(frame, kWidth, kHeight);
    double yaw = 0.0;
    QuorApi::PayloadParts payload = QuorApi::BuildPayloadParts(record, yaw);
    const std::string body = CloudServiceApi::TransferBody("QUOR", "QUOR", "v1.0.0", "sig",
                                                           std::move(payload.json), payload.bytes);
    bodySize = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  state.counters["body_bytes"] = static_cast<double>(bodySize);
  if (g_floorSeconds > 0.0 && state.iterations() > 0) {
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / g_floorSeconds;
  }
  host.Stop();
}
BENCHMARK(BM_SnapshotBody)->Unit(benchmark::kMillisecond);

VESSA_BENCH_RATIO_WALL("snapshot body against libjpeg-turbo plus a memcpy", "BM_SnapshotBody",
                       "BM_JpegCompressPlusMemcpy", 1.2);

}  // namespace
