// ResetOwnerCheck: the membership check of the reset owners. Each owner (a ResetAll in one source file)
// covers the classes of some folders; every class there with mutable class-wide state (ClassStateScanner)
// must be reset by a call "<Class>::Reset...(" in its owner's source, and each owner must call the owners it
// stands on. State the reset cannot reach (function-local statics, namespace-scope variables) and state that
// is not an app run's must be named in the exemptions with its reason; an exemption that names nothing is a
// problem too, so the list stays true.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vessa::layering {

struct ResetOwner {
  std::string name;                  // the owner class, as others call it: "<name>::ResetAll("
  std::string file;                  // its source, repository-relative
  std::vector<std::string> folders;  // the folders whose classes it resets (sdk/samples/scenes, sdk/samples
                                     // and sdk are folders of their own)
  std::vector<std::string> calls;    // the owners it resets through
};

struct ResetExemption {
  std::string file;    // where the state is declared
  std::string owner;   // its class ("" at namespace scope or in a free function)
  std::string member;  // the variable
  std::string reason;  // why no owner resets it
};

class ResetOwnerCheck {
 public:
  // One line a problem, "" for none: "<file>:<line>: <what>: <why>".
  static std::vector<std::string> Problems(const std::filesystem::path& root,
                                           const std::vector<ResetOwner>& owners,
                                           const std::vector<ResetExemption>& exemptions);
};

}  // namespace vessa::layering
