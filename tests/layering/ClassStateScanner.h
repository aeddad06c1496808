// ClassStateScanner: finds the mutable class-wide state in a source tree by reading its C++ files as text
// (comments, literals and preprocessor lines skipped; scopes followed by their braces): static data members
// of classes, classes that inherit a class template's static members, function-local statics and mutable
// variables at namespace scope. Constants (constexpr, const objects, const pointers), references (aliases of
// other state), functions and synchronisation objects (mutexes, once flags, condition variables) are not
// state. The membership check of the reset owners stands on it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vessa::layering {

struct ClassState {
  enum class Kind {
    StaticMember,     // a static data member of `owner`
    InheritedStatic,  // `owner` derives from the class template `member`, which has static data members
    FunctionLocal,    // a static variable `member` inside a function of `owner` ("" for a free function)
    NamespaceScope,   // a variable `member` at namespace scope (`owner` is "")
  };
  Kind kind;
  std::string file;    // repository-relative
  int line = 0;        // of the declaration
  std::string owner;   // the class as written in the file, nested classes as "Outer::Inner"
  std::string member;  // the variable, or the inherited template
};

class ClassStateScanner {
 public:
  // The state declared in one file; `file` is the name the findings carry.
  static std::vector<ClassState> ScanText(const std::string& text, const std::string& file);
  // The state in every C++ file under `root`/`folder` (recursively), findings named relative to `root`,
  // in file order. The classes that inherit a template's statics are found across all the files given.
  static std::vector<ClassState> ScanFolders(const std::filesystem::path& root,
                                             const std::vector<std::string>& folders);
};

}  // namespace vessa::layering
