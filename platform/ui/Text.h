// Text: a UI label: content, font size, style, alignment and colour. No glyphs are laid out or
// drawn. Main thread.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace platform::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size; }
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle style) { fontStyle_ = style; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor) { alignment_ = anchor; }
  // Name of the font asset (no font is loaded).
  const std::string& font() const { return font_; }
  void SetFont(std::string font) { font_ = std::move(font); }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
  bool supportRichText() const { return supportRichText_; }
  void SetSupportRichText(bool on) { supportRichText_ = on; }

 private:
  std::string text_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  std::string font_ = "Arial";
  float lineSpacing_ = 1.0f;
  bool supportRichText_ = true;
};

}  // namespace platform::ui
