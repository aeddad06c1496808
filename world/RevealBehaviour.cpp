/*
 * Runs a timed reveal followed by growth per frame. Start resolves the references and starts the
 * routine, which after the wait calls Reveal to set materials, visibility, particles and panel in
 * one go. Update holds off until the panel is active, then scales it towards allUi_end and
 * switches the component off. Both halves share state_, and steps_, set at construction, picks the
 * branches in each.
 */
#include "world/RevealBehaviour.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "ui/UILobby.h"
#include "world/PanoramaControl.h"
#include "world/VideoPlayController.h"

using platform::engine::SceneObject;
using platform::engine::Transform;

const char* RevealBehaviour::ToString(RevealState state) {
  switch (state) {
    case RevealState::Waiting:
      return "waiting";
    case RevealState::Revealed:
      return "revealed";
    case RevealState::Growing:
      return "growing";
    case RevealState::Done:
      return "done";
  }
  return "?";
}

// A value that is not a reference, a call with no bundle being built and an unknown name each
// throw std::invalid_argument, so the caller never receives a null material.
std::shared_ptr<platform::render::Material> RevealBehaviour::BundleMaterial(
    const platform::engine::ComponentRegistry::Json& value) {
  platform::io::ContentBundle* bundle = platform::io::ContentBundle::Current();
  if (!bundle) throw std::invalid_argument("material references resolve only while a bundle builds");
  auto name = platform::io::ContentBundle::ReferenceName(value);
  if (!name) throw std::invalid_argument("expected a reference {\"asset\": \"<material>\"}");
  auto material = bundle->LoadAsset<platform::render::Material>(*name);
  if (!material)
    throw std::invalid_argument("bundle " + bundle->name() + " has no material \"" + *name + "\"");
  return material;
}

// Runs in Start and again in Reveal, so the references are also resolved after the wait, just
// before the steps use them.
void RevealBehaviour::ResolveRefs() {
  for (ContentRef* ref : {&defult, &defultobj, &m_realobj, &plane, &paiticle, &allUi, &allUi_end})
    ref->Resolve(*this);
}

void RevealBehaviour::Start() {
  ResolveRefs();
  state_ = RevealState::Waiting;
  StartRoutine(Delete3());
}

platform::engine::Routine RevealBehaviour::Delete3() {
  co_await platform::engine::WaitForSeconds{steps_.waitSeconds};
  Reveal();
}

void RevealBehaviour::GiveOcclusionMaterial(SceneObject* object) {
  if (!object) return;
  if (auto* renderer = object->GetComponent<platform::render::Renderer>()) renderer->SetMaterial(oclusionMat);
}

void RevealBehaviour::Reveal() {
  ResolveRefs();
  Transform& self = transform();
  // Content with fewer children than the member expects still reveals: a missing child is skipped, not a
  // reason to stop before the particles and the panel.
  auto hideChild1 = [&self] {
    if (Transform* child = self.GetChild(1)) child->gameObject().SetActive(false);
  };
  // The plane is hidden before the material swap; both Child1 cases only break here and do their
  // work after it.
  switch (steps_.hide) {
    case Hide::Plane:
      if (plane) plane->SetActive(false);
      break;
    case Hide::Child1:
    case Hide::Child1ThenDefultobj:
      break;
  }
  switch (steps_.swap) {
    case Swap::Defult:
      GiveOcclusionMaterial(defult.get());
      break;
    case Swap::Child0:
      if (Transform* child = self.GetChild(0)) GiveOcclusionMaterial(&child->gameObject());
      break;
    case Swap::None:
      break;
  }
  if (steps_.hide == Hide::Child1) hideChild1();
  if (steps_.hide == Hide::Child1ThenDefultobj) {
    hideChild1();
    if (m_realobj) m_realobj->SetActive(true);
    if (defultobj) defultobj->SetActive(false);
  }
  if (steps_.particles) {
    if (auto* particles = paiticle.Get<platform::render::ParticleSystem>()) particles->Play();
  }
  if (allUi) allUi->SetActive(true);
  // Only Waiting moves on, so a state that Update has already set to Done is not put back.
  if (state_ == RevealState::Waiting) state_ = RevealState::Revealed;
}

void RevealBehaviour::Update() {
  if (!steps_.growth || state_ == RevealState::Done) return;
  // An inactive panel holds the growth back; Reveal activates it, which is what lets the scaling
  // begin.
  if (!allUi_end || !allUi || !allUi->activeSelf()) return;
  if (state_ == RevealState::Revealed) state_ = RevealState::Growing;
  Transform& panel = allUi->transform();
  // Each frame covers a share of the remaining distance: at 0.02 s the factor is 0.16, so a scale
  // growing from 0 to 1 goes to 0.16, then about 0.294, and passes 0.9 on the 14th frame. The cap
  // holds the factor at 1 for frames longer than 0.125 s.
  const float factor = std::min(platform::engine::Engine::Current().clock().deltaTime() * 8.0f, 1.0f);
  panel.SetLocalScale(
      platform::engine::Vector3::Lerp(panel.localScale(), allUi_end->transform().localScale(), factor));
  if (panel.localScale().x > 0.9f) {
    state_ = RevealState::Done;
    SetEnabled(false);
  }
}

// Only the "zhonghedian" branch uses handle. When the screen, viewer or player a branch needs does
// not exist, the click does nothing.
void RevealBehaviour::OpenPalaceMedia(const std::string& args, platform::engine::SceneObject* handle) {
  if (args == "taihedian") {
    if (UILobby::Instance()) {
      if (PanoramaControl* viewer = PanoramaControl::Instance()) viewer->showPanorama(true, "beta");
    }
  } else if (args == "zhonghedian") {
    if (VideoPlayController* player = VideoPlayController::Instance()) player->play2dVideo(args, handle);
  } else if (args == "baohedian") {
    if (UILobby* lobby = UILobby::Instance()) lobby->ShowNoNavInfo("baohedian", true);
  }
}
