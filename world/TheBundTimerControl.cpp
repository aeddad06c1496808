#include "world/TheBundTimerControl.h"

#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WallClock.h"
#include "platform/render/MeshRenderer.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

void TheBundTimerControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("TheBundTimerControl")) return;
  registry.Register<TheBundTimerControl>("TheBundTimerControl")
      .Field("hour", &TheBundTimerControl::hour)
      .Field("min", &TheBundTimerControl::min)
      .Field("second", &TheBundTimerControl::second)
      .Field("FadeTimeInSec", &TheBundTimerControl::FadeTimeInSec)
      .Field("debug", &TheBundTimerControl::debug);
}

float TheBundTimerControl::FadeOutAlpha(int second, int fadeSeconds) {
  // In floating point: whole-number division would give 0 for every second of the fade.
  return static_cast<float>(60 - second) / static_cast<float>(fadeSeconds);
}

float TheBundTimerControl::FadeInAlpha(int second, int fadeSeconds) {
  return second < fadeSeconds ? static_cast<float>(second) / static_cast<float>(fadeSeconds) : 1.0f;
}

void TheBundTimerControl::Start() {
  children.clear();
  for (platform::engine::Transform* child : transform().children())
    children.emplace_back(&child->gameObject());
  faded_.assign(children.size(), false);
  configured_ = FadeTimeInSec > 0;
  if (!configured_)
    VireLog::LogError("TheBundTimerControl on '" + name() + "': FadeTimeInSec " +
                      std::to_string(FadeTimeInSec) + " refused (must be above 0); the clock stays idle");
}

void TheBundTimerControl::Advance() {
  if (debug) {
    if (++second >= 60) {
      second = 0;
      ++min;
    }
    if (min >= 60) {
      min = 0;
      ++hour;
    }
    if (hour >= 24) hour %= 24;
  } else {
    const platform::engine::LocalDateTime now = platform::engine::WallClock::Current()->Now();
    hour = now.hour;
    min = now.minute;
    second = now.second;
  }
  if (hour == 0) hour = 24;
}

void TheBundTimerControl::LookUpParts() {
  target_child_shi = {};
  reflection = {};
  if (!current) return;
  target_child_shi = SceneObject::Find(current->name() + "/SM_Zi_Shi");
  reflection = SceneObject::Find(current->name() + "/Reflection");
}

void TheBundTimerControl::SetAlpha(float alpha) {
  lastAlpha_ = alpha;
  if (fadeIndex_ >= 0 && fadeIndex_ < static_cast<int>(faded_.size()))
    faded_[static_cast<std::size_t>(fadeIndex_)] = alpha < 1.0f;
  for (const Handle<SceneObject>& part : {fadePeriod_, target_child_shi, reflection}) {
    if (!part) continue;
    for (auto* renderer : part->GetComponentsInChildren<platform::render::MeshRenderer>(true))
      for (const auto& material : renderer->materials()) {
        if (!material) continue;
        platform::engine::Color c = material->color();
        c.a = alpha;
        material->SetColor(c);
      }
  }
}

void TheBundTimerControl::BeginFade() {
  fadeIndex_ = currentIndex_;
  fadePeriod_ = current;
  LookUpParts();
}

void TheBundTimerControl::Update() {
  if (!configured_) return;
  Advance();
  const int index = (hour - 1) / 2;
  const bool have = index >= 0 && index < static_cast<int>(children.size());
  if (!have && !warnedMissingPeriod_) {
    warnedMissingPeriod_ = true;
    VireLog::LogError("TheBundTimerControl on '" + name() + "': " + std::to_string(children.size()) +
                      " children for " + std::to_string(kPeriods) + " periods; period " +
                      std::to_string(index) + " shows nothing");
  }
  current = have ? children[static_cast<std::size_t>(index)] : Handle<SceneObject>();
  currentIndex_ = have && current ? index : -1;
  for (const auto& child : children) {
    if (!child) continue;
    const bool show = child == current;
    if (child->activeSelf() != show) child->SetActive(show);
  }

  // A fade belongs to the period and the minute it started in. The content may be off (tracking lost, the
  // world left, a panorama open) over the frames that would end it; one still running when the clock comes
  // back in another minute or period ends there, or it would go on fading the period now shown and leave it
  // faded until its next fade-in.
  const bool samePeriod = fadeIndex_ == currentIndex_;
  if (Fadeout && (min != 59 || !samePeriod)) Fadeout = false;
  if (Fadein && (min != 0 || !samePeriod)) Fadein = false;

  if (!Fadeout && hour % 2 == 0 && min == 59 && second > 60 - FadeTimeInSec) {
    BeginFade();
    Fadeout = true;
  } else if (!Fadein && hour % 2 == 1 && min == 0) {
    BeginFade();
    Fadein = true;
  }
  bool faded = false;
  if (Fadeout) {
    SetAlpha(FadeOutAlpha(second, FadeTimeInSec));
    faded = true;
    if (second == 59) Fadeout = false;
  }
  if (Fadein) {
    SetAlpha(FadeInAlpha(second, FadeTimeInSec));
    faded = true;
    if (second >= FadeTimeInSec) Fadein = false;
  }
  // A period shown outside its fades that an earlier fade left faded (its fade-in missed while the content
  // was off) is shown whole, as its fade-in would have left it.
  if (!faded && currentIndex_ >= 0 && faded_[static_cast<std::size_t>(currentIndex_)]) {
    BeginFade();
    SetAlpha(1.0f);
  }
}
