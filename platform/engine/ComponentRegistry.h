// ComponentRegistry: component types by name, so scenes, templates and content bundles can be data.
// Each type has a factory and fields settable by name from JSON values. Process-wide (types are code);
// registration and lookup are thread-safe, adding components is main-thread work.
//
//   ComponentRegistry::Global().Register<Spinner>("Spinner")
//       .Field("speed", &Spinner::speed)                        // any type nlohmann can read
//       .Field("axis", [](Spinner& s, const Json& v) { ... });  // anything else
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"

namespace platform::engine {

class ComponentRegistry {
 public:
  using Json = nlohmann::ordered_json;
  using Factory = std::function<Component&(SceneObject&)>;
  using Setter = std::function<void(Component&, const Json&)>;

  static ComponentRegistry& Global();

  template <class T>
  class TypeBuilder {
   public:
    template <class F>
    TypeBuilder& Field(const std::string& field, F T::*member) {
      registry_->AddField(typeName_, field, [member](Component& c, const Json& v) {
        static_cast<T&>(c).*member = v.template get<F>();
      });
      return *this;
    }
    TypeBuilder& Field(const std::string& field, std::function<void(T&, const Json&)> setter) {
      registry_->AddField(typeName_, field, [setter = std::move(setter)](Component& c, const Json& v) {
        setter(static_cast<T&>(c), v);
      });
      return *this;
    }

   private:
    friend class ComponentRegistry;
    TypeBuilder(ComponentRegistry* r, std::string name) : registry_(r), typeName_(std::move(name)) {}
    ComponentRegistry* registry_;
    std::string typeName_;
  };

  // Registers (or re-registers, dropping its fields) T under typeName; T is default constructible.
  template <class T>
  TypeBuilder<T> Register(const std::string& typeName) {
    static_assert(std::is_base_of_v<Component, T>, "Register<T>: T must derive from Component");
    AddType(typeName, std::type_index(typeid(T)),
            [](SceneObject& o) -> Component& { return o.AddComponent<T>(); });
    return TypeBuilder<T>(this, typeName);
  }

  bool HasType(std::string_view typeName) const;
  std::vector<std::string> typeNames() const;  // sorted
  // "" when T's type is not registered.
  std::string TypeNameOf(const Component& component) const;

  // Adds a component of the named type; nullptr (nothing logged) for an unknown type.
  Component* AddComponent(SceneObject& object, std::string_view typeName) const;
  // Sets one field of a registered component. False, with an error logged, for an unknown field or a
  // value of the wrong shape.
  bool SetField(Component& component, std::string_view field, const Json& value) const;
  // Sets every member of a JSON object as a field; answers how many were set.
  int SetFields(Component& component, const Json& fields) const;
  bool HasField(std::string_view typeName, std::string_view field) const;

  void AddField(const std::string& typeName, const std::string& field, Setter setter);

 private:
  struct Entry {
    std::string name;
    std::type_index type;
    Factory factory;
    std::map<std::string, Setter, std::less<>> fields;
  };
  void AddType(const std::string& typeName, std::type_index type, Factory factory);
  const Entry* FindByTypeLocked(std::type_index type) const;

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Entry>, std::less<>> byName_;
  std::map<std::type_index, std::shared_ptr<Entry>> byType_;
};

}  // namespace platform::engine
