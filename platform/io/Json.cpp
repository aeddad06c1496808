#include "platform/io/Json.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/io/NumberText.h"

namespace platform::io {

namespace {

// Builds the value of a JSON text from the library's reading events, as its own builder does, with one
// difference: a key is looked for among the members already read through an index once an object has more
// than a few. The ordered object finds a key by going through its members one by one, so the library's
// builder takes time in the square of an object's members (a 1 MB answer of 100,000 members: half a
// minute). A key written twice keeps its first place and its last value, as with the library's builder.
class Builder {
 public:
  using string_t = ordered_json::string_t;
  explicit Builder(ordered_json& root) : root_(root) {}

  bool null() { return Place(nullptr); }
  bool boolean(bool value) { return Place(value); }
  bool number_integer(ordered_json::number_integer_t value) { return Place(value); }
  bool number_unsigned(ordered_json::number_unsigned_t value) { return Place(value); }
  bool number_float(ordered_json::number_float_t value, const string_t&) { return Place(value); }
  bool string(string_t& value) { return Place(std::move(value)); }
  bool binary(ordered_json::binary_t& value) { return Place(ordered_json::binary(std::move(value))); }

  bool start_object(std::size_t) { return Open(ordered_json::object()); }
  bool start_array(std::size_t) { return Open(ordered_json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(string_t& name) {
    Container& open = open_.back();
    auto& members = static_cast<Members&>(open.value->get_ref<ordered_json::object_t&>());
    if (auto found = Find(open, members, name)) {
      member_ = found;
      return true;
    }
    if (open.index) open.index->emplace(name, members.size());
    members.emplace_back(std::move(name), nullptr);
    member_ = &members.back().second;
    if (!open.index && members.size() > kLinearMembers) {
      open.index = std::make_unique<std::unordered_map<string_t, std::size_t>>();
      for (std::size_t i = 0; i < members.size(); ++i)
        open.index->emplace(members[i].first, i);
    }
    return true;
  }

  // The library's exception (of its own type, so its text stays as the library writes it).
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  // The members of an ordered object, as the vector it is.
  using Members = std::vector<std::pair<const string_t, ordered_json>>;
  // Up to this many members a key is looked for one by one; beyond, through the index.
  static constexpr std::size_t kLinearMembers = 16;

  struct Container {
    ordered_json* value;
    std::unique_ptr<std::unordered_map<string_t, std::size_t>> index;  // objects past kLinearMembers
  };

  static ordered_json* Find(Container& open, Members& members, const string_t& name) {
    if (open.index) {
      const auto it = open.index->find(name);
      return it == open.index->end() ? nullptr : &members[it->second].second;
    }
    for (auto& [key, value] : members)
      if (key == name) return &value;
    return nullptr;
  }

  // Where the next value goes: the root, the end of the open array, or the member whose key came last.
  ordered_json* Slot() {
    if (open_.empty()) return &root_;
    ordered_json& container = *open_.back().value;
    if (container.is_array()) {
      auto& items = container.get_ref<ordered_json::array_t&>();
      items.emplace_back();
      return &items.back();
    }
    return member_;
  }

  template <class Value>
  bool Place(Value&& value) {
    *Slot() = ordered_json(std::forward<Value>(value));
    return true;
  }

  bool Open(ordered_json container) {
    ordered_json* slot = Slot();
    *slot = std::move(container);
    open_.push_back(Container{slot, nullptr});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  ordered_json& root_;
  // The open containers, outermost first. A container's place stays put while it is open: its parent
  // gains members or items only after it closes.
  std::vector<Container> open_;
  ordered_json* member_ = nullptr;
};

ordered_json Read(std::string_view text) {
  ordered_json value;
  Builder builder(value);
  ordered_json::sax_parse(text.begin(), text.end(), &builder);
  return value;
}

}  // namespace

ordered_json Json::Parse(std::string_view text) {
  if (const auto refusal = engine::JsonDepth::Refusal(text)) throw JsonError("JSON parse error: " + *refusal);
  try {
    return Read(text);
  } catch (const ordered_json::exception& e) {
    throw JsonError(std::string("JSON parse error: ") + e.what());
  }
}

std::optional<ordered_json> Json::TryParse(std::string_view text) {
  if (engine::JsonDepth::Refusal(text)) return std::nullopt;
  try {
    return Read(text);
  } catch (const ordered_json::exception&) {
    return std::nullopt;
  }
}

std::optional<ordered_json> Json::TryParse(std::string_view text, Fault& fault) {
  fault = {};
  if (const auto at = engine::JsonDepth::TooDeepAt(text)) {
    fault.byte = *at + 1;
    fault.tooDeep = true;
    return std::nullopt;
  }
  try {
    return Read(text);
  } catch (const ordered_json::parse_error& e) {
    fault.byte = e.byte;
  } catch (const ordered_json::out_of_range& e) {
    // "number overflow parsing '1e400'": the number, as the library quotes it.
    const std::string what = e.what();
    const auto open = what.find('\'');
    const auto close = open == std::string::npos ? open : what.find('\'', open + 1);
    fault.tooLargeNumber = close == std::string::npos ? "a number" : what.substr(open + 1, close - open - 1);
  } catch (const ordered_json::exception&) {
  }
  return std::nullopt;
}

std::string Json::AsText(const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::string:
      return value.get_ref<const std::string&>();
    case ordered_json::value_t::number_integer:
      return NumberText::Format(value.get<long long>());
    case ordered_json::value_t::number_unsigned:
      return NumberText::Format(value.get<unsigned long long>());
    case ordered_json::value_t::number_float:
      return NumberText::Format(value.get<double>());
    case ordered_json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
      return "";
    default:
      return Dump(value);
  }
}

std::optional<std::string> Json::MemberText(const ordered_json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  return AsText(*it);
}

std::string Json::Dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace platform::io
