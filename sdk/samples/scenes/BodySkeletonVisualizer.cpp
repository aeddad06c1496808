/*
 * Draws a tracked body from pools of spheres and lines that Initialize creates once and Update
 * reuses. Each Update with a body hides the whole pool, checks the tracking state and lets the 3D
 * or 2D routine show again what is valid. Both routines read points and connections into shared
 * buffers, convert them to scene positions and append confidences to the text that OnGUI later
 * draws. Initialize has to come first, since without a body Update and OnGUI do nothing.
 */
#include "sdk/samples/scenes/BodySkeletonVisualizer.h"

#include <cmath>
#include <tuple>

#include "platform/engine/Rect.h"
#include "platform/engine/Transform.h"
#include "platform/io/NumberText.h"
#include "platform/render/GuiLabels.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "sdk/ARSession.h"
#include "sdk/samples/scenes/BodyMaskHelper.h"
#include "sdk/samples/scenes/SessionComponent.h"

namespace Common {

using OrvaneARSDK::ARBody;
using OrvaneARSDK::ARCoordinateSystemType;
using OrvaneARSDK::ARTrackable;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector3;
using platform::io::NumberText;
using PointName_t = ARBody::SkeletonPointName;

std::string BodySkeletonVisualizer::PointName(PointName_t name) {
  static const char* const kNames[] = {
      "Head_Top",   "Neck",       "Right_Shoulder", "Right_Elbow", "Right_Wrist", "Left_Shoulder",
      "Left_Elbow", "Left_Wrist", "Right_Hip",      "Right_Knee",  "Right_Ankle", "Left_Hip",
      "Left_Knee",  "Left_Ankle", "Body_Center",    "Right_Ear",   "Right_Eye",   "Body_Nose",
      "Left_Eye",   "Left_Ear",   "Body_Spine",     "Right_Toe",   "Left_Toe"};
  const int i = static_cast<int>(name);
  // The table is indexed by the enumeration value, so its order must match: 14 gives
  // "Body_Center". Values outside 0 to 22 come back as their number, so 23 gives "23".
  return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : std::to_string(i);
}

void BodySkeletonVisualizer::Initialize(std::shared_ptr<ARBody> body) {
  m_body = std::move(body);
  m_skeletonMaterial = std::make_shared<platform::render::Material>("Diffuse");
  m_cameraConfig = OrvaneARSDK::ARSession::GetCameraConfig();
  m_sphereMesh = std::make_shared<platform::render::Mesh>("Sphere");
  // The spheres and lines are children of this view, so they go with it.
  for (int i = 0; i < m_maxSkeletonCnt; ++i) {
    Handle<SceneObject> sphere = SceneObject::Create("Sphere");
    sphere->transform().SetParent(&transform(), false);
    sphere->transform().SetLocalScale(Vector3(kSphereScale, kSphereScale, kSphereScale));
    sphere->AddComponent<platform::render::MeshFilter>().SetSharedMesh(m_sphereMesh);
    sphere->AddComponent<platform::render::MeshRenderer>();
    sphere->SetActive(false);
    m_skeletonPointObject.push_back(sphere);
  }
  for (int i = 0; i < m_maxSkeletonConnectionCnt; ++i) {
    Handle<SceneObject> line = SceneObject::Create("Lines");
    line->transform().SetParent(&transform(), false);
    auto& renderer = line->AddComponent<platform::render::LineRenderer>();
    renderer.SetPositionCount(2);
    renderer.startWidth = kLineWidth;
    renderer.endWidth = kLineWidth;
    renderer.SetSharedMaterial(m_skeletonMaterial);
    line->SetActive(false);
    m_lines.push_back(line);
    // Filled in the same pass as m_lines, so one index finds both the line object and its
    // renderer; ShowLine checks the range of m_lines only and relies on this.
    m_skeletonConnectionRenderer.emplace_back(&renderer);
  }
  // Set before the Update below, which may already draw and needs the camera to place points.
  m_skeletonCamera = Handle<platform::render::Camera>(platform::render::Camera::main());
  Update();
}

// Hiding everything first means that a point or connection missing from the new frame doesn't
// linger at its old place.
void BodySkeletonVisualizer::HideAll() {
  for (const auto& sphere : m_skeletonPointObject)
    if (SceneObject* s = sphere.get()) s->SetActive(false);
  for (const auto& line : m_lines)
    if (SceneObject* l = line.get()) l->SetActive(false);
}

void BodySkeletonVisualizer::Update() {
  // Cleared before any return, so the panel text is empty whenever the body isn't being tracked.
  sb.clear();
  if (!m_body) return;
  // Runs before the state checks, so the return for a body that isn't tracked leaves nothing
  // visible.
  HideAll();
  const ARTrackable::TrackingState state = m_body->GetTrackingState();
  if (state == ARTrackable::TrackingState::STOPPED) {
    Destroy(&gameObject());
    return;
  }
  if (state != ARTrackable::TrackingState::TRACKING) return;
  sb += "BodyAction: " + std::to_string(m_body->GetBodyAction()) + "\n";
  if (m_body->GetCoordinateSystemType() == ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_CAMERA) {
    sb += "BodyType: 3D\n\n";
    // The engine's mask covers the camera texture, one confidence a pixel.
    int32_t width = 0, height = 0;
    // Without a camera configuration the size stays 0 x 0, which BodyMaskHelper treats as no
    // usable mask.
    if (m_cameraConfig) std::tie(width, height) = m_cameraConfig->GetTextureDimensions();
    BodyMaskHelper::Publish(m_body->GetMaskConfidence(), width, height);
    _DrawSkeleton3D();
  } else {
    sb += "BodyType: 2D\n\n";
    _DrawSkeleton2D();
  }
}

void BodySkeletonVisualizer::ShowSphere(int index, PointName_t name, const Vector3& position) {
  // An index beyond the pool is dropped, so a point or connection too many is left undrawn instead
  // of reading past the end.
  if (index < 0 || index >= static_cast<int>(m_skeletonPointObject.size())) return;
  SceneObject* sphere = m_skeletonPointObject[static_cast<size_t>(index)].get();
  if (sphere == nullptr) return;
  sphere->SetName(PointName(name));
  sphere->transform().SetPosition(position);
  if (auto* renderer = sphere->GetComponent<platform::render::MeshRenderer>())
    renderer->SetSharedMaterial(m_skeletonMaterial);
  sphere->SetActive(true);
}

void BodySkeletonVisualizer::ShowLine(int index, const Vector3& from, const Vector3& to) {
  if (index < 0 || index >= static_cast<int>(m_lines.size())) return;
  SceneObject* line = m_lines[static_cast<size_t>(index)].get();
  auto* renderer = m_skeletonConnectionRenderer[static_cast<size_t>(index)].get();
  if (line == nullptr || renderer == nullptr) return;
  renderer->SetPosition(0, from);
  renderer->SetPosition(1, to);
  line->SetActive(true);
}

void BodySkeletonVisualizer::AppendConfidence(PointName_t name, float confidence) {
  sb += PointName(name) + ": " + NumberText::Format(confidence) + "\n";
}

void BodySkeletonVisualizer::_DrawSkeleton3D() {
  // Without a configuration the sizes keep their former values, at first 0, which makes the cell
  // count below 0 and skips the buffer reads.
  if (m_cameraConfig) {
    const auto image = m_cameraConfig->GetImageDimensions();
    const auto texture = m_cameraConfig->GetTextureDimensions();
    m_Imagesize = {image.first, image.second};
    m_Texturesize = {texture.first, texture.second};
  }
  if (SessionComponent::isEnableMask) {
    // The mask buffers hold one value per camera-texture pixel; the last is at width x height - 1.
    const int64_t cells = static_cast<int64_t>(m_Texturesize[0]) * static_cast<int64_t>(m_Texturesize[1]);
    const float* confidence = m_body->GetMaskConfidence();
    const int16_t* depth = m_body->GetMaskDepth();
    // If either buffer is missing, all four values stay as they were, and the panel shows the
    // previous ones or the initial 2.
    if (cells > 0 && confidence != nullptr && depth != nullptr) {
      m_Confidence_first = confidence[0];
      m_Confidence_last = confidence[cells - 1];
      m_Depth_first = depth[0];
      m_Depth_last = depth[cells - 1];
    }
    sb += "ImageSize: " + std::to_string(m_Imagesize[0]) + ", " + std::to_string(m_Imagesize[1]) + "\n";
    sb += "TextureSize: " + std::to_string(m_Texturesize[0]) + ", " + std::to_string(m_Texturesize[1]) + "\n";
    sb += "Mask_Confidence_first: " + NumberText::Format(m_Confidence_first) + "\n";
    sb += "Mask_Depth_first: " + std::to_string(m_Depth_first) + "\n";
    sb += "Mask_Confidence_last: " + NumberText::Format(m_Confidence_last) + "\n";
    sb += "Mask_Depth_last: " + std::to_string(m_Depth_last) + "\n\n";
  }
  sb += "Skeleton Confidence: \n";
  m_body->GetSkeletons(&m_bodySkeletons);
  m_body->GetSkeletonConnection(&m_connections);
  const platform::render::Camera* camera = m_skeletonCamera.get();
  // With no camera the identity matrix leaves the coordinates unchanged, so the skeleton is still
  // drawn, only untransformed.
  const platform::engine::Matrix4x4 cameraToWorld =
      camera != nullptr ? camera->cameraToWorldMatrix() : platform::engine::Matrix4x4::identity();
  for (const auto& [name, entry] : m_bodySkeletons) {
    if (!entry.Is3DValid) continue;
    // The enumeration value picks the sphere, so a point keeps the same sphere from frame to frame
    // even when others drop out.
    ShowSphere(static_cast<int>(name), name, cameraToWorld.MultiplyPoint(entry.Coordinate3D));
    AppendConfidence(name, entry.Confidence);
  }
  for (size_t i = 0; i < m_connections.size(); ++i) {
    // Looked up with find because operator[] would insert an empty entry for a point the body
    // didn't report.
    const auto a = m_bodySkeletons.find(m_connections[i].first);
    const auto b = m_bodySkeletons.find(m_connections[i].second);
    if (a == m_bodySkeletons.end() || b == m_bodySkeletons.end() || !a->second.Is3DValid ||
        !b->second.Is3DValid)
      continue;
    // The line index is the connection's position in the list, so a skipped connection leaves its
    // own line hidden and doesn't shift the others.
    ShowLine(static_cast<int>(i), cameraToWorld.MultiplyPoint(a->second.Coordinate3D),
             cameraToWorld.MultiplyPoint(b->second.Coordinate3D));
  }
}

void BodySkeletonVisualizer::_DrawSkeleton2D() {
  sb += "Skeleton Confidence: \n";
  m_body->GetSkeletons(&m_bodySkeletons);
  m_body->GetSkeletonConnection(&m_connections);
  const platform::render::Camera* camera = m_skeletonCamera.get();
  // Points and lines share this test, so a line never ends at a point that was left out. An x of
  // 1.2 lies outside the image and fails; exactly 1 passes.
  auto valid = [](const ARBody::SkeletonPointEntry& e) {
    return e.Is2DValid && std::abs(e.Coordinate2D.x) <= 1.0f && std::abs(e.Coordinate2D.y) <= 1.0f;
  };
  auto place = [camera](const Vector3& p) {
    // Maps -1..1 onto 0..1 on each axis: (-1, 0.5) becomes (0, 0.75). The input's own z is ignored
    // in favour of the fixed depth.
    const Vector3 viewport((p.x + 1.0f) * 0.5f, (p.y + 1.0f) * 0.5f, k2DDepth);
    return camera != nullptr ? camera->ViewportToWorldPoint(viewport) : viewport;
  };
  for (const auto& [name, entry] : m_bodySkeletons) {
    if (!valid(entry)) continue;
    ShowSphere(static_cast<int>(name), name, place(entry.Coordinate2D));
    AppendConfidence(name, entry.Confidence);
  }
  for (size_t i = 0; i < m_connections.size(); ++i) {
    const auto a = m_bodySkeletons.find(m_connections[i].first);
    const auto b = m_bodySkeletons.find(m_connections[i].second);
    if (a == m_bodySkeletons.end() || b == m_bodySkeletons.end() || !valid(a->second) || !valid(b->second))
      continue;
    ShowLine(static_cast<int>(i), place(a->second.Coordinate2D), place(b->second.Coordinate2D));
  }
}

void BodySkeletonVisualizer::OnGUI() {
  // Draws the text that the last Update built, and checks the state again because it may have
  // changed since.
  if (!m_body || m_body->GetTrackingState() != ARTrackable::TrackingState::TRACKING) return;
  platform::render::GuiLabels::Label(platform::engine::Rect(0.0f, 0.0f, 200.0f, 200.0f), sb, 40,
                                     platform::engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace Common
