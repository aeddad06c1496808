#include "tests/layering/ResetOwnerCheck.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/layering/ClassStateScanner.h"

namespace vessa::layering {

namespace {

// The owner's source without comments, so a call that is commented out does not count.
std::string Uncommented(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  static const std::regex kComments(R"(/\*[\s\S]*?\*/|//[^\n]*)");
  return std::regex_replace(text.str(), kComments, " ");
}

// The folder a file counts in: sdk/samples/scenes, sdk/samples and sdk apart, else its top folder.
std::string FolderOf(const std::string& file) {
  for (const char* nested : {"sdk/samples/scenes/", "sdk/samples/", "sdk/"})
    if (file.rfind(nested, 0) == 0) return std::string(nested, std::string(nested).size() - 1);
  return file.substr(0, file.find('/'));
}

std::string LastName(const std::string& qualified) {
  const std::size_t at = qualified.rfind("::");
  return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

bool Calls(const std::string& source, const std::string& name, const std::string& function) {
  // "Name::ResetStatics(", also through template arguments ("AsyncTask<>::") and with spaces.
  const std::regex call("\\b" + name + R"((\s*<[^;{}()]*>)?\s*::\s*)" + function + R"(\s*\()");
  return std::regex_search(source, call);
}

std::string Describe(const ClassState& s) {
  switch (s.kind) {
    case ClassState::Kind::StaticMember:
      return s.owner + "::" + s.member + " (a static member)";
    case ClassState::Kind::InheritedStatic:
      return s.owner + " (inherits the static members of " + s.member + ")";
    case ClassState::Kind::FunctionLocal:
      return (s.owner.empty() ? "" : s.owner + "::") + s.member + " (a static in a function)";
    case ClassState::Kind::NamespaceScope:
      return s.member + " (a variable at namespace scope)";
  }
  return s.member;
}

}  // namespace

std::vector<std::string> ResetOwnerCheck::Problems(const std::filesystem::path& root,
                                                   const std::vector<ResetOwner>& owners,
                                                   const std::vector<ResetExemption>& exemptions) {
  std::vector<std::string> problems;
  std::map<std::string, const ResetOwner*> ownerOfFolder;
  std::vector<std::string> folders;
  std::map<std::string, std::string> sources;
  for (const ResetOwner& owner : owners) {
    if (!std::filesystem::is_regular_file(root / owner.file)) {
      problems.push_back(owner.file + ": the reset owner " + owner.name + " is missing");
      continue;
    }
    sources[owner.name] = Uncommented(root / owner.file);
    for (const std::string& folder : owner.folders) {
      ownerOfFolder[folder] = &owner;
      folders.push_back(folder);
    }
  }
  for (const ResetOwner& owner : owners) {
    if (sources.count(owner.name) == 0) continue;
    for (const std::string& callee : owner.calls)
      if (!Calls(sources[owner.name], callee, "ResetAll"))
        problems.push_back(owner.file + ": " + owner.name + "::ResetAll must call " + callee + "::ResetAll");
  }

  std::set<std::size_t> usedExemptions;
  for (const ClassState& state : ClassStateScanner::ScanFolders(root, folders)) {
    const auto exempt = [&] {
      for (std::size_t i = 0; i < exemptions.size(); ++i) {
        const ResetExemption& e = exemptions[i];
        if (e.file == state.file && e.owner == state.owner && e.member == state.member) {
          usedExemptions.insert(i);
          return true;
        }
      }
      return false;
    };
    if (exempt()) continue;
    const std::string where = state.file + ":" + std::to_string(state.line) + ": " + Describe(state);
    if (state.kind == ClassState::Kind::FunctionLocal || state.kind == ClassState::Kind::NamespaceScope) {
      problems.push_back(where +
                         ": no reset reaches it; make it a static member of its class, reset in the "
                         "class's ResetStatics");
      continue;
    }
    const auto found = ownerOfFolder.find(FolderOf(state.file));
    if (found == ownerOfFolder.end()) continue;  // a folder the scan was not asked for
    const ResetOwner& owner = *found->second;
    if (sources.count(owner.name) == 0) continue;
    if (!Calls(sources[owner.name], LastName(state.owner), R"(Reset\w*)"))
      problems.push_back(where + ": not reset by " + owner.name + "::ResetAll (" + owner.file + ")");
  }
  for (std::size_t i = 0; i < exemptions.size(); ++i)
    if (usedExemptions.count(i) == 0)
      problems.push_back(exemptions[i].file + ": the exemption of " + exemptions[i].owner +
                         (exemptions[i].owner.empty() ? "" : "::") + exemptions[i].member +
                         " names no state: remove it");
  return problems;
}

}  // namespace vessa::layering
