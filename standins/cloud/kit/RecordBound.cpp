/*
 * Shortens long strings in place, walking nested JSON recursively down to its strings; numbers,
 * booleans, nulls and member names stay as they are.
 */
#include "standins/cloud/kit/RecordBound.h"

namespace standins::cloud::kit {

bool RecordBound::Cut(std::string& text) {
  if (text.size() <= kLongText) return false;
  // Taken before resize, for the note.
  const std::size_t size = text.size();
  text.resize(kKeptPrefix);
  text += "...(" + std::to_string(size) + " bytes, cut in the stand-in's record)";
  text.shrink_to_fit();
  return true;
}

void RecordBound::Cut(nlohmann::ordered_json& value) {
  if (value.is_string()) {
    Cut(*value.get_ptr<std::string*>());
  } else if (value.is_structured()) {
    for (auto& element : value)
      Cut(element);
  }
}

}  // namespace standins::cloud::kit
