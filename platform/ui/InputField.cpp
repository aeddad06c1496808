/*
 * Stores the value as UTF-8 bytes but limits, types and deletes it by whole characters. Setters
 * and typing alike go through Change, which ignores an equal value, stores the new one, refreshes
 * the labels and only then notifies. Text from code is cut to the limit beforehand, while TypeText
 * passes one character at a time through Accepts, which judges it against the value so far.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/ui/Text.h"

namespace platform::ui {
namespace {

// Length in bytes of the UTF-8 sequence starting with `lead` (1 for stray continuation bytes).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The pieces are views into the caller's bytes and are valid only while those stay unchanged.
std::vector<std::string_view> SplitCharacters(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    // The minimum keeps a sequence cut off at the end within the string: a three-byte lead with
    // two bytes left yields a piece of two.
    std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// The first `limit` characters of s.
std::string CutToLimit(std::string s, int limit) {
  if (limit <= 0) return s;
  std::size_t bytes = 0;
  int count = 0;
  for (std::string_view c : SplitCharacters(s)) {
    if (count == limit) break;
    bytes += c.size();
    ++count;
  }
  s.resize(bytes);
  return s;
}

}  // namespace

InputField::InputField(const InputField& other)
    : Selectable(other),
      text_(other.text_),
      characterLimit_(other.characterLimit_),
      contentType_(other.contentType_),
      readOnly_(other.readOnly_),
      textComponent_(other.textComponent_),
      placeholder_(other.placeholder_) {}

void InputField::SetText(std::string text) {
  Change(CutToLimit(std::move(text), characterLimit_), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
  Change(CutToLimit(std::move(text), characterLimit_), false);
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit;
  // Setting the same text again applies the new limit. With "abcd" and a limit of 3 the value
  // becomes "abc" and listeners hear of it; a value that fits changes nothing.
  SetText(text_);
}

void InputField::SetTextComponent(Text* text) {
  textComponent_ = text;
  ShowValue();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  placeholder_ = placeholder;
  ShowValue();
}

void InputField::Change(std::string text, bool notify) {
  if (text == text_) return;
  text_ = std::move(text);
  ShowValue();
  if (notify) onValueChanged_.Invoke(text_);
}

void InputField::ShowValue() {
  if (Text* t = textComponent_.get()) t->SetText(text_);
  // A placeholder on the field's own object is left alone, since deactivating that object would
  // switch off the field itself.
  if (Graphic* p = placeholder_.get(); p && &p->gameObject() != &gameObject()) {
    p->gameObject().SetActive(text_.empty());
  }
}

void InputField::ActivateInputField() {
  if (IsInteractable()) focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that ends the edit again does not fire it twice.
  focused_ = false;
  onEndEdit_.Invoke(text_);
}

bool InputField::Accepts(std::string_view c) const {
  const bool ascii = c.size() == 1;
  const char ch = c[0];
  switch (contentType_) {
    case ContentType::Standard:
      return true;
    case ContentType::Alphanumeric:
      return ascii && std::isalnum(static_cast<unsigned char>(ch));
    case ContentType::IntegerNumber:
      return ascii && (std::isdigit(static_cast<unsigned char>(ch)) || (ch == '-' && text_.empty()));
    // Typing "1.5.2" into an empty field gives "1.52", because the second point is refused.
    case ContentType::DecimalNumber:
      return ascii && (std::isdigit(static_cast<unsigned char>(ch)) || (ch == '-' && text_.empty()) ||
                       (ch == '.' && text_.find('.') == std::string::npos));
  }
  return false;
}

int InputField::TypeText(std::string_view utf8) {
  if (!focused_ || readOnly_ || !IsInteractable()) return 0;
  int taken = 0;
  for (std::string_view c : SplitCharacters(utf8)) {
    // A full field ends the loop, while a refused character below is merely skipped.
    if (characterLimit_ > 0 && static_cast<int>(SplitCharacters(text_).size()) >= characterLimit_) break;
    if (!Accepts(c)) continue;
    Change(text_ + std::string(c), true);
    ++taken;
  }
  return taken;
}

bool InputField::Backspace() {
  if (!focused_ || readOnly_ || !IsInteractable() || text_.empty()) return false;
  const auto chars = SplitCharacters(text_);
  // Removes all bytes of the last character, so a two-byte letter goes in one step.
  Change(text_.substr(0, text_.size() - chars.back().size()), true);
  return true;
}

void InputField::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

}  // namespace platform::ui
