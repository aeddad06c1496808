/*
 * Implements the boxed value on top of a variant whose active index is its kind, so type checks,
 * strict unboxing, forwarded calls, field access and text forms branch on kind() before they touch
 * the stored alternative. Beside the variant, bytes_ records where a byte array came from.
 * Copying, sharing and taking bytes consult it to decide whether the array can be shared, must be
 * duplicated or may be moved out.
 */
#include "platform/host/HostValue.h"

#include <charconv>
#include <system_error>

#include "platform/host/HostArray.h"
#include "platform/host/HostError.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostProxy.h"

namespace platform::host {

namespace {

// Without a precision, std::to_chars gives the shortest text that reads back as the same number,
// whatever the locale: 5.6f becomes "5.6" and the double 1.0 becomes "1".
template <class T>
std::string NumberText(T v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "?";
  return std::string(buf, end);
}

bool IsAnyObjectName(const std::string& name) {
  return name.empty() || name == "java.lang.Object";
}

}  // namespace

// kind() reads the variant's index as a HostKind: the alternatives must follow the enumeration.
static_assert(static_cast<int>(HostKind::Proxy) == 10, "one variant alternative per HostKind, in order");

// The constructors turn an empty pointer into null, so a value of a reference kind has something
// to ask for its type as long as it has not been moved from.
HostType HostValue::type() const {
  switch (kind()) {
    case HostKind::Null:
      return HostType::Void();
    case HostKind::Bool:
      return HostType::Bool();
    case HostKind::Int32:
      return HostType::Int();
    case HostKind::Int64:
      return HostType::Long();
    case HostKind::Float:
      return HostType::Float();
    case HostKind::Double:
      return HostType::Double();
    case HostKind::Text:
      return HostType::Text();
    case HostKind::Bytes:
      return HostType::Bytes();
    case HostKind::Object:
      return HostType::Object(std::get<std::shared_ptr<HostObject>>(v_)->className());
    case HostKind::Array:
      return std::get<std::shared_ptr<HostArray>>(v_)->type();
    case HostKind::Proxy:
      return HostType::Proxy(std::get<std::shared_ptr<HostProxy>>(v_)->interfaceName());
  }
  return HostType::Void();
}

bool HostValue::matches(const HostType& declared) const {
  const HostKind k = kind();
  // The order of these tests matters. Any accepts null as well, void accepts nothing but null, and
  // only then is a remaining null judged by whether the declared type is a reference.
  if (declared.isAny()) return true;
  if (declared.isVoid()) return k == HostKind::Null;
  if (k == HostKind::Null) return declared.isReference();
  switch (declared.kind()) {
    case HostKind::Object:
      // Objects by class or supertype; proxies and arrays are objects too, but only where any object goes
      // (or, for a proxy, where its interface is named).
      if (k == HostKind::Object) {
        const auto& obj = std::get<std::shared_ptr<HostObject>>(v_);
        // For a held object the name java.lang.Object gets no shortcut, unlike for proxies and
        // arrays below: isInstanceOf() decides.
        return declared.className().empty() || obj->isInstanceOf(declared.className());
      }
      if (k == HostKind::Proxy) {
        return IsAnyObjectName(declared.className()) ||
               std::get<std::shared_ptr<HostProxy>>(v_)->interfaceName() == declared.className();
      }
      if (k == HostKind::Array) return IsAnyObjectName(declared.className());
      return false;
    case HostKind::Array: {
      if (k != HostKind::Array) return false;
      // ArrayOf() refuses void elements, so a void element type can only come from AnyArray().
      const HostType wanted = declared.elementType();
      if (wanted.isVoid()) return true;  // any array
      const HostType& have = std::get<std::shared_ptr<HostArray>>(v_)->elementType();
      // Equality covers kind and class name, so an array of a.B does not match an array of a.C
      // even where a.B declares a.C as its supertype.
      if (have == wanted) return true;
      // Arrays of objects are arrays of Object (covariance, as on the host).
      return wanted.kind() == HostKind::Object && IsAnyObjectName(wanted.className()) &&
             (have.kind() == HostKind::Object || have.kind() == HostKind::Proxy);
    }
    case HostKind::Proxy:
      return k == HostKind::Proxy &&
             (declared.className().empty() ||
              std::get<std::shared_ptr<HostProxy>>(v_)->interfaceName() == declared.className());
    default:
      // Primitives, text and bytes need the exact kind, with no widening: an int is refused where
      // a long is declared.
      return k == declared.kind();
  }
}

// Null is spelled out because its type name would read "void".
void HostValue::wrongKind(HostKind wanted) const {
  throw HostTypeError(std::string("expected a ") + HostKindName(wanted) + " value, got " +
                      (isNull() ? std::string("null") : typeName()));
}

// The kind is checked before std::get so that a mismatch surfaces as HostTypeError and not as
// std::bad_variant_access. The other unboxing methods follow the same pattern.
bool HostValue::asBool() const {
  if (kind() != HostKind::Bool) wrongKind(HostKind::Bool);
  return std::get<bool>(v_);
}
std::int32_t HostValue::asInt() const {
  if (kind() != HostKind::Int32) wrongKind(HostKind::Int32);
  return std::get<std::int32_t>(v_);
}
std::int64_t HostValue::asLong() const {
  if (kind() != HostKind::Int64) wrongKind(HostKind::Int64);
  return std::get<std::int64_t>(v_);
}
float HostValue::asFloat() const {
  if (kind() != HostKind::Float) wrongKind(HostKind::Float);
  return std::get<float>(v_);
}
double HostValue::asDouble() const {
  if (kind() != HostKind::Double) wrongKind(HostKind::Double);
  return std::get<double>(v_);
}
// The reference points into this value, so it must not be used after the value is destroyed or
// assigned to.
const std::string& HostValue::asText() const {
  if (kind() != HostKind::Text) wrongKind(HostKind::Text);
  return std::get<std::string>(v_);
}
const HostBytes& HostValue::asBytes() const {
  if (kind() != HostKind::Bytes) wrongKind(HostKind::Bytes);
  return *std::get<std::shared_ptr<const HostBytes>>(v_);
}
std::shared_ptr<const HostBytes> HostValue::sharedBytes() const {
  if (kind() != HostKind::Bytes) wrongKind(HostKind::Bytes);
  // A holder of lent bytes may keep the pointer past the call: it gets an array of its own.
  if (bytes_ == BytesOrigin::Borrowed) return std::make_shared<const HostBytes>(asBytes());
  return std::get<std::shared_ptr<const HostBytes>>(v_);
}
// Copies share the stored array unless it is borrowed. Then the bytes are duplicated, so that the
// copy can outlive the caller's buffer, and the copy counts as Made because it holds a fresh
// array.
HostValue::HostValue(const HostValue& other) : v_(other.v_), bytes_(other.bytes_) {
  if (bytes_ != BytesOrigin::Borrowed) return;
  bytes_ = BytesOrigin::Made;
  // A borrowed value that was moved from keeps its Borrowed mark but has an empty pointer, which
  // leaves nothing to duplicate.
  if (const auto& lent = std::get<std::shared_ptr<const HostBytes>>(other.v_)) {
    // The array is created as a non-const HostBytes, which is what allows takeBytes() to cast the
    // const away and move from it.
    v_ =
        Storage(std::in_place_index<7>, std::shared_ptr<const HostBytes>(std::make_shared<HostBytes>(*lent)));
  }
}

HostValue& HostValue::operator=(const HostValue& other) {
  // Builds the full copy first and then move-assigns it. The copy constructor alone deals with
  // borrowed bytes, and a failed allocation leaves this value unchanged.
  if (this != &other) *this = HostValue(other);
  return *this;
}

HostValue HostValue::Borrowed(const HostBytes& bytes) {
  HostValue value;
  // No owner: the array is the caller's for the value's life.
  value.v_ =
      Storage(std::in_place_index<7>, std::shared_ptr<const HostBytes>(std::shared_ptr<void>(), &bytes));
  // The pointer looks like any other to the variant; this mark is what makes copies and
  // sharedBytes() duplicate the array.
  value.bytes_ = BytesOrigin::Borrowed;
  return value;
}

HostBytes HostValue::takeBytes() && {
  if (kind() != HostKind::Bytes) wrongKind(HostKind::Bytes);
  // Moving the pointer out leaves the holder count as it was. Copying it would raise the count to
  // at least 2 for an owned array, and the move below would never be taken.
  std::shared_ptr<const HostBytes> held = std::move(std::get<std::shared_ptr<const HostBytes>>(v_));
  const BytesOrigin origin = bytes_;
  // The value becomes null, so it does not go on showing an array that may be emptied below.
  v_ = Storage();
  bytes_ = BytesOrigin::Shared;
  // Both conditions are needed. A Shared array may have been created const, and a Made one may
  // have gained holders: after one copy of the value the count is 2 and the bytes are duplicated.
  // A Borrowed array has no owner at all, so it is copied too.
  if (origin == BytesOrigin::Made && held.use_count() == 1) return std::move(const_cast<HostBytes&>(*held));
  return *held;
}
std::shared_ptr<HostObject> HostValue::asObject() const {
  if (isNull()) return nullptr;
  if (kind() != HostKind::Object) wrongKind(HostKind::Object);
  return std::get<std::shared_ptr<HostObject>>(v_);
}
std::shared_ptr<HostArray> HostValue::asArray() const {
  if (isNull()) return nullptr;
  if (kind() != HostKind::Array) wrongKind(HostKind::Array);
  return std::get<std::shared_ptr<HostArray>>(v_);
}
std::shared_ptr<HostProxy> HostValue::asProxy() const {
  if (isNull()) return nullptr;
  if (kind() != HostKind::Proxy) wrongKind(HostKind::Proxy);
  return std::get<std::shared_ptr<HostProxy>>(v_);
}

// Only objects and proxies take calls. On a text the error reads, for example, "call of run(int,
// null) on a String value".
HostValue HostValue::call(std::string_view method, const HostArgs& args) const {
  switch (kind()) {
    case HostKind::Null:
      throw HostNullObjectError("call of " + std::string(method) + DescribeArgTypes(args) +
                                " on a null object");
    case HostKind::Object:
      return std::get<std::shared_ptr<HostObject>>(v_)->call(method, args);
    case HostKind::Proxy:
      return std::get<std::shared_ptr<HostProxy>>(v_)->invoke(method, args);
    default:
      throw HostTypeError("call of " + std::string(method) + DescribeArgTypes(args) + " on a " + typeName() +
                          " value");
  }
}

HostValue HostValue::getField(std::string_view name) const {
  if (isNull()) throw HostNullObjectError("read of field " + std::string(name) + " of a null object");
  // Proxies are turned away here too: fields exist only on values of kind Object.
  if (kind() != HostKind::Object) {
    throw HostTypeError("read of field " + std::string(name) + " of a " + typeName() + " value");
  }
  return std::get<std::shared_ptr<HostObject>>(v_)->getField(name);
}

// Const because the value keeps pointing at the same object. The write goes to that object, which
// copies of this value share.
void HostValue::setField(std::string_view name, HostValue value) const {
  if (isNull()) throw HostNullObjectError("write of field " + std::string(name) + " of a null object");
  if (kind() != HostKind::Object) {
    throw HostTypeError("write of field " + std::string(name) + " of a " + typeName() + " value");
  }
  std::get<std::shared_ptr<HostObject>>(v_)->setField(name, std::move(value));
}

// Text comes back bare, without quotes. Byte arrays and arrays show only their size, never their
// content: three bytes give "byte[3]" and four ints give "int[4]".
std::string HostValue::valueText() const {
  switch (kind()) {
    case HostKind::Null:
      return "null";
    case HostKind::Bool:
      return std::get<bool>(v_) ? "true" : "false";
    case HostKind::Int32:
      return NumberText(std::get<std::int32_t>(v_));
    case HostKind::Int64:
      return NumberText(std::get<std::int64_t>(v_));
    case HostKind::Float:
      return NumberText(std::get<float>(v_));
    case HostKind::Double:
      return NumberText(std::get<double>(v_));
    case HostKind::Text:
      return std::get<std::string>(v_);
    case HostKind::Bytes:
      return "byte[" + std::to_string(asBytes().size()) + "]";
    case HostKind::Object:
      return std::get<std::shared_ptr<HostObject>>(v_)->describe();
    case HostKind::Array: {
      const auto& a = std::get<std::shared_ptr<HostArray>>(v_);
      return a->elementType().name() + "[" + std::to_string(a->length()) + "]";
    }
    case HostKind::Proxy:
      return "proxy " + std::get<std::shared_ptr<HostProxy>>(v_)->interfaceName();
  }
  return "?";
}

// Kinds whose value text already shows what they are pass through unchanged; numbers and booleans
// get their type appended, as in "1 (int)", so that an int and a long of equal value stay
// distinguishable.
std::string HostValue::toString() const {
  switch (kind()) {
    case HostKind::Null:
    case HostKind::Bytes:
    case HostKind::Object:
    case HostKind::Array:
    case HostKind::Proxy:
      return valueText();
    case HostKind::Text:
      return "\"" + asText() + "\" (String)";
    default:
      return valueText() + " (" + typeName() + ")";
  }
}

// Byte arrays compare by content. The other kinds use the variant's comparison, which means
// pointer identity for objects, arrays and proxies. Values of different kinds are unequal even
// when the numbers agree, and a NaN is unequal to itself.
bool operator==(const HostValue& a, const HostValue& b) {
  if (a.kind() != b.kind()) return false;
  if (a.kind() == HostKind::Bytes) return a.asBytes() == b.asBytes();
  return a.v_ == b.v_;
}

std::string DescribeArgTypes(const HostArgs& args) {
  std::string s = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    s += args[i].isNull() ? std::string("null") : args[i].typeName();
  }
  return s + ")";
}

// Shows values where DescribeArgTypes() shows only types: send("a" (String), 1 (int)) against
// (String, int).
std::string DescribeCall(std::string_view method, const HostArgs& args) {
  std::string s = std::string(method) + "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    s += args[i].toString();
  }
  return s + ")";
}

}  // namespace platform::host
