/*
 * Draws one hand from a fixed pool of scene objects. Initialize builds the box line, 50 spheres
 * and 50 skeleton lines, all hidden and sharing one material. Update then hides the whole pool,
 * reads the hand afresh and shows just the entries this frame needs, so no sphere or line is
 * created per frame. Positions pass through ScreenPoint on their way to the scene. Update leaves
 * the panel's words in m_text for OnGUI, where an empty text means no panel.
 */
#include "sdk/samples/HandVisualizer.h"

#include <map>

#include "platform/engine/Rect.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GuiLabels.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "sdk/ARDebug.h"

namespace Common {

using OrvaneARSDK::ARCoordinateSystemType;
using OrvaneARSDK::ARHand;
using OrvaneARSDK::ARTrackable;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Vector3;

namespace {

std::string HandTypeName(ARHand::HandType type) {
  switch (type) {
    case ARHand::HandType::UNKNOWN:
      return "UNKNOWN";
    case ARHand::HandType::RIGHT:
      return "RIGHT";
    case ARHand::HandType::LEFT:
      return "LEFT";
  }
  // Reached when no case matches: a raw value of 7 without a name of its own is shown as "7".
  return std::to_string(static_cast<int>(type));
}

std::string CoordinateName(ARCoordinateSystemType type) {
  switch (type) {
    case ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_UNKNOWN:
      return "COORDINATE_SYSTEM_TYPE_UNKNOWN";
    case ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_WORLD:
      return "COORDINATE_SYSTEM_TYPE_3D_WORLD";
    case ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_SELF:
      return "COORDINATE_SYSTEM_TYPE_3D_SELF";
    case ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_2D_IMAGE:
      return "COORDINATE_SYSTEM_TYPE_2D_IMAGE";
    case ARCoordinateSystemType::COORDINATE_SYSTEM_TYPE_3D_CAMERA:
      return "COORDINATE_SYSTEM_TYPE_3D_CAMERA";
  }
  return std::to_string(static_cast<int>(type));
}

Handle<SceneObject> Child(platform::engine::Transform& parent, const char* name) {
  Handle<SceneObject> child = SceneObject::Create(name);
  child->transform().SetParent(&parent, false);
  return child;
}

}  // namespace

// Call this once per view: a second call would append another 50 spheres and 50 lines to the
// pools, while Update goes on using the first 50 of each.
void HandVisualizer::Initialize(std::shared_ptr<ARHand> hand) {
  m_hand = std::move(hand);
  m_material = std::make_shared<platform::render::Material>("Diffuse");
  Handle<SceneObject> box = Child(transform(), "HandBox");
  auto& boxLine = box->AddComponent<platform::render::LineRenderer>();
  boxLine.SetPositionCount(5);
  boxLine.startWidth = kBoxWidth;
  boxLine.endWidth = kBoxWidth;
  boxLine.SetSharedMaterial(m_material);
  m_handBox = Handle<platform::render::LineRenderer>(&boxLine);
  m_skeleton = Child(transform(), "HandSkeleton");
  // Made once, outside the loop, so that all the spheres share it.
  auto sphereMesh = std::make_shared<platform::render::Mesh>("Sphere");
  for (int i = 0; i < kMaxSkeletonPoints; ++i) {
    Handle<SceneObject> sphere = Child(m_skeleton->transform(), "Sphere");
    sphere->transform().SetLocalScale(Vector3(kSphereScale, kSphereScale, kSphereScale));
    sphere->AddComponent<platform::render::MeshFilter>().SetSharedMesh(sphereMesh);
    sphere->AddComponent<platform::render::MeshRenderer>().SetSharedMaterial(m_material);
    sphere->SetActive(false);
    m_spheres.push_back(sphere);
  }
  for (int i = 0; i < kMaxSkeletonLines; ++i) {
    Handle<SceneObject> line = Child(m_skeleton->transform(), "Line");
    auto& renderer = line->AddComponent<platform::render::LineRenderer>();
    renderer.SetPositionCount(2);
    renderer.startWidth = kLineWidth;
    renderer.endWidth = kLineWidth;
    renderer.SetSharedMaterial(m_material);
    line->SetActive(false);
    m_lines.push_back(line);
  }
  // The spheres and lines are already inactive by now; this call is what hides the box.
  HideAll();
}

// Deactivates the pooled objects but keeps them, so that a later tracked frame can show them
// again. A handle that yields null is skipped.
void HandVisualizer::HideAll() {
  if (auto* box = m_handBox.get()) box->gameObject().SetActive(false);
  for (const auto& s : m_spheres)
    if (SceneObject* o = s.get()) o->SetActive(false);
  for (const auto& l : m_lines)
    if (SceneObject* o = l.get()) o->SetActive(false);
}

Vector3 HandVisualizer::ScreenPoint(const Vector3& p) const {
  // Maps -1..1 to 0..1 on both axes and replaces p.z with the fixed depth: (-1, 0) becomes (0,
  // 0.5, 3). Without a main camera this viewport value is returned unconverted.
  const Vector3 viewport((p.x + 1.0f) / 2.0f, (p.y + 1.0f) / 2.0f, kDepth);
  const platform::render::Camera* camera = platform::render::Camera::main();
  return camera != nullptr ? camera->ViewportToWorldPoint(viewport) : viewport;
}

void HandVisualizer::Update() {
  if (!m_hand) return;
  // Runs before the state is examined, so a hand that pauses, or has fewer points than last frame,
  // leaves no old spheres or lines on show.
  HideAll();
  const ARTrackable::TrackingState state = m_hand->GetTrackingState();
  if (state == ARTrackable::TrackingState::STOPPED) {
    Destroy(&gameObject());
    return;
  }
  if (state != ARTrackable::TrackingState::TRACKING) {
    m_text.clear();
    return;
  }

  const auto box = m_hand->GetHandBox();
  OrvaneARSDK::ARDebug::LogError("handbox's length is {0}", box.size());
  // A box whose two corners coincide is no box.
  if (auto* line = m_handBox.get(); line != nullptr && box[0] != box[1]) {
    const Vector3 a = box[0], b = box[1];
    // Two opposite corners give the rectangle, and the fifth point repeats the first to close it.
    // Corners (-0.5, -0.5) and (0.5, 0.5) reach viewport 0.25 and 0.75 on each axis.
    const Vector3 corners[5] = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}, {a.x, a.y, 0}};
    for (int i = 0; i < 5; ++i)
      line->SetPosition(i, ScreenPoint(corners[i]));
    line->gameObject().SetActive(true);
  }

  std::map<ARHand::SkeletonPointName, ARHand::SkeletonPointEntry> skeleton;
  m_hand->GetSkeletons(&skeleton);
  std::vector<ARHand::Connection> connections;
  m_hand->GetSkeletonConnection(&connections);
  int sphere = 0;
  for (const auto& [name, entry] : skeleton) {
    // Points past the 50th get no sphere. The map runs in key order, so the highest names are the
    // ones dropped; a line to such a point can still be drawn, because its ends are looked up in
    // the map.
    if (sphere >= kMaxSkeletonPoints) break;
    SceneObject* object = m_spheres[static_cast<size_t>(sphere++)].get();
    if (object == nullptr) continue;
    object->transform().SetPosition(ScreenPoint(entry.Coordinate));
    object->SetActive(true);
  }
  int lineIndex = 0;
  for (const auto& [from, to] : connections) {
    if (lineIndex >= kMaxSkeletonLines) break;
    const auto a = skeleton.find(from), b = skeleton.find(to);
    // Checked before a line is taken from the pool, so a connection with a missing end uses up no
    // slot.
    if (a == skeleton.end() || b == skeleton.end()) continue;
    SceneObject* object = m_lines[static_cast<size_t>(lineIndex++)].get();
    if (object == nullptr) continue;
    auto* renderer = object->GetComponent<platform::render::LineRenderer>();
    renderer->SetPosition(0, ScreenPoint(a->second.Coordinate));
    renderer->SetPosition(1, ScreenPoint(b->second.Coordinate));
    object->SetActive(true);
  }

  m_text = OrvaneARSDK::ARDebug::Format(
      "GuestureType:{0}\n HandType:{1}\n GuestureCoord:{2}\n SkeletonCoord:{3}",
      {std::to_string(m_hand->GetGestureType()), HandTypeName(m_hand->GetHandType()),
       CoordinateName(m_hand->GetGestureCoordinateSystemType()),
       CoordinateName(m_hand->GetSkeletonCoordinateSystemType())});
}

void HandVisualizer::OnGUI() {
  if (m_text.empty()) return;
  platform::render::GuiLabels::Label(platform::engine::Rect(0.0f, 0.0f, 200.0f, 200.0f), m_text, 0,
                                     platform::engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace Common
