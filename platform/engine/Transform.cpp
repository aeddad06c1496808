/*
 * Keeps the tree of transforms and converts between local and world poses. Only local values are
 * stored: a world value is worked out at each call by going up through parent_, and the world
 * setters bring their argument into the parent's frame before storing it. An edge of the tree is
 * held twice, as the child's parent_ and as an entry in the parent's children_, so Link, Unlink
 * and TakeOver update both sides. Writes also raise the process-wide change counters, through
 * Moved for poses and Relinked for the tree, and a new write path has to do the same.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

namespace {
// An axis scaled to zero has lost its extent, so going back through it gives 0 instead of an
// infinity or NaN that would spread into the poses.
float SafeDivide(float a, float b) {
  return b == 0.0f ? 0.0f : a / b;
}
Vector3 DivideScale(const Vector3& v, const Vector3& s) {
  return {SafeDivide(v.x, s.x), SafeDivide(v.y, s.y), SafeDivide(v.z, s.z)};
}
}  // namespace

Transform::Transform() {
  Relinked();
}

// placedByLayout_ comes along with the pose, so that the copy's later moves count in layoutChanges
// as the source's do.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_),
      placedByLayout_(other.placedByLayout_) {
  Relinked();
}

Transform::~Transform() = default;

// --- Hierarchy --------------------------------------------------------------------------------------

void Transform::Link(Transform* parent, int index) {
  // Expects a transform without a parent: a former parent's list is not touched here, so callers
  // run Unlink first.
  Relinked();
  parent_ = parent;
  if (!parent) return;
  auto& siblings = parent->children_;
  // With three children, index 1 inserts before the second one, while -1, 3 or more appends.
  if (index < 0 || index >= static_cast<int>(siblings.size())) {
    siblings.push_back(this);
  } else {
    siblings.insert(siblings.begin() + index, this);
  }
}

void Transform::Unlink() {
  if (!parent_) return;
  Relinked();
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

// Meant for a transform that has no links of its own yet, since its parent_ and children_ are
// overwritten. The old one ends up with neither parent nor children.
void Transform::TakeOver(Transform& old) {
  Relinked();
  localPosition_ = old.localPosition_;
  localRotation_ = old.localRotation_;
  localScale_ = old.localScale_;
  parent_ = old.parent_;
  // Swaps the pointer in place, which keeps the position among the siblings.
  if (parent_) std::replace(parent_->children_.begin(), parent_->children_.end(), &old, this);
  children_ = std::move(old.children_);
  old.children_.clear();
  old.parent_ = nullptr;
  for (Transform* c : children_)
    c->parent_ = this;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf is true for the transform itself too, so this one test covers both cases. A loop in
  // the parent chain would keep root() and the world pose recursion from ever ending.
  if (parent && parent->IsChildOf(*this)) {
    Engine::Current().log().LogError(
        "Cannot make '" + name() + "' a child of itself or of its own descendant '" + parent->name() + "'.");
    return;
  }
  SceneObject& self = gameObject();
  // The world pose and the scene are worked out through the old parent, so they must be read
  // before Unlink.
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = rotation();
  const Vector3 worldScale = lossyScale();
  const int oldScene = root().gameObject().sceneHandle_;
  Unlink();
  Link(parent);
  if (!parent) self.sceneHandle_ = oldScene;  // a new root stays in the scene it was in
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    // Divides axis by axis: a world scale of 4 under a parent scale of 2 becomes a local 2.
    localScale_ = parent ? DivideScale(worldScale, parent->lossyScale()) : worldScale;
    // localScale_ was written directly, without SetLocalScale, so the change is counted here.
    Moved();
  }
  // Link and Unlink leave activation alone, so it is refreshed once the new parent is in place.
  Engine::Current().RefreshActive(self);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_)
    t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    // Roots: position among the roots of the same scene, in creation order.
    int i = 0;
    const int scene = gameObject().sceneHandle_;
    for (const auto& o : Engine::Current().objects()) {
      // Skips empty slots, children and the roots of other scenes, so that `i` counts only the
      // roots before this one.
      if (!o || o->transform().parent_ || o->sceneHandle_ != scene) continue;
      if (&o->transform() == this) return i;
      ++i;
    }
    return 0;
  }
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  Transform* p = parent_;
  // Unlinking first means the index refers to the list without this transform: in A, B, C, moving
  // A to 1 gives B, A, C. An index past the end makes it the last.
  Unlink();
  Link(p, std::max(0, index));
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  Transform* p = parent_;
  Unlink();
  Link(p);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

// Goes down one level per segment and takes the first child with that name, without coming back to
// try a later one of the same name.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty segments are skipped, so "/a//b/" finds the same as "a/b".
    if (segment.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : current->children_) {
      if (c->name() == segment) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  // A path without any real segment finds nothing, rather than this transform itself.
  return current == this ? nullptr : const_cast<Transform*>(current);
}

void Transform::DetachChildren() {
  // Works on a copy, because each SetParent erases the child from children_ and would upset a loop
  // over it.
  std::vector<Transform*> children = children_;
  for (Transform* c : children)
    c->SetParent(nullptr, true);
}

// --- World pose -------------------------------------------------------------------------------------

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  // Under an unrotated parent at x = 10 with scale 2, a world x of 14 is stored as (14 - 10) / 2 =
  // 2.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Moved();
}

Quaternion Transform::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left to solve for local.
  // Normalizing keeps rounding errors from building up in the stored value.
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
  Moved();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetForward(const Vector3& direction) {
  if (auto q = Quaternion::TryLookRotation(direction)) SetRotation(*q);
}

// --- Movement ---------------------------------------------------------------------------------------

void Transform::Translate(const Vector3& translation, Space relativeTo) {
  if (relativeTo == Space::World) {
    SetPosition(position() + translation);
  } else {
    SetPosition(position() + TransformDirection(translation));
  }
}

void Transform::Translate(const Vector3& translation, const Transform& relativeTo) {
  SetPosition(position() + relativeTo.TransformDirection(translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  const Quaternion q = Quaternion::Euler(eulerDegrees);
  // A factor on the right turns about the object's own axes, one on the left about the axes of the
  // outer frame. That is why Self works on the local rotation and World on the world rotation.
  if (relativeTo == Space::Self) {
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float angleDegrees, Space relativeTo) {
  const Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  if (relativeTo == Space::Self) {
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees) {
  const Quaternion q = Quaternion::AngleAxis(angleDegrees, axis);
  // Turns the offset from the pivot: from (2, 0, 0), half a turn about y through (1, 0, 0) leads
  // to (0, 0, 0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
  if (auto q = Quaternion::TryLookRotation(worldTarget - position(), worldUp)) SetRotation(*q);
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
  LookAt(target.position(), worldUp);
}

// --- Conversions ------------------------------------------------------------------------------------

Matrix4x4 Transform::localToWorldMatrix() const {
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  // The parent's matrix stands on the left, so a point passes through the local matrix first and
  // then outward to the root.
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  return localToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(const Vector3& localPoint) const {
  // Scale, then rotation, then position: without rotation, x = 1 with scale 2 and position 10
  // becomes 12 in the parent's frame.
  const Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, localPoint) + localPosition_;
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
  const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(worldPoint) : worldPoint;
  // Undoes the steps of TransformPoint in reverse order, after the ancestors' steps have been
  // undone from the root down.
  return DivideScale(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformDirection(const Vector3& localDirection) const {
  return rotation() * localDirection;
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const {
  return Quaternion::Inverse(rotation()) * worldDirection;
}

Vector3 Transform::TransformVector(const Vector3& localVector) const {
  // As in TransformPoint but without the position at any level, so moving an object or its parents
  // does not change the result.
  const Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, localVector);
  return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(const Vector3& worldVector) const {
  const Vector3 inParent = parent_ ? parent_->InverseTransformVector(worldVector) : worldVector;
  return DivideScale(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

}  // namespace platform::engine
