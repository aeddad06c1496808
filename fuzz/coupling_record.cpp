// The coupling record, writer to reader: the coupling component fills the record from a cloud pose, a
// tracked pose, the two time stamps and the coupling type, and copies it into the byte buffer handed to the
// tracking engine, which reads it as the engine ABI's record. Poses and times come from the input, any
// bits at all (the cloud answer and the tracking engine give them), and so do the buffer's size and the
// record's previous contents.
//
// What must hold: the buffer is exactly the engine's 320 bytes; the engine reads every value the writer was
// given, bit for bit, at its place (times in seconds, rotations w first); the source is the cloud; the
// noise and key-point fields the engine would follow are zero; the reserved words are left as they were.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "session/TrevaneCoupling.h"

using Virelia::Trevane::TrevaneCoupling;
using Record = platform::native::SlamVpsCouplingRecord;

namespace {

// Takes values from the input in turn; zero once it runs out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T Take() {
    T value{};
    const std::size_t n = std::min(sizeof value, size_ - used_);
    std::memcpy(&value, data_ + used_, n);
    used_ += n;
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

template <class A, class B>
bool Same(const A& a, const B& b) {
  static_assert(sizeof a == sizeof b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const double upload = in.Take<double>();    // ns
  const double download = in.Take<double>();  // ns
  Posed cloud;
  cloud.position = Vector3d(in.Take<double>(), in.Take<double>(), in.Take<double>());
  cloud.rotation = Quaterniond(in.Take<double>(), in.Take<double>(), in.Take<double>(), in.Take<double>());
  OrvaneARSDK::Pose slam;
  slam.position = platform::engine::Vector3(in.Take<float>(), in.Take<float>(), in.Take<float>());
  slam.rotation =
      platform::engine::Quaternion(in.Take<float>(), in.Take<float>(), in.Take<float>(), in.Take<float>());
  const auto type = static_cast<TrevaneCoupling::CouplingType>(in.Take<std::uint8_t>() % 4);
  const std::size_t bufferSize = in.Take<std::uint16_t>() % 400;

  // The record as an earlier answer left it.
  TrevaneCoupling::SlamVpsCouplingData record;
  std::vector<std::uint8_t> previous(sizeof record);
  for (auto& byte : previous)
    byte = in.Take<std::uint8_t>();
  std::memcpy(&record, previous.data(), sizeof record);
  record.couplingType = TrevaneCoupling::CouplingType::COUPLING_USER;
  record.sourceType = TrevaneCoupling::VpsSourceType::VPS_QUOR;

  TrevaneCoupling::SetVPSCouplingData(record, upload, download, cloud, slam, type);
  std::vector<std::uint8_t> bytes(bufferSize, 0xAB);
  FUZZ_REQUIRE(TrevaneCoupling::StructToBytes(record, bytes) == 0, "the copy answers 0");
  FUZZ_REQUIRE(bytes.size() == sizeof(Record), "the buffer handed to the engine is exactly its record");

  Record read;
  std::memcpy(&read, bytes.data(), sizeof read);
  const double uploadSeconds = upload / 1e9;
  const double downloadSeconds = download / 1e9;
  FUZZ_REQUIRE(Same(read.uploadtTimestamps, uploadSeconds), "the upload time reads back, in seconds");
  FUZZ_REQUIRE(Same(read.downloadTimestamps, downloadSeconds), "the download time reads back, in seconds");
  FUZZ_REQUIRE(Same(read.quorQw, cloud.rotation.w) && Same(read.quorQx, cloud.rotation.x) &&
                   Same(read.quorQy, cloud.rotation.y) && Same(read.quorQz, cloud.rotation.z),
               "the cloud rotation reads back, w first");
  FUZZ_REQUIRE(Same(read.quorX, cloud.position.x) && Same(read.quorY, cloud.position.y) &&
                   Same(read.quorZ, cloud.position.z),
               "the cloud position reads back");
  FUZZ_REQUIRE(Same(read.slamQw, slam.rotation.w) && Same(read.slamQx, slam.rotation.x) &&
                   Same(read.slamQy, slam.rotation.y) && Same(read.slamQz, slam.rotation.z),
               "the tracked rotation reads back, w first");
  FUZZ_REQUIRE(Same(read.slamX, slam.position.x) && Same(read.slamY, slam.position.y) &&
                   Same(read.slamZ, slam.position.z),
               "the tracked position reads back");
  FUZZ_REQUIRE(read.couplingType == static_cast<std::int32_t>(type), "the coupling type reads back");
  FUZZ_REQUIRE(read.sourceType == 1, "the source is the cloud positioning");
  const platform::native::VPSNoiseRecord noNoise{};
  FUZZ_REQUIRE(Same(read.vpsPosturetNoise, noNoise) && Same(read.vpsPositionNoise, noNoise),
               "no noise matrices are claimed");
  FUZZ_REQUIRE(read.vpsInliner == 0 && read.vpsKeypoint == 0 && read.coefficientX == 0 &&
                   read.coefficientY == 0 && read.descriptorDim == 0 && read.vpsDescriptor == 0 &&
                   read.vpsSegmask == 0,
               "no key points are claimed: the engine would follow their addresses");
  FUZZ_REQUIRE(std::memcmp(bytes.data() + 108, previous.data() + 108, 4) == 0 &&
                   std::memcmp(bytes.data() + 260, previous.data() + 260, 4) == 0 &&
                   std::memcmp(bytes.data() + 292, previous.data() + 292, 4) == 0 &&
                   std::memcmp(bytes.data() + 316, previous.data() + 316, 4) == 0,
               "the reserved words are not touched");
  return 0;
}
