// ClassStateScanner: finds the mutable class-wide state in a source tree by reading its C++ files as text
// (comments and literals skipped, the macros that declare statics expanded, scopes followed by their
// braces): static data members of classes, classes that inherit a class template's static members,
// statics inside functions and lambdas, and mutable variables at namespace scope. Constants (constexpr,
// const objects that reach no mutable state through a pointer or handle), references (aliases of other
// state), functions and synchronisation objects (mutexes, once flags, condition variables) are not state.
// It also keeps the function bodies (what the reset owners reach) and the notes that say why a state is
// process-wide: a comment line starting "Process-wide:" covers the declarations from the line after its
// comment block down to the next blank line, or, as a trailing comment, the declaration on its own line.
// The membership check of the reset owners stands on it.
#pragma once

#include <filesystem>
#include <map>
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
  std::string file;      // repository-relative
  int line = 0;          // of the declaration
  std::string owner;     // the class as written in the file, nested classes as "Outer::Inner"
  std::string member;    // the variable, or the inherited template
  std::string scope;     // the namespaces around it, "Virelia::Utility" ("" for the global namespace; an
                         // anonymous namespace adds nothing)
  std::string function;  // FunctionLocal: the function the static is in ("" inside a lambda outside any)
  std::string note;      // why it is process-wide, from a "Process-wide:" note on it ("" for none)

  // `owner` with its namespaces: "Virelia::Utility::Counter" ("" for none).
  std::string QualifiedOwner() const;
};

// A class or struct, by its qualified name.
struct ScannedClass {
  std::string name;  // namespaces and outer classes, "platform::engine::Transform"
  std::string file;
  bool isTemplate = false;
  std::vector<std::string> templateBases;  // the qualified templates it derives from
};

// A function's body, for what a reset reaches.
struct ScannedFunction {
  std::string name;   // qualified, "Virelia::Utility::Counter::ResetStatics", "standin::video::Reset"
  std::string owner;  // the qualified class it is a member of, "" for a free function
  std::string scope;  // the namespaces it is defined in, where the names it calls are looked up
  std::string file;
  bool fileLocal = false;           // in an anonymous namespace: only its own file can call it
  std::vector<std::string> tokens;  // the body
};

// A "Process-wide:" note that covers no state.
struct StrayNote {
  std::string file;
  int line = 0;
};

struct SourceScan {
  std::vector<ClassState> states;
  std::vector<ScannedClass> classes;
  std::vector<ScannedFunction> functions;
  std::vector<StrayNote> strayNotes;
  std::map<std::string, std::vector<std::string>> usingNamespaces;  // by file: its `using namespace`s
  std::map<std::string, std::string>
      aliases;  // "ns::Alias" -> what it names ("using Alias = X;", "using X;")

  // `name` with every alias in its qualifier replaced by what it names: "platform::render::RenderTexture::F"
  // is "platform::engine::RenderImage::F" when RenderTexture is an alias of that class.
  std::string Canonical(const std::string& name) const;
};

class ClassStateScanner {
 public:
  // The state declared in one file; `file` is the name the findings carry.
  static std::vector<ClassState> ScanText(const std::string& text, const std::string& file);
  // The state in every C++ file under `root`/`folder` (recursively), findings named relative to `root`,
  // in file order. The classes that inherit a template's statics are found across all the files given.
  static std::vector<ClassState> ScanFolders(const std::filesystem::path& root,
                                             const std::vector<std::string>& folders);
  // The same, with the classes, the function bodies and the notes that cover nothing.
  static SourceScan Scan(const std::filesystem::path& root, const std::vector<std::string>& folders);
};

}  // namespace vessa::layering
