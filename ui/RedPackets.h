// The prize panel of the red-envelope campaign: the prize won in a draw, with a back button that closes it
// and tells the campaign.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "ui/LotteryResult.h"

namespace platform::ui {
class Image;
class Text;
}  // namespace platform::ui
class RedPackageInterface;

class RedPackets : public platform::engine::Component {
 public:
  static constexpr const char* kTitlePrefix = "Palvero送您";
  static constexpr const char* kBackButtonPath = "BackBtn";

  // Shows the panel with the title kTitlePrefix + the prize name and the prize's description.
  void Show(const LotteryResult& result);
  // The back button: logs, hides the panel, then the campaign's close step.
  void OnBackClick();
  void Hide();

  // Set in the scene (paths below the panel; the campaign component by its object's name).
  platform::engine::Handle<platform::ui::Image> imgIcon;
  platform::engine::Handle<platform::ui::Text> textTitle;
  platform::engine::Handle<platform::ui::Text> textDesc;
  platform::engine::Handle<RedPackageInterface> modelRain;
  std::string imgIconPath = "Icon";
  std::string textTitlePath = "Title";
  std::string textDescPath = "Desc";
  std::string modelRainName;

  void Awake() override;

 private:
  void Bind();
  bool bound_ = false;
};
