#include "platform/native/NativeLibrary.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace platform::native {
namespace {

struct Registry {
  std::mutex mutex;
  std::string folder = VESSA_NATIVE_LIB_DIR;
  // Libraries live until the process ends: handed-out references and function pointers stay valid.
  std::map<std::string, std::unique_ptr<NativeLibrary>> libraries;
};

// Process-wide: the loaded libraries, which stay loaded for the process as on the phone.
Registry& registry() {
  static Registry* instance = new Registry();  // never destroyed: symbols may be used during exit
  return *instance;
}

}  // namespace

void NativeLibrary::SetFolder(std::string folder) {
  std::lock_guard lock(registry().mutex);
  registry().folder = std::move(folder);
}

std::string NativeLibrary::Folder() {
  std::lock_guard lock(registry().mutex);
  return registry().folder;
}

NativeLibrary& NativeLibrary::Get(const std::string& name) {
  Registry& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto found = reg.libraries.find(name);
  if (found != reg.libraries.end()) return *found->second;
  std::string path = reg.folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "lib" + name + ".so";
  auto library = std::unique_ptr<NativeLibrary>(new NativeLibrary(name, path));
  NativeLibrary& result = *library;
  reg.libraries.emplace(name, std::move(library));
  return result;
}

NativeLibrary::NativeLibrary(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)) {
  // RTLD_NOW: a library with unresolved dependencies fails here, not in the middle of a call.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* message = dlerror();
    error_ = message != nullptr ? message : "dlopen failed";
  }
}

void* NativeLibrary::Symbol(const char* symbolName) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, symbolName);
}

}  // namespace platform::native
