/*
 * Builds trees of Nodes that describe JSON values, and walks a value against such a tree until the
 * first misfit throws a JsonError. Factories such as Object() and List() make a node, and
 * modifiers such as AtLeast() go through Changed(), which works on a copy, so a shape already
 * handed out keeps its meaning. Check() starts a Walk, whose Value() picks the check by kind and
 * recurses into entries, pushing a key or index on path_ before each step and popping it after.
 * Refusals end in Refuse(), which turns path_ into text, while Description() and Nearest() supply
 * the words.
 */
#include "platform/io/JsonShape.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/io/JsonError.h"
#include "platform/io/NumberText.h"

namespace platform::io {

// One struct serves every kind of shape, and each kind reads its own group of fields. A new field
// needs a default that means "no limit", because Make() sets nothing but the kind.
struct JsonShape::Node {
  enum class Kind { Any, Null, Boolean, Number, Float, Whole, Text, Names, List, Object, FreeObject, Either };
  Kind kind = Kind::Any;
  // Number, Float: bounds; a value above `max` is refused with `tooLarge` when it is set.
  std::optional<double> min, max;
  bool minOpen = false;
  std::string tooLarge;
  // Whole.
  std::int64_t wholeMin = 0;
  // Unsigned while wholeMin is signed, so that together they span both the lowest int64 and the
  // highest uint64.
  std::uint64_t wholeMax = 0;
  bool typeRange = false;  // the range of an integer type (WholeOf), not one of the reader's choosing
  // Text, Names.
  bool notEmpty = false;
  std::vector<std::string> names;
  // Singular: Text() appends an "s" to it when it lists all the names.
  std::string noun;
  // List (its item), FreeObject (its value), Either (the alternatives).
  std::vector<JsonShape> children;
  std::size_t minItems = 0, maxItems = std::numeric_limits<std::size_t>::max();
  // Object.
  std::vector<Key> keys;
  bool open = false;
  std::vector<Rule> rules;
  // The words after "expected" in a refusal; "" for the kind's own.
  std::string expected;
};

namespace {

using Node = JsonShape::Node;
using Kind = Node::Kind;
using Key = JsonShape::Key;
using Rule = JsonShape::Rule;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Edits (a letter added, dropped, changed, or two neighbours swapped) that turn `a` into `b`.
std::size_t Distance(const std::string& a, const std::string& b) {
  // d[i][j] is the cost of turning the first i letters of `a` into the first j of `b`. Row and
  // column 0 are pure drops and pure additions, and each other cell builds on its neighbours, so
  // the answer is the last cell. "comands" to "commands" gives 1.
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i)
    d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j)
    d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two crossed neighbours count as one edit: "naem" to "name" costs 1 here, where two
      // separate changes would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string QuotedList(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& name : names)
    list += (list.empty() ? "" : ", ") + Quoted(name);
  return list;
}

// The result starts with a space because it is appended to "a number". An open minimum of 0 with a
// maximum of 90 gives " above 0 and at most 90", and no bounds give an empty text.
std::string NumberRange(const Node& n) {
  auto text = [](double v) { return NumberText::Format(v); };
  if (n.min && n.max)
    return n.minOpen ? " above " + text(*n.min) + " and at most " + text(*n.max)
                     : " from " + text(*n.min) + " to " + text(*n.max);
  if (n.min) return n.minOpen ? " above " + text(*n.min) : " of " + text(*n.min) + " or more";
  if (n.max) return " of at most " + text(*n.max);
  return "";
}

std::string WholeRange(const Node& n) {
  // From 0 up to the int64 maximum or beyond, the upper bound is left out as a number of no use to
  // a reader. A range of 0 to 255 is still written in full.
  if (n.wholeMin == 0 && n.wholeMax >= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return " of 0 or more";
  return " from " + std::to_string(n.wholeMin) + " to " + std::to_string(n.wholeMax);
}

std::string Items(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What a value must be, for "expected ..." refusals.
std::string Description(const Node& n) {
  // Words set by Expected() or Either() replace the whole description, including any range that
  // would have been added below.
  if (!n.expected.empty()) return n.expected;
  switch (n.kind) {
    case Kind::Any:
      return "a value";
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return "true or false";
    case Kind::Number:
    case Kind::Float:
      return "a number" + NumberRange(n);
    case Kind::Whole:
      return "a whole number" + WholeRange(n);
    case Kind::Text:
    case Kind::Names:
      return n.notEmpty ? "a text of at least one character" : "a text";
    case Kind::List: {
      constexpr std::size_t kNoMost = std::numeric_limits<std::size_t>::max();
      // The order of these tests matters: equal limits come first, so Items(2, 2) reads "a list of
      // 2 values" and not "2 to 2 values". Items(1) has no upper limit and reads "a list of at
      // least 1 entry".
      if (n.minItems == n.maxItems) return "a list of " + Items(n.minItems, "value", "values");
      if (n.maxItems != kNoMost && n.minItems > 0)
        return "a list of " + std::to_string(n.minItems) + " to " + Items(n.maxItems, "value", "values");
      if (n.maxItems != kNoMost) return "a list of at most " + Items(n.maxItems, "value", "values");
      if (n.minItems > 0) return "a list of at least " + Items(n.minItems, "entry", "entries");
      return "a list";
    }
    case Kind::Object:
    case Kind::FreeObject:
      return "an object";
    case Kind::Either:
      return "a value of another kind";
  }
  return "a value";
}

// Compares the JSON type alone, not range or content. Either shapes choose an alternative by it,
// so Whole takes 3.5 here and refuses it later, and of two numeric alternatives the second is
// never reached.
bool Takes(const Node& n, const ordered_json& v) {
  switch (n.kind) {
    case Kind::Any:
      return true;
    case Kind::Null:
      return v.is_null();
    case Kind::Boolean:
      return v.is_boolean();
    case Kind::Number:
    case Kind::Float:
    case Kind::Whole:
      return v.is_number();
    case Kind::Text:
    case Kind::Names:
      return v.is_string();
    case Kind::List:
      return v.is_array();
    case Kind::Object:
    case Kind::FreeObject:
      return v.is_object();
    case Kind::Either:
      return false;  // never nested: Either() flattens its alternatives
  }
  return false;
}

// Whether a whole number (of any of the three JSON number forms) lies in [min, max]; none when it is no
// whole number.
std::optional<bool> WholeInRange(const ordered_json& v, std::int64_t min, std::uint64_t max) {
  const auto inRange = [&](std::int64_t i) {
    // The sign is tested before the cast, since a negative number cast to unsigned would become a
    // huge one and fail against `max`.
    return i >= min && (i < 0 || static_cast<std::uint64_t>(i) <= max);
  };
  // This test must come before is_number_integer(), which the library also answers with true for
  // unsigned values; reading those as int64 would turn the largest ones negative.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u <= max && (min <= 0 || u >= static_cast<std::uint64_t>(min));
  }
  if (v.is_number_integer()) return inRange(v.get<std::int64_t>());
  const double d = v.get<double>();
  // A fraction gives none rather than false, so that the caller can tell 3.5 (no whole number)
  // from 300 in a range up to 255 (whole but too large).
  if (!std::isfinite(d) || std::floor(d) != d) return std::nullopt;
  // -2^63 and 2^64 are exact doubles: within them the casts below are defined.
  constexpr double kLowest = -9223372036854775808.0, kBeyond = 18446744073709551616.0,
                   kSigned = 9223372036854775808.0;
  if (d < kLowest || d >= kBeyond) return false;
  if (d < kSigned) return inRange(static_cast<std::int64_t>(d));
  return min <= 0 && static_cast<std::uint64_t>(d) <= max;
}

// The walk of one document: the key path is kept as its parts and written out only for a refusal.
class Walk {
 public:
  // Each refusal throws, so a return means the value fits. After a throw path_ still holds the
  // place of the fault, which is why a Walk serves a single check.
  void Value(const Node& n, const ordered_json& v) {
    switch (n.kind) {
      case Kind::Any:
        return;
      case Kind::Null:
      case Kind::Boolean:
        if (!Takes(n, v)) Expected(n);
        return;
      case Kind::Number:
      case Kind::Float:
        return Number(n, v);
      case Kind::Whole: {
        // The type test has to come first: WholeInRange() reads a number, and the library would
        // throw its own exception for a text instead of a JsonError.
        if (!v.is_number()) Expected(n);
        const auto inRange = WholeInRange(v, n.wholeMin, n.wholeMax);
        if (!inRange) Expected(n);
        // For 300, WholeOf an 8-bit unsigned type says "integer out of range (expected a whole
        // number from 0 to 255)", while Whole(0, 255) says just "expected a whole number from 0 to
        // 255".
        if (!*inRange && n.typeRange) Refuse("integer out of range (expected " + Description(n) + ")");
        if (!*inRange) Expected(n);
        return;
      }
      case Kind::Text:
      case Kind::Names:
        return Text(n, v);
      case Kind::List:
        return List(n, v);
      case Kind::Object:
        return Object(n, v);
      case Kind::FreeObject: {
        if (!v.is_object()) Expected(n);
        for (const auto& [key, value] : v.items()) {
          path_.emplace_back(&key);
          Value(*Of(n.children.front()), value);
          path_.pop_back();
        }
        return;
      }
      case Kind::Either:
        // The first alternative of the right JSON type is final. If it then refuses the value,
        // later alternatives are not tried, so the order given to Either() matters.
        for (const JsonShape& alternative : n.children)
          if (Takes(*Of(alternative), v)) return Value(*Of(alternative), v);
        Expected(n);
    }
  }

  void Root(const std::string& path) { root_ = path; }

  static const Node* Of(const JsonShape& shape);

 private:
  using Part = std::variant<const std::string*, std::size_t>;

  void Number(const Node& n, const ordered_json& v) {
    if (!v.is_number()) Expected(n);
    const double d = v.get<double>();
    // Must precede the bounds, because comparisons with NaN are false and would let it through.
    if (!std::isfinite(d)) Expected(n);
    if (n.kind == Kind::Float && std::abs(d) > std::numeric_limits<float>::max())
      Refuse("expected a number a float holds");
    if (n.min && (d < *n.min || (n.minOpen && d == *n.min))) Expected(n);
    if (n.max && d > *n.max) {
      // These words stand alone, without "expected" in front, and serve only the upper bound; a
      // value below the minimum gets the usual description.
      if (!n.tooLarge.empty()) Refuse(n.tooLarge);
      Expected(n);
    }
  }

  void Text(const Node& n, const ordered_json& v) {
    if (!v.is_string()) Expected(n);
    const auto& text = v.get_ref<const std::string&>();
    if (n.notEmpty && text.empty()) Expected(n);
    // Names must match exactly, letter case included. With "start" in the list, "Start" is
    // refused, but Nearest() ignores case and suggests "start".
    if (n.kind != Kind::Names || std::find(n.names.begin(), n.names.end(), text) != n.names.end()) return;
    std::string why = "unknown " + n.noun + " " + Quoted(text);
    if (const auto near = JsonShape::Nearest(text, n.names))
      why += " (did you mean " + Quoted(*near) + "?)";
    else
      why += "; the " + n.noun + "s are " + QuotedList(n.names);
    Refuse(why);
  }

  void List(const Node& n, const ordered_json& v) {
    // The count is checked before the entries, so a list of the wrong length is refused for that
    // even when an entry is faulty too.
    if (!v.is_array() || v.size() < n.minItems || v.size() > n.maxItems) Expected(n);
    const Node& item = *Of(n.children.front());
    // An Any item accepts everything, so a long free-form list need not be walked.
    if (item.kind == Kind::Any) return;
    for (std::size_t i = 0; i < v.size(); ++i) {
      path_.emplace_back(i);
      Value(item, v[i]);
      path_.pop_back();
    }
  }

  // Checks in three passes: the keys present in document order, then missing required keys in
  // table order, then the rules. A rule can therefore rely on each listed key that is present
  // having its proper type, but must allow for absent optional ones.
  void Object(const Node& n, const ordered_json& v) {
    if (!v.is_object()) Expected(n);
    for (const auto& item : v.items()) {
      // A named reference, not a structured binding: the lambda below captures it.
      const std::string& name = item.key();
      const ordered_json& value = item.value();
      const auto key =
          std::find_if(n.keys.begin(), n.keys.end(), [&](const Key& k) { return k.name == name; });
      if (key == n.keys.end()) {
        if (!n.open) Unknown(n, name);
        continue;
      }
      path_.emplace_back(&name);
      Value(*Of(key->shape), value);
      path_.pop_back();
    }
    for (const Key& key : n.keys)
      if (key.required && !v.contains(key.name)) {
        path_.emplace_back(&key.name);
        Refuse("missing");
      }
    for (const Rule& rule : n.rules)
      if (const auto fault = rule(v)) {
        // An empty key blames the object itself. The pointer into `fault` stays valid because
        // Refuse() builds its message before `fault` goes out of scope.
        if (!fault->key.empty()) path_.emplace_back(&fault->key);
        Refuse(fault->what);
      }
  }

  [[noreturn]] void Unknown(const Node& n, const std::string& name) {
    // Taken before the unknown key joins the path, so the message can name the object that holds
    // it: "host.foo: unknown key (host takes "commands")".
    const std::string where = Path();
    std::vector<std::string> names;
    for (const Key& key : n.keys)
      names.push_back(key.name);
    path_.emplace_back(&name);
    if (const auto near = JsonShape::Nearest(name, names))
      Refuse("unknown key (did you mean " + Quoted(*near) + "?)");
    Refuse("unknown key (" + (where.empty() ? std::string("the top level") : where) + " takes " +
           (names.empty() ? std::string("no keys") : QuotedList(names)) + ")");
  }

  [[noreturn]] void Expected(const Node& n) { Refuse("expected " + Description(n)); }

  [[noreturn]] void Refuse(const std::string& why) {
    const std::string path = Path();
    throw JsonError(path.empty() ? why : path + ": " + why);
  }

  // A dot goes before a key unless the path is still empty, and an index goes in brackets: the
  // parts "fixes", 0 and "latitude" give "fixes[0].latitude".
  std::string Path() const {
    std::string path = root_;
    for (const Part& part : path_) {
      if (const auto* key = std::get_if<const std::string*>(&part))
        path += (path.empty() ? "" : ".") + **key;
      else
        path += "[" + std::to_string(std::get<std::size_t>(part)) + "]";
    }
    return path;
  }

  std::string root_;
  // Keys are held as pointers, not copies, to keep a successful walk cheap. They point into the
  // document, the table or a rule's fault, each of which must outlive its part on this stack.
  std::vector<Part> path_;
};

}  // namespace

JsonShape::JsonShape(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

const Node& JsonShape::node() const {
  return *node_;
}

const Node* Walk::Of(const JsonShape& shape) {
  return &shape.node();
}

namespace {

// The node may be changed until it is wrapped in a JsonShape, which holds it as const.
std::shared_ptr<Node> Make(Kind kind) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  return node;
}

}  // namespace

JsonShape JsonShape::Any() {
  return JsonShape(Make(Kind::Any));
}
JsonShape JsonShape::Null() {
  return JsonShape(Make(Kind::Null));
}
JsonShape JsonShape::Boolean() {
  return JsonShape(Make(Kind::Boolean));
}
JsonShape JsonShape::Number() {
  return JsonShape(Make(Kind::Number));
}
JsonShape JsonShape::Float() {
  return JsonShape(Make(Kind::Float));
}
JsonShape JsonShape::Text() {
  return JsonShape(Make(Kind::Text));
}

JsonShape JsonShape::Whole(std::int64_t min, std::uint64_t max) {
  auto node = Make(Kind::Whole);
  node->wholeMin = min;
  node->wholeMax = max;
  return JsonShape(node);
}

JsonShape JsonShape::TypeRange(std::int64_t min, std::uint64_t max) {
  auto node = Make(Kind::Whole);
  node->wholeMin = min;
  node->wholeMax = max;
  node->typeRange = true;
  return JsonShape(node);
}

JsonShape JsonShape::Names(std::vector<std::string> names, std::string noun) {
  auto node = Make(Kind::Names);
  node->names = std::move(names);
  node->noun = std::move(noun);
  return JsonShape(node);
}

JsonShape JsonShape::List(JsonShape item) {
  auto node = Make(Kind::List);
  // A list has exactly one child, which the walk reads with children.front() for every entry.
  node->children.push_back(std::move(item));
  return JsonShape(node);
}

JsonShape JsonShape::Object(std::vector<Key> keys) {
  auto node = Make(Kind::Object);
  node->keys = std::move(keys);
  return JsonShape(node);
}

JsonShape JsonShape::FreeObject(JsonShape value) {
  auto node = Make(Kind::FreeObject);
  node->children.push_back(std::move(value));
  return JsonShape(node);
}

JsonShape JsonShape::Either(std::vector<JsonShape> shapes, std::string what) {
  auto node = Make(Kind::Either);
  for (JsonShape& shape : shapes) {
    const Node& n = *shape.node_;
    // One level of flattening is enough, since a nested Either was itself flattened when it was
    // built. Its own "expected" words are dropped in favour of `what`.
    if (n.kind == Kind::Either)
      node->children.insert(node->children.end(), n.children.begin(), n.children.end());
    else
      node->children.push_back(std::move(shape));
  }
  node->expected = std::move(what);
  return JsonShape(node);
}

JsonShape::Key JsonShape::Optional(std::string name, JsonShape shape) {
  return Key{std::move(name), std::move(shape), false};
}

JsonShape::Key JsonShape::Required(std::string name, JsonShape shape) {
  return Key{std::move(name), std::move(shape), true};
}

// Copies this one node and applies the change to the copy; child shapes stay shared. Modifiers
// therefore return a new shape, and calling one without using its result has no effect.
JsonShape JsonShape::Changed(const std::function<void(Node&)>& change) const {
  auto copy = std::make_shared<Node>(*node_);
  change(*copy);
  return JsonShape(copy);
}

// Clears minOpen so that the last call wins: Above(0).AtLeast(1) accepts 1. The walk reads these
// bounds for Number and Float only; a Whole keeps the range it was made with.
JsonShape JsonShape::AtLeast(double min) const {
  return Changed([min](Node& n) {
    n.min = min;
    n.minOpen = false;
  });
}

JsonShape JsonShape::Above(double min) const {
  return Changed([min](Node& n) {
    n.min = min;
    n.minOpen = true;
  });
}

JsonShape JsonShape::AtMost(double max) const {
  return Changed([max](Node& n) { n.max = max; });
}

JsonShape JsonShape::AtMost(double max, std::string refusal) const {
  // Capturing by reference and moving from it works because Changed() runs the function once,
  // before it returns.
  return Changed([max, &refusal](Node& n) {
    n.max = max;
    n.tooLarge = std::move(refusal);
  });
}

JsonShape JsonShape::Items(std::size_t min, std::size_t max) const {
  return Changed([min, max](Node& n) {
    n.minItems = min;
    n.maxItems = max;
  });
}

JsonShape JsonShape::NotEmpty() const {
  return Changed([](Node& n) { n.notEmpty = true; });
}

JsonShape JsonShape::Expected(std::string what) const {
  return Changed([&what](Node& n) { n.expected = std::move(what); });
}

JsonShape JsonShape::Open() const {
  return Changed([](Node& n) { n.open = true; });
}

// Rules add up rather than replace one another, and run in the order they were added.
JsonShape JsonShape::With(Rule rule) const {
  return Changed([&rule](Node& n) { n.rules.push_back(std::move(rule)); });
}

namespace {

// None for a key that is absent or holds no number, which makes the rules below pass; whether the
// key must be there is for Required() to say.
std::optional<double> NumberAt(const ordered_json& object, const std::string& key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

}  // namespace

JsonShape::Rule JsonShape::Later(std::string from, std::string to) {
  // The names are moved into the rule, which lives on in the table long after this call.
  return [from = std::move(from), to = std::move(to)](const ordered_json& object) -> std::optional<Fault> {
    const auto a = NumberAt(object, from), b = NumberAt(object, to);
    // Equal values are refused: 5 to 5 fails here, but passes NotEarlier(), which refuses only a
    // smaller second value such as 5 and 4.
    if (a && b && !(*b > *a)) return Fault{to, "must be later than " + from};
    return std::nullopt;
  };
}

JsonShape::Rule JsonShape::NotEarlier(std::string first, std::string last) {
  return
      [first = std::move(first), last = std::move(last)](const ordered_json& object) -> std::optional<Fault> {
        const auto a = NumberAt(object, first), b = NumberAt(object, last);
        if (a && b && *b < *a) return Fault{last, "must not be earlier than " + first};
        return std::nullopt;
      };
}

JsonShape JsonShape::Merge(const JsonShape& a, const JsonShape& b) {
  const Node& x = *a.node_;
  const Node& y = *b.node_;
  // Only two objects can be joined. Two lists of objects keep the list of `a`, and the item keys
  // that `b` alone knows are not added.
  if (x.kind != Kind::Object || y.kind != Kind::Object) return a;
  auto node = std::make_shared<Node>(x);
  for (const Key& key : y.keys) {
    auto same =
        std::find_if(node->keys.begin(), node->keys.end(), [&](const Key& k) { return k.name == key.name; });
    if (same == node->keys.end()) {
      node->keys.push_back(key);
      continue;
    }
    // Recurses so that "host" with key "gps" in one table and "commands" in the other becomes one
    // "host" with both.
    same->shape = Merge(same->shape, key.shape);
    // The stricter side wins: a key is required when either table requires it, and below the
    // object stays open only when both are.
    same->required = same->required || key.required;
  }
  node->open = x.open && y.open;
  node->rules.insert(node->rules.end(), y.rules.begin(), y.rules.end());
  return JsonShape(node);
}

void JsonShape::Check(const ordered_json& value, const std::string& path) const {
  Walk walk;
  walk.Root(path);
  walk.Value(*node_, value);
}

std::optional<std::string> JsonShape::Nearest(const std::string& name,
                                              const std::vector<std::string>& names) {
  const std::string lower = Lower(name);
  std::optional<std::string> best;
  std::size_t bestDistance = 0;
  for (const auto& candidate : names) {
    const std::size_t d = Distance(lower, Lower(candidate));
    // A slip of a letter or two, fewer in short names, where a mistyped name is still recognisable (a name
    // of one letter changed is another name, not a slip).
    const std::size_t near = candidate.size() <= 1 ? 0 : candidate.size() <= 4 ? 1 : 2;
    // The allowance depends on the candidate's length, not the typed name's: "gps" permits one
    // edit, "commands" two, and a one-letter name only a difference in case. The strict comparison
    // gives a tie to the earlier candidate.
    if (d <= near && (!best || d < bestDistance)) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace platform::io
