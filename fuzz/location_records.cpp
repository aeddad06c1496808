// The host location service's records, as the location bridge reads them: the host fills the array it is
// given with GPS, indoor-location and sensor records and answers how many it filled. Here the harness plays
// the host: for each query the input gives the count it answers (any 32-bit value, more than asked for or
// negative included), whether the array's slot holds a record or stays null, and the record's values (any
// bits of the declared field types).
//
// What must hold: no more records are read than were asked for, none for a count below one or a null slot;
// a record read carries every value the host put, bit for bit; a query ends normally.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/VxSnifferApi.h"
#include "fuzz/support/FuzzCheck.h"
#include "platform/host/HostArray.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostRegistry.h"

using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostRegistry;
using platform::host::HostType;
using platform::host::HostValue;
using Sniffer = Virelia::VxApi::HardwareApi::VxSnifferApi;

namespace {

// Turns the fuzzer's bytes into typed values, front to back. Nothing here fails on short input:
// once the bytes run out every `Take` gives zero, so an empty input makes each query leave its
// slot null and answer a count of 0.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T Take() {
    // The zero start matters when fewer bytes are left than the type needs: with 3 left, an
    // `int64_t` gets those 3 and five zero bytes, so the same input always gives the same value.
    T value{};
    const std::size_t n = std::min(sizeof value, size_ - used_);
    std::memcpy(&value, data_ + used_, n);
    used_ += n;
    return value;
  }
  std::string Text() {
    // One byte taken modulo 32 sets the length, so a byte of 40 asks for 8 characters and no text
    // is longer than 31.
    const std::size_t n = std::min<std::size_t>(Take<std::uint8_t>() % 32, size_ - used_);
    // Built from pointer and length, so zero bytes inside the text are kept and must come through
    // the bridge too.
    std::string text(reinterpret_cast<const char*>(data_ + used_), n);
    used_ += n;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// A global because the host's methods are registered once per process, while each input has a
// `Reader` of its own; a lambda that captured one would be left with a dangling reference on the
// next input.
Reader* input = nullptr;  // the current input, read by the host's methods

// What the host put into the last record of each kind (empty when it put none).
std::vector<HostValue> lastPut;

// Fills one record's declared fields from the input, in declaration order, and keeps the values.
void Fill(HostObject& record, const std::vector<std::pair<const char*, char>>& fields) {
  lastPut.clear();
  for (const auto& [name, kind] : fields) {
    HostValue v;
    switch (kind) {
      case 'L':
        v = HostValue(input->Take<std::int64_t>());
        break;
      case 'D':
        v = HostValue(input->Take<double>());
        break;
      case 'F':
        v = HostValue(input->Take<float>());
        break;
      case 'I':
        v = HostValue(input->Take<std::int32_t>());
        break;
      default:
        // One byte in four values gives a null text and uses up nothing more; otherwise a length
        // byte and the characters follow.
        v = input->Take<std::uint8_t>() % 4 == 0 ? HostValue() : HostValue(input->Text());
        break;
    }
    record.setField(name, v);
    // Kept in the order of `fields`, so a value's index here is its field's position in the table.
    // The checks at the end rely on that.
    lastPut.push_back(v);
  }
}

const std::vector<std::pair<const char*, char>> kGps = {
    {"mTimestamp", 'L'}, {"mUtcTime", 'L'},  {"mProvider", 'L'},        {"mLatitude", 'D'},
    {"mLongitude", 'D'}, {"mAltitude", 'D'}, {"mAccuracy", 'F'},        {"mBearing", 'F'},
    {"mSpeed", 'F'},     {"mFloor", 'I'},    {"mFloorConfidence", 'I'}, {"mBuildingID", 'S'}};
const std::vector<std::pair<const char*, char>> kLbs = {{"mEnv", 'I'},
                                                        {"mEnvConfidence", 'I'},
                                                        {"mFloor", 'I'},
                                                        {"mFloorConfidence", 'I'},
                                                        {"mElapsedRealtime", 'L'},
                                                        {"mCurrentTime", 'L'},
                                                        {"mIoErrorCode", 'I'},
                                                        {"mIpsErrorCode", 'I'},
                                                        {"mBuildingID", 'S'},
                                                        {"mStartTime", 'L'},
                                                        {"mGPScount", 'I'},
                                                        {"mLBScount", 'I'}};
const std::vector<std::pair<const char*, char>> kSensor = {
    {"mType", 'I'}, {"mAccuracy", 'I'}, {"mTimestamp", 'L'}, {"mX", 'F'},    {"mY", 'F'},         {"mZ", 'F'},
    {"mX2", 'F'},   {"mY2", 'F'},       {"mZ2", 'F'},        {"mName", 'S'}, {"mTimestamp2", 'L'}};

// Declares a host class with the table's fields and registers it. The kind letters must map to the
// same types as in `Fill`, which later sets these fields on the instances.
std::shared_ptr<HostClass> RecordClass(const char* name,
                                       const std::vector<std::pair<const char*, char>>& fields) {
  auto cls = HostClass::Create(name);
  for (const auto& [field, kind] : fields) {
    switch (kind) {
      case 'L':
        cls->defineField(field, HostType::Long(), std::int64_t{0});
        break;
      case 'D':
        cls->defineField(field, HostType::Double(), 0.0);
        break;
      case 'F':
        cls->defineField(field, HostType::Float(), 0.0f);
        break;
      case 'I':
        cls->defineField(field, HostType::Int(), std::int32_t{0});
        break;
      default:
        cls->defineField(field, HostType::Text(), std::string());
        break;
    }
  }
  HostRegistry::Instance().registerClass(cls);
  return cls;
}

// The host's query: fills slot 0 (or leaves it null) and answers a count of its choosing.
HostValue Query(const std::shared_ptr<HostClass>& cls,
                const std::vector<std::pair<const char*, char>>& fields, const HostArgs& args) {
  // Cleared even when no record follows, so a record the bridge reports for a null slot is caught
  // by the `lastPut` check instead of being compared with the previous query's values.
  lastPut.clear();
  auto array = args[0].asArray();
  // An empty array takes no byte from the input. Otherwise a byte of 5 fills the slot (5 % 4 = 1)
  // and one of 8 leaves it null.
  if (array->length() > 0 && input->Take<std::uint8_t>() % 4 != 0) {
    auto record = cls->newInstance();
    Fill(*record, fields);
    array->set(0, HostValue(record));
  }
  // Taken after the record and independent of it, so a count of -1 can come with a filled slot and
  // a huge one with a null slot. A GPS query with a null building ID takes 74 bytes: 1 for the
  // slot, 68 for the numbers, 1 for the text and 4 for the count.
  return HostValue(input->Take<std::int32_t>());
}

void RegisterHost() {
  // The fuzzer calls the entry point many times in one process, but the registry is a singleton;
  // the static's initialiser runs on the first call only, so each class is registered once.
  static const bool registered = [] {
    auto activity = HostClass::Create("com.orvane.vessaandroid.MainActivity", {"android.app.Activity"});
    HostRegistry::Instance().registerClass(activity);
    auto player = HostClass::Create(HostRegistry::kPlayerClassName);
    player->defineStaticField(HostRegistry::kPlayerActivityField, HostType::Object("android.app.Activity"),
                              HostValue(activity->newInstance()));
    HostRegistry::Instance().registerClass(player);
    // The lambdas below hold these by shared pointer, so `Query` can make new records for as long
    // as the methods exist.
    auto gps = RecordClass(Sniffer::kGpsRecordClass, kGps);
    auto lbs = RecordClass(Sniffer::kLbsRecordClass, kLbs);
    auto sensor = RecordClass(Sniffer::kSensorRecordClass, kSensor);
    auto manager = HostClass::Create(Sniffer::kSnifferManagerClass);
    const auto I = HostType::Int();
    const auto L = HostType::Long();
    manager->defineMethod("CreateExt", {HostType::Object("android.app.Activity")}, HostType::Bool(),
                          [](HostObject&, const HostArgs&) { return HostValue(true); });
    for (const char* name : {"Destroy", "DestroyLocationManager"})
      manager->defineMethod(name, {}, HostType::Bool(),
                            [](HostObject&, const HostArgs&) { return HostValue(true); });
    manager->defineMethod("getGpsLocation",
                          {HostType::ArrayOf(HostType::Object(Sniffer::kGpsRecordClass)), I, L}, I,
                          [gps](HostObject&, const HostArgs& a) { return Query(gps, kGps, a); });
    manager->defineMethod("getLbsLocation",
                          {HostType::ArrayOf(HostType::Object(Sniffer::kLbsRecordClass)), I, L}, I,
                          [lbs](HostObject&, const HostArgs& a) { return Query(lbs, kLbs, a); });
    // Takes one `Int` more than the other two queries. `Query` looks only at the array in
    // `args[0]`, so it serves all three signatures.
    manager->defineMethod("getSensorEvent_Type",
                          {HostType::ArrayOf(HostType::Object(Sniffer::kSensorRecordClass)), I, I, L}, I,
                          [sensor](HostObject&, const HostArgs& a) { return Query(sensor, kSensor, a); });
    // Declared without a value here; the manager instance is set below, once the class has its
    // methods and is registered.
    manager->defineStaticField(Sniffer::kSnifferManagerField,
                               HostType::Object(Sniffer::kSnifferManagerClass));
    HostRegistry::Instance().registerClass(manager);
    manager->setStatic(Sniffer::kSnifferManagerField, HostValue(manager->newInstance()));
    return true;
  }();
  (void)registered;
}

bool Same(const HostValue& put, double got) {
  const double v = put.asDouble();
  return std::memcmp(&v, &got, sizeof v) == 0;
}
bool Same(const HostValue& put, float got) {
  const float v = put.asFloat();
  return std::memcmp(&v, &got, sizeof v) == 0;
}
bool Same(const HostValue& put, std::int64_t got) {
  return put.asLong() == got;
}
bool Same(const HostValue& put, std::int32_t got) {
  return put.asInt() == got;
}
// A null text from the host is expected to arrive as an empty string.
bool Same(const HostValue& put, const std::string& got) {
  return (put.isNull() ? std::string() : put.asText()) == got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  // Set before the first query, since the host's methods read through this pointer.
  input = &in;
  RegisterHost();
  vessa::fuzz::FreshApp app(false);
  Sniffer sniffer;
  sniffer.Init(0, 0, 0, 0);
  FUZZ_REQUIRE(sniffer.ready(), "the bridge finds the host's location manager");

  // The three queries draw on the same input one after the other, so their order decides which
  // bytes each one gets.
  const auto& gps = sniffer.getGpsEvents(1);
  FUZZ_REQUIRE(gps.size() <= static_cast<std::size_t>(Sniffer::GPSMAXCOUNT),
               "no more GPS records than asked for");
  if (!gps.empty()) {
    // Has to come before the comparisons, which index `lastPut` directly.
    FUZZ_REQUIRE(!lastPut.empty(), "a GPS record read is one the host filled");
    // Only the first record is compared, because the host never fills a slot beyond 0.
    const auto& g = gps[0];
    FUZZ_REQUIRE(Same(lastPut[0], g.mTimestamp) && Same(lastPut[1], g.mUTCTime) &&
                     Same(lastPut[2], g.mProvider) && Same(lastPut[3], g.mLatitude) &&
                     Same(lastPut[4], g.mLongitude) && Same(lastPut[5], g.mAltitude) &&
                     Same(lastPut[6], g.mAccuracy) && Same(lastPut[7], g.mBearing) &&
                     Same(lastPut[8], g.mSpeed) && Same(lastPut[9], g.mFloor) &&
                     Same(lastPut[10], g.mFloorConfidence) && Same(lastPut[11], g.mBuildingID),
                 "a GPS record carries what the host put");
  }
  // Runs only after the GPS checks are done: this query replaces the values in `lastPut`.
  const auto& lbs = sniffer.getLbsEvents(2);
  FUZZ_REQUIRE(lbs.size() <= static_cast<std::size_t>(Sniffer::LBSMAXCOUNT),
               "no more indoor records than asked for");
  if (!lbs.empty()) {
    FUZZ_REQUIRE(!lastPut.empty(), "an indoor record read is one the host filled");
    const auto& e = lbs[0];
    FUZZ_REQUIRE(Same(lastPut[0], e.mEnv) && Same(lastPut[1], e.mEnvConfidence) &&
                     Same(lastPut[2], e.mFloor) && Same(lastPut[3], e.mFloorConfidence) &&
                     Same(lastPut[4], e.mElapsedRealtime) && Same(lastPut[5], e.mCurrentTime) &&
                     Same(lastPut[6], e.mIoErrorCode) && Same(lastPut[7], e.mIpsErrorCode) &&
                     Same(lastPut[8], e.mBuildingID) && Same(lastPut[9], e.mStartTime) &&
                     Same(lastPut[10], e.mGPScount) && Same(lastPut[11], e.mLBScount),
                 "an indoor record carries what the host put");
  }
  const auto sensors = sniffer.getSensorEvents_GRAVITY(3);
  FUZZ_REQUIRE(sensors.size() <= static_cast<std::size_t>(Sniffer::SENSOREVENTMAXCOUNT),
               "no more sensor records than asked for");
  if (!sensors.empty()) {
    FUZZ_REQUIRE(!lastPut.empty(), "a sensor record read is one the host filled");
    const auto& s = sensors[0];
    FUZZ_REQUIRE(Same(lastPut[0], s.mType) && Same(lastPut[1], s.mAccuracy) &&
                     Same(lastPut[2], s.mTimestamp) && Same(lastPut[3], s.mX) && Same(lastPut[4], s.mY) &&
                     Same(lastPut[5], s.mZ) && Same(lastPut[6], s.mX2) && Same(lastPut[7], s.mY2) &&
                     Same(lastPut[8], s.mZ2) && Same(lastPut[9], s.mName) && Same(lastPut[10], s.mTimestamp2),
                 "a sensor record carries what the host put");
  }
  sniffer.Uninit();
  // `in` lives on this call's stack, so the pointer is dropped before it goes; this follows
  // `Uninit`, the last call into the bridge.
  input = nullptr;
  return 0;
}
