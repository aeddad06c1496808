// A class of the host app, found in the HostRegistry by its full name. It declares instance methods and
// fields for its objects, static methods and fields, and constructors. A class is itself a host object (its
// class object), so it can be passed where the host expects a class, as "java.lang.reflect.Array".newInstance
// does. Declarations and calls are thread-safe; handlers run on the calling thread without any lock held.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/HostMethodTable.h"
#include "platform/host/HostObject.h"

namespace platform::host {

class HostClass : public HostObject {
 public:
  using InstanceMethod = std::function<HostValue(HostObject& self, const HostArgs& args)>;
  using StaticMethod = std::function<HostValue(const HostArgs& args)>;
  using Constructor = std::function<void(HostObject& self, const HostArgs& args)>;

  // `supertypes`: further type names its instances answer to in parameter matching ("android.app.Activity").
  static std::shared_ptr<HostClass> Create(std::string name, std::vector<std::string> supertypes = {});

  const std::string& name() const { return name_; }
  const std::vector<std::string>& supertypes() const { return supertypes_; }

  // --- Declarations (normally before the class is registered) ---
  HostClass& defineMethod(std::string name, std::vector<HostType> params, HostType result, InstanceMethod fn);
  HostClass& defineStaticMethod(std::string name, std::vector<HostType> params, HostType result,
                                StaticMethod fn);
  // Without any declared constructor, the class has the no-argument constructor only.
  HostClass& defineConstructor(std::vector<HostType> params, Constructor fn);
  HostClass& defineField(std::string name, HostType type, HostValue initial = {});
  HostClass& defineStaticField(std::string name, HostType type, HostValue value = {});

  // --- Use ---
  HostValue callStatic(std::string_view method, const HostArgs& args = {}) const;
  HostValue getStatic(std::string_view name) const;
  void setStatic(std::string_view name, HostValue value);
  // Creates an instance through the constructor matching the arguments (HostNoSuchMethodError otherwise).
  std::shared_ptr<HostObject> newInstance(const HostArgs& args = {}) const;

  // Instance method of one of this class's objects (used by HostObject::call).
  HostValue invokeInstance(HostObject& self, std::string_view method, const HostArgs& args) const;
  bool hasMethod(std::string_view name) const { return methods_.has(name); }
  bool hasStaticMethod(std::string_view name) const { return statics_.has(name); }

  // Class-object side: className() is "java.lang.Class"; call() answers "getName".
  const std::string& className() const override;
  bool isInstanceOf(std::string_view typeName) const override;
  HostValue call(std::string_view method, const HostArgs& args = {}) override;

  // Declared instance fields, in name order: (name, type, initial value).
  struct FieldDecl {
    std::string name;
    HostType type;
    HostValue initial;
  };
  std::vector<FieldDecl> fieldDecls() const;

 private:
  HostClass(std::string name, std::vector<std::string> supertypes);

  std::string name_;
  std::vector<std::string> supertypes_;
  HostMethodTable<InstanceMethod> methods_;
  HostMethodTable<StaticMethod> statics_;
  HostMethodTable<Constructor> constructors_;
  mutable std::mutex fieldsMutex_;
  std::vector<FieldDecl> fieldDecls_;
  struct StaticField {
    HostType type;
    HostValue value;
  };
  std::map<std::string, StaticField, std::less<>> staticFields_;
};

}  // namespace platform::host
