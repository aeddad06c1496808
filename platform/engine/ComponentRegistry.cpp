/*
 * Finds component types by name or by C++ type through two maps that share the entry made at
 * registration. The entry holds the factory that adds the component to an object and the setters
 * that write its fields from JSON. One mutex guards both maps; factories and setters are copied
 * out under it and called after it is released, because they run component code that may come back
 * here.
 */
#include "platform/engine/ComponentRegistry.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

namespace {
EngineLog& Log() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->log() : EngineLog::Global();
}
}  // namespace

ComponentRegistry& ComponentRegistry::Global() {
  // Process-wide: the component types, registered once for the process by the code that defines them.
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::AddType(const std::string& typeName, std::type_index type, Factory factory) {
  std::lock_guard lock(mutex_);
  auto entry = std::make_shared<Entry>(Entry{typeName, type, std::move(factory), {}});
  // When a name is taken over by another type, the old type must leave byType_, or TypeNameOf
  // would still answer this name for it.
  if (auto old = byName_.find(typeName); old != byName_.end() && old->second->type != type) {
    byType_.erase(old->second->type);
  }
  byName_[typeName] = entry;
  byType_.insert_or_assign(type, entry);
}

void ComponentRegistry::AddField(const std::string& typeName, const std::string& field, Setter setter) {
  std::lock_guard lock(mutex_);
  auto it = byName_.find(typeName);
  // A field for an unknown type is dropped without a message, so the type must be registered
  // first.
  if (it == byName_.end()) return;
  it->second->fields[field] = std::move(setter);
}

bool ComponentRegistry::HasType(std::string_view typeName) const {
  std::lock_guard lock(mutex_);
  return byName_.find(typeName) != byName_.end();
}

std::vector<std::string> ComponentRegistry::typeNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [name, entry] : byName_)
    out.push_back(name);
  return out;
}

// The caller holds mutex_ and keeps the pointer no longer than the lock: AddType may release the
// entry after that. The match is exact, so a type derived from a registered one gives null.
const ComponentRegistry::Entry* ComponentRegistry::FindByTypeLocked(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second.get();
}

std::string ComponentRegistry::TypeNameOf(const Component& component) const {
  std::lock_guard lock(mutex_);
  const Entry* e = FindByTypeLocked(std::type_index(typeid(component)));
  return e ? e->name : std::string();
}

Component* ComponentRegistry::AddComponent(SceneObject& object, std::string_view typeName) const {
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    auto it = byName_.find(typeName);
    if (it == byName_.end()) return nullptr;
    // mutex_ is not recursive: a factory that looked up a type while it was held would deadlock.
    factory = it->second->factory;
  }
  return &factory(object);
}

bool ComponentRegistry::SetField(Component& component, std::string_view field, const Json& value) const {
  Setter setter;
  std::string typeName;
  bool registered = false;
  {
    // Nothing is logged under the lock: typeName() and log subscribers come back to this registry.
    std::lock_guard lock(mutex_);
    if (const Entry* e = FindByTypeLocked(std::type_index(typeid(component)))) {
      registered = true;
      typeName = e->name;
      if (auto it = e->fields.find(field); it != e->fields.end()) setter = it->second;
    }
  }
  if (!registered) {
    Log().LogError("ComponentRegistry: " + component.typeName() + " is not a registered component type");
    return false;
  }
  if (!setter) {
    Log().LogError("ComponentRegistry: " + typeName + " has no field '" + std::string(field) + "'");
    return false;
  }
  // A JSON value of the wrong type makes get<F>() in the Field setter throw; that ends here as a
  // logged failure.
  try {
    setter(component, value);
  } catch (const std::exception& ex) {
    Log().LogError("ComponentRegistry: cannot set " + typeName + "." + std::string(field) + " from " +
                   value.dump() + ": " + ex.what());
    return false;
  }
  return true;
}

int ComponentRegistry::SetFields(Component& component, const Json& fields) const {
  if (!fields.is_object()) return 0;
  int set = 0;
  // A failed field does not stop the others: three members with one unknown name answer 2.
  for (auto it = fields.begin(); it != fields.end(); ++it)
    set += SetField(component, it.key(), it.value()) ? 1 : 0;
  return set;
}

bool ComponentRegistry::HasField(std::string_view typeName, std::string_view field) const {
  std::lock_guard lock(mutex_);
  auto it = byName_.find(typeName);
  return it != byName_.end() && it->second->fields.find(field) != it->second->fields.end();
}

}  // namespace platform::engine
