// What a reader takes from a JSON document, written down once as a table: the keys each object knows, with
// the type and range of each value; lists of entries; objects whose keys are free-form (names the writer
// chooses, such as permission names). Check() walks a value against the table and refuses the first fault it
// meets, in document order, naming its key path ("host.gps.fixes[0].latitude: expected a number"); a key
// the table does not list is refused, with the nearest known key when one is near ("host.comands: unknown
// key (did you mean "commands"?)"). A reader checks its document first and then takes the values without
// checking them again, so a key added to a reader is checked by being listed.
//
// Objects that several readers share (one reads some keys, another the rest) are tables marked Open(): their
// other keys belong to the other readers. Merge() joins the readers' tables into the one of the whole
// document, closed where any reader closes it.
//
// Immutable once built, cheap to copy (the parts are shared); thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/Json.h"

namespace platform::io {

class JsonShape {
 public:
  struct Key;
  // The table's parts, known to JsonShape.cpp alone.
  struct Node;
  // A rule over the keys of one object that no single key can check (a span's end after its start): the key
  // it names and why, or none when the object keeps it.
  struct Fault {
    std::string key;
    std::string what;
  };
  using Rule = std::function<std::optional<Fault>(const ordered_json& object)>;

  // Any value at all (free-form).
  static JsonShape Any();
  static JsonShape Null();
  static JsonShape Boolean();
  // A finite number.
  static JsonShape Number();
  // A finite number a float holds (a larger one would be cut to infinity).
  static JsonShape Float();
  // A whole number, written 3 or 3.0, from `min` to `max`.
  static JsonShape Whole(std::int64_t min, std::uint64_t max);
  // A whole number the integer type holds.
  template <class Int>
  static JsonShape WholeOf() {
    static_assert(std::numeric_limits<Int>::is_integer);
    return TypeRange(static_cast<std::int64_t>(std::numeric_limits<Int>::min()),
                     static_cast<std::uint64_t>(std::numeric_limits<Int>::max()));
  }
  // A text.
  static JsonShape Text();
  // One of these texts; another is refused as an unknown `noun` ("host command"), with the nearest name.
  static JsonShape Names(std::vector<std::string> names, std::string noun);
  // A list of values of one shape.
  static JsonShape List(JsonShape item);
  // An object of these keys and no other (unless Open()).
  static JsonShape Object(std::vector<Key> keys);
  // An object whose keys the writer names, each value of one shape.
  static JsonShape FreeObject(JsonShape value);
  // The first of `shapes` that takes the value's JSON type checks it; a value none takes is refused as not
  // `what` ("a tracking state name or its number").
  static JsonShape Either(std::vector<JsonShape> shapes, std::string what);

  static Key Optional(std::string name, JsonShape shape);
  static Key Required(std::string name, JsonShape shape);

  // Bounds of numbers (inclusive and exclusive).
  JsonShape AtLeast(double min) const;
  JsonShape Above(double min) const;
  JsonShape AtMost(double max) const;
  // A number above the bound is refused with these words instead ("at most 3600 scenario seconds").
  JsonShape AtMost(double max, std::string refusal) const;
  // How many entries a list holds.
  JsonShape Items(std::size_t min, std::size_t max = std::numeric_limits<std::size_t>::max()) const;
  // A text of at least one character.
  JsonShape NotEmpty() const;
  // The words of the refusal of a value that does not fit: "expected <what>".
  JsonShape Expected(std::string what) const;
  // Objects: keys the table does not list are left to other readers.
  JsonShape Open() const;
  // Objects: a rule over their keys, checked once every key has been.
  JsonShape With(Rule rule) const;

  // Rules: `to` (when both are given) is later than `from`; `last` is not earlier than `first`.
  static Rule Later(std::string from, std::string to);
  static Rule NotEarlier(std::string first, std::string last);

  // One table of the objects of `a` and `b` (readers of one document): the keys of both, objects listed by
  // both merged, closed when either is closed. Other shapes listed by both keep `a`'s.
  static JsonShape Merge(const JsonShape& a, const JsonShape& b);

  // Throws JsonError("<path>: <why>") at the first fault; `path` names `value` ("" for a whole document).
  void Check(const ordered_json& value, const std::string& path = "") const;

  // The nearest of `names` to `name` (letter case aside), when one is near enough to be what was meant.
  static std::optional<std::string> Nearest(const std::string& name, const std::vector<std::string>& names);

  const Node& node() const;

 private:
  explicit JsonShape(std::shared_ptr<const Node> node);
  // A whole number of an integer type's range: a value beyond it is out of range, not merely unfit.
  static JsonShape TypeRange(std::int64_t min, std::uint64_t max);
  JsonShape Changed(const std::function<void(Node&)>& change) const;
  std::shared_ptr<const Node> node_;
};

struct JsonShape::Key {
  std::string name;
  JsonShape shape;
  bool required = false;
};

}  // namespace platform::io
