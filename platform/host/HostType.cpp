/*
 * Builds the declared types that host values are matched against and spells them as text. An array
 * type is stored flat: the element's kind goes into elementKind_ and its class name into
 * className_, so ArrayOf() packs an element type and elementType() unpacks it again.
 */
#include "platform/host/HostType.h"

#include "platform/host/HostError.h"

namespace platform::host {

const char* HostKindName(HostKind kind) {
  switch (kind) {
    case HostKind::Null:
      return "void";
    case HostKind::Bool:
      return "boolean";
    case HostKind::Int32:
      return "int";
    case HostKind::Int64:
      return "long";
    case HostKind::Float:
      return "float";
    case HostKind::Double:
      return "double";
    case HostKind::Text:
      return "String";
    case HostKind::Bytes:
      return "byte[]";
    case HostKind::Object:
      return "Object";
    case HostKind::Array:
      return "array";
    case HostKind::Proxy:
      return "proxy";
  }
  return "?";
}

HostType HostType::Object(std::string className) {
  HostType t(HostKind::Object);
  t.className_ = std::move(className);
  return t;
}

HostType HostType::ArrayOf(const HostType& element) {
  // A Null element kind is what marks AnyArray(), so void cannot be an element, and there is no
  // place to keep an any flag or a nested array's own element kind.
  if (element.kind_ == HostKind::Null || element.any_ || element.kind_ == HostKind::Array ||
      element.kind_ == HostKind::Bytes) {
    throw HostTypeError("an array element type must be a primitive, String, object or proxy type, not " +
                        element.name());
  }
  HostType t(HostKind::Array);
  t.elementKind_ = element.kind_;
  t.className_ = element.className_;
  return t;
}

HostType HostType::AnyArray() {
  return HostType(HostKind::Array);
}

HostType HostType::Proxy(std::string interfaceName) {
  HostType t(HostKind::Proxy);
  t.className_ = std::move(interfaceName);
  return t;
}

HostType HostType::Any() {
  HostType t;
  t.any_ = true;
  return t;
}

HostType HostType::elementType() const {
  // A non-array answers void, the same as an array of any element; kind() tells the two apart.
  if (kind_ != HostKind::Array) return HostType();
  HostType t(elementKind_);
  t.className_ = className_;
  return t;
}

bool HostType::isReference() const {
  // Any() leaves kind_ at Null, so the switch alone would answer false.
  if (any_) return true;
  switch (kind_) {
    case HostKind::Text:
    case HostKind::Bytes:
    case HostKind::Object:
    case HostKind::Array:
    case HostKind::Proxy:
      return true;
    default:
      return false;
  }
}

std::string HostType::name() const {
  if (any_) return "Object";
  switch (kind_) {
    case HostKind::Object:
      return className_.empty() ? "Object" : className_;
    case HostKind::Proxy:
      return className_.empty() ? "proxy" : "proxy " + className_;
    case HostKind::Array:
      if (elementKind_ == HostKind::Null) return "array";
      // ArrayOf(Int()) gives "int[]", and ArrayOf(Object("a.B")) gives "a.B[]".
      return elementType().name() + "[]";
    default:
      return HostKindName(kind_);
  }
}

}  // namespace platform::host
