// Process-wide converters from a content bundle's decoded assets to other layers' types, so that
// ContentBundle::LoadAsset<T>(name) can answer, say, a render-layer mesh. The render layer registers one per
// type it makes (mesh from BundleMesh, material from BundleMaterial, texture from BundleTexture, atlas from
// BundleAtlas). A bundle converts each (type, name) once and keeps the result, so every reference to an
// asset, and every clone of an object tree using it, shares the one converted object. Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace platform::io {

class ContentBundle;

class BundleConverters {
 public:
  // Makes a T from the bundle's asset `name`; nullptr when the bundle has no such asset (or it cannot be
  // made).
  template <class T>
  using Converter = std::function<std::shared_ptr<T>(ContentBundle& bundle, const std::string& name)>;
  using Erased = std::function<std::shared_ptr<void>(ContentBundle& bundle, const std::string& name)>;

  // Registers (or replaces) the converter for T.
  template <class T>
  static void Register(Converter<T> converter) {
    RegisterErased(std::type_index(typeid(T)),
                   [converter = std::move(converter)](ContentBundle& bundle, const std::string& name) {
                     return std::static_pointer_cast<void>(converter(bundle, name));
                   });
  }
  template <class T>
  static bool Has() {
    return static_cast<bool>(Find(std::type_index(typeid(T))));
  }
  static void RegisterErased(std::type_index type, Erased converter);
  static Erased Find(std::type_index type);
  static void Remove(std::type_index type);

 private:
  static std::mutex& Mutex();
  static std::unordered_map<std::type_index, Erased>& Table();
};

}  // namespace platform::io
