// InputField: an editable line of text. Its value changes by typing (while focused) or from code;
// onValueChanged fires on every change of the value, typed or programmatic (not when the new value
// equals the old one, nor through SetTextWithoutNotify). Ending an edit fires onEndEdit with the
// value. The text component, when set, shows the value. Typed characters are filtered by the
// content type and the character limit; text set from code is cut to the limit only. Main thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace platform::ui {

class InputField : public Selectable, public IPointerClickHandler {
 public:
  enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

  InputField() = default;
  // A clone keeps the value and settings but not the run-time listeners or the focus.
  InputField(const InputField& other);

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  // 0 for no limit; counts UTF-8 characters.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType type) { contentType_ = type; }
  bool readOnly() const { return readOnly_; }
  void SetReadOnly(bool on) { readOnly_ = on; }
  // The label that shows the value, and the one shown while the value is empty.
  Text* textComponent() const { return textComponent_.get(); }
  void SetTextComponent(Text* text);
  Graphic* placeholder() const { return placeholder_.get(); }
  void SetPlaceholder(Graphic* placeholder);

  // Editing: focus, typing and the end of an edit.
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit; fires onEndEdit when the field was focused.
  void DeactivateInputField();
  // Types characters at the end of the value, one change (and one change event) per accepted
  // character. Ignored unless focused, interactable and not read-only; answers how many were taken.
  int TypeText(std::string_view utf8);
  // Deletes the last character (a backspace); ignored under the same conditions.
  bool Backspace();

  UIEvent<const std::string&>& onValueChanged() { return onValueChanged_; }
  UIEvent<const std::string&>& onEndEdit() { return onEndEdit_; }

  // A click focuses the field (when interactable).
  void OnPointerClick(PointerEventData& eventData) override;
  void OnDisable() override;

 private:
  void Change(std::string text, bool notify);
  bool Accepts(std::string_view character) const;
  void ShowValue();

  std::string text_;
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  bool readOnly_ = false;
  bool focused_ = false;
  engine::Handle<Text> textComponent_;
  engine::Handle<Graphic> placeholder_;
  UIEvent<const std::string&> onValueChanged_;
  UIEvent<const std::string&> onEndEdit_;
};

}  // namespace platform::ui
