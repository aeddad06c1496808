// A reference from a content component to another object of the same content, given with the content as a
// path (a text field): the bundle's object trees are data, so their components name each other by path and
// the reference is found once the whole copy of the tree exists (Awake or Start of the holder). The path is
// looked for below the holder's object, then below each of its parents (a sibling's child, a cousin), and
// last as a scene object by name or path ("/Root/child" anchors at a root). Code may also point it at an
// object directly. A reference that finds nothing stays empty: the step that uses it is skipped.
//
// Threads: main thread.
#pragma once

#include <string>
#include <type_traits>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class ContentRef {
 public:
  ContentRef() = default;
  // Implicit, so tests and code can write `ref = object;`.
  ContentRef(platform::engine::SceneObject* object) : object_(object) {}
  explicit ContentRef(std::string objectPath) : path(std::move(objectPath)) {}

  // The object's path as the content gives it ("" when none).
  std::string path;

  platform::engine::SceneObject* get() const { return object_.get(); }
  platform::engine::SceneObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // A component of the object (nullptr when there is no object or no such component).
  template <class T>
  T* Get() const {
    platform::engine::SceneObject* o = get();
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Looks the path up when the reference is still empty; answers whether it now holds an object.
  bool Resolve(const platform::engine::Component& holder);

  // Registers a text field of type C that sets the path of `member` (a member of C or of a base of C).
  template <class C, class Owner>
  requires std::is_base_of_v<Owner, C>
  static void Field(platform::engine::ComponentRegistry::TypeBuilder<C>& type, const std::string& name,
                    ContentRef Owner::*member) {
    type.Field(name, std::function<void(C&, const platform::engine::ComponentRegistry::Json&)>(
                         [member](C& c, const platform::engine::ComponentRegistry::Json& v) {
                           (c.*member).path = v.template get<std::string>();
                         }));
  }

 private:
  platform::engine::Handle<platform::engine::SceneObject> object_;
};
