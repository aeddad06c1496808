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

std::string Joined(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "::" + b;
}

std::string LastName(const std::string& qualified) {
  const std::size_t at = qualified.rfind("::");
  return at == std::string::npos ? qualified : qualified.substr(at + 2);
}

// A macro that declares a static: the only ones expanded, so that a declaration made by a macro is read as
// the compiler reads it while every other macro stays the call it looks like.
struct Macro {
  bool functionLike = false;
  std::vector<std::string> params;
  std::vector<Token> body;
};
using Macros = std::map<std::string, Macro>;

struct Comment {
  int first = 0, last = 0;  // lines
  bool ownLine = false;     // nothing but white space before it on its first line
  std::string text;         // without the comment markers
};

// What reading a file as tokens gives besides the tokens.
struct Lexed {
  std::vector<Token> tokens;
  std::vector<Comment> comments;
  std::set<int> blankLines;
  int lastLine = 0;
  Macros macros;
};

std::vector<Token> Tokenize(const std::string& source, int firstLine, bool directives, Lexed* lexed);

// "#define NAME(params) body" or "#define NAME body" (the directive's text after the '#'), kept when its
// body declares a static.
void ReadDefine(const std::string& directive, int line, Macros& macros) {
  std::size_t i = 0;
  const auto skipSpace = [&] {
    while (i < directive.size() && (directive[i] == ' ' || directive[i] == '\t'))
      ++i;
  };
  skipSpace();
  if (directive.compare(i, 6, "define") != 0) return;
  i += 6;
  skipSpace();
  const std::size_t nameStart = i;
  while (i < directive.size() && IsIdentChar(directive[i]))
    ++i;
  if (i == nameStart) return;
  const std::string name = directive.substr(nameStart, i - nameStart);
  Macro macro;
  if (i < directive.size() && directive[i] == '(') {
    macro.functionLike = true;
    const std::size_t close = directive.find(')', i);
    if (close == std::string::npos) return;
    std::string param;
    for (std::size_t k = i + 1; k <= close; ++k) {
      const char c = directive[k];
      if (c == ',' || c == ')') {
        if (!param.empty()) macro.params.push_back(param);
        param.clear();
      } else if (IsIdentChar(c) || c == '.') {
        param.push_back(c);
      }
    }
    i = close + 1;
  }
  macro.body = Tokenize(directive.substr(i), line, false, nullptr);
  const bool declares = std::any_of(macro.body.begin(), macro.body.end(), [](const Token& t) {
    return t.text == "static" || t.text == "thread_local";
  });
  if (declares) macros[name] = std::move(macro);
}

// The tokens of C++ text as far as declarations need them: comments and preprocessor lines dropped (the
// directives read when `directives`), line splices joined, each literal one token.
std::vector<Token> Tokenize(const std::string& source, int firstLine, bool directives, Lexed* lexed) {
  std::string text;
  text.reserve(source.size());
  // Line splices go first, as in the compiler; the line count stays right by keeping the line breaks in a
  // count of their own.
  std::vector<int> lineOf;  // line of each character of `text`
  lineOf.reserve(source.size());
  int line = firstLine;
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
  if (lexed) {
    int at = firstLine;
    bool blank = true;
    for (char c : source) {
      if (c == '\n') {
        if (blank) lexed->blankLines.insert(at);
        ++at;
        lexed->lastLine = at;
        blank = true;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
        blank = false;
      }
    }
  }

  std::vector<Token> tokens;
  bool lineStart = true;
  const std::size_t n = text.size();
  std::size_t i = 0;
  const auto comment = [&](std::size_t from, std::size_t to, bool block) {
    if (!lexed) return;
    Comment c;
    c.first = lineOf[from];
    c.last = lineOf[std::min(to, n) - 1];
    c.ownLine = lineStart;
    c.text = text.substr(from + 2, std::min(to, n) - from - (block ? 4 : 2));
    lexed->comments.push_back(std::move(c));
  };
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
      const std::size_t from = i;
      while (i < n && text[i] != '\n')
        ++i;
      comment(from, i, false);
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t from = i;
      i = end == std::string::npos ? n : end + 2;
      comment(from, i, true);
      continue;
    }
    if (c == '#' && lineStart && directives) {
      // A preprocessor line; a block comment in it may run over the line's end.
      const std::size_t from = i + 1;
      const int at = lineOf[i];
      std::string directive;
      while (i < n && text[i] != '\n') {
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
          const std::size_t end = text.find("*/", i + 2);
          i = end == std::string::npos ? n : end + 2;
          directive.push_back(' ');
          continue;
        }
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '/') {
          while (i < n && text[i] != '\n')
            ++i;
          break;
        }
        if (i >= from) directive.push_back(text[i]);
        ++i;
      }
      if (lexed) ReadDefine(directive, at, lexed->macros);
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
    static const char* const kPairs[] = {"::", "->", "==", "!=", "<=", ">=", "&&",
                                         "||", "+=", "-=", "*=", "/=", "##"};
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

// The tokens with every use of a static-declaring macro replaced by its body, the arguments put in for the
// parameters ("##" pasting, "#" making a literal), at the line of the use.
std::vector<Token> Expand(const std::vector<Token>& in, const Macros& macros, int depth = 0) {
  if (macros.empty() || depth > 8) return in;
  std::vector<Token> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto found = macros.find(in[i].text);
    if (found == macros.end()) {
      out.push_back(in[i]);
      continue;
    }
    const Macro& macro = found->second;
    std::vector<std::vector<Token>> args;
    std::size_t next = i + 1;
    if (macro.functionLike) {
      if (next >= in.size() || in[next].text != "(") {
        out.push_back(in[i]);
        continue;
      }
      int parens = 0;
      args.emplace_back();
      for (; next < in.size(); ++next) {
        const std::string& t = in[next].text;
        if (t == "(" && parens++ == 0) continue;
        if (t == ")" && --parens == 0) break;
        if (t == "," && parens == 1) {
          args.emplace_back();
          continue;
        }
        args.back().push_back(in[next]);
      }
      ++next;
    }
    const auto argOf = [&](const std::string& name) -> const std::vector<Token>* {
      for (std::size_t p = 0; p < macro.params.size(); ++p)
        if (macro.params[p] == name) return p < args.size() ? &args[p] : nullptr;
      return nullptr;
    };
    std::vector<Token> body;
    bool paste = false;
    for (std::size_t k = 0; k < macro.body.size(); ++k) {
      const Token& t = macro.body[k];
      if (t.text == "##") {
        paste = true;
        continue;
      }
      if (t.text == "#" && k + 1 < macro.body.size() && argOf(macro.body[k + 1].text)) {
        body.push_back({"\"\"", in[i].line});
        ++k;
        continue;
      }
      std::vector<Token> piece;
      if (const std::vector<Token>* arg = argOf(t.text))
        piece = *arg;
      else
        piece = {t};
      for (Token& p : piece)
        p.line = in[i].line;
      if (paste && !body.empty() && !piece.empty()) {
        body.back().text += piece.front().text;
        piece.erase(piece.begin());
      }
      paste = false;
      body.insert(body.end(), piece.begin(), piece.end());
    }
    const std::vector<Token> expanded = Expand(body, macros, depth + 1);
    out.insert(out.end(), expanded.begin(), expanded.end());
    i = next - 1;
  }
  return out;
}

enum class ScopeKind { Namespace, Class, Enum, Function, Lambda, Block, Init };

struct Scope {
  explicit Scope(ScopeKind k, std::string n = "", bool t = false)
      : kind(k), name(std::move(n)), isTemplate(t) {}

  ScopeKind kind;
  std::string name;      // the class's name; for a function its class ("" for a free function); for a
                         // namespace its name ("" when anonymous)
  std::string function;  // a function, lambda or block: the function it is in
  bool isTemplate = false;
  bool linkage = false;           // an `extern "C"` block: a namespace scope that adds no name
  std::vector<Token> statement;   // the declaration being read in this scope (an initializer's tokens)
  int parens = 0;                 // open parentheses of the statement
  bool afterInitializer = false;  // the statement's last part is a braced initializer just closed
  std::size_t bodyStart = 0;      // a function: the index of the token after its opening brace
  std::size_t functionIndex = 0;  // a function: its entry in the file's functions
};

struct ClassInfo {
  std::string name;   // outer classes and the class, "Outer::Inner"
  std::string scope;  // its namespaces
  std::string file;
  int line = 0;
  bool isTemplate = false;
  bool hasStatics = false;
  std::vector<std::string> bases;  // template names among the base classes, as written
  std::string Qualified() const { return Joined(scope, name); }
};

// A function as written, before its qualifier is resolved against the classes of every file.
struct FunctionInfo {
  std::string scope;           // the namespaces it is defined in
  std::string qualifier;       // written before its name, "Counter" in "void Counter::F()"
  std::string enclosingClass;  // defined inside a class: that class, qualified
  std::string name;
  std::string file;
  bool fileLocal = false;
  std::vector<std::string> tokens;
};

// "using Alias = Target;" or "using Target;" in `scope`, before Target is looked up.
struct AliasInfo {
  std::string name;  // qualified
  std::string target;
  std::string scope;  // where Target is looked up from
};

struct FileScan {
  std::vector<ClassState> states;
  std::vector<ClassInfo> classes;
  std::vector<FunctionInfo> functions;
  std::vector<std::string> usings;
  std::vector<AliasInfo> aliases;
};

const std::set<std::string> kSyncTypes = {
    "mutex",     "recursive_mutex",    "shared_mutex",          "timed_mutex", "recursive_timed_mutex",
    "once_flag", "condition_variable", "condition_variable_any"};

// Types that reach other state: through one of them, even a const object lets what it points at change.
const std::set<std::string> kHandleTypes = {"shared_ptr", "unique_ptr",        "weak_ptr",
                                            "span",       "reference_wrapper", "Handle"};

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

// Whether a brace after these tokens opens a lambda's body: "[...]", then optionally a template parameter
// list, a parameter list, specifiers and a trailing return type.
bool EndsInLambdaIntroducer(const std::vector<Token>& s) {
  static const std::set<std::string> kSpecifiers = {"mutable", "constexpr", "consteval", "noexcept"};
  int i = static_cast<int>(s.size()) - 1;
  // A trailing return type: back to its "->", if the tokens since the last ")" can only be a type.
  for (int k = i; k >= 0; --k) {
    const std::string& t = s[k].text;
    if (t == "->") {
      i = k - 1;
      break;
    }
    if (t == ")" || t == "]" || t == ";" || t == "{" || t == "}" || t == "=") break;
  }
  while (i >= 0 && kSpecifiers.count(s[i].text) != 0)
    --i;
  if (i >= 0 && s[i].text == ")") {
    int depth = 0;
    for (; i >= 0; --i) {
      if (s[i].text == ")") ++depth;
      if (s[i].text == "(" && --depth == 0) break;
    }
    --i;
    if (i >= 0 && s[i].text == ">") {
      int angles = 0;
      for (; i >= 0; --i) {
        if (s[i].text == ">") ++angles;
        if (s[i].text == "<" && --angles == 0) break;
      }
      --i;
    }
  }
  if (i < 0 || s[i].text != "]") return false;
  // "operator[](...)" is a function, "[[attribute]]" no introducer.
  int open = i;
  for (int depth = 0; open >= 0; --open) {
    if (s[open].text == "]") ++depth;
    if (s[open].text == "[" && --depth == 0) break;
  }
  if (open < 0) return false;
  if (open > 0 && (s[open - 1].text == "operator" || s[open - 1].text == "[")) return false;
  return true;
}

// What a declaration statement declares, read up to its initializer: whether it is a variable, its name, and
// whether the variable can change.
struct Declarator {
  bool variable = false;
  bool mutableState = false;
  bool qualifiedName = false;  // "X::y": the definition of a class's member
  std::string name;
};

// Whether a pointer or handle in the type lets state change through a const object: a "*" whose pointee is
// not const, or a handle of a non-const type. `head` holds each token with its template-argument depth.
bool ReachesMutableState(const std::vector<std::pair<const Token*, int>>& head, int nameAt) {
  for (int i = 0; i < nameAt; ++i) {
    const std::string& t = head[i].first->text;
    const int depth = head[i].second;
    if (t == "*") {
      // The pointee is what stands since the last "<", "," or "*" of this depth; const there makes it const.
      bool constPointee = false;
      for (int k = i - 1; k >= 0; --k) {
        const std::string& p = head[k].first->text;
        if (head[k].second < depth || (head[k].second == depth && (p == "," || p == "*"))) break;
        if (head[k].second == depth && p == "const") constPointee = true;
      }
      if (!constPointee) return true;
    }
    if (kHandleTypes.count(t) != 0 && i + 1 < nameAt && head[i + 1].first->text == "<") {
      // The first template argument: const at its own depth makes the handle's target const.
      bool constTarget = false;
      for (int k = i + 2; k < nameAt; ++k) {
        const std::string& a = head[k].first->text;
        if (head[k].second <= depth || (head[k].second == depth + 1 && a == ",")) break;
        if (head[k].second == depth + 1 && a == "const") constTarget = true;
      }
      if (!constTarget) return true;
    }
  }
  return false;
}

Declarator ReadDeclarator(const std::vector<Token>& s, std::size_t from) {
  Declarator d;
  // The part before the initializer, with the angle-bracket depth of each token.
  std::vector<std::pair<const Token*, int>> head;
  int angles = 0, parens = 0;
  bool functionLike = false;
  int pointerGroup = -1;  // "(*name)": where the group of a pointer to a function opens in `head`
  for (std::size_t i = from; i < s.size(); ++i) {
    const std::string& t = s[i].text;
    if (angles == 0 && parens == 0 && (t == "=" || t == "[" || t == ",")) break;
    if (t == "<") ++angles;
    if (t == ">" && angles > 0) --angles;
    if (t == "(") {
      if (angles == 0 && parens == 0) {
        const bool pointerToFunction =
            i + 1 < s.size() && (s[i + 1].text == "*" || s[i + 1].text == "&" || s[i + 1].text == "::");
        if (!pointerToFunction && pointerGroup < 0) functionLike = true;
        if (pointerToFunction && pointerGroup < 0) pointerGroup = static_cast<int>(head.size());
      }
      ++parens;
    }
    if (t == ")") --parens;
    head.push_back({&s[i], angles});
  }
  if (functionLike) return d;
  int nameAt = -1;
  if (pointerGroup >= 0) {
    // "void (*const hook)(int)": the name is the group's last identifier; what it points at is code.
    int end = pointerGroup;
    for (int depth = 0; end < static_cast<int>(head.size()); ++end) {
      if (head[end].first->text == "(") ++depth;
      if (head[end].first->text == ")" && --depth == 0) break;
    }
    bool constPointer = false;
    for (int i = end - 1; i > pointerGroup; --i) {
      const std::string& t = head[i].first->text;
      if (nameAt < 0 && IsIdentifier(t) && t != "const" && t != "volatile") nameAt = i;
      if (t == "const" && nameAt >= 0 && i < nameAt) constPointer = true;
      if (t == "*") break;
    }
    if (nameAt < 0) return d;
    d.variable = true;
    d.name = head[nameAt].first->text;
    d.mutableState = !constPointer && !Has(s, "constexpr");
    return d;
  }
  // The name: the last identifier at depth 0 outside any parentheses group of the declarator.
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
  const bool constant = (pointer ? constAfterPointer : isConst) && !ReachesMutableState(head, nameAt);
  d.mutableState = !constexprOrSync && !constant && !reference;
  return d;
}

class FileScanner {
 public:
  FileScanner(std::vector<Token> tokens, std::string file)
      : tokens_(std::move(tokens)), file_(std::move(file)) {}

  FileScan Run() {
    scopes_.emplace_back(ScopeKind::Namespace);
    for (std::size_t index = 0; index < tokens_.size(); ++index) {
      const Token& token = tokens_[index];
      Scope& scope = scopes_.back();
      const std::string& t = token.text;
      if (scope.kind == ScopeKind::Enum || scope.kind == ScopeKind::Init) {
        if (t == "{") {
          if (scope.kind == ScopeKind::Init && EndsInLambdaIntroducer(scope.statement)) {
            OpenLambda(index);
          } else {
            scopes_.emplace_back(ScopeKind::Init);
          }
          continue;
        }
        if (t == "}") {
          Close(index);
          continue;
        }
        scope.statement.push_back(token);
        continue;
      }
      if (t != "{") scope.afterInitializer = false;
      if (t == "(") ++scope.parens;
      if (t == ")") --scope.parens;
      if (t == "{") {
        Open(index);
        continue;
      }
      if (t == "}") {
        Close(index);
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
  // The name of a function from its statement: the qualifier and the name just before the first
  // parenthesis, "A::B" and "F" in "void A::B::F(int)".
  static std::pair<std::string, std::string> FunctionHead(const std::vector<Token>& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i].text != "(") continue;
      int j = static_cast<int>(i) - 1;
      // "operator==(" and the like: the name is "operator".
      if (j > 0 && !IsIdentifier(s[j].text) && s[j - 1].text == "operator") --j;
      if (j < 0 || !IsIdentifier(s[j].text)) return {"", ""};
      std::vector<std::string> parts = {s[j].text};
      while (j >= 2 && s[j - 1].text == "::") {
        int k = j - 2;
        if (s[k].text == ">") {
          // "AsyncTask<void>::F": the template's arguments are no part of its name.
          for (int angles = 0; k >= 0; --k) {
            if (s[k].text == ">") ++angles;
            if (s[k].text == "<" && --angles == 0) break;
          }
          --k;
        }
        if (k < 0 || !IsIdentifier(s[k].text)) break;
        parts.insert(parts.begin(), s[k].text);
        j = k;
      }
      std::string qualifier;
      for (std::size_t k = 0; k + 1 < parts.size(); ++k)
        qualifier = Joined(qualifier, parts[k]);
      return {qualifier, parts.back()};
    }
    return {"", ""};
  }

  std::string Namespaces() const {
    std::string name;
    for (const Scope& scope : scopes_)
      if (scope.kind == ScopeKind::Namespace) name = Joined(name, scope.name);
    return name;
  }

  bool InAnonymousNamespace() const {
    for (std::size_t i = 1; i < scopes_.size(); ++i)
      if (scopes_[i].kind == ScopeKind::Namespace && scopes_[i].name.empty() && !scopes_[i].linkage)
        return true;
    return false;
  }

  // The class a function belongs to: the qualifier of its name, or the class it is defined in.
  std::string FunctionClass(const std::vector<Token>& s, const Scope& parent) const {
    const std::string qualifier = FunctionHead(s).first;
    if (!qualifier.empty()) return qualifier;
    return parent.kind == ScopeKind::Class ? parent.name
                                           : (parent.kind == ScopeKind::Function ? parent.name : "");
  }

  void OpenFunction(const std::vector<Token>& s, const Scope& parent, std::size_t index) {
    const auto [qualifier, name] = FunctionHead(s);
    FunctionInfo info;
    info.scope = Namespaces();
    info.qualifier = qualifier;
    info.enclosingClass = parent.kind == ScopeKind::Class ? Joined(info.scope, parent.name) : "";
    info.name = name;
    info.file = file_;
    const std::size_t at = SkipPrefix(s, nullptr);
    info.fileLocal = InAnonymousNamespace() ||
                     (at < s.size() && s[at].text == "static" && parent.kind == ScopeKind::Namespace);
    const std::string owner = FunctionClass(s, parent);
    Scope scope(ScopeKind::Function, owner);
    scope.function = name;
    scope.bodyStart = index + 1;
    scope.functionIndex = result_.functions.size();
    result_.functions.push_back(std::move(info));
    scopes_.push_back(std::move(scope));
  }

  // A lambda's body: its statics belong to the class or function around it.
  void OpenLambda(std::size_t index) {
    Scope scope(ScopeKind::Lambda, EnclosingOwner());
    scope.function = FunctionName();
    scope.bodyStart = index + 1;
    scopes_.push_back(std::move(scope));
  }

  void Open(std::size_t index) {
    Scope& scope = scopes_.back();
    const std::vector<Token>& s = scope.statement;
    if (EndsInLambdaIntroducer(s)) {
      OpenLambda(index);
      return;
    }
    if (scope.kind == ScopeKind::Function || scope.kind == ScopeKind::Lambda ||
        scope.kind == ScopeKind::Block) {
      // A static variable's initializer belongs to its statement; any other brace opens a block.
      if (!s.empty() && (s[0].text == "static" || s[0].text == "thread_local")) {
        scopes_.emplace_back(ScopeKind::Init);
      } else {
        scope.statement.clear();
        scope.parens = 0;
        Scope block(ScopeKind::Block, EnclosingOwner());
        block.function = FunctionName();
        scopes_.push_back(std::move(block));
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
      // A linkage block is no namespace of its own: its names are its parent's.
      scopes_.emplace_back(ScopeKind::Namespace, "");
      scopes_.back().linkage = true;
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
      const std::vector<Token> statement = s;
      scope.statement.clear();
      scope.parens = 0;
      OpenFunction(statement, scope, index);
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
    ClassInfo info{
        QualifiedClassName(name), Namespaces(), file_, s.empty() ? 0 : s.front().line, isTemplate, false, {}};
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

  // The class that a static inside the innermost function, lambda or class initializer belongs to.
  std::string EnclosingOwner() const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (it->kind == ScopeKind::Function || it->kind == ScopeKind::Lambda || it->kind == ScopeKind::Block ||
          it->kind == ScopeKind::Class)
        return it->name;
      if (it->kind == ScopeKind::Namespace) return "";
    }
    return "";
  }

  std::string FunctionName() const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (it->kind == ScopeKind::Function || it->kind == ScopeKind::Lambda || it->kind == ScopeKind::Block)
        return it->function;
      if (it->kind == ScopeKind::Class || it->kind == ScopeKind::Namespace) return "";
    }
    return "";
  }

  void Close(std::size_t index) {
    if (scopes_.size() <= 1) return;  // an unbalanced brace: ignore it
    const Scope& closing = scopes_.back();
    const ScopeKind kind = closing.kind;
    if (kind == ScopeKind::Class) classIndex_.pop_back();
    if (kind == ScopeKind::Function) {
      std::vector<std::string>& body = result_.functions[closing.functionIndex].tokens;
      for (std::size_t i = closing.bodyStart; i < index; ++i)
        body.push_back(tokens_[i].text);
    }
    scopes_.pop_back();
    Scope& parent = scopes_.back();
    // After a function body, a block or a namespace the statement is over; after a class, an enumeration,
    // an initializer or a lambda it goes on to its semicolon.
    if (kind == ScopeKind::Function || kind == ScopeKind::Block || kind == ScopeKind::Namespace) {
      parent.statement.clear();
      parent.parens = 0;
    }
    if (kind == ScopeKind::Lambda) parent.statement.push_back({"}", tokens_[index].line});
    parent.afterInitializer = kind == ScopeKind::Init;
  }

  void Found(ClassState::Kind kind, const Token& first, const std::string& owner, const std::string& member,
             const std::string& function = "") {
    ClassState state{kind, file_, first.line, owner, member, Namespaces(), function, ""};
    result_.states.push_back(std::move(state));
  }

  // "using Alias = a::B<T>;" (the name it gives and what it names, template arguments dropped) or the
  // using-declaration "using a::B;".
  void ReadAlias(const std::vector<Token>& s, std::size_t at, const std::string& scopeName) {
    if (at + 2 >= s.size() || s[at].text != "using" || s[at + 1].text == "namespace") return;
    std::size_t from = at + 1;
    std::string name;
    if (IsIdentifier(s[at + 1].text) && s[at + 2].text == "=") {
      name = s[at + 1].text;
      from = at + 3;
    }
    std::string target;
    int angles = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
      const std::string& t = s[i].text;
      if (t == "<") ++angles;
      if (t == ">" && angles > 0) --angles;
      if (angles > 0 || t == ">" || t == "typename" || t == "const") continue;
      if (t == "::" || IsIdentifier(t)) {
        target += t;
      } else {
        return;  // no class's or namespace's name (a function type, a pointer)
      }
    }
    if (target.rfind("::", 0) == 0) target.erase(0, 2);
    if (name.empty()) name = LastName(target);
    if (target.empty() || name.empty() || name == target) return;
    result_.aliases.push_back({Joined(scopeName, name), target, Namespaces()});
  }

  void EndStatement(const Scope& scope) {
    const std::vector<Token>& s = scope.statement;
    if (s.empty()) return;
    if (scope.kind == ScopeKind::Class) {
      if (s[0].text == "using") ReadAlias(s, 0, Joined(Namespaces(), scope.name));
      if (!Has(s, "static") || Has(s, "friend") || s[0].text == "using" || s[0].text == "typedef") return;
      const std::size_t at = SkipPrefix(s, nullptr);
      if (at < s.size() && (s[at].text == "class" || s[at].text == "struct" || s[at].text == "enum")) return;
      const Declarator d = ReadDeclarator(s, at);
      if (!d.variable || !d.mutableState) return;
      result_.classes[classIndex_.back()].hasStatics = true;
      Found(ClassState::Kind::StaticMember, s.front(), scope.name, d.name);
      return;
    }
    if (scope.kind == ScopeKind::Function || scope.kind == ScopeKind::Lambda ||
        scope.kind == ScopeKind::Block) {
      if (s[0].text != "static" && s[0].text != "thread_local") return;
      const Declarator d = ReadDeclarator(s, 0);
      if (!d.variable || !d.mutableState) return;
      Found(ClassState::Kind::FunctionLocal, s.front(), scope.name, d.name, scope.function);
      return;
    }
    if (scope.kind == ScopeKind::Namespace) {
      const std::size_t at = SkipPrefix(s, nullptr);
      if (at >= s.size()) return;
      if (s[at].text == "using" && at + 1 < s.size() && s[at + 1].text == "namespace") {
        std::string name;
        for (std::size_t i = at + 2; i < s.size(); ++i)
          if (s[i].text != "::" || !name.empty()) name += s[i].text;
        result_.usings.push_back(name);
        return;
      }
      if (s[at].text == "using") ReadAlias(s, at, Namespaces());
      static const std::set<std::string> kNotVariables = {"using",  "typedef",       "namespace", "extern",
                                                          "class",  "struct",        "union",     "enum",
                                                          "friend", "static_assert", "template"};
      if (kNotVariables.count(s[at].text) != 0 || Has(s, "operator")) return;
      const Declarator d = ReadDeclarator(s, at);
      // "T X::y;" defines a class's static member, found where the class declares it.
      if (!d.variable || !d.mutableState || d.qualifiedName) return;
      Found(ClassState::Kind::NamespaceScope, s.front(), "", d.name);
    }
  }

  std::vector<Token> tokens_;
  std::string file_;
  std::vector<Scope> scopes_;
  std::vector<std::size_t> classIndex_;  // the open classes' entries in result_.classes
  FileScan result_;
};

// The "Process-wide:" notes of a file: the lines each covers, and its text.
struct Note {
  int line = 0;          // where it is written
  int from = 0, to = 0;  // the lines it covers
  bool used = false;
  std::string reason;
};

std::vector<Note> NotesOf(const Lexed& lexed) {
  static const std::string kMark = "Process-wide:";
  std::vector<Note> notes;
  const std::vector<Comment>& comments = lexed.comments;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    // A block: own-line comments on consecutive lines.
    std::size_t end = i;
    if (comments[i].ownLine)
      while (end + 1 < comments.size() && comments[end + 1].ownLine &&
             comments[end + 1].first == comments[end].last + 1)
        ++end;
    std::string reason;
    int line = 0;
    for (std::size_t k = i; k <= end; ++k) {
      std::string text = comments[k].text;
      text.erase(0, text.find_first_not_of(" \t*"));
      if (line == 0 && text.rfind(kMark, 0) == 0) {
        line = comments[k].first;
        text.erase(0, kMark.size());
      }
      if (line != 0) reason += (reason.empty() ? "" : " ") + text;
    }
    if (line != 0) {
      Note note;
      note.line = line;
      note.reason = reason.substr(
          reason.find_first_not_of(' ') == std::string::npos ? reason.size() : reason.find_first_not_of(' '));
      if (comments[i].ownLine) {
        note.from = comments[end].last + 1;
        note.to = note.from;
        while (lexed.blankLines.count(note.to + 1) == 0 && note.to < lexed.lastLine)
          ++note.to;
      } else {
        note.from = note.to = comments[i].first;
      }
      notes.push_back(std::move(note));
    }
    i = end;
  }
  return notes;
}

struct ScannedFile {
  Lexed lexed;
  FileScan scan;
  std::vector<Note> notes;
};

Lexed Lex(const std::string& text) {
  Lexed lexed;
  lexed.tokens = Tokenize(text, 1, true, &lexed);
  return lexed;
}

// Adds the classes that derive from a class template with static members.
void AddInherited(std::vector<ClassState>& states, const std::vector<ClassInfo>& classes) {
  std::set<std::string> templatesWithStatics;
  for (const ClassInfo& c : classes)
    if (c.isTemplate && c.hasStatics) templatesWithStatics.insert(LastName(c.name));
  for (const ClassInfo& c : classes)
    for (const std::string& base : c.bases)
      if (templatesWithStatics.count(base) != 0)
        states.push_back({ClassState::Kind::InheritedStatic, c.file, c.line, c.name, base, c.scope, "", ""});
}

void ApplyNotes(std::vector<ClassState>& states, std::map<std::string, std::vector<Note>>& notes) {
  for (ClassState& state : states) {
    auto found = notes.find(state.file);
    if (found == notes.end()) continue;
    for (Note& note : found->second)
      if (state.line >= note.from && state.line <= note.to) {
        state.note = note.reason;
        note.used = true;
      }
  }
}

bool IsCxxFile(const std::filesystem::path& path) {
  static const std::set<std::string> kEndings = {".h",   ".hh",  ".hpp", ".hxx", ".h++",  ".H",  ".inl",
                                                 ".ipp", ".tpp", ".tcc", ".txx", ".inc",  ".c",  ".cc",
                                                 ".cpp", ".cxx", ".c++", ".C",   ".cppm", ".ixx"};
  return kEndings.count(path.extension().string()) != 0;
}

// The scan of the given files' texts: macros from all of them, then each file.
SourceScan ScanTexts(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ScannedFile> scanned(files.size());
  Macros macros;
  for (std::size_t i = 0; i < files.size(); ++i) {
    scanned[i].lexed = Lex(files[i].second);
    for (const auto& [name, macro] : scanned[i].lexed.macros)
      macros[name] = macro;
  }
  SourceScan result;
  std::vector<ClassInfo> classes;
  std::vector<FunctionInfo> functions;
  std::vector<AliasInfo> aliases;
  std::map<std::string, std::vector<Note>> notes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileScan scan = FileScanner(Expand(scanned[i].lexed.tokens, macros), files[i].first).Run();
    result.states.insert(result.states.end(), scan.states.begin(), scan.states.end());
    classes.insert(classes.end(), scan.classes.begin(), scan.classes.end());
    functions.insert(functions.end(), scan.functions.begin(), scan.functions.end());
    aliases.insert(aliases.end(), scan.aliases.begin(), scan.aliases.end());
    if (!scan.usings.empty()) result.usingNamespaces[files[i].first] = scan.usings;
    notes[files[i].first] = NotesOf(scanned[i].lexed);
  }
  AddInherited(result.states, classes);
  ApplyNotes(result.states, notes);
  for (const auto& [file, fileNotes] : notes)
    for (const Note& note : fileNotes)
      if (!note.used) result.strayNotes.push_back({file, note.line});

  std::set<std::string> known;
  std::map<std::string, std::vector<std::string>> templatesByName;
  for (const ClassInfo& c : classes) {
    known.insert(c.Qualified());
    if (c.isTemplate) templatesByName[LastName(c.name)].push_back(c.Qualified());
  }
  // What a name written in `scope` names: a class or an alias, looked up from the innermost namespace out.
  const auto lookUp = [&](const std::string& scope, const std::string& written) -> std::string {
    std::string prefix = scope;
    for (;;) {
      const std::string candidate = result.Canonical(Joined(prefix, written));
      if (known.count(candidate) != 0) return candidate;
      if (prefix.empty()) return "";
      const std::size_t at = prefix.rfind("::");
      prefix = at == std::string::npos ? "" : prefix.substr(0, at);
    }
  };
  for (const AliasInfo& alias : aliases) {
    const std::string target = lookUp(alias.scope, alias.target);
    result.aliases[alias.name] = target.empty() ? alias.target : target;
  }
  for (const ClassInfo& c : classes) {
    ScannedClass out{c.Qualified(), c.file, c.isTemplate, {}};
    for (const std::string& base : c.bases)
      for (const std::string& t : templatesByName[base])
        out.templateBases.push_back(t);
    result.classes.push_back(std::move(out));
  }
  for (FunctionInfo& f : functions) {
    ScannedFunction out;
    out.scope = f.scope;
    out.file = f.file;
    out.fileLocal = f.fileLocal;
    out.tokens = std::move(f.tokens);
    if (!f.enclosingClass.empty() && f.qualifier.empty()) {
      out.owner = f.enclosingClass;
    } else if (!f.qualifier.empty()) {
      // The class the qualifier names; else a namespace's function.
      out.owner = lookUp(f.scope, f.qualifier);
      if (out.owner.empty()) out.scope = Joined(f.scope, f.qualifier);
    }
    out.name = Joined(out.owner.empty() ? out.scope : out.owner, f.name);
    result.functions.push_back(std::move(out));
  }
  return result;
}

}  // namespace

std::string SourceScan::Canonical(const std::string& name) const {
  std::string current = name;
  // Replace the longest qualifier that is an alias, again until none is (aliases of aliases).
  for (int round = 0; round < 8 && !aliases.empty(); ++round) {
    bool replaced = false;
    for (std::size_t end = current.size(); end != std::string::npos && end > 0;
         end = current.rfind("::", end - 1)) {
      const auto found = aliases.find(current.substr(0, end));
      if (found != aliases.end() && found->second != current.substr(0, end)) {
        current = found->second + current.substr(end);
        replaced = true;
        break;
      }
      if (end < 2) break;
    }
    if (!replaced) break;
  }
  return current;
}

std::string ClassState::QualifiedOwner() const {
  return owner.empty() ? "" : Joined(scope, owner);
}

std::vector<ClassState> ClassStateScanner::ScanText(const std::string& text, const std::string& file) {
  return ScanTexts({{file, text}}).states;
}

std::vector<ClassState> ClassStateScanner::ScanFolders(const std::filesystem::path& root,
                                                       const std::vector<std::string>& folders) {
  return Scan(root, folders).states;
}

SourceScan ClassStateScanner::Scan(const std::filesystem::path& root,
                                   const std::vector<std::string>& folders) {
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    const std::filesystem::path dir = root / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.is_regular_file() && IsCxxFile(entry.path()))
        names.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : names) {
    std::ifstream in(root / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files.emplace_back(name, text.str());
  }
  return ScanTexts(files);
}

}  // namespace vessa::layering
