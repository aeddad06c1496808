// ResetOwnerCheck: the membership check of the reset owners. Each owner (a reset function in one source
// file) covers the state of some folders. Every class there with mutable class-wide state
// (ClassStateScanner) must have its reset ("<Class>::Reset...") called by its owner, and that reset must
// restore each of the class's static members itself: assign it, or clear, reset or store it, in the reset or
// in a function of the class it calls. A class is named by its namespaces, so a class of the same name
// elsewhere is not reset by the call. A variable at namespace scope or a function's static (through the
// function that hands it out) must be reset by a function its owner reaches, in the file that declares it.
// State that is not an app run's says why in a "Process-wide:" note beside it; a note that covers no state
// is a problem too, so the notes stay true. Each owner must call the owners it stands on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vessa::layering {

struct ResetOwner {
  std::string entry;                 // its reset, qualified as callers name it: "AppStatics::ResetAll"
  std::string file;                  // where the reset is defined, repository-relative
  std::vector<std::string> folders;  // the folders whose state it resets (platform/<layer>,
                                     // standins/<kind>, sdk/samples/scenes, sdk/samples and sdk are folders
                                     // of their own)
  std::vector<std::string> calls;    // the owners it resets through (their entries)
};

class ResetOwnerCheck {
 public:
  // One line a problem, none when all is well: "<file>:<line>: <what>: <why>". `unowned` are folders
  // scanned too whose state no owner resets: each state there needs its "Process-wide:" note.
  static std::vector<std::string> Problems(const std::filesystem::path& root,
                                           const std::vector<ResetOwner>& owners,
                                           const std::vector<std::string>& unowned = {});
};

}  // namespace vessa::layering
