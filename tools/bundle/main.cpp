// vessa-bundle: the content bundle writer.
//   vessa-bundle build <description.json> <out.bundle>   builds a bundle (see BundleDescription.h)
//   vessa-bundle list <file.bundle>                      prints the bundle's assets, one "type name" a line
// Exit status 0 on success, 1 on a failure (reason on stderr), 2 on wrong usage.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/io/bundle/BundleDescription.h"
#include "platform/io/bundle/ContentBundle.h"

namespace {

// Returns the exit status as well as printing, so main can end with the call itself.
int Usage() {
  std::fprintf(stderr,
               "usage: vessa-bundle build <description.json> <out.bundle>\n"
               "       vessa-bundle list <file.bundle>\n");
  return 2;
}

const char* TypeName(platform::io::BundleAssetType type) {
  using platform::io::BundleAssetType;
  // There is no default case, so a compiler that warns on unhandled enumerators can point here
  // when a type is added; a value outside the enumeration falls through to "?".
  switch (type) {
    case BundleAssetType::Object:
      return "object";
    case BundleAssetType::Mesh:
      return "mesh";
    case BundleAssetType::Material:
      return "material";
    case BundleAssetType::Texture:
      return "texture";
    case BundleAssetType::Atlas:
      return "atlas";
    case BundleAssetType::Bytes:
      return "bytes";
  }
  return "?";
}

int Build(const std::string& description, const std::string& out) {
  // ReadFile has no error argument, so whatever it throws passes through to the handler in main;
  // the error text below covers WriteFile alone.
  auto writer = platform::io::BundleDescription::ReadFile(description);
  std::string error;
  if (!writer.WriteFile(out, &error)) {
    std::fprintf(stderr, "vessa-bundle: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int List(const std::string& file) {
  std::string why;
  auto bundle = platform::io::ContentBundle::LoadFromFile(file, &why);
  if (!bundle) {
    std::fprintf(stderr, "vessa-bundle: %s is no bundle: %s\n", file.c_str(), why.c_str());
    return 1;
  }
  // This header line comes before the "type name" lines, so a program that parses the listing has
  // to expect it first.
  std::printf("bundle %s\n", bundle->name().c_str());
  using platform::io::BundleAssetType;
  // The order here is the order of the printed groups. A new asset type has to be added to this
  // list as well as to TypeName, or its assets are left out of the listing.
  for (auto type : {BundleAssetType::Object, BundleAssetType::Mesh, BundleAssetType::Material,
                    BundleAssetType::Texture, BundleAssetType::Atlas, BundleAssetType::Bytes}) {
    for (const auto& name : bundle->AssetNames(type))
      std::printf("%s %s\n", TypeName(type), name.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string command = argc > 1 ? argv[1] : "";
    // The argument counts must match exactly: a missing or an extra argument ends in the usage
    // text and status 2.
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "list" && argc == 3) return List(argv[2]);
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-bundle: %s\n", e.what());
    return 1;
  }
}
