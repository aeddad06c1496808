// Lists, per library, the functions of the tracking-engine ABI that the stand-in libraries in the
// native-library folder do not export yet. Informational: always exits 0 (a library that cannot be
// opened is reported too). Usage: vessa_trevane_abi_coverage [native-library folder]
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/native/NativeLibrary.h"
#include "platform/native/TrevaneBindings.h"

int main(int argc, char** argv) {
  using platform::native::NativeLibrary;
  if (argc > 1) NativeLibrary::SetFolder(argv[1]);
  std::map<std::string, std::vector<std::string>> missing;
  std::map<std::string, int> total;
  for (const auto& entry : platform::native::TrevaneBindings::AllFunctions()) {
    ++total[entry.library];
    NativeLibrary& library = NativeLibrary::Get(entry.library);
    if (library.Symbol(entry.name) == nullptr) missing[entry.library].push_back(entry.name);
  }
  std::printf("Tracking-engine ABI coverage of the stand-ins in %s\n", NativeLibrary::Folder().c_str());
  for (const auto& [library, count] : total) {
    NativeLibrary& lib = NativeLibrary::Get(library);
    const auto& names = missing[library];
    std::printf("lib%s.so: %d of %d functions exported%s%s\n", library.c_str(),
                count - static_cast<int>(names.size()), count,
                lib.isOpen() ? "" : " (cannot open: ", lib.isOpen() ? "" : (lib.error() + ")").c_str());
    for (const std::string& name : names)
      std::printf("  missing %s\n", name.c_str());
  }
  return 0;
}
