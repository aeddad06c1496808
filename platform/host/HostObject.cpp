/*
 * Holds the state of one host object: an id, a pointer to its class and a map of typed fields
 * filled once at construction. Method calls go to the class with this object as self and without
 * the field mutex held, so a handler can use getField and setField on the same object without
 * deadlock.
 */
#include "platform/host/HostObject.h"

#include <atomic>

#include "platform/host/HostClass.h"
#include "platform/host/HostError.h"

namespace platform::host {

namespace {
// Process-wide: object ids name host objects over the process; a new run's objects get new ones.
std::atomic<std::uint64_t> g_nextObjectId{1};
const std::string kClassClassName = "java.lang.Class";
}  // namespace

HostObject::HostObject(std::shared_ptr<const HostClass> cls) : cls_(std::move(cls)), id_(g_nextObjectId++) {
  if (cls_) {
    // fieldDecls() returns a copy, so the set of fields is fixed here: a field declared on the
    // class later appears only in objects created after that.
    for (auto& decl : cls_->fieldDecls()) {
      fields_.emplace(decl.name, Field{decl.type, decl.initial});
    }
  }
}

std::shared_ptr<HostObject> HostObject::Create(std::shared_ptr<const HostClass> cls) {
  // Refused here because the constructor itself accepts a null class, as the mark of a class
  // object.
  if (!cls) throw HostNullObjectError("creation of an object of a null class");
  return std::shared_ptr<HostObject>(new HostObject(std::move(cls)));
}

const std::string& HostObject::className() const {
  return cls_ ? cls_->name() : kClassClassName;
}

bool HostObject::isInstanceOf(std::string_view typeName) const {
  if (typeName == "java.lang.Object" || typeName == className()) return true;
  if (!cls_) return false;
  // Names are compared as listed and supertypes of a supertype are not followed, so each one must
  // be declared on the class itself.
  for (const auto& s : cls_->supertypes()) {
    if (s == typeName) return true;
  }
  return false;
}

HostValue HostObject::call(std::string_view method, const HostArgs& args) {
  if (!cls_)
    throw HostNoSuchMethodError("no method " + std::string(method) + DescribeArgTypes(args) + " on " +
                                className());
  return cls_->invokeInstance(*this, method, args);
}

HostValue HostObject::getField(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(name);
  if (it == fields_.end()) throw HostNoSuchFieldError("no field " + std::string(name) + " on " + className());
  return it->second.value;
}

void HostObject::setField(std::string_view name, HostValue value) {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(name);
  if (it == fields_.end()) throw HostNoSuchFieldError("no field " + std::string(name) + " on " + className());
  // Tested before the assignment, so a refused value leaves the old one in place.
  if (!value.matches(it->second.type)) {
    throw HostTypeError("field " + className() + "." + std::string(name) + " is " + it->second.type.name() +
                        ", not " + (value.isNull() ? std::string("null") : value.typeName()));
  }
  it->second.value = std::move(value);
}

bool HostObject::hasField(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return fields_.find(name) != fields_.end();
}

std::string HostObject::describe() const {
  return className() + "@" + std::to_string(id_);
}

}  // namespace platform::host
