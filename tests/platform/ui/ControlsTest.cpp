// Input fields and toggles: change events, typing, limits and toggle groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UITestScene.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UITestDriver.h"

namespace {

using namespace uitest;
using ::testing::ElementsAre;
using ui::UITestDriver;

// Drives input fields and toggles both through code and through simulated typing, clicks and taps,
// and checks their values and the events they report. The fixture builds each control with
// listeners that append to shared vectors, so a test can compare the exact sequence of events and
// not just the final state. Those vectors grow through a whole test, which is why later
// expectations repeat the earlier entries or look only at the size or the last entry.
class ControlsTest : public ::testing::Test, public UITestScene {
 protected:
  // The label is a child of the field and shows its text. Both listeners capture the fixture, and
  // every field made in one test reports into the same two vectors without its name.
  ui::InputField& MakeField(const std::string& name) {
    auto o = Box(name, {540, 1500}, {600, 100});
    auto& field = o->AddComponent<ui::InputField>();
    auto label = Box("Text", {540, 1500}, {600, 100}, o.get());
    field.SetTextComponent(&label->AddComponent<ui::Text>());
    field.onValueChanged().AddListener([this](const std::string& v) { changes.push_back(v); });
    field.onEndEdit().AddListener([this](const std::string& v) { endEdits.push_back(v); });
    return field;
  }

  // The listener is added last, so neither the start value nor joining the group can leave an
  // entry in toggles. It captures the name by value because it runs long after this call returns.
  // Entries read as name plus sign, such as "A-" for A turning off.
  ui::Toggle& MakeToggle(const std::string& name, Vector2 centre, ui::ToggleGroup* group, bool on = false) {
    auto o = Box(name, centre, {100, 100});
    auto& toggle = o->AddComponent<ui::Toggle>();
    auto check = Box("Check", centre, {50, 50}, o.get());
    toggle.SetGraphic(check->GetComponent<ui::Image>());
    toggle.SetIsOnWithoutNotify(on);
    toggle.SetGroup(group);
    toggle.onValueChanged().AddListener([this, name](bool v) { toggles.push_back(name + (v ? "+" : "-")); });
    return toggle;
  }

  std::vector<std::string> changes, endEdits, toggles;
};

TEST_F(ControlsTest, InputFieldReportsEveryChangeTypedOrSetInCode) {
  ui::InputField& field = MakeField("nav");
  field.SetText("5");
  field.SetText("5");
  field.SetTextWithoutNotify("6");
  EXPECT_THAT(changes, ElementsAre("5"))
      << "a programmatic change must fire once; equal or silent sets must not";
  EXPECT_EQ(field.textComponent()->text(), "6") << "the label must show the value";

  // The field holds "6" from the silent set, so typing appends to it: "61", then "612". The driver
  // also ends the edit, which gives the single endEdits entry.
  ASSERT_TRUE(UITestDriver::TypeInto("Canvas/nav", "12"));
  EXPECT_THAT(changes, ElementsAre("5", "61", "612")) << "typing must fire one change per character";
  EXPECT_THAT(endEdits, ElementsAre("612")) << "the end of the edit must report the final value once";

  // The last argument asks to replace the text, and the clearing is itself a change, so an empty
  // string is reported before the first character.
  ASSERT_TRUE(UITestDriver::TypeInto(field, "3.5", true));
  EXPECT_THAT(changes, ElementsAre("5", "61", "612", "", "3", "3.", "3.5")) << "replacing must clear first";
  EXPECT_EQ(field.text(), "3.5");
}

TEST_F(ControlsTest, InputFieldFiltersTypingAndRefusesWhenUnusable) {
  ui::InputField& field = MakeField("count");
  field.SetContentType(ui::InputField::ContentType::IntegerNumber);
  field.SetCharacterLimit(4);
  // The minus sign counts toward the limit: '-', '1', '2' and '3' fill the four places, 'a' and
  // '.' are dropped, and '4' and '5' no longer fit.
  ASSERT_TRUE(UITestDriver::TypeInto(field, "-1a2.345"));
  EXPECT_EQ(field.text(), "-123") << "an integer field must drop letters and points and stop at the limit";
  field.SetText("987654");
  EXPECT_EQ(field.text(), "9876") << "text set in code must be cut to the limit";
  EXPECT_EQ(field.TypeText("1"), 0) << "typing without focus must be ignored";

  // Each obstacle is lifted before the next is set, so every refusal has one cause. The text check
  // after the last one shows that none of the attempts got through.
  field.SetInteractable(false);
  EXPECT_FALSE(UITestDriver::TypeInto(field, "1")) << "a non-interactable field must refuse typing";
  field.SetInteractable(true);
  field.gameObject().SetActive(false);
  EXPECT_FALSE(UITestDriver::TypeInto("Canvas/count", "1")) << "an inactive field must refuse typing";
  field.gameObject().SetActive(true);
  field.SetReadOnly(true);
  EXPECT_FALSE(UITestDriver::TypeInto(field, "1")) << "a read-only field must refuse typing";
  EXPECT_EQ(field.text(), "9876");

  // A tap focuses the field, and deactivating its object ends the edit.
  field.SetReadOnly(false);
  engine.RunFrame();
  Tap({540, 1500});
  EXPECT_TRUE(field.isFocused()) << "a tap on the field must focus it";
  // The text is still "9876", four of four characters. Backspace makes it "987", which is the
  // value the ended edit must report. back() is used because the earlier typing already left an
  // entry.
  EXPECT_EQ(field.TypeText("5"), 0) << "a full field must take no more characters";
  EXPECT_TRUE(field.Backspace());
  field.gameObject().SetActive(false);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(endEdits.back(), "987") << "deactivating a focused field must end its edit";
}

TEST_F(ControlsTest, ToggleGroupKeepsExactlyOneOn) {
  // The group sits beside the toggles, not above them; they belong to it through SetGroup() alone.
  auto groupObject = ui::UIObject::Create("ToggleGroup", &canvas->transform());
  auto& group = groupObject->AddComponent<ui::ToggleGroup>();
  ui::Toggle& a = MakeToggle("A", {200, 500}, &group);
  ui::Toggle& b = MakeToggle("B", {500, 500}, &group);
  ui::Toggle& c = MakeToggle("C", {800, 500}, &group);
  engine.RunFrame();
  EXPECT_TRUE(a.isOn()) << "a group without switch-off must turn its first toggle on";
  EXPECT_FALSE(b.isOn());
  EXPECT_TRUE(a.graphic()->gameObject().activeSelf()) << "the check mark must show while on";
  EXPECT_FALSE(b.graphic()->gameObject().activeSelf());

  Tap({500, 500});
  EXPECT_TRUE(b.isOn());
  EXPECT_FALSE(a.isOn()) << "turning one toggle on must turn the others off";
  // The order is part of the check: the toggle that loses its place reports before the one that
  // was tapped.
  EXPECT_THAT(toggles, ElementsAre("A-", "B+")) << "both changes must be reported";
  EXPECT_FALSE(a.graphic()->gameObject().activeSelf());

  Tap({500, 500});
  EXPECT_TRUE(b.isOn()) << "the last toggle on must stay on when switching off is not allowed";
  b.SetIsOn(false);
  EXPECT_TRUE(b.isOn());
  EXPECT_EQ(toggles.size(), 2u) << "a refused change must not be reported";

  c.SetIsOn(true);
  EXPECT_EQ(group.ActiveToggles(), std::vector<ui::Toggle*>{&c})
      << "code turning a toggle on obeys the group";

  group.SetAllowSwitchOff(true);
  // C is on at this point, so the click flips it off, which the group refused for B above.
  ASSERT_TRUE(UITestDriver::Click("Canvas/C"));
  EXPECT_FALSE(group.AnyTogglesOn()) << "with switch-off allowed the last toggle may turn off";

  c.gameObject().SetActive(false);
  ASSERT_TRUE(UITestDriver::Click("Canvas/A"));
  // C now holds "on" while its object is inactive, so two toggles are on without a conflict.
  // Activating C brings it back into the group, and A has to give way at once, with no frame in
  // between.
  c.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(a.isOn()) << "a toggle on an inactive object is out of the group";
  c.gameObject().SetActive(true);
  EXPECT_TRUE(c.isOn());
  EXPECT_FALSE(a.isOn()) << "a toggle coming back on must take over from the group's choice";
}

TEST_F(ControlsTest, ToggleWithoutGroupFlipsOnEveryClick) {
  ui::Toggle& t = MakeToggle("Solo", {540, 500}, nullptr);
  engine.RunFrame();
  Tap({540, 500});
  Tap({540, 500});
  EXPECT_THAT(toggles, ElementsAre("Solo+", "Solo-"));
  // Both routes are tried, the driver's click and a tap. Two entries in toggles, from the first
  // two taps, mean that neither got through.
  t.SetInteractable(false);
  EXPECT_FALSE(UITestDriver::Click("Canvas/Solo")) << "a non-interactable toggle must refuse the test click";
  Tap({540, 500});
  EXPECT_EQ(toggles.size(), 2u) << "a non-interactable toggle must ignore taps";
}

}  // namespace
