// One outside shared library, lib<name>.so, opened with dlopen from the native-library folder.
// Libraries are opened once per process and never closed (their functions may be held anywhere).
// Thread-safe: any thread may open libraries and look up symbols.
#pragma once

#include <string>

namespace platform::native {

class NativeLibrary {
 public:
  // The folder lib<name>.so files are opened from; defaults to the build's library folder
  // (VESSA_NATIVE_LIB_DIR). Changing it affects libraries not opened yet.
  static void SetFolder(std::string folder);
  static std::string Folder();

  // The process-wide library of that name (e.g. "orvane_trevane_ndk"), opened on first use.
  // Never throws: a library that cannot be opened reports !isOpen() and error().
  static NativeLibrary& Get(const std::string& name);

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  bool isOpen() const { return handle_ != nullptr; }
  // dlopen's message when the library could not be opened.
  const std::string& error() const { return error_; }

  // Address of the exported symbol, nullptr when the library lacks it or is not open.
  void* Symbol(const char* symbolName) const;

  NativeLibrary(const NativeLibrary&) = delete;
  NativeLibrary& operator=(const NativeLibrary&) = delete;

 private:
  NativeLibrary(std::string name, std::string path);

  std::string name_;
  std::string path_;
  std::string error_;
  void* handle_ = nullptr;
};

}  // namespace platform::native
