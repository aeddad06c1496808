/*
 * Fills the prize panel and links it to the campaign: whichever of Awake and Show comes first
 * resolves the references through Bind, and a back click hides the panel before the campaign hears
 * of it.
 */
#include "ui/RedPackets.h"

#include "foundation/VireLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/RedPackageInterface.h"
#include "ui/UITemplates.h"

using platform::engine::Handle;

void RedPackets::Awake() {
  Bind();
}

void RedPackets::Bind() {
  // Only the first call binds. A second pass would add another back listener, and one click would
  // then run the campaign's close step twice.
  if (bound_) return;
  bound_ = true;
  if (!imgIcon)
    if (auto* image = UITemplates::Find<platform::ui::Image>(transform(), imgIconPath))
      imgIcon = Handle<platform::ui::Image>(image);
  if (!textTitle)
    if (auto* text = UITemplates::Find<platform::ui::Text>(transform(), textTitlePath))
      textTitle = Handle<platform::ui::Text>(text);
  if (!textDesc)
    if (auto* text = UITemplates::Find<platform::ui::Text>(transform(), textDescPath))
      textDesc = Handle<platform::ui::Text>(text);
  if (!modelRain) {
    // The campaign holding the panel, or the one the scene names.
    RedPackageInterface* campaign = GetComponentInParent<RedPackageInterface>(true);
    if (!campaign && !modelRainName.empty())
      if (auto object = platform::engine::SceneObject::Find(modelRainName))
        campaign = object->GetComponent<RedPackageInterface>();
    if (campaign) modelRain = Handle<RedPackageInterface>(campaign);
  }
  if (auto* back = UITemplates::Find<platform::ui::Button>(transform(), kBackButtonPath)) {
    // The listener holds a handle instead of the bare pointer, so a click that arrives after the
    // panel is destroyed does nothing.
    Handle<RedPackets> self(this);
    back->onClick().AddListener([self] {
      if (RedPackets* panel = self.get()) panel->OnBackClick();
    });
  }
}

void RedPackets::Show(const LotteryResult& result) {
  // Show can be called before Awake has run, and without this the texts below could still be
  // unresolved and silently skipped.
  Bind();
  if (auto* title = textTitle.get()) title->SetText(std::string(kTitlePrefix) + result.ticketText);
  if (auto* desc = textDesc.get()) desc->SetText(result.ticketDescription);
  gameObject().SetActive(true);
}

void RedPackets::OnBackClick() {
  VireLog::Log("hongbaoyu On red package Back Click");
  Hide();
  if (RedPackageInterface* campaign = modelRain.get()) campaign->OnRedPackageClosed();
}

void RedPackets::Hide() {
  gameObject().SetActive(false);
}
