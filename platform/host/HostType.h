// The declared type of a host method parameter, result, field or array element.
// Host calls are matched strictly against these: a boxed float never stands in for a double.
#pragma once

#include <cstdint>
#include <string>

namespace platform::host {

// The kinds of value the host and the system exchange. Null is also the "void" of results.
enum class HostKind : std::uint8_t {
  Null,
  Bool,
  Int32,
  Int64,
  Float,
  Double,
  Text,
  Bytes,
  Object,
  Array,
  Proxy
};

class HostType {
 public:
  HostType() = default;  // void / null

  static HostType Void() { return HostType(); }
  static HostType Bool() { return HostType(HostKind::Bool); }
  static HostType Int() { return HostType(HostKind::Int32); }
  static HostType Long() { return HostType(HostKind::Int64); }
  static HostType Float() { return HostType(HostKind::Float); }
  static HostType Double() { return HostType(HostKind::Double); }
  static HostType Text() { return HostType(HostKind::Text); }
  static HostType Bytes() { return HostType(HostKind::Bytes); }
  // An object of the named class (or of a class that declares it as a supertype); empty name: any object.
  static HostType Object(std::string className = {});
  // An array of the given element type (a primitive, text or object type; arrays do not nest).
  static HostType ArrayOf(const HostType& element);
  // Any array, whatever its element type (for reflection helpers).
  static HostType AnyArray();
  // A proxy implementing the named interface; empty name: any proxy.
  static HostType Proxy(std::string interfaceName = {});
  // Any value at all, null included: for reflection helpers whose result or argument type varies.
  static HostType Any();

  HostKind kind() const { return kind_; }
  // Class name of Object, interface name of Proxy, element class name of an object Array.
  const std::string& className() const { return className_; }
  // Element type of an Array (Void for AnyArray).
  HostType elementType() const;
  bool isVoid() const { return kind_ == HostKind::Null && !any_; }
  bool isAny() const { return any_; }
  // Reference types accept null.
  bool isReference() const;

  // The type as the host spells it: "double", "String", "com.orvane.vxsniffer.VxGPSLocation[]", ...
  std::string name() const;

  bool operator==(const HostType&) const = default;

 private:
  explicit HostType(HostKind kind) : kind_(kind) {}

  HostKind kind_ = HostKind::Null;
  HostKind elementKind_ = HostKind::Null;  // arrays only
  bool any_ = false;
  std::string className_;
};

// "double", "int", ... for a kind alone (objects: "Object").
const char* HostKindName(HostKind kind);

}  // namespace platform::host
