/*
 * Keeps one photo-guide object, created on demand, whose own transform marks the spot the photos
 * are taken from. Show lays the child targets out again and empties the result slots before the
 * object becomes active. Each update then copies the AR camera's pose to the virtual-world camera,
 * moves the guide along while slot 0 is empty, drops results that lack a predecessor and measures
 * the distance from the spot. Both cameras are looked up once, in Init, so the session must have
 * them by the first Instance call.
 */
#include "ui/PhotoTarget.h"

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture2D.h"
#include "session/VireSessionManager.h"
#include "ui/UIMessageBox.h"
#include "ui/UITemplates.h"

using platform::engine::Handle;
using platform::engine::Quaternion;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::Vector3;

void PhotoTarget::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("PhotoTarget")) registry.Register<PhotoTarget>("PhotoTarget");
}

PhotoTarget* PhotoTarget::Instance() {
  if (PhotoTarget* target = instance.get()) return target;
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  if (!object) object = SceneObject::Create("PhotoTarget");
  object->SetName("PhotoTarget");
  PhotoTarget* target = object->GetComponent<PhotoTarget>();
  if (!target) target = &object->AddComponent<PhotoTarget>();
  // Published before Init runs, so a call of Instance made during Init gets this object instead of
  // building a second one.
  instance = Handle<PhotoTarget>(target);
  target->Init();
  return target;
}

void PhotoTarget::Init() {
  auto cameraOf = [](SceneObject* object) {
    auto* camera = object ? object->GetComponent<platform::render::Camera>() : nullptr;
    return camera ? Handle<platform::render::Camera>(camera) : Handle<platform::render::Camera>();
  };
  m_ARCamera = cameraOf(VireSessionManager::m_ARCamera());
  m_VireCamera = cameraOf(VireSessionManager::m_VireCamera());
  if (auto* camera = m_VireCamera.get())
    cameraMatrix = camera->projectionMatrix();
  else
    VireLog::LogError("PhotoTarget Init: no virtual-world camera");
  Hide();
}

void PhotoTarget::Show() {
  ResetTargets();
  ClearImages();
  gameObject().SetActive(true);
}

void PhotoTarget::Hide() {
  gameObject().SetActive(false);
}

void PhotoTarget::ResetTargets() {
  m_Targets.clear();
  for (int i = 0; i < transform().childCount(); ++i) {
    Transform* child = transform().GetChild(i);
    m_Targets.emplace_back(&child->gameObject());
    child->SetLocalPosition({0.0f, 0.0f, kTargetDistance});
    child->SetLocalRotation(Quaternion::identity());
    // With the initial 35 degrees the first three children end up at 0, 35 and 70 degrees about
    // the object's up axis, still 3 m away and facing the centre.
    RotateAround(*child, transform().position(), transform().up(), static_cast<float>(i * PHOTO_ANGLE));
  }
}

void PhotoTarget::RotateAround(Transform& object, const Vector3& centre, const Vector3& axis, float angle) {
  const Vector3 offset = object.position() - centre;
  object.SetPosition(centre + Quaternion::AngleAxis(angle, axis) * offset);
  object.LookAt(centre);
}

void PhotoTarget::ClearImages() {
  for (auto& slot : m_TargetResults) {
    if (!slot) continue;
    slot->m_Image.texture.reset();  // the photo's texture goes with its slot
    slot.reset();
  }
  // The camera's present place becomes the new spot, which brings the distance Update measures
  // back to zero.
  if (auto* camera = m_VireCamera.get()) {
    const Transform& eye = camera->transform();
    transform().SetPosition(eye.position());
    transform().SetForward(eye.forward());
    transform().SetEulerAngles(eye.eulerAngles());
  }
}

void PhotoTarget::SetPosition(float x, float y, float z) {
  transform().SetPosition({x, y, z});
}

void PhotoTarget::SetRotation(float x, float y, float z) {
  transform().SetEulerAngles({x, y, z});
}

PhotoTarget::Results& PhotoTarget::TakeShoot(int index) {
  (void)index;
  return m_TargetResults;
}

// Needs a live virtual-world camera; Update checks for one before calling.
void PhotoTarget::FollowCamera() {
  const Transform& eye = m_VireCamera->transform();
  transform().SetPosition(eye.position());
  transform().SetRotation(eye.rotation());
  transform().SetForward(eye.forward());
}

void PhotoTarget::Update() {
  platform::render::Camera* vire = m_VireCamera.get();
  if (!vire) return;
  if (platform::render::Camera* ar = m_ARCamera.get()) {
    vire->transform().SetPositionAndRotation(ar->transform().position(), ar->transform().rotation());
    vire->SetProjectionMatrix(cameraMatrix);
  }
  // The camera has its new pose by now, so the guide does not lag a frame behind, and the distance
  // checked below is zero while slot 0 is empty.
  if (!m_TargetResults[0]) FollowCamera();
  // Slots count in order: with 0 and 2 filled and 1 empty, 2 is dropped.
  if (!m_TargetResults[0]) {
    m_TargetResults[1].reset();
    m_TargetResults[2].reset();
  } else if (!m_TargetResults[1]) {
    m_TargetResults[2].reset();
  }
  if (Vector3::Distance(transform().position(), vire->transform().position()) > kMaxShiftMetres) {
    ClearImages();
    if (UIMessageBox* box = UIMessageBox::Instance()) box->ShowNotice(kRetakeNotice, kNoticeSeconds);
  }
}

void PhotoTarget::OnDestroy() {
  if (instance.get() == this) instance = {};
}
