// One boxed value exchanged with the host app: null, boolean, int, long, float, double, String, byte[], an
// object, an array or a proxy. Values are immutable and cheap to copy (bytes are shared); objects and arrays
// are shared references, as on the host. Unboxing is strict: asDouble() on a float fails, like the host's own
// unboxing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/host/HostType.h"

namespace platform::host {

class HostObject;
class HostArray;
class HostProxy;
class HostValue;

using HostArgs = std::vector<HostValue>;
using HostBytes = std::vector<std::uint8_t>;

class HostValue {
 public:
  HostValue() = default;  // null
  // A copy of a value that borrows its bytes (see Borrowed) gets an array of its own.
  HostValue(const HostValue& other);
  HostValue& operator=(const HostValue& other);
  HostValue(HostValue&&) noexcept = default;
  HostValue& operator=(HostValue&&) noexcept = default;
  HostValue(std::nullptr_t) {}
  HostValue(bool v) : v_(v) {}
  HostValue(std::int32_t v) : v_(v) {}
  HostValue(std::int64_t v) : v_(v) {}
  HostValue(float v) : v_(v) {}
  HostValue(double v) : v_(v) {}
  HostValue(std::string v) : v_(std::move(v)) {}
  HostValue(std::string_view v) : v_(std::string(v)) {}
  HostValue(const char* v) : v_(std::string(v)) {}
  // Bytes handed over by value are held as an array of the value's own making (see takeBytes).
  HostValue(HostBytes v)
      : v_(std::shared_ptr<const HostBytes>(std::make_shared<HostBytes>(std::move(v)))),
        bytes_(BytesOrigin::Made) {}
  HostValue(std::shared_ptr<const HostBytes> v) : v_(Reference<7>(std::move(v))) {}
  template <class T>
  requires std::is_base_of_v<HostObject, T> HostValue(std::shared_ptr<T> v)
      : v_(Reference<8>(std::shared_ptr<HostObject>(std::move(v)))) {}
  HostValue(std::shared_ptr<HostArray> v) : v_(Reference<9>(std::move(v))) {}
  template <class T>
  requires std::is_base_of_v<HostProxy, T> HostValue(std::shared_ptr<T> v)
      : v_(Reference<10>(std::shared_ptr<HostProxy>(std::move(v)))) {}

  // Named constructors, for call sites where the boxed type matters to the reader.
  static HostValue Null() { return {}; }
  static HostValue Bool(bool v) { return HostValue(v); }
  static HostValue Int(std::int32_t v) { return HostValue(v); }
  static HostValue Long(std::int64_t v) { return HostValue(v); }
  static HostValue Float(float v) { return HostValue(v); }
  static HostValue Double(double v) { return HostValue(v); }
  static HostValue Text(std::string v) { return HostValue(std::move(v)); }
  // Bytes lent for one call: the value reads `bytes` where they are, without a copy (an HD camera frame is
  // 2.3 MB), and every copy of the value (a record of the call, a host that keeps an argument) gets an
  // array of its own. `bytes` must outlive the value and its moves; put it in the call's HostArgs by moving
  // (an initializer list copies, which makes the array anyway).
  static HostValue Borrowed(const HostBytes& bytes);

  HostKind kind() const { return static_cast<HostKind>(v_.index()); }
  bool isNull() const { return kind() == HostKind::Null; }
  // The value's own type: objects by their class name, arrays by their element type, proxies by interface.
  HostType type() const;
  std::string typeName() const { return type().name(); }
  // True when the value may be passed where `declared` is expected (exact kind; null for reference types;
  // objects by class or declared supertype; proxies by interface; arrays by element type).
  bool matches(const HostType& declared) const;

  // Strict unboxing: each throws HostTypeError naming both types when the value is of another kind.
  bool asBool() const;
  std::int32_t asInt() const;
  std::int64_t asLong() const;
  float asFloat() const;
  double asDouble() const;
  const std::string& asText() const;  // null is not a text
  const HostBytes& asBytes() const;   // null is not a byte array
  std::shared_ptr<const HostBytes> sharedBytes() const;
  // The bytes of a value about to go (a call's answer): moved out when this value made the array and is its
  // only holder, so no other value, record or caller sees it change; a copy otherwise. HostTypeError as
  // asBytes() for a value of another kind.
  HostBytes takeBytes() &&;
  // References: nullptr for a null value, HostTypeError for a value of another kind.
  std::shared_ptr<HostObject> asObject() const;
  std::shared_ptr<HostArray> asArray() const;
  std::shared_ptr<HostProxy> asProxy() const;

  // Calls a method on the object (or proxy) held; HostNullObjectError when the value is null.
  HostValue call(std::string_view method, const HostArgs& args = {}) const;
  // Field access on the object held; HostNullObjectError when null.
  HostValue getField(std::string_view name) const;
  void setField(std::string_view name, HostValue value) const;

  // Text form for records and logs: 5.6 (double), "abc" (String), null, com.x.Y@3 ...
  std::string toString() const;
  // Just the value: 5.6, abc, true, ...; objects as toString().
  std::string valueText() const;

  friend bool operator==(const HostValue& a, const HostValue& b);

 private:
  using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               std::shared_ptr<const HostBytes>, std::shared_ptr<HostObject>,
                               std::shared_ptr<HostArray>, std::shared_ptr<HostProxy>>;
  [[noreturn]] void wrongKind(HostKind wanted) const;
  // A reference alternative, or null (monostate) for an empty pointer. Built in place: assigning into a
  // default-constructed variant makes GCC 12 warn under the sanitizers.
  template <std::size_t Index, class P>
  static Storage Reference(P p) {
    if (!p) return Storage();
    return Storage(std::in_place_index<Index>, std::move(p));
  }

  // Where a byte array comes from. Made: by this value's constructor from bytes handed over, so it is no
  // const object and may be moved out of when nothing else holds it. Borrowed: the caller's, not owned.
  enum class BytesOrigin : std::uint8_t { Shared, Made, Borrowed };

  Storage v_;
  BytesOrigin bytes_ = BytesOrigin::Shared;
};

// "(float, int)" for a list of arguments, as error messages show them.
std::string DescribeArgTypes(const HostArgs& args);
// "getGpsLocation(com.orvane.vxsniffer.VxGPSLocation[] ..., 1 (int), 0 (long))".
std::string DescribeCall(std::string_view method, const HostArgs& args);

}  // namespace platform::host
