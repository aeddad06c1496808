// The host's calls into the system's callback proxy, as the host app makes them from a thread of its own:
// any method name of the interface (or another), any number of arguments of any host type. The queued
// actions then run on the main thread one after the other, as the host link runs them frame by frame. Text
// arguments of the panorama calls are addresses; they are kept on a loopback port nobody serves.
//
// What must hold: a call either runs or fails with the host's no-such-method error, nothing else; a call
// that fails queues nothing; a call that runs queues at most one action; every queued action runs without
// an exception escaping.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "foundation/APITest.h"
#include "foundation/AndroidCallbacks.h"
#include "fuzz/support/FuzzCheck.h"
#include "platform/host/HostError.h"
#include "platform/host/HostValue.h"

using platform::host::HostArgs;
using platform::host::HostValue;

namespace {

constexpr const char* kMethods[] = {"startNavigation",
                                    "endNavigation",
                                    "startScan",
                                    "shootPhoto",
                                    "onPhotoCompleted",
                                    "startRecord",
                                    "endRecord",
                                    "cancelRecord",
                                    "onRecordCompleted",
                                    "switchScreenRotation",
                                    "closeNet",
                                    "downloadPanoramic",
                                    "panoramicExperience",
                                    "closePanoramicVessa",
                                    "releasePanoramicResource",
                                    "showVessaUI",
                                    "hideVessaUI",
                                    "isResourceAvailable",
                                    "noSuchMethod"};
constexpr std::size_t kMethodCount = sizeof kMethods / sizeof kMethods[0];

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return used_ >= size_; }
  template <class T>
  T Take() {
    T value{};
    const std::size_t n = std::min(sizeof value, size_ - used_);
    std::memcpy(&value, data_ + used_, n);
    used_ += n;
    return value;
  }
  std::string Text() {
    const std::size_t n = std::min<std::size_t>(Take<std::uint8_t>(), size_ - used_);
    std::string text(reinterpret_cast<const char*>(data_ + used_), n);
    used_ += n;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

HostValue Argument(Reader& in, bool address) {
  switch (in.Take<std::uint8_t>() % 8) {
    case 0:
      return HostValue();
    case 1:
      return HostValue(in.Take<std::uint8_t>() % 2 == 1);
    case 2:
      return HostValue(in.Take<std::int32_t>());
    case 3:
      return HostValue(in.Take<std::int64_t>());
    case 4:
      return HostValue(in.Take<float>());
    case 5:
      return HostValue(in.Take<double>());
    case 6: {
      std::string text = in.Text();
      return HostValue(address ? "http://127.0.0.1:1/" + text : text);
    }
    default: {
      const std::string text = in.Text();
      return HostValue(platform::host::HostBytes(text.begin(), text.end()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vessa::fuzz::FreshApp app(true);
  APITest::ExecuteOnMainThread.Clear();
  auto proxy = AndroidCallbacks::Create();
  Reader in(data, size);

  // The host's thread: the calls, each checked as it returns.
  std::string broken;
  std::thread host([&] {
    for (int call = 0; call < 16 && !in.empty() && broken.empty(); ++call) {
      const std::string method = kMethods[in.Take<std::uint8_t>() % kMethodCount];
      const bool address = method == "downloadPanoramic" || method == "panoramicExperience";
      HostArgs args;
      const int count = in.Take<std::uint8_t>() % 5;
      for (int i = 0; i < count; ++i)
        args.push_back(Argument(in, address));
      const std::size_t before = APITest::ExecuteOnMainThread.Count();
      bool refused = false;
      try {
        proxy->invoke(method, args);
      } catch (const platform::host::HostNoSuchMethodError&) {
        refused = true;
      } catch (const std::exception& e) {
        broken = "a call fails only with the host's no-such-method error, not: " + std::string(e.what());
        break;
      }
      const std::size_t after = APITest::ExecuteOnMainThread.Count();
      if (refused && after != before) broken = "a refused call queues nothing: " + method;
      if (!refused && after > before + 1) broken = "a call queues at most one action: " + method;
    }
  });
  host.join();
  FUZZ_REQUIRE(broken.empty(), broken);

  // The main thread: the queued actions, in order.
  while (auto action = APITest::ExecuteOnMainThread.TryDequeue()) {
    try {
      (*action)();
    } catch (const std::exception& e) {
      FUZZ_REQUIRE(false, std::string("a queued host command runs without an exception: ") + e.what());
    }
  }
  return 0;
}
