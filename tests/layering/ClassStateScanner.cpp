#include "tests/layering/ClassStateScanner.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vessa::layering {

namespace {

struct Token {
  std::string text;  // identifiers, punctuation; every string or character literal reads "\"\""
  int line = 0;
};

bool IsIdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifier(const std::string& t) {
  return !t.empty() && IsIdentStart(t[0]);
}

// The tokens of a C++ file as far as declarations need them: comments and preprocessor lines dropped, line
// splices joined, each literal one token.
std::vector<Token> Tokenize(const std::string& source) {
  std::string text;
  text.reserve(source.size());
  // Line splices go first, as in the compiler; the line count stays right by keeping the line breaks in a
  // count of their own.
  std::vector<int> lineOf;  // line of each character of `text`
  lineOf.reserve(source.size());
  int line = 1;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\\' && i + 1 < source.size() && source[i + 1] == '\n') {
      ++i;
      ++line;
      continue;
    }
    if (source[i] == '\r') continue;
    text.push_back(source[i]);
    lineOf.push_back(line);
    if (source[i] == '\n') ++line;
  }

  std::vector<Token> tokens;
  bool lineStart = true;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      continue;
    }
    if (c == '#' && lineStart) {
      // A preprocessor line; a block comment in it may run over the line's end.
      while (i < n && text[i] != '\n') {
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
          const std::size_t end = text.find("*/", i + 2);
          i = end == std::string::npos ? n : end + 2;
          continue;
        }
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '/') {
          while (i < n && text[i] != '\n')
            ++i;
          break;
        }
        ++i;
      }
      continue;
    }
    lineStart = false;
    const int at = lineOf[i];
    if (IsIdentStart(c)) {
      std::size_t j = i;
      while (j < n && IsIdentChar(text[j]))
        ++j;
      std::string word = text.substr(i, j - i);
      // A raw string literal: R"delimiter( ... )delimiter", with an optional encoding prefix.
      if (j < n && text[j] == '"' &&
          (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        const std::size_t open = text.find('(', j + 1);
        if (open != std::string::npos) {
          const std::string close = ")" + text.substr(j + 1, open - j - 1) + "\"";
          const std::size_t end = text.find(close, open + 1);
          i = end == std::string::npos ? n : end + close.size();
          tokens.push_back({"\"\"", at});
          continue;
        }
      }
      if (j < n && (text[j] == '"' || text[j] == '\'') &&
          (word == "u8" || word == "u" || word == "U" || word == "L")) {
        i = j;  // the prefix of a literal
        continue;
      }
      tokens.push_back({std::move(word), at});
      i = j;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      // A preprocessing number, digit separators and exponents included.
      std::size_t j = i + 1;
      while (j < n) {
        const char d = text[j];
        if ((d == '+' || d == '-') &&
            (text[j - 1] == 'e' || text[j - 1] == 'E' || text[j - 1] == 'p' || text[j - 1] == 'P')) {
          ++j;
        } else if (IsIdentChar(d) || d == '.' || d == '\'') {
          ++j;
        } else {
          break;
        }
      }
      tokens.push_back({"0", at});
      i = j;
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < n && text[j] != c && text[j] != '\n')
        j += text[j] == '\\' ? 2 : 1;
      tokens.push_back({"\"\"", at});
      i = j + 1;
      continue;
    }
    static const char* const kPairs[] = {
        "::", "->", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/="};
    bool paired = false;
    for (const char* pair : kPairs) {
      if (text.compare(i, 2, pair) == 0) {
        tokens.push_back({pair, at});
        i += 2;
        paired = true;
        break;
      }
    }
    if (paired) continue;
    tokens.push_back({std::string(1, c), at});
    ++i;
  }
  return tokens;
}

enum class ScopeKind { Namespace, Class, Enum, Function, Block, Init };

struct Scope {
  explicit Scope(ScopeKind k, std::string n = "", bool t = false)
      : kind(k), name(std::move(n)), isTemplate(t) {}

  ScopeKind kind;
  std::string name;  // the class's name; for a function its class ("" for a free function)
  bool isTemplate = false;
  std::vector<Token> statement;   // the declaration being read in this scope
  int parens = 0;                 // open parentheses of the statement
  bool afterInitializer = false;  // the statement's last part is a braced initializer just closed
};

struct ClassInfo {
  std::string name;
  std::string file;
  int line = 0;
  bool isTemplate = false;
  bool hasStatics = false;
  std::vector<std::string> bases;  // template names among the base classes, as written
};

struct FileScan {
  std::vector<ClassState> states;
  std::vector<ClassInfo> classes;
};

const std::set<std::string> kSyncTypes = {
    "mutex",     "recursive_mutex",    "shared_mutex",          "timed_mutex", "recursive_timed_mutex",
    "once_flag", "condition_variable", "condition_variable_any"};

// The index after the bracket that closes the one at `i` ("<" with ">", "(" with ")"), or the end.
std::size_t SkipBracketed(const std::vector<Token>& s, std::size_t i, const char* open, const char* close) {
  int depth = 0;
  for (; i < s.size(); ++i) {
    if (s[i].text == open) ++depth;
    if (s[i].text == close && --depth == 0) return i + 1;
  }
  return i;
}

// Drops a leading template head and attributes.
std::size_t SkipPrefix(const std::vector<Token>& s, bool* isTemplate) {
  std::size_t i = 0;
  for (;;) {
    if (i < s.size() && s[i].text == "template") {
      // "template <>" starts an explicit specialisation: a class of its own, not a template.
      if (isTemplate && !(i + 2 < s.size() && s[i + 1].text == "<" && s[i + 2].text == ">"))
        *isTemplate = true;
      i = SkipBracketed(s, i + 1, "<", ">");
      continue;
    }
    if (i + 1 < s.size() && s[i].text == "[" && s[i + 1].text == "[") {
      while (i < s.size() && !(s[i].text == "]" && i + 1 < s.size() && s[i + 1].text == "]"))
        ++i;
      i += 2;
      continue;
    }
    return i;
  }
}

bool Has(const std::vector<Token>& s, const char* word) {
  return std::any_of(s.begin(), s.end(), [word](const Token& t) { return t.text == word; });
}

// What a declaration statement declares, read up to its initializer: whether it is a variable, its name, and
// whether the variable can change.
struct Declarator {
  bool variable = false;
  bool mutableState = false;
  bool qualifiedName = false;  // "X::y": the definition of a class's member
  std::string name;
};

Declarator ReadDeclarator(const std::vector<Token>& s, std::size_t from) {
  Declarator d;
  // The part before the initializer, with the angle-bracket depth of each token.
  std::vector<std::pair<const Token*, int>> head;
  int angles = 0, parens = 0;
  bool functionLike = false;
  for (std::size_t i = from; i < s.size(); ++i) {
    const std::string& t = s[i].text;
    if (angles == 0 && parens == 0 && (t == "=" || t == "[" || t == ",")) break;
    if (t == "<") ++angles;
    if (t == ">" && angles > 0) --angles;
    if (t == "(") {
      if (angles == 0 && parens == 0) {
        const bool pointerToFunction =
            i + 1 < s.size() && (s[i + 1].text == "*" || s[i + 1].text == "&" || s[i + 1].text == "::");
        if (!pointerToFunction) functionLike = true;
      }
      ++parens;
    }
    if (t == ")") --parens;
    head.push_back({&s[i], angles});
  }
  if (functionLike) return d;
  // The name: the last identifier at depth 0 outside any parentheses group of the declarator.
  int nameAt = -1;
  for (int i = static_cast<int>(head.size()) - 1; i >= 0; --i) {
    if (head[i].second == 0 && IsIdentifier(head[i].first->text) && head[i].first->text != "const" &&
        head[i].first->text != "volatile") {
      nameAt = i;
      break;
    }
  }
  if (nameAt <= 0) return d;  // no type before a name: not a declaration
  d.variable = true;
  d.name = head[nameAt].first->text;
  d.qualifiedName = head[nameAt - 1].first->text == "::";
  bool isConst = false, pointer = false, constAfterPointer = false, reference = false,
       constexprOrSync = false;
  std::string lastTypeWord;
  for (int i = 0; i < nameAt; ++i) {
    const std::string& t = head[i].first->text;
    if (t == "constexpr" || t == "consteval" || t == "constinit") constexprOrSync = t != "constinit";
    if (head[i].second != 0) continue;
    if (t == "const") {
      if (pointer)
        constAfterPointer = true;
      else
        isConst = true;
    }
    if (t == "*") {
      pointer = true;
      constAfterPointer = false;
    }
    if (t == "&" || t == "&&") reference = true;
    if (IsIdentifier(t) && t != "const" && t != "static" && t != "inline" && t != "thread_local" &&
        t != "mutable" && t != "volatile")
      lastTypeWord = t;
  }
  if (d.qualifiedName) {
    // Skip the qualifier to find the type's last word: "std::mutex X::m" has the type word "mutex".
    lastTypeWord.clear();
    int i = nameAt - 1;
    while (i > 0 && head[i].first->text == "::" && IsIdentifier(head[i - 1].first->text))
      i -= 2;
    for (int k = 0; k <= i; ++k)
      if (head[k].second == 0 && IsIdentifier(head[k].first->text) && head[k].first->text != "const")
        lastTypeWord = head[k].first->text;
  }
  if (kSyncTypes.count(lastTypeWord) != 0) constexprOrSync = true;
  const bool constant = pointer ? constAfterPointer : isConst;
  d.mutableState = !constexprOrSync && !constant && !reference;
  return d;
}

class FileScanner {
 public:
  FileScanner(const std::string& text, std::string file) : tokens_(Tokenize(text)), file_(std::move(file)) {}

  FileScan Run() {
    scopes_.emplace_back(ScopeKind::Namespace);
    for (const Token& token : tokens_) {
      Scope& scope = scopes_.back();
      const std::string& t = token.text;
      if (scope.kind == ScopeKind::Enum || scope.kind == ScopeKind::Init) {
        if (t == "{") scopes_.emplace_back(ScopeKind::Init);
        if (t == "}") Close();
        continue;
      }
      if (t != "{") scope.afterInitializer = false;
      if (t == "(") ++scope.parens;
      if (t == ")") --scope.parens;
      if (t == "{") {
        Open();
        continue;
      }
      if (t == "}") {
        Close();
        continue;
      }
      if (t == ";" && scope.parens <= 0) {
        EndStatement(scope);
        scope.statement.clear();
        scope.parens = 0;
        continue;
      }
      if (t == ":" && scope.kind == ScopeKind::Class && scope.statement.size() == 1 &&
          (scope.statement[0].text == "public" || scope.statement[0].text == "private" ||
           scope.statement[0].text == "protected")) {
        scope.statement.clear();
        continue;
      }
      scope.statement.push_back(token);
    }
    return std::move(result_);
  }

 private:
  // The class a function belongs to: the qualifier of its name, or the class it is defined in.
  std::string FunctionClass(const std::vector<Token>& s, const Scope& parent) const {
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i].text != "(") continue;
      // name tokens just before the first parenthesis: A :: B :: F
      int j = static_cast<int>(i) - 1;
      std::vector<std::string> parts;
      while (j >= 0 && IsIdentifier(s[j].text)) {
        parts.insert(parts.begin(), s[j].text);
        if (j >= 1 && s[j - 1].text == "::") {
          j -= 2;
        } else {
          break;
        }
      }
      if (parts.size() >= 2) {
        std::string owner;
        for (std::size_t k = 0; k + 1 < parts.size(); ++k)
          owner += (owner.empty() ? "" : "::") + parts[k];
        return owner;
      }
      break;
    }
    return parent.kind == ScopeKind::Class ? parent.name
                                           : (parent.kind == ScopeKind::Function ? parent.name : "");
  }

  void Open() {
    Scope& scope = scopes_.back();
    const std::vector<Token>& s = scope.statement;
    if (scope.kind == ScopeKind::Function || scope.kind == ScopeKind::Block) {
      // A static variable's initializer belongs to its statement; any other brace opens a block.
      if (!s.empty() && (s[0].text == "static" || s[0].text == "thread_local")) {
        scopes_.emplace_back(ScopeKind::Init);
      } else {
        scope.statement.clear();
        scope.parens = 0;
        scopes_.emplace_back(ScopeKind::Block, FunctionName());
      }
      return;
    }
    bool isTemplate = false;
    const std::size_t at = SkipPrefix(s, &isTemplate);
    if (at < s.size() && (s[at].text == "namespace" ||
                          (s[at].text == "inline" && at + 1 < s.size() && s[at + 1].text == "namespace"))) {
      std::string name;
      for (std::size_t i = at + 1; i < s.size(); ++i)
        if (s[i].text != "namespace") name += s[i].text;
      scope.statement.clear();
      scopes_.emplace_back(ScopeKind::Namespace, name);
      return;
    }
    if (at < s.size() && s[at].text == "extern" && at + 1 < s.size() && s[at + 1].text == "\"\"") {
      scope.statement.clear();
      scopes_.emplace_back(ScopeKind::Namespace);
      return;
    }
    if (at < s.size() && s[at].text == "enum") {
      scopes_.emplace_back(ScopeKind::Enum);
      return;
    }
    const bool typedefClass = at < s.size() && s[at].text == "typedef";
    const std::size_t key = typedefClass ? at + 1 : at;
    if (key < s.size() && (s[key].text == "class" || s[key].text == "struct" || s[key].text == "union")) {
      OpenClass(s, key + 1, isTemplate);
      return;
    }
    // A function body when the statement has a parameter list before any initializer; else a braced
    // initializer of a variable.
    bool function = false;
    int angles = 0;
    for (std::size_t i = at; i < s.size(); ++i) {
      if (s[i].text == "=" && angles == 0) break;
      if (s[i].text == "<") ++angles;
      if (s[i].text == ">" && angles > 0) --angles;
      if (s[i].text == "(" && angles == 0) {
        function = true;
        break;
      }
    }
    // A constructor's member initializer "x_{...}" comes after the parameter list: the statement ends in an
    // identifier there, and the brace is that member's initializer.
    if (function && !scope.afterInitializer && !s.empty() && IsIdentifier(s.back().text) &&
        s.back().text != "const" && s.back().text != "override" && s.back().text != "final" &&
        s.back().text != "noexcept" && s.back().text != "try" && Has(s, ":")) {
      scopes_.emplace_back(ScopeKind::Init);
      return;
    }
    if (function) {
      const std::string owner = FunctionClass(s, scope);
      scope.statement.clear();
      scope.parens = 0;
      scopes_.emplace_back(ScopeKind::Function, owner);
      return;
    }
    scopes_.emplace_back(ScopeKind::Init);
  }

  void OpenClass(const std::vector<Token>& s, std::size_t i, bool isTemplate) {
    // Skip attributes and alignment, then read the (possibly qualified) name and the base list.
    while (i < s.size() && (s[i].text == "[" || s[i].text == "alignas")) {
      if (s[i].text == "alignas") {
        i = SkipBracketed(s, i + 1, "(", ")");
      } else {
        while (i < s.size() && s[i].text != "]")
          ++i;
        while (i < s.size() && s[i].text == "]")
          ++i;
      }
    }
    std::string name;
    while (i < s.size() && (IsIdentifier(s[i].text) || s[i].text == "::") && s[i].text != "final") {
      name += s[i].text;
      ++i;
    }
    // A specialisation "AsyncTask<void>" keeps its template's name.
    if (i < s.size() && s[i].text == "<") i = SkipBracketed(s, i, "<", ">");
    ClassInfo info{QualifiedClassName(name), file_, s.empty() ? 0 : s.front().line, isTemplate, false, {}};
    // The templates the class derives from: the names just before a "<" outside any template argument.
    int depth = 0;
    for (; i < s.size(); ++i) {
      if (s[i].text == "<") {
        if (depth == 0 && i > 0 && IsIdentifier(s[i - 1].text)) info.bases.push_back(s[i - 1].text);
        ++depth;
      }
      if (s[i].text == ">" && depth > 0) --depth;
    }
    classIndex_.push_back(result_.classes.size());
    result_.classes.push_back(info);
    scopes_.emplace_back(ScopeKind::Class, info.name, isTemplate);
  }

  std::string QualifiedClassName(const std::string& name) const {
    std::string outer;
    for (const Scope& scope : scopes_)
      if (scope.kind == ScopeKind::Class) outer = scope.name;
    if (name.empty()) return outer.empty() ? "(anonymous)" : outer + "::(anonymous)";
    return outer.empty() ? name : outer + "::" + name;
  }

  std::string FunctionName() const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it)
      if (it->kind == ScopeKind::Function || it->kind == ScopeKind::Block) return it->name;
    return "";
  }

  void Close() {
    if (scopes_.size() <= 1) return;  // an unbalanced brace: ignore it
    const ScopeKind kind = scopes_.back().kind;
    if (kind == ScopeKind::Class) classIndex_.pop_back();
    scopes_.pop_back();
    Scope& parent = scopes_.back();
    // After a function body, a block or a namespace the statement is over; after a class, an enumeration or
    // an initializer it goes on to its semicolon.
    if (kind == ScopeKind::Function || kind == ScopeKind::Block || kind == ScopeKind::Namespace) {
      parent.statement.clear();
      parent.parens = 0;
    }
    parent.afterInitializer = kind == ScopeKind::Init;
  }

  void EndStatement(const Scope& scope) {
    const std::vector<Token>& s = scope.statement;
    if (s.empty()) return;
    if (scope.kind == ScopeKind::Class) {
      if (!Has(s, "static") || Has(s, "friend") || s[0].text == "using" || s[0].text == "typedef") return;
      const std::size_t at = SkipPrefix(s, nullptr);
      if (at < s.size() && (s[at].text == "class" || s[at].text == "struct" || s[at].text == "enum")) return;
      const Declarator d = ReadDeclarator(s, at);
      if (!d.variable || !d.mutableState) return;
      result_.classes[classIndex_.back()].hasStatics = true;
      result_.states.push_back({ClassState::Kind::StaticMember, file_, s.front().line, scope.name, d.name});
      return;
    }
    if (scope.kind == ScopeKind::Function || scope.kind == ScopeKind::Block) {
      if (s[0].text != "static" && s[0].text != "thread_local") return;
      const Declarator d = ReadDeclarator(s, 0);
      if (!d.variable || !d.mutableState) return;
      result_.states.push_back({ClassState::Kind::FunctionLocal, file_, s.front().line, scope.name, d.name});
      return;
    }
    if (scope.kind == ScopeKind::Namespace) {
      const std::size_t at = SkipPrefix(s, nullptr);
      if (at >= s.size()) return;
      static const std::set<std::string> kNotVariables = {"using",  "typedef",       "namespace", "extern",
                                                          "class",  "struct",        "union",     "enum",
                                                          "friend", "static_assert", "template"};
      if (kNotVariables.count(s[at].text) != 0 || Has(s, "operator")) return;
      const Declarator d = ReadDeclarator(s, at);
      // "T X::y;" defines a class's static member, found where the class declares it.
      if (!d.variable || !d.mutableState || d.qualifiedName) return;
      result_.states.push_back({ClassState::Kind::NamespaceScope, file_, s.front().line, "", d.name});
    }
  }

  std::vector<Token> tokens_;
  std::string file_;
  std::vector<Scope> scopes_;
  std::vector<std::size_t> classIndex_;  // the open classes' entries in result_.classes
  FileScan result_;
};

FileScan ScanOne(const std::string& text, const std::string& file) {
  return FileScanner(text, file).Run();
}

// Adds the classes that derive from a class template with static members.
void AddInherited(std::vector<ClassState>& states, const std::vector<ClassInfo>& classes) {
  std::set<std::string> templatesWithStatics;
  for (const ClassInfo& c : classes)
    if (c.isTemplate && c.hasStatics) templatesWithStatics.insert(c.name.substr(c.name.rfind(':') + 1));
  for (const ClassInfo& c : classes)
    for (const std::string& base : c.bases)
      if (templatesWithStatics.count(base) != 0)
        states.push_back({ClassState::Kind::InheritedStatic, c.file, c.line, c.name, base});
}

bool IsCxxFile(const std::filesystem::path& path) {
  static const std::set<std::string> kEndings = {".h",   ".hh",  ".hpp", ".hxx", ".h++",  ".H",  ".inl",
                                                 ".ipp", ".tpp", ".tcc", ".txx", ".inc",  ".c",  ".cc",
                                                 ".cpp", ".cxx", ".c++", ".C",   ".cppm", ".ixx"};
  return kEndings.count(path.extension().string()) != 0;
}

}  // namespace

std::vector<ClassState> ClassStateScanner::ScanText(const std::string& text, const std::string& file) {
  FileScan scan = ScanOne(text, file);
  AddInherited(scan.states, scan.classes);
  return scan.states;
}

std::vector<ClassState> ClassStateScanner::ScanFolders(const std::filesystem::path& root,
                                                       const std::vector<std::string>& folders) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    const std::filesystem::path dir = root / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && IsCxxFile(entry.path()))
        files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::vector<ClassState> states;
  std::vector<ClassInfo> classes;
  for (const std::string& file : files) {
    std::ifstream in(root / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    FileScan scan = ScanOne(text.str(), file);
    states.insert(states.end(), scan.states.begin(), scan.states.end());
    classes.insert(classes.end(), scan.classes.begin(), scan.classes.end());
  }
  AddInherited(states, classes);
  return states;
}

}  // namespace vessa::layering
