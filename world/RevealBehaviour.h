// The reveal shared by the per-site behaviours whose placeholder dissolves into the real object: a few
// seconds after the content starts, the placeholder's renderer takes the occlusion material (so the real
// building shows through), the placeholder's stand-in child is hidden, the particles play and the
// information panel opens, and for the growing members the panel then scales up to its final size. Each
// site's class chooses its wait, which renderer is swapped, what is hidden and shown, and whether the panel
// grows; the fields are given with the content (object references by path, the material as a bundle asset).
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Routine.h"
#include "platform/render/Material.h"
#include "world/ContentRef.h"

class RevealBehaviour : public platform::engine::Component {
 public:
  // Waiting from start until the wait ends; Revealed once the steps ran (the members that do not grow stay
  // there); Growing while the panel scales up; Done once it passed 0.9 (the component is then off).
  enum class RevealState { Waiting, Revealed, Growing, Done };

  ContentRef defult;     // the placeholder shown first (its renderer takes oclusionMat)
  ContentRef defultobj;  // the same for the member that names it so
  std::shared_ptr<platform::render::Material> oclusionMat;
  ContentRef m_realobj;  // shown at the reveal
  ContentRef plane;      // hidden at the reveal
  ContentRef paiticle;   // object of the particle system played at the reveal
  ContentRef allUi;      // the information panel shown at the reveal
  ContentRef allUi_end;  // its local scale is the panel's final scale

  RevealState revealState() const { return state_; }
  static const char* ToString(RevealState state);

  void Start() override;
  void Update() override;

  // The timed routine: waits, then runs the member's steps once.
  platform::engine::Routine Delete3();

 protected:
  // Which renderer takes the occlusion material at the reveal.
  enum class Swap { Defult, Child0, None };
  // What the reveal hides.
  enum class Hide { Child1, Plane, Child1ThenDefultobj };
  struct Steps {
    float waitSeconds = 5.0f;
    Swap swap = Swap::Defult;
    Hide hide = Hide::Child1;
    bool particles = true;
    bool growth = true;
  };

  explicit RevealBehaviour(Steps steps) : steps_(steps) {}
  RevealBehaviour(const RevealBehaviour&) = default;

  // The content fields shared by the members (each registers the ones its content gives).
  template <class C>
  static void MaterialField(platform::engine::ComponentRegistry::TypeBuilder<C>& type,
                            const std::string& name) {
    type.Field(name, std::function<void(C&, const platform::engine::ComponentRegistry::Json&)>(
                         [](C& c, const platform::engine::ComponentRegistry::Json& v) {
                           c.oclusionMat = BundleMaterial(v);
                         }));
  }
  // The detection clicks the palace members answer: "taihedian" opens the panorama "beta" (when the main
  // screen exists), "zhonghedian" plays the clicked content's full-screen video, "baohedian" opens the
  // information panel without navigation; anything else does nothing.
  static void OpenPalaceMedia(const std::string& args, platform::engine::SceneObject* handle);
  // The material a bundle reference {"asset": "<name>"} names while its bundle builds; throws otherwise.
  static std::shared_ptr<platform::render::Material> BundleMaterial(
      const platform::engine::ComponentRegistry::Json& value);

 private:
  void Reveal();
  void GiveOcclusionMaterial(platform::engine::SceneObject* object);
  void ResolveRefs();

  Steps steps_;
  RevealState state_ = RevealState::Waiting;
};
