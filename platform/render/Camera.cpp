#include "platform/render/Camera.h"

#include <algorithm>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/engine/ComponentList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/Graphics.h"
#include "platform/render/PanoramicSky.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderRegistry.h"

namespace platform::render {

using platform::engine::Engine;
using platform::engine::Vector4;

namespace {

Rgba ToRgba(const platform::engine::Color& c) {
  return {c.r, c.g, c.b, c.a};
}

// Screen size of the current engine (1080 x 1920 without one).
std::pair<int, int> ScreenSize() {
  if (Engine* engine = Engine::CurrentOrNull()) return {engine->screen().width(), engine->screen().height()};
  return {1080, 1920};
}

}  // namespace

int Camera::ListKind() {
  static const int kind = platform::engine::ComponentList::NewKind();
  return kind;
}

Camera::Camera(const Camera& other)
    : Component(other),
      fieldOfView(other.fieldOfView),
      nearClipPlane(other.nearClipPlane),
      farClipPlane(other.farClipPlane),
      orthographic(other.orthographic),
      orthographicSize(other.orthographicSize),
      cullingMask(other.cullingMask),
      depthTextureMode(other.depthTextureMode),
      clearFlags(other.clearFlags),
      backgroundColor(other.backgroundColor),
      depth(other.depth),
      rect(other.rect),
      allowHDR(other.allowHDR),
      targetTexture_(other.targetTexture_),
      customProjection_(other.customProjection_) {}

void Camera::Awake() {
  RenderSystem::EnsureAttached();
}

int Camera::pixelWidth() const {
  return static_cast<int>(pixelRect().width);
}
int Camera::pixelHeight() const {
  return static_cast<int>(pixelRect().height);
}

Camera::Rect Camera::pixelRect() const {
  int w, h;
  if (RenderTexture::Exists(targetTexture_)) {
    w = targetTexture_->width();
    h = targetTexture_->height();
  } else {
    std::tie(w, h) = ScreenSize();
  }
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Camera::Matrix4x4 Camera::projectionMatrix() const {
  if (customProjection_) return *customProjection_;
  if (orthographic) {
    const float a = aspect();
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Camera::Matrix4x4 Camera::cameraToWorldMatrix() const {
  // View space looks down -z: flip z of the camera's (unscaled) pose.
  return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()) *
         Matrix4x4::Scale({1.0f, 1.0f, -1.0f});
}

Camera::Matrix4x4 Camera::worldToCameraMatrix() const {
  return cameraToWorldMatrix().inverse();
}

Camera::Vector3 Camera::ViewportToView(const Vector3& v) const {
  // Points of the viewport position on the near and far planes, in view space; then the point whose depth in
  // front of the camera is v.z.
  const Matrix4x4 inv = projectionMatrix().inverse();
  const float x = 2.0f * v.x - 1.0f, y = 2.0f * v.y - 1.0f;
  const Vector3 nearPoint = inv.MultiplyPoint({x, y, -1.0f});
  const Vector3 farPoint = inv.MultiplyPoint({x, y, 1.0f});
  const float dz = farPoint.z - nearPoint.z;
  const float t = dz != 0.0f ? (-v.z - nearPoint.z) / dz : 0.0f;
  return nearPoint + (farPoint - nearPoint) * t;
}

Camera::Ray Camera::ViewportPointToRay(const Vector3& v) const {
  const Matrix4x4 inv = projectionMatrix().inverse();
  const Matrix4x4 toWorld = cameraToWorldMatrix();
  const float x = 2.0f * v.x - 1.0f, y = 2.0f * v.y - 1.0f;
  const Vector3 nearPoint = toWorld.MultiplyPoint3x4(inv.MultiplyPoint({x, y, -1.0f}));
  const Vector3 farPoint = toWorld.MultiplyPoint3x4(inv.MultiplyPoint({x, y, 1.0f}));
  return Ray(nearPoint, farPoint - nearPoint);
}

Camera::Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
  return ViewportPointToRay(ScreenToViewportPoint(screenPoint));
}

Camera::Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  return cameraToWorldMatrix().MultiplyPoint3x4(ViewportToView(v));
}

Camera::Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

Camera::Vector3 Camera::WorldToViewportPoint(const Vector3& worldPoint) const {
  const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(worldPoint);
  const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
  if (clip.w == 0.0f) return {0.5f, 0.5f, -view.z};
  return {(clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f, -view.z};
}

Camera::Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
  return ViewportToScreenPoint(WorldToViewportPoint(worldPoint));
}

Camera::Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
  const Rect r = pixelRect();
  return {r.width != 0.0f ? (p.x - r.x) / r.width : 0.0f, r.height != 0.0f ? (p.y - r.y) / r.height : 0.0f,
          p.z};
}

Camera::Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

namespace {

// Component types learned to have no image hook (their OnRenderImage is the engine's default), so that a
// camera whose object holds only such components draws straight into its final target.
// Process-wide: what is learned of a type holds for the process.
std::unordered_map<std::type_index, bool>& HookFreeTypes() {
  static std::unordered_map<std::type_index, bool> types;
  return types;
}

bool KnownHookFree(const platform::engine::Component& c) {
  const auto& types = HookFreeTypes();
  const auto it = types.find(std::type_index(typeid(c)));
  return it != types.end() && it->second;
}

// Moves the picture of `from` into `to` when both hold the same kind of picture (their buffers trade places,
// and `from` is left with what `to` held), else copies it: a pass that changes nothing copies nothing.
void HandOver(RenderTexture& from, RenderTexture& to) {
  PixelBuffer& a = from.pixels();
  PixelBuffer& b = to.pixels();
  if (a.width() == b.width() && a.height() == b.height() && a.format() == b.format()) {
    std::swap(a, b);
  } else {
    b.CopyFrom(a);
  }
}

}  // namespace

void Camera::SetSkyView() const {
  // The directions to the viewport's corners at unit depth; a sky pass interpolates each pixel's between
  // them.
  const Vector3 eye = transform().position();
  auto& globals = ShaderRegistry::Instance().globals();
  const auto corner = [&](const char* name, float u, float v) {
    const Vector3 d = ViewportToWorldPoint({u, v, 1.0f}) - eye;
    globals.SetVector(name, {d.x, d.y, d.z, 0.0f});
  };
  corner(PanoramicSky::kRayBottomLeft, 0.0f, 0.0f);
  corner(PanoramicSky::kRayBottomRight, 1.0f, 0.0f);
  corner(PanoramicSky::kRayTopLeft, 0.0f, 1.0f);
}

void Camera::Render() {
  Engine* engine = Engine::CurrentOrNull();
  const std::int64_t frame = engine ? engine->clock().frameCount() : 0;

  // Where the picture ends up: the target texture, else the screen buffer at the screen's size.
  RenderTexture* final = RenderTexture::Exists(targetTexture_) ? targetTexture_.get() : nullptr;
  if (!final) {
    final = &Graphics::screenBuffer();
    const auto [w, h] = ScreenSize();
    final->SetSize(w, h);
  }

  // The after-render image hooks on the camera's object (those not known to have none), chained: each one
  // reads the picture so far and writes the next; the last writes the final target. A component that
  // writes nothing leaves the picture as it was, and the picture then moves on without being copied.
  // Without hooks the camera draws into the final target.
  std::vector<platform::engine::Handle<Component>> hooks;
  for (Component* c : gameObject().components()) {
    if (c != this && c->isActiveAndEnabled() && !dynamic_cast<platform::engine::Transform*>(c) &&
        !KnownHookFree(*c))
      hooks.emplace_back(c);
  }
  std::shared_ptr<RenderTexture> source;
  RenderTexture* target = final;
  if (!hooks.empty()) {
    source = RenderTexture::GetTemporary(final->width(), final->height(), 24);
    source->name = "CameraSource";
    target = source.get();
  }

  // 1. What lies behind the scene; not cleared when a background drawer writes every pixel anyway.
  const std::vector<CameraBackgroundDrawer*> drawers = CameraBackgroundDrawer::For(*this);
  const bool covered = std::any_of(drawers.begin(), drawers.end(),
                                   [](const CameraBackgroundDrawer* d) { return d->coversTarget(); });
  if (!covered) {
    switch (clearFlags) {
      case CameraClearFlags::Skybox:
        // The sky material draws where its shader computes pixels; otherwise the sky is the background
        // colour.
        if (const std::shared_ptr<Material> sky = RenderSettings::skybox();
            sky && sky->shader() && sky->shader()->hasCpuPass()) {
          SetSkyView();
          Graphics::Blit(sky->mainTexture().get(), target, *sky);
        } else {
          target->pixels().Fill(ToRgba(backgroundColor));
        }
        break;
      case CameraClearFlags::SolidColor:
        target->pixels().Fill(ToRgba(backgroundColor));
        break;
      case CameraClearFlags::Depth:
      case CameraClearFlags::Nothing:
        // The picture so far goes on in the hooks' source; the final target gets its picture back from the
        // hooks (written, or handed over at the end), so it need not keep a copy meanwhile.
        if (target != final) HandOver(*final, *target);
        break;
    }
  }
  for (CameraBackgroundDrawer* drawer : drawers)
    drawer->Draw(*target);

  // 2. The scene: recorded, not rasterised.
  for (auto& r : lastRendered_) {
    if (r) r->MarkNotRendered();
  }
  lastRendered_.clear();
  if (engine) {
    for (Component* c : engine->EnabledOfKind(Renderer::ListKind())) {
      auto* r = static_cast<Renderer*>(c);
      const int layer = r->gameObject().layer();
      if (((static_cast<std::uint32_t>(cullingMask) >> layer) & 1u) == 0) continue;
      r->MarkRendered(frame);
      lastRendered_.emplace_back(r);
    }
  }

  // 3. The image hooks.
  if (source) {
    std::shared_ptr<RenderTexture> current = source;
    std::vector<std::shared_ptr<RenderTexture>> temporaries{source};
    for (std::size_t i = 0; i < hooks.size(); ++i) {
      if (!hooks[i] || !hooks[i]->isActiveAndEnabled()) continue;
      const bool last = i + 1 == hooks.size();
      std::shared_ptr<RenderTexture> next;
      RenderTexture* destination = final;
      if (!last) {
        next = RenderTexture::GetTemporary(final->width(), final->height(), 0);
        temporaries.push_back(next);
        destination = next.get();
      }
      const std::uint64_t before = destination->writeCount();
      const auto& hook = *hooks[i];
      const std::type_index type(typeid(hook));
      Component::DefaultImageHookRan() = false;
      auto call = [&] { hooks[i]->OnRenderImage(*current, *destination); };
      if (engine) {
        engine->SafeCall("OnRenderImage", call);
      } else {
        call();
      }
      // The engine's default ran: the type has no hook of its own, now or in later frames.
      if (Component::DefaultImageHookRan()) HookFreeTypes()[type] = true;
      if (destination->writeCount() != before) {
        if (last) {
          current.reset();  // the final target holds the picture
        } else {
          current = next;
        }
      }
    }
    // No hook wrote the final target: the last picture becomes its picture (the temporary takes the old one).
    if (current) {
      HandOver(*current, *final);
      final->MarkWritten();
    }
    for (auto& t : temporaries)
      RenderTexture::ReleaseTemporary(t);
  } else {
    final->MarkWritten();
  }

  ++renderCount_;
  lastRenderFrame_ = frame;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return out;
  for (Component* c : engine->EnabledOfKind(ListKind()))
    out.push_back(static_cast<Camera*>(c));
  // In creation order, as a scan of the live components would give them.
  std::sort(out.begin(), out.end(),
            [](const Camera* a, const Camera* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return out;
}

Camera* Camera::OnObject(std::string_view nameOrPath) {
  const platform::engine::Handle<platform::engine::SceneObject> object =
      platform::engine::SceneObject::Find(nameOrPath);
  return object ? object->GetComponent<Camera>() : nullptr;
}

Camera* Camera::main() {
  for (Camera* c : allCameras()) {
    if (c->gameObject().CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

}  // namespace platform::render
