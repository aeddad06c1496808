/*
 * Steps a UI image through a list of sprites at a fixed rate. Content fills the settings, Init
 * checks them and sets configured_, and Update then advances frameIndex and draws through
 * ShowFrame. Until Init has accepted the settings, Update and ShowFrame do nothing. Init also
 * fixes the frame count, so it has to run again if SpriteArray changes.
 */
#include "world/FrameAnim.h"

#include <stdexcept>
#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/render/SpriteAtlas.h"
#include "world/ResourceManager.h"

namespace {

using Json = platform::engine::ComponentRegistry::Json;

std::vector<std::shared_ptr<platform::render::Sprite>> Frames(const Json& value) {
  // The keys are checked first because reading a missing key from a const JSON object with [] is
  // undefined.
  if (!value.is_object() || !value.contains("atlas") || !value.contains("sprites") ||
      !value["sprites"].is_array())
    throw std::invalid_argument("expected {\"atlas\": ..., \"sprites\": [names]}");
  std::shared_ptr<platform::render::SpriteAtlas> atlas;
  const Json& source = value["atlas"];
  if (source.is_string()) {
    atlas = ResourceManager::AtlasResource(source.get<std::string>());
  } else if (auto name = platform::io::ContentBundle::ReferenceName(source)) {
    // A reference names an atlas inside the bundle being built, so it needs a current bundle; a
    // plain string goes to ResourceManager instead.
    platform::io::ContentBundle* bundle = platform::io::ContentBundle::Current();
    if (!bundle) throw std::invalid_argument("atlas references resolve only while a bundle builds");
    atlas = bundle->LoadAsset<platform::render::SpriteAtlas>(*name);
    if (!atlas) throw std::invalid_argument("bundle " + bundle->name() + " has no atlas \"" + *name + "\"");
  } else {
    throw std::invalid_argument("\"atlas\" is a resource path or {\"asset\": \"<atlas>\"}");
  }
  std::vector<std::shared_ptr<platform::render::Sprite>> frames;
  for (const auto& item : value["sprites"]) {
    const std::string spriteName = item.get<std::string>();
    auto sprite = atlas->GetSprite(spriteName);
    // One unknown name rejects the whole list, so the animation never runs with a gap in its
    // frames.
    if (!sprite)
      throw std::invalid_argument("atlas " + atlas->name + " has no sprite \"" + spriteName + "\"");
    frames.push_back(std::move(sprite));
  }
  return frames;
}

}  // namespace

void FrameAnim::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("FrameAnim")) return;
  registry.Register<FrameAnim>("FrameAnim")
      .Field("animSpeed", &FrameAnim::animSpeed)
      .Field("SpriteArray", std::function<void(FrameAnim&, const Json&)>(
                                [](FrameAnim& f, const Json& v) { f.SpriteArray = Frames(v); }));
}

// Copies only the settings. The image pointer, frame position and configured_ start at their
// defaults, so a copy stays idle until its own Init.
FrameAnim::FrameAnim(const FrameAnim& other)
    : Component(other), animSpeed(other.animSpeed), SpriteArray(other.SpriteArray) {}

void FrameAnim::Init() {
  image = GetComponent<platform::ui::Image>();
  animLength = static_cast<int>(SpriteArray.size());
  // Guards both later uses: the division by animSpeed and the modulo by animLength.
  configured_ = animLength > 0 && animSpeed > 0.0f;
  if (configured_) {
    animTimeInterval = 1.0f / animSpeed;
  } else {
    VireLog::LogError(
        "FrameAnim on '" + name() + "': " + std::to_string(animLength) + " frames at " +
        std::to_string(animSpeed) +
        " frames a second refused (frames and speed must be above 0); the animation stays idle");
  }
  Hide();
}

void FrameAnim::ShowFrame() {
  if (!configured_ || !image) return;
  image->SetSprite(SpriteArray[static_cast<std::size_t>(frameIndex)]);
}

void FrameAnim::Show(bool reset) {
  // Rewinding comes before activation, so the first picture seen is frame 0. Without `reset` the
  // animation goes on from the frame where it stopped.
  if (reset) Reset();
  gameObject().SetActive(true);
}

void FrameAnim::Hide() {
  gameObject().SetActive(false);
}

void FrameAnim::Reset() {
  frameIndex = 0;
  if (configured_) animTimeInterval = 1.0f / animSpeed;
  animTimer = 0.0f;
  ShowFrame();
}

void FrameAnim::Update() {
  if (!configured_) return;
  animTimer += platform::engine::Engine::Current().clock().deltaTime();
  if (animTimer > animTimeInterval) {
    // Subtracting keeps the remainder, so the rate does not drift: at 10 frames a second a timer
    // of 0.12 leaves 0.02. At most one frame is stepped per Update; a longer delay is worked off
    // over the following calls.
    animTimer -= animTimeInterval;
    // Wraps to the start: with 4 frames, index 3 is followed by 0.
    frameIndex = (frameIndex + 1) % animLength;
    ShowFrame();
  }
}
