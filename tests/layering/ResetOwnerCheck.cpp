/*
 * Turns one token scan of the source tree into lines of problems, without compiling or running the
 * code it checks. Problems scans the owned and unowned folders together, builds an Index over the
 * result, finds each owner's reset and the functions it reaches, then tests each state without a
 * note against them. Index resolves written calls to definitions, while the token helpers above it
 * decide whether a body restores a given name. Index and OwnerReach hold pointers into the scan
 * and the owner list, so both must stay alive and unchanged until the check ends.
 */
#include "tests/layering/ResetOwnerCheck.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "tests/layering/ClassStateScanner.h"

namespace vessa::layering {

namespace {

using Tokens = std::vector<std::string>;

// The folder a file counts in: sdk/samples/scenes, sdk/samples and sdk apart, a platform layer or a kind of
// stand-in, else its top folder.
std::string FolderOf(const std::string& file) {
  // The longest prefix comes first: sdk/samples/scenes/a.cpp also starts with sdk/samples/ and
  // sdk/, so another order would count it in the wrong folder. Dropping the last character removes
  // the slash, so that the result matches the names in ResetOwner::folders.
  for (const char* nested : {"sdk/samples/scenes/", "sdk/samples/", "sdk/"})
    if (file.rfind(nested, 0) == 0) return std::string(nested, std::string(nested).size() - 1);
  const std::size_t top = file.find('/');
  if (top == std::string::npos) return "";
  const std::string first = file.substr(0, top);
  if (first == "platform" || first == "standins") {
    const std::size_t second = file.find('/', top + 1);
    if (second != std::string::npos) return file.substr(0, second);
  }
  return first;
}

std::string LastName(const std::string& qualified) {
  const std::size_t at = qualified.rfind("::");
  return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

std::string Joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "::" + b;
}

bool IsIdentifier(const std::string& t) {
  // The cast is needed because isalpha is undefined for the negative values a plain char may hold.
  // Keywords pass this test too.
  return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

// Calls that put a value back: "x.clear()", "x.Reset()", "x.store(...)", "x.assign(...)", "x.seed(...)".
bool IsResetVerb(const std::string& name) {
  static const std::set<std::string> kVerbs = {"clear", "reset", "store", "assign", "swap", "fill", "seed"};
  return kVerbs.count(name) != 0 || name.rfind("Clear", 0) == 0 || name.rfind("Reset", 0) == 0;
}

// The index where the qualified name ending at `i` starts ("A::B<T>::c" from "c"), and its qualifier.
std::size_t QualifierStart(const Tokens& b, std::size_t i, std::string* qualifier) {
  std::size_t j = i;
  std::string written;
  // Each round takes one "::" and the name before it, walking left. For the tokens A :: B < T > ::
  // c with i at 7, the first round skips from > at 5 to < at 3 and takes B at 2, and the second
  // takes A at 0. The qualifier is then A::B and the start 0.
  while (j >= 2 && b[j - 1] == "::") {
    std::size_t k = j - 2;
    if (b[k] == ">") {
      // Template arguments of the qualifier are no part of its name.
      int angles = 0;
      bool matched = false;
      // m starts one above k and is lowered in the test itself, so the unsigned index can reach 0
      // and stop there. Counting the brackets makes nested arguments end at the outer <.
      for (std::size_t m = k + 1; m-- > 0;) {
        if (b[m] == ">") ++angles;
        if (b[m] == "<" && --angles == 0) {
          k = m;
          matched = true;
          break;
        }
      }
      if (!matched || k == 0) break;
      --k;
    }
    if (!IsIdentifier(b[k])) break;
    written = Joined(b[k], written);
    j = k;
  }
  // The leading "::" is kept because Resolve reads it as lookup from the global namespace alone. A
  // plain ::name yields the qualifier "::" by itself.
  if (j >= 1 && b[j - 1] == "::" && (j == 1 || !IsIdentifier(b[j - 2]))) {
    written = "::" + written;  // from the global namespace
    --j;
  }
  if (qualifier) *qualifier = written;
  return j;
}

bool MemberAccess(const Tokens& b, std::size_t start) {
  // In x.count or p->count the tokens do not tell the object's type, so the callers pass over such
  // a name.
  return start >= 1 && (b[start - 1] == "." || b[start - 1] == "->");
}

// Whether the body puts `name` back: assigns it, calls a resetting function on it or exchanges it.
// `qualifiedBy`: the last name of the class it belongs to, the only qualifier it may carry.
bool ResetsName(const Tokens& b, const std::string& name, const std::string& qualifiedBy) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] != name) continue;
    std::string qualifier;
    const std::size_t start = QualifierStart(b, i, &qualifier);
    // An unqualified name is accepted as it stands. For a variable at namespace scope qualifiedBy
    // is empty, so of the qualified forms only ::name gets through: the last name of "::" is empty
    // as well.
    if (!qualifier.empty() && LastName(qualifier) != qualifiedBy) continue;
    if (MemberAccess(b, start)) continue;
    const std::size_t next = i + 1;
    if (next < b.size() && b[next] == "=") return true;
    if (next + 2 < b.size() && (b[next] == "." || b[next] == "->") && IsResetVerb(b[next + 1]) &&
        b[next + 2] == "(")
      return true;
    // Only the first argument counts: in std::exchange(n, 0) the name follows the parenthesis at
    // once, while the n in swap(other, n) is not matched.
    if (start >= 2 && b[start - 1] == "(" && (b[start - 2] == "exchange" || b[start - 2] == "swap"))
      return true;
  }
  return false;
}

// Whether the body puts back what the function `accessor` hands out: "Accessor() = ..." or
// "Accessor().clear()".
bool ResetsThrough(const Tokens& b, const std::string& accessor) {
  for (std::size_t i = 0; i + 3 < b.size(); ++i) {
    if (b[i] != accessor || b[i + 1] != "(" || b[i + 2] != ")") continue;
    if (MemberAccess(b, QualifierStart(b, i, nullptr))) continue;
    const std::size_t k = i + 3;
    if (b[k] == "=") return true;
    if (k + 2 < b.size() && (b[k] == "." || b[k] == "->") && IsResetVerb(b[k + 1]) && b[k + 2] == "(")
      return true;
  }
  return false;
}

// The functions and classes of the scan, and name lookup as the compiler does it for a call.
class Index {
 public:
  // The maps store pointers into the scan, which must outlive the index with its vectors
  // unchanged. Functions of equal name gather under one key, whereas a class name met twice keeps
  // the later entry.
  explicit Index(const SourceScan& scan) : scan_(scan) {
    for (const ScannedFunction& f : scan.functions)
      byName_[f.name].push_back(&f);
    for (const ScannedClass& c : scan.classes) {
      classes_[c.name] = &c;
      for (const std::string& base : c.templateBases)
        derived_.insert(base);
    }
  }

  bool HasDerived(const std::string& templateName) const { return derived_.count(templateName) != 0; }
  const ScannedClass* Class(const std::string& name) const {
    const auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : found->second;
  }
  std::vector<const ScannedFunction*> Named(const std::string& name, const std::string& file) const {
    std::vector<const ScannedFunction*> found;
    const auto it = byName_.find(name);
    if (it != byName_.end())
      for (const ScannedFunction* f : it->second)
        if (!f->fileLocal || f->file == file) found.push_back(f);
    return found;
  }

  // The class `name` and the templates it derives from.
  std::vector<std::string> ClassAndBases(const std::string& name) const {
    std::vector<std::string> all;
    if (name.empty()) return all;
    // The class comes first, so in Resolve its own functions hide those of its bases. Only the
    // bases listed for this class are added; their own bases are not followed.
    all.push_back(name);
    if (const ScannedClass* c = Class(name))
      all.insert(all.end(), c->templateBases.begin(), c->templateBases.end());
    return all;
  }

  // The definitions a call "qualifier::name(" in `from` reaches: its class and bases, its namespaces from
  // the innermost out, then the file's using-directives.
  std::vector<const ScannedFunction*> Resolve(const ScannedFunction& from, const std::string& qualifier,
                                              const std::string& name) const {
    std::vector<std::string> candidates;
    if (qualifier.rfind("::", 0) == 0) {
      candidates.push_back(Joined(qualifier.substr(2), name));
    } else {
      const std::string written = Joined(qualifier, name);
      // For the call ResetInstance() in Virelia::Utility::Counter this tries
      // Virelia::Utility::Counter::ResetInstance and then Singleton::ResetInstance.
      for (const std::string& c : ClassAndBases(from.owner))
        candidates.push_back(Joined(c, written));
      std::string prefix = from.scope;
      // Drops one namespace a round: a::b, then a, then the empty prefix. The break comes after
      // the push, so the global candidate is tried too.
      for (;;) {
        candidates.push_back(Joined(prefix, written));
        if (prefix.empty()) break;
        const std::size_t at = prefix.rfind("::");
        prefix = at == std::string::npos ? "" : prefix.substr(0, at);
      }
      const auto usings = scan_.usingNamespaces.find(from.file);
      if (usings != scan_.usingNamespaces.end())
        for (const std::string& u : usings->second)
          candidates.push_back(Joined(u, written));
    }
    // The first candidate with a definition ends the search, so the order of the candidates
    // decides which name hides another. Overloads are not told apart and come back together.
    for (const std::string& candidate : candidates) {
      std::vector<const ScannedFunction*> found = Named(scan_.Canonical(candidate), from.file);
      if (!found.empty()) return found;
    }
    return {};
  }

  // Every definition a body calls directly (not through an object).
  std::vector<const ScannedFunction*> Callees(const ScannedFunction& from) const {
    std::vector<const ScannedFunction*> callees;
    const Tokens& b = from.tokens;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
      // A name right before "(" is taken for a call. Keywords and functions outside the scan
      // resolve to no definition and so add nothing; a function called twice is listed twice.
      if (!IsIdentifier(b[i]) || b[i + 1] != "(") continue;
      std::string qualifier;
      const std::size_t start = QualifierStart(b, i, &qualifier);
      if (MemberAccess(b, start)) continue;
      for (const ScannedFunction* f : Resolve(from, qualifier, b[i]))
        callees.push_back(f);
    }
    return callees;
  }

  // `from` and what it reaches, following calls for which `follow` holds.
  template <class Follow>
  std::vector<const ScannedFunction*> Reach(std::vector<const ScannedFunction*> from, Follow follow) const {
    std::set<const ScannedFunction*> seen(from.begin(), from.end());
    // The vector grows while it is walked, so it is indexed rather than iterated. The seen set
    // admits a callee once, which ends the walk when functions call each other in a circle.
    for (std::size_t i = 0; i < from.size(); ++i)
      for (const ScannedFunction* callee : Callees(*from[i]))
        if (follow(*callee) && seen.insert(callee).second) from.push_back(callee);
    return from;
  }

 private:
  const SourceScan& scan_;
  std::map<std::string, std::vector<const ScannedFunction*>> byName_;
  std::map<std::string, const ScannedClass*> classes_;
  std::set<std::string> derived_;
};

std::string Describe(const ClassState& s) {
  switch (s.kind) {
    case ClassState::Kind::StaticMember:
      return s.QualifiedOwner() + "::" + s.member + " (a static member)";
    case ClassState::Kind::InheritedStatic:
      return s.QualifiedOwner() + " (inherits the static members of " + s.member + ")";
    case ClassState::Kind::FunctionLocal:
      return (s.owner.empty() ? "" : s.QualifiedOwner() + "::") + s.member + " (a static in a function)";
    case ClassState::Kind::NamespaceScope:
      return Joined(s.scope, s.member) + " (a variable at namespace scope)";
  }
  return s.member;
}

// One owner as the check sees it: its reset's definition and what that reaches.
struct OwnerReach {
  const ResetOwner* owner = nullptr;
  // Null when the owner's file is missing or lacks the reset. The folders are mapped all the same,
  // so their state is not reported as having no owner.
  const ScannedFunction* entry = nullptr;
  std::vector<const ScannedFunction*> reached;  // every function its reset reaches, itself first
};

}  // namespace

std::vector<std::string> ResetOwnerCheck::Problems(const std::filesystem::path& root,
                                                   const std::vector<ResetOwner>& owners,
                                                   const std::vector<std::string>& unowned) {
  std::vector<std::string> problems;
  std::vector<std::string> folders = unowned;
  for (const ResetOwner& owner : owners)
    folders.insert(folders.end(), owner.folders.begin(), owner.folders.end());
  // A single scan over the folders of every owner lets a reset be followed from one folder into
  // another.
  const SourceScan scan = ClassStateScanner::Scan(root, folders);
  const Index index(scan);

  std::map<std::string, OwnerReach> ownerOfFolder;
  for (const ResetOwner& owner : owners) {
    OwnerReach reach{&owner, nullptr, {}};
    if (!std::filesystem::is_regular_file(root / owner.file)) {
      problems.push_back(owner.file + ": the reset owner " + owner.entry + " is missing");
    } else {
      // Looking up from the owner's file admits a file-local reset, and comparing the file rejects
      // a definition of the same name elsewhere.
      for (const ScannedFunction* f : index.Named(owner.entry, owner.file))
        if (f->file == owner.file) reach.entry = f;
      if (!reach.entry)
        problems.push_back(owner.file + ": defines no " + owner.entry + " (the reset owner of " +
                           (owner.folders.empty() ? std::string("no folder") : owner.folders.front()) + ")");
    }
    if (reach.entry) {
      // Calls are followed here without limit, because a variable may be put back by a function
      // several calls below the owner.
      reach.reached = index.Reach({reach.entry}, [](const ScannedFunction&) { return true; });
      // For owner.calls only calls written in the reset's own body count; reaching the other owner
      // through a helper is not enough.
      std::set<std::string> called;
      for (const ScannedFunction* f : index.Callees(*reach.entry))
        called.insert(f->name);
      for (const std::string& callee : owner.calls)
        if (called.count(callee) == 0)
          problems.push_back(owner.file + ": " + owner.entry + " must call " + callee);
    }
    for (const std::string& folder : owner.folders)
      ownerOfFolder[folder] = reach;
  }

  for (const StrayNote& note : scan.strayNotes)
    problems.push_back(
        note.file + ":" + std::to_string(note.line) +
        ": a \"Process-wide:\" note that covers no state: remove it or move it onto its state");

  // The members a template gives the classes that derive from it.
  std::map<std::string, std::vector<const ClassState*>> membersOf;
  for (const ClassState& s : scan.states)
    if (s.kind == ClassState::Kind::StaticMember) membersOf[s.QualifiedOwner()].push_back(&s);

  for (const ClassState& state : scan.states) {
    if (!state.note.empty()) continue;
    const std::string where = state.file + ":" + std::to_string(state.line) + ": " + Describe(state);
    const auto found = ownerOfFolder.find(FolderOf(state.file));
    if (found == ownerOfFolder.end()) {
      problems.push_back(where + ": no reset reaches it: " + FolderOf(state.file) +
                         " has no reset owner; say why it is process-wide in a \"Process-wide:\" note");
      continue;
    }
    const OwnerReach& owner = found->second;
    if (!owner.entry) continue;  // reported with the owner
    const std::string ownerName = owner.owner->entry + " (" + owner.owner->file + ")";

    if (state.kind == ClassState::Kind::FunctionLocal || state.kind == ClassState::Kind::NamespaceScope) {
      bool reset = false;
      // The distance from the owner does not matter here, but the file does: a function elsewhere
      // that assigns the same name may mean another variable.
      for (const ScannedFunction* f : owner.reached) {
        if (f->file != state.file) continue;
        if (state.kind == ClassState::Kind::NamespaceScope ? ResetsName(f->tokens, state.member, "")
                                                           : ResetsThrough(f->tokens, state.function))
          reset = true;
      }
      if (!reset)
        problems.push_back(where + ": no reset reaches it: reset it from " + ownerName +
                           " (a static member of its class reset in the class's ResetStatics, or a variable "
                           "put back in its own file), or say why it is process-wide in a \"Process-wide:\" "
                           "note");
      continue;
    }

    const std::string cls = state.QualifiedOwner();
    const ScannedClass* info = index.Class(cls);
    // A template's own members are reset through each class that derives from it.
    if (state.kind == ClassState::Kind::StaticMember && info && info->isTemplate && index.HasDerived(cls))
      continue;
    std::vector<const ScannedFunction*> resets;
    // Unlike the branch above, this one accepts only direct calls from the owner's reset. The full
    // class name must match, so a reset of Virelia::Utility::Counter does nothing for
    // Other::Counter.
    for (const ScannedFunction* f : index.Callees(*owner.entry))
      if (f->owner == cls && LastName(f->name).rfind("Reset", 0) == 0) resets.push_back(f);
    if (resets.empty()) {
      problems.push_back(where + ": not reset by " + ownerName);
      continue;
    }
    std::string resetNames;
    for (const ScannedFunction* f : resets)
      if (resetNames.find(f->name) == std::string::npos)
        resetNames += (resetNames.empty() ? "" : " or ") + f->name;
    const std::vector<std::string> family = index.ClassAndBases(cls);
    // The walk stays within the class and its template bases, so a member restored by a function
    // of some other class is still reported.
    const std::vector<const ScannedFunction*> classReach = index.Reach(resets, [&](const ScannedFunction& f) {
      return std::find(family.begin(), family.end(), f.owner) != family.end();
    });
    const auto resetsMember = [&](const ClassState& member) {
      // The qualifier is compared with the member's own class, so an inherited member may also be
      // written Singleton<Counter>::instance, whose template arguments QualifierStart drops.
      for (const ScannedFunction* f : classReach)
        if (ResetsName(f->tokens, member.member, LastName(member.QualifiedOwner()))) return true;
      return false;
    };
    if (state.kind == ClassState::Kind::StaticMember) {
      if (!resetsMember(state)) problems.push_back(where + ": not reset by " + resetNames);
      continue;
    }
    // Inherited: each member of each template it derives from that is named `state.member`.
    for (const std::string& base : family) {
      if (base == cls || LastName(base) != state.member) continue;
      for (const ClassState* member : membersOf[base])
        if (member->note.empty() && !resetsMember(*member))
          problems.push_back(where + ": " + base + "::" + member->member + " is not reset by " + resetNames);
    }
  }
  return problems;
}

}  // namespace vessa::layering
