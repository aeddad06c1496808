/*
 * Keeps the process-wide map from full name to class, and the recorder that classes and proxies
 * report their calls to. Lookups return shared pointers, so a class in use outlives its removal
 * from the map. Separate mutexes guard the map and the recorder, so recording a call does not wait
 * for a lookup. The reflective array class is also built here; its static methods work on
 * HostArray.
 */
#include "platform/host/HostRegistry.h"

#include "platform/host/HostArray.h"
#include "platform/host/HostError.h"

namespace platform::host {

namespace {

// Keep in step with registerBuiltIns(): unregisterClass() refuses exactly these names.
const char* const kBuiltIns[] = {"java.lang.Object", "java.lang.String", "java.lang.reflect.Array"};

bool IsBuiltIn(std::string_view name) {
  for (const char* b : kBuiltIns) {
    if (name == b) return true;
  }
  return false;
}

std::size_t IndexArg(const HostValue& v) {
  const std::int32_t i = v.asInt();
  // Must come before the cast, which would turn -1 into a huge index and lose the number for the
  // message. The upper bound is left to HostArray.
  if (i < 0) throw HostIndexError("negative array index " + std::to_string(i));
  return static_cast<std::size_t>(i);
}

std::shared_ptr<HostArray> ArrayArg(const HostValue& v) {
  auto a = v.asArray();
  if (!a) throw HostNullObjectError("java.lang.reflect.Array on a null array");
  return a;
}

// java.lang.reflect.Array: arrays of a class made and read by reflection, as the location bridge does.
std::shared_ptr<HostClass> MakeReflectArray() {
  auto cls = HostClass::Create("java.lang.reflect.Array");
  cls->defineStaticMethod(
      "newInstance", {HostType::Object("java.lang.Class"), HostType::Int()}, HostType::AnyArray(),
      [](const HostArgs& a) -> HostValue {
        // The cast also gives null for an object that is not a HostClass, so that case ends in the
        // same error as a null argument.
        auto klass = std::dynamic_pointer_cast<HostClass>(a[0].asObject());
        if (!klass) throw HostNullObjectError("Array.newInstance with a null class");
        const std::int32_t n = a[1].asInt();
        // RunHandler lets host errors through, so -1 reaches the caller as
        // "java.lang.NegativeArraySizeException: -1". A length of 0 is accepted and gives an empty
        // array.
        if (n < 0) {
          throw HostRaisedError("java.lang.NegativeArraySizeException", std::to_string(n));
        }
        // Strings have an element type of their own, Text; any other class becomes the object type
        // of its name.
        HostType element =
            klass->name() == "java.lang.String" ? HostType::Text() : HostType::Object(klass->name());
        return HostArray::Create(element, static_cast<std::size_t>(n));
      });
  cls->defineStaticMethod("get", {HostType::AnyArray(), HostType::Int()}, HostType::Any(),
                          [](const HostArgs& a) -> HostValue { return ArrayArg(a[0])->get(IndexArg(a[1])); });
  cls->defineStaticMethod("set", {HostType::AnyArray(), HostType::Int(), HostType::Any()}, HostType::Void(),
                          [](const HostArgs& a) -> HostValue {
                            ArrayArg(a[0])->set(IndexArg(a[1]), a[2]);
                            return {};
                          });
  cls->defineStaticMethod(
      "getLength", {HostType::AnyArray()}, HostType::Int(),
      [](const HostArgs& a) -> HostValue { return static_cast<std::int32_t>(ArrayArg(a[0])->length()); });
  return cls;
}

}  // namespace

HostRegistry& HostRegistry::Instance() {
  // Process-wide: the host's classes by name, as the host process has them; a host app registers its classes
  // when it starts and takes them back when it stops.
  static HostRegistry registry;
  return registry;
}

HostRegistry::HostRegistry() {
  registerBuiltIns();
}

// Takes no lock, because clear() calls it with mutex_ held and a std::mutex cannot be locked twice
// by one thread. It must not call Instance() either: the constructor runs it while that static is
// still being initialised.
void HostRegistry::registerBuiltIns() {
  classes_["java.lang.Object"] = HostClass::Create("java.lang.Object");
  classes_["java.lang.String"] = HostClass::Create("java.lang.String");
  classes_["java.lang.reflect.Array"] = MakeReflectArray();
}

void HostRegistry::registerClass(std::shared_ptr<HostClass> cls) {
  if (!cls) throw HostNullObjectError("registration of a null class");
  std::lock_guard lock(mutex_);
  classes_[cls->name()] = std::move(cls);
}

void HostRegistry::unregisterClass(std::string_view name) {
  if (IsBuiltIn(name)) return;
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  if (it != classes_.end()) classes_.erase(it);
}

std::shared_ptr<HostClass> HostRegistry::findClass(std::string_view name) const {
  auto cls = tryFindClass(name);
  if (!cls) throw HostClassNotFoundError("class not found: " + std::string(name));
  return cls;
}

std::shared_ptr<HostClass> HostRegistry::tryFindClass(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string> HostRegistry::classNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [name, cls] : classes_)
    out.push_back(name);
  return out;
}

void HostRegistry::clear() {
  std::lock_guard lock(mutex_);
  classes_.clear();
  // The built-ins are made anew, so pointers obtained earlier refer to the old class objects. The
  // recorder stays installed.
  registerBuiltIns();
}

void HostRegistry::setRecorder(std::shared_ptr<HostCallRecorder> recorder) {
  std::lock_guard lock(recorderMutex_);
  // Read before the move below, which leaves recorder null.
  recording_ = recorder != nullptr;
  recorder_ = std::move(recorder);
}

std::shared_ptr<HostCallRecorder> HostRegistry::recorder() const {
  std::lock_guard lock(recorderMutex_);
  return recorder_;
}

void HostRegistry::record(HostCallKind kind, std::string_view target, std::string_view method,
                          const HostArgs& args) const {
  // Spares calls the mutex while nothing records. Relaxed order is enough, since the pointer
  // itself is read under recorderMutex_.
  if (!recording_.load(std::memory_order_relaxed)) return;
  auto r = recorder();
  // The recorder may have been removed since the flag was read, hence the test. Holding r keeps it
  // alive while it records outside recorderMutex_.
  if (r) r->record(kind, target, method, args);
}

}  // namespace platform::host
