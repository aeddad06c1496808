/*
 * Binds the names used in scene data to component types and to setters for their fields. Each
 * Register call yields a builder on which the fields are chained. A member pointer is enough where
 * the JSON value fits the member directly; a lambda is used where the value needs converting or
 * must go through a method. The five renderer types take their common fields from one helper and
 * then add their own.
 */
#include "platform/render/RenderComponentTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/JsonValues.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace platform::render {
namespace {

using Json = nlohmann::ordered_json;

// Adds the fields common to the renderers to the builder of a concrete type. It is a template
// because the setters receive a T&, so T must offer these three members and SetEnabled. The
// builder is taken by reference so that the caller can go on adding fields to it.
template <class T>
void RendererFields(platform::engine::ComponentRegistry::TypeBuilder<T>& b) {
  // get<int> throws nlohmann's type_error when the value is of an unsuitable kind, such as a
  // string.
  b.Field("shadowCastingMode",
          [](T& r, const Json& v) { r.shadowCastingMode = static_cast<ShadowCastingMode>(v.get<int>()); })
      .Field("receiveShadows", [](T& r, const Json& v) { r.receiveShadows = v.get<bool>(); })
      .Field("sortingOrder", [](T& r, const Json& v) { r.sortingOrder = v.get<int>(); })
      .Field("enabled", [](T& r, const Json& v) { r.SetEnabled(v.get<bool>()); });
}

}  // namespace

// The strings are the keys that data refers to, so renaming one breaks existing content even
// though the code still compiles. Renaming a C++ member is harmless as long as its string stays.
void RenderComponentTypes::Register() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // The colour and the clear flags need converting from JSON, and enabled goes through SetEnabled
  // instead of a data member, so these three use lambdas.
  registry.Register<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("depth", &Camera::depth)
      .Field("depthTextureMode", &Camera::depthTextureMode)
      .Field("clearFlags",
             [](Camera& c, const Json& v) { c.clearFlags = static_cast<CameraClearFlags>(v.get<int>()); })
      .Field("backgroundColor", [](Camera& c, const Json& v) { c.backgroundColor = JsonColor(v); })
      .Field("enabled", [](Camera& c, const Json& v) { c.SetEnabled(v.get<bool>()); });
  // No fields are bound; registering the name is enough for data to create one.
  registry.Register<MeshFilter>("MeshFilter");
  // The builder is kept in a variable because RendererFields takes a non-const reference to it.
  auto meshRenderer = registry.Register<MeshRenderer>("MeshRenderer");
  RendererFields(meshRenderer);
  auto skinned = registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  RendererFields(skinned);
  // The class adds no members to Renderer, so the shared fields are all it exposes.
  auto particleRenderer = registry.Register<ParticleSystemRenderer>("ParticleSystemRenderer");
  RendererFields(particleRenderer);
  auto line = registry.Register<LineRenderer>("LineRenderer");
  RendererFields(line);
  // These are added to the same builder as the shared fields, so data sets both kinds on one
  // LineRenderer entry.
  line.Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startColor", [](LineRenderer& l, const Json& v) { l.startColor = JsonColor(v); })
      .Field("endColor", [](LineRenderer& l, const Json& v) { l.endColor = JsonColor(v); })
      .Field("positions", [](LineRenderer& l, const Json& v) {
        // All points are converted before the line is touched, so an exception from a malformed
        // element leaves its positions as they were. [[0, 0, 0], [1, 0, 0]] gives two points, an
        // empty array gives none.
        std::vector<platform::engine::Vector3> points;
        for (const auto& p : v)
          points.push_back(JsonVector3(p));
        l.SetPositions(points);
      });
  auto sprite = registry.Register<SpriteRenderer>("SpriteRenderer");
  RendererFields(sprite);
  // Only the tint and the flips are plain data here.
  sprite.Field("color", [](SpriteRenderer& s, const Json& v) { s.color = JsonColor(v); })
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY);
  // Covers the simulation side only; sorting order and shadow flags are set on the separate
  // ParticleSystemRenderer entry.
  registry.Register<ParticleSystem>("ParticleSystem")
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
      .Field("startColor", [](ParticleSystem& p, const Json& v) { p.startColor = JsonColor(v); })
      .Field("scalingMode", [](ParticleSystem& p, const Json& v) {
        // The number is the enumerator's underlying value, so reordering the enumeration would
        // change the meaning of existing data. The same holds for the other enumeration fields.
        p.scalingMode = static_cast<ParticleSystemScalingMode>(v.get<int>());
      });
  registry.Register<Light>("Light")
      .Field("type", [](Light& l, const Json& v) { l.type = static_cast<LightType>(v.get<int>()); })
      .Field("shadows", [](Light& l, const Json& v) { l.shadows = static_cast<LightShadows>(v.get<int>()); })
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("cullingMask", &Light::cullingMask)
      .Field("color", [](Light& l, const Json& v) { l.color = JsonColor(v); });
  registry.Register<Animator>("Animator").Field("speed", &Animator::speed);
  // The anchor is given as a number and the colour as JSON, hence the two lambdas; the rest bind
  // directly.
  registry.Register<TextMesh>("TextMesh")
      .Field("text", &TextMesh::text)
      .Field("fontSize", &TextMesh::fontSize)
      .Field("characterSize", &TextMesh::characterSize)
      .Field("color", [](TextMesh& t, const Json& v) { t.color = JsonColor(v); })
      .Field("anchor", [](TextMesh& t, const Json& v) { t.anchor = static_cast<TextAnchor>(v.get<int>()); });
}

}  // namespace platform::render
