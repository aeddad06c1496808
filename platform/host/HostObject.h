// An object of the host app: an instance of a HostClass, with typed fields and the class's instance methods,
// called by method name with boxed arguments. Thread-safe: fields are guarded, methods run on the calling
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/host/HostType.h"
#include "platform/host/HostValue.h"

namespace platform::host {

class HostClass;

class HostObject : public std::enable_shared_from_this<HostObject> {
 public:
  // A new instance with every declared field at its initial value; no constructor runs (host-side creation).
  static std::shared_ptr<HostObject> Create(std::shared_ptr<const HostClass> cls);

  virtual ~HostObject() = default;
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  // Full class name ("com.orvane.vxsniffer.VxGPSLocation"); "java.lang.Class" for a class object.
  virtual const std::string& className() const;
  // True for the own class name, a declared supertype, and "java.lang.Object".
  virtual bool isInstanceOf(std::string_view typeName) const;
  // Calls the instance method matching name and argument types (HostNoSuchMethodError otherwise). Any thread.
  virtual HostValue call(std::string_view method, const HostArgs& args = {});

  // Fields (HostNoSuchFieldError for an undeclared name; setField checks the declared type).
  HostValue getField(std::string_view name) const;
  void setField(std::string_view name, HostValue value);
  bool hasField(std::string_view name) const;

  // A small number unique to this object, for records ("com.x.Y@12").
  std::uint64_t id() const { return id_; }
  std::string describe() const;

  const std::shared_ptr<const HostClass>& hostClass() const { return cls_; }

 protected:
  explicit HostObject(std::shared_ptr<const HostClass> cls);

 private:
  struct Field {
    HostType type;
    HostValue value;
  };

  std::shared_ptr<const HostClass> cls_;  // null for a class object
  std::uint64_t id_;
  mutable std::mutex mutex_;
  std::map<std::string, Field, std::less<>> fields_;
};

}  // namespace platform::host
