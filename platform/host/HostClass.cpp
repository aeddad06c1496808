/*
 * Lets a host class be declared at run time and dispatches calls to its handlers. Static calls,
 * instance calls and constructions follow one path: report the call to the registry, pick the
 * overload by argument types, then run the handler through RunHandler, which checks the result and
 * wraps foreign exceptions. Instances get here through HostObject::call, which forwards to
 * invokeInstance. Instance field declarations are templates copied into new objects, while static
 * field values live in the class itself; one mutex guards both.
 */
#include "platform/host/HostClass.h"

#include "platform/host/HostDispatch.h"
#include "platform/host/HostError.h"
#include "platform/host/HostRegistry.h"

namespace platform::host {

// The null class given to the base marks this as a class object: name_ is the class it describes,
// while className() stays "java.lang.Class".
HostClass::HostClass(std::string name, std::vector<std::string> supertypes)
    : HostObject(nullptr), name_(std::move(name)), supertypes_(std::move(supertypes)) {}

std::shared_ptr<HostClass> HostClass::Create(std::string name, std::vector<std::string> supertypes) {
  return std::shared_ptr<HostClass>(new HostClass(std::move(name), std::move(supertypes)));
}

HostClass& HostClass::defineMethod(std::string name, std::vector<HostType> params, HostType result,
                                   InstanceMethod fn) {
  methods_.define(HostSignature(std::move(name), std::move(params), std::move(result)), std::move(fn));
  return *this;
}

HostClass& HostClass::defineStaticMethod(std::string name, std::vector<HostType> params, HostType result,
                                         StaticMethod fn) {
  statics_.define(HostSignature(std::move(name), std::move(params), std::move(result)), std::move(fn));
  return *this;
}

HostClass& HostClass::defineConstructor(std::vector<HostType> params, Constructor fn) {
  // All constructors share the name "<init>", so they are overloads of one another, told apart by
  // their parameters alone.
  constructors_.define(HostSignature("<init>", std::move(params)), std::move(fn));
  return *this;
}

HostClass& HostClass::defineField(std::string name, HostType type, HostValue initial) {
  // Checked before anything changes, so a mismatch leaves the earlier declarations as they were.
  if (!initial.matches(type)) {
    throw HostTypeError("initial value of field " + name_ + "." + name + " is " + initial.toString() +
                        ", declared " + type.name());
  }
  std::lock_guard lock(fieldsMutex_);
  // Declaring a name again updates its entry in place, which keeps names unique in the list.
  for (auto& decl : fieldDecls_) {
    if (decl.name == name) {
      decl.type = std::move(type);
      decl.initial = std::move(initial);
      return *this;
    }
  }
  fieldDecls_.push_back(FieldDecl{std::move(name), std::move(type), std::move(initial)});
  return *this;
}

HostClass& HostClass::defineStaticField(std::string name, HostType type, HostValue value) {
  if (!value.matches(type)) {
    throw HostTypeError("value of static field " + name_ + "." + name + " is " + value.toString() +
                        ", declared " + type.name());
  }
  std::lock_guard lock(fieldsMutex_);
  // Replaces type and value together, so declaring a static field again also discards what
  // setStatic stored.
  staticFields_[std::move(name)] = StaticField{std::move(type), std::move(value)};
  return *this;
}

std::vector<HostClass::FieldDecl> HostClass::fieldDecls() const {
  std::lock_guard lock(fieldsMutex_);
  return fieldDecls_;
}

HostValue HostClass::callStatic(std::string_view method, const HostArgs& args) const {
  // Recorded before the lookup, so a call that matches no overload still appears in the record.
  HostRegistry::Instance().record(HostCallKind::Static, name_, method, args);
  // The entry is shared, so the handler stays alive even if another thread redefines this overload
  // while it runs.
  auto entry = statics_.find(name_, method, args);
  return detail::RunHandler(name_, entry->signature, [&] { return entry->handler(args); });
}

HostValue HostClass::getStatic(std::string_view name) const {
  std::lock_guard lock(fieldsMutex_);
  auto it = staticFields_.find(name);
  if (it == staticFields_.end())
    throw HostNoSuchFieldError("no static field " + std::string(name) + " on " + name_);
  return it->second.value;
}

void HostClass::setStatic(std::string_view name, HostValue value) {
  std::lock_guard lock(fieldsMutex_);
  auto it = staticFields_.find(name);
  if (it == staticFields_.end())
    throw HostNoSuchFieldError("no static field " + std::string(name) + " on " + name_);
  if (!value.matches(it->second.type)) {
    throw HostTypeError("static field " + name_ + "." + std::string(name) + " is " + it->second.type.name() +
                        ", not " + (value.isNull() ? std::string("null") : value.typeName()));
  }
  it->second.value = std::move(value);
}

std::shared_ptr<HostObject> HostClass::newInstance(const HostArgs& args) const {
  HostRegistry::Instance().record(HostCallKind::Construct, name_, "<init>", args);
  // Works because Create, the one way to make a class, puts it in a shared_ptr. The instance then
  // keeps its class alive, even after the registry drops it.
  auto self = std::static_pointer_cast<const HostClass>(shared_from_this());
  // The implicit no-argument constructor exists only while none is declared: once a class declares
  // just (int), newInstance() without arguments fails in the lookup below.
  if (!constructors_.has("<init>")) {
    if (!args.empty()) {
      throw HostNoSuchMethodError("no constructor " + name_ + DescribeArgTypes(args) +
                                  " (declared: " + name_ + "())");
    }
    return HostObject::Create(self);
  }
  auto entry = constructors_.find(name_, "<init>", args);
  // Fields already hold their initial values when the constructor handler runs. If the handler
  // throws, obj is released and the caller gets no instance.
  auto obj = HostObject::Create(self);
  detail::RunHandler(name_, entry->signature, [&] {
    entry->handler(*obj, args);
    // RunHandler assigns the callable's result to a HostValue, and constructor handlers return
    // nothing, so an empty one is supplied.
    return HostValue();
  });
  return obj;
}

HostValue HostClass::invokeInstance(HostObject& self, std::string_view method, const HostArgs& args) const {
  HostRegistry::Instance().record(HostCallKind::Instance, name_, method, args);
  auto entry = methods_.find(name_, method, args);
  return detail::RunHandler(name_, entry->signature, [&] { return entry->handler(self, args); });
}

const std::string& HostClass::className() const {
  return HostObject::className();
}

// supertypes_ plays no part here: it describes the instances, not the class object.
bool HostClass::isInstanceOf(std::string_view typeName) const {
  return typeName == "java.lang.Class" || typeName == "java.lang.Object";
}

HostValue HostClass::call(std::string_view method, const HostArgs& args) {
  if (method == "getName" && args.empty()) return HostValue(name_);
  throw HostNoSuchMethodError("no method " + std::string(method) + DescribeArgTypes(args) +
                              " on java.lang.Class");
}

}  // namespace platform::host
