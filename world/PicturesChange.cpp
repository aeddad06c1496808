/*
 * A repeating call made by name starts a coroutine that activates children 0 to 2 one by one.
 */
#include "world/PicturesChange.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

void PicturesChange::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("PicturesChange")) registry.Register<PicturesChange>("PicturesChange");
}

void PicturesChange::Awake() {
  RegisterMethod("Init", &PicturesChange::Init);
}

void PicturesChange::Start() {
  InvokeRepeating("Init", 0.0f, kRepeatSeconds);
}

void PicturesChange::Init() {
  // While the object is inactive in the hierarchy, a repeat starts nothing.
  if (gameObject().activeInHierarchy()) StartRoutine(ShowPictures());
}

platform::engine::Routine PicturesChange::ShowPictures() {
  for (int i = 0; i < 3; ++i) {
    // The wait comes first, so the children appear 2, 4 and 6 s into a run.
    co_await platform::engine::WaitForSeconds{kStepSeconds};
    if (platform::engine::Transform* child = transform().GetChild(i)) child->gameObject().SetActive(true);
  }
}
