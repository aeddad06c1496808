/*
 * Binds JSON field names of the UI components to typed setters, so that objects can be filled from
 * data. Register makes one entry per component type; each entry is a chain of Field calls whose
 * lambdas convert the JSON value and call the component's own setter. The small converters at the
 * top cover vectors, colours, rectangles and enumerations, and GraphicFields adds the two fields
 * that the image and text types share. No state is kept here: everything registered ends up in the
 * registry passed in.
 */
#include "platform/ui/UIComponentTypes.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace platform::ui {

using Json = engine::ComponentRegistry::Json;
using engine::Color;
using engine::Rect;
using engine::Vector2;

namespace {

// Reads elements 0 and 1 as x and y. Access through at() throws when the value is not an array or
// is too short; elements past the second are ignored.
Vector2 ToVector2(const Json& v) {
  return {v.at(0).get<float>(), v.at(1).get<float>()};
}
// Alpha is optional: [1, 0, 0] gives an opaque red with alpha 1.0, while [1, 0, 0, 0.5] keeps its
// 0.5. Fewer than three elements throw.
Color ToColor(const Json& v) {
  return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(),
          v.size() > 3 ? v.at(3).get<float>() : 1.0f};
}
// All four elements are required, in the order x, y, width, height; there is no default for a
// missing size.
Rect ToRect(const Json& v) {
  return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(), v.at(3).get<float>()};
}
// Casts the stored number straight to the enumeration, with no check that it names an enumerator.
// The numeric values are therefore part of the data format: renumbering an enumeration changes
// what existing data means.
template <class E>
E ToEnum(const Json& v) {
  return static_cast<E>(v.get<int>());
}

// T must offer SetColor and SetRaycastTarget. The builder comes in by non-const reference, so
// callers keep it in a named variable and go on adding their own fields to it afterwards.
template <class T>
void GraphicFields(engine::ComponentRegistry::TypeBuilder<T>& b) {
  b.Field("color", [](T& g, const Json& v) {
     g.SetColor(ToColor(v));
   }).Field("raycastTarget", [](T& g, const Json& v) { g.SetRaycastTarget(v.get<bool>()); });
}

}  // namespace

// The strings given to Register and Field are the keys that data uses, so renaming one breaks the
// data that carries it. The setters are the components' public ones, so their side effects also
// happen when data is applied.
void UIComponentTypes::Register(engine::ComponentRegistry& registry) {
  registry.Register<RectTransform>("RectTransform")
      .Field("anchorMin", [](RectTransform& r, const Json& v) { r.SetAnchorMin(ToVector2(v)); })
      .Field("anchorMax", [](RectTransform& r, const Json& v) { r.SetAnchorMax(ToVector2(v)); })
      .Field("anchoredPosition", [](RectTransform& r, const Json& v) { r.SetAnchoredPosition(ToVector2(v)); })
      .Field("sizeDelta", [](RectTransform& r, const Json& v) { r.SetSizeDelta(ToVector2(v)); })
      .Field("pivot", [](RectTransform& r, const Json& v) { r.SetPivot(ToVector2(v)); })
      .Field("localRotationZ", [](RectTransform& r, const Json& v) { r.SetLocalRotationZ(v.get<float>()); });

  registry.Register<Canvas>("Canvas")
      .Field("renderMode", [](Canvas& c, const Json& v) { c.SetRenderMode(ToEnum<RenderMode>(v)); })
      .Field("sortingOrder", [](Canvas& c, const Json& v) { c.SetSortingOrder(v.get<int>()); })
      .Field("overrideSorting", [](Canvas& c, const Json& v) { c.SetOverrideSorting(v.get<bool>()); })
      .Field("scaleFactor", [](Canvas& c, const Json& v) { c.SetScaleFactor(v.get<float>()); });

  // scaleFactor is a separate field here and on Canvas; each entry sets the value of its own
  // component only.
  registry.Register<CanvasScaler>("CanvasScaler")
      .Field("uiScaleMode",
             [](CanvasScaler& s, const Json& v) { s.SetUiScaleMode(ToEnum<CanvasScaler::ScaleMode>(v)); })
      .Field("scaleFactor", [](CanvasScaler& s, const Json& v) { s.SetScaleFactor(v.get<float>()); })
      .Field("referenceResolution",
             [](CanvasScaler& s, const Json& v) { s.SetReferenceResolution(ToVector2(v)); })
      .Field("screenMatchMode",
             [](CanvasScaler& s, const Json& v) {
               s.SetScreenMatchMode(ToEnum<CanvasScaler::ScreenMatchMode>(v));
             })
      .Field("matchWidthOrHeight",
             [](CanvasScaler& s, const Json& v) { s.SetMatchWidthOrHeight(v.get<float>()); });

  // Held in a variable rather than chained, because GraphicFields needs an lvalue builder.
  auto image = registry.Register<Image>("Image");
  GraphicFields(image);
  // fillOrigin is passed on as a plain int, unlike type and fillMethod, which go through ToEnum.
  image.Field("type", [](Image& i, const Json& v) { i.SetType(ToEnum<Image::Type>(v)); })
      .Field("fillMethod", [](Image& i, const Json& v) { i.SetFillMethod(ToEnum<Image::FillMethod>(v)); })
      .Field("fillAmount", [](Image& i, const Json& v) { i.SetFillAmount(v.get<float>()); })
      .Field("fillClockwise", [](Image& i, const Json& v) { i.SetFillClockwise(v.get<bool>()); })
      .Field("fillOrigin", [](Image& i, const Json& v) { i.SetFillOrigin(v.get<int>()); })
      .Field("preserveAspect", [](Image& i, const Json& v) { i.SetPreserveAspect(v.get<bool>()); });

  auto raw = registry.Register<RawImage>("RawImage");
  GraphicFields(raw);
  raw.Field("uvRect", [](RawImage& r, const Json& v) { r.SetUvRect(ToRect(v)); });

  auto text = registry.Register<Text>("Text");
  GraphicFields(text);
  text.Field("text", [](Text& t, const Json& v) { t.SetText(v.get<std::string>()); })
      .Field("fontSize", [](Text& t, const Json& v) { t.SetFontSize(v.get<int>()); })
      .Field("fontStyle", [](Text& t, const Json& v) { t.SetFontStyle(ToEnum<FontStyle>(v)); })
      .Field("alignment", [](Text& t, const Json& v) { t.SetAlignment(ToEnum<TextAnchor>(v)); })
      .Field("font", [](Text& t, const Json& v) { t.SetFont(v.get<std::string>()); })
      .Field("lineSpacing", [](Text& t, const Json& v) { t.SetLineSpacing(v.get<float>()); });

  registry.Register<Button>("Button").Field(
      "interactable", [](Button& b, const Json& v) { b.SetInteractable(v.get<bool>()); });

  // isOn uses the setter without notification, so applying data does not run change listeners as a
  // user's click would.
  registry.Register<Toggle>("Toggle")
      .Field("interactable", [](Toggle& t, const Json& v) { t.SetInteractable(v.get<bool>()); })
      .Field("isOn", [](Toggle& t, const Json& v) { t.SetIsOnWithoutNotify(v.get<bool>()); });

  // This setter does more than store the flag: it runs EnsureValidState, so with false and toggles
  // already registered but none on, it turns the first one on and invokes its change event.
  registry.Register<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", [](ToggleGroup& g, const Json& v) {
    g.SetAllowSwitchOff(v.get<bool>());
  });

  // The text is set without notification, as with a toggle's isOn, so loading a value is not taken
  // for an edit.
  registry.Register<InputField>("InputField")
      .Field("interactable", [](InputField& f, const Json& v) { f.SetInteractable(v.get<bool>()); })
      .Field("text", [](InputField& f, const Json& v) { f.SetTextWithoutNotify(v.get<std::string>()); })
      .Field("characterLimit", [](InputField& f, const Json& v) { f.SetCharacterLimit(v.get<int>()); })
      .Field("contentType",
             [](InputField& f, const Json& v) { f.SetContentType(ToEnum<InputField::ContentType>(v)); })
      .Field("readOnly", [](InputField& f, const Json& v) { f.SetReadOnly(v.get<bool>()); });

  registry.Register<ScrollRect>("ScrollRect")
      .Field("horizontal", [](ScrollRect& s, const Json& v) { s.SetHorizontal(v.get<bool>()); })
      .Field("vertical", [](ScrollRect& s, const Json& v) { s.SetVertical(v.get<bool>()); })
      .Field("movementType",
             [](ScrollRect& s, const Json& v) { s.SetMovementType(ToEnum<ScrollRect::MovementType>(v)); });

  registry.Register<EventSystem>("EventSystem")
      .Field("pixelDragThreshold",
             [](EventSystem& e, const Json& v) { e.SetPixelDragThreshold(v.get<int>()); });
}

}  // namespace platform::ui
