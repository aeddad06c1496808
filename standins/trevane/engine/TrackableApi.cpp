// Trackables of the stand-in engine: the scenario's planes, feature points, augmented images, objects, faces,
// bodies and hands, listed per session from the frame they appear in, with per-frame updated lists, plane
// geometry (extents, polygon, containment), subsumption, anchors on a trackable, and hit tests against plane
// polygons and points. The kind-specific calls of images, objects, faces, bodies and hands are in
// KindsApi.cpp.
//
// Handles are stable: the first time a session's frame reaches a trackable's appear frame the engine makes
// its handle and keeps it, with its own hold, until the session is destroyed; the same pointer is handed out
// for that trackable every time. Each acquire (a list's acquireItem, acquireSubsumedBy, a hit's
// acquireTrackable) hands the caller one reference and VxArTrackable_release gives one back (giving back
// more than was handed out is a caller fault). Trackable lists and hit results hold one reference to each
// trackable they name. VxStandin_CountTrackableReferences counts the callers' references. Trackables, their
// lists and hit results belong to their session: destroying it ends them all, and what the caller still
// held then is a caller fault.
//
// A trackable's state is read at the session's last produced frame (frame index f): a plane is listed and
// TRACKING while appearFrame <= f < subsumedFrame, STOPPED (and no longer listed) from subsumedFrame on. A
// frame's updated list names, when the frame is tracked, the trackables that appear in it, the planes that
// grow in it and the planes subsumed in it. The other kinds are listed only while the session allows them
// (TrevaneScenario: an image database naming the image, object recognition with an object database, the AR
// type's bit for faces, bodies and hands), are updated in every tracked frame they are listed in and in the
// frame they are lost, and read PAUSED while listed in a frame whose camera is not tracking. The scene's
// recognisable objects are judged at the frames the session is asked about (the engine looks when asked): see
// UpdateRecognised. Hit tests cast
// the ray through a screen point (x right, y up from the bottom edge of the display), through the picture
// pixel the display shows there (DisplayMap), and answer the plane-polygon and point hits sorted by distance.
// All functions are thread-safe (one lock).
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/VxStandin.h"
#include "standins/trevane/engine/DisplayMap.h"
#include "standins/trevane/engine/Handles.h"
#include "standins/trevane/engine/StandinSession.h"
#include "standins/trevane/engine/TrackableStore.h"
#include "standins/trevane/engine/TrackableWorld.h"

using namespace platform::native;
using namespace standin::trevane;

struct VxArTrackableList {
  std::vector<VxArTrackable*> items;  // one reference each
};
struct VxArHitResult {
  float distance = 0;
  NDKPoseData pose{0, 0, 0, 1, 0, 0, 0};
  VxArTrackable* trackable = nullptr;  // one reference
};
struct VxArHitResultList {
  std::vector<VxArHitResult> items;  // each holds its trackable reference
};

namespace {

constexpr double kImageWidth = 640, kImageHeight = 480;

using PlaneScript = TrevaneScenario::PlaneScript;

// What a session allows to be tracked, read from it whenever its world is brought up to date.
struct Allowed {
  int32_t arType = 0;
  bool objects = false;                             // object recognition on and an object database loaded
  bool recognition = false;                         // object recognition on
  std::vector<std::string> images;                  // the configured image database's names
  std::vector<ObjectDatabaseEntry> objectDatabase;  // the loaded object database
};

// What the engine knows of a recognisable object of the scene, once it has seen it.
struct Recognised {
  bool named = false;                     // the loaded object database names it (name and index)
  int32_t state = kTrackingStateStopped;  // at the world's last frame
  int64_t changed = -1;                   // frame of the last change of state
  Rigid pose;                             // centre, SLAM frame, where it was last seen
};

// One session's trackables, made as its frames reach them (guarded by the trackable lock).
struct World {
  const VxArSession* handle = nullptr;  // the session's handle, which its trackables belong to
  std::shared_ptr<const TrevaneScenario> scenario;
  std::vector<VxArTrackable*> planes;  // none until appeared
  std::vector<VxArTrackable*> points;
  std::vector<VxArTrackable*> images;
  std::vector<VxArTrackable*> objects;
  std::vector<VxArTrackable*> faces;
  std::vector<VxArTrackable*> bodies;
  std::vector<VxArTrackable*> hands;
  std::vector<VxArTrackable*> recognisables;  // none until first seen
  std::vector<Recognised> recognised;         // one per scene recognisable
  int64_t reached = -1;                       // highest frame index seen
  bool cameraTracking = true;                 // the camera's state at that frame
  Allowed allowed;

  std::vector<std::vector<VxArTrackable*>*> Slots() {
    return {&planes, &points, &images, &objects, &faces, &bodies, &hands, &recognisables};
  }
};
// Process-wide: the worlds of the sessions alive and the references handed out of them; a session's
// destruction takes out its world and its references.
std::map<const StandinSession*, World>& Worlds() {
  static std::map<const StandinSession*, World> worlds;
  return worlds;
}
int64_t& CallerRefs() {
  static int64_t refs = 0;
  return refs;
}

#define VX_INJECTED(name) \
  if (auto injected = EngineState::Get().TakeInjected(name)) return *injected

// The live session of a handle the other checks of the call judge (never a fault itself).
std::shared_ptr<StandinSession> QuietSession(const VxArSession* session) {
  return IsLive(kFamilySession, session) ? session->impl : nullptr;
}
VxArTrackableList* ListArg(const VxArSession* session, const VxArTrackableList* l, const Where& where) {
  return Owned(kFamilyTrackableList, const_cast<VxArTrackableList*>(l), session, where);
}
VxArHitResult* HitArg(const VxArSession* session, const VxArHitResult* h, const Where& where) {
  return Owned(kFamilyHitResult, const_cast<VxArHitResult*>(h), session, where);
}
VxArHitResultList* HitListArg(const VxArSession* session, const VxArHitResultList* l, const Where& where) {
  return Owned(kFamilyHitResultList, const_cast<VxArHitResultList*>(l), session, where);
}

// A reference handed to the caller.
void AddCallerRef(VxArTrackable* t) {
  ++t->callerRefs;
  ++CallerRefs();
}
// A reference a trackable list or hit result holds.
void AddHeldRef(VxArTrackable* t) {
  ++t->heldRefs;
  ++CallerRefs();
}
void DropHeldRef(VxArTrackable* t) {
  if (t == nullptr || !IsLive(kFamilyTrackable, t) || t->heldRefs <= 0) return;
  --t->heldRefs;
  --CallerRefs();
}

template <class Described>
bool InTime(const Described& described, int64_t f) {
  return described.appearFrame <= f && (described.lostFrame < 0 || f < described.lostFrame);
}

// Index of an image in the configured database, -1 when it names none.
int32_t DatabaseIndex(const World& w, const std::string& name) {
  for (size_t i = 0; i < w.allowed.images.size(); ++i)
    if (w.allowed.images[i] == name) return static_cast<int32_t>(i);
  return -1;
}

// Whether the session allows the kind-and-index (planes and points always).
bool AllowedNow(const World& w, int32_t type, int32_t index) {
  switch (type) {
    case kTrackableAugmentedImage:
      return DatabaseIndex(w, w.scenario->images[static_cast<size_t>(index)].name) >= 0;
    case kTrackableObject:
      return w.allowed.objects;
    case kTrackableFace:
      return (w.allowed.arType & kArTypeFace) != 0;
    case kTrackableBody:
      return (w.allowed.arType & kArTypeBody) != 0;
    case kTrackableHand:
      return (w.allowed.arType & kArTypeHand) != 0;
    default:
      return true;
  }
}

// Whether the scenario's kind-and-index is present (appeared, not lost) at frame f.
bool InTimeAt(const TrevaneScenario& sc, int32_t type, int32_t index, int64_t f) {
  const auto i = static_cast<size_t>(index);
  switch (type) {
    case kTrackableAugmentedImage:
      return InTime(sc.images[i], f);
    case kTrackableObject:
      return InTime(sc.objects[i], f);
    case kTrackableFace:
      return InTime(sc.faces[i], f);
    case kTrackableBody:
      return InTime(sc.bodies[i], f);
    case kTrackableHand:
      return InTime(sc.hands[i], f);
    default:
      return false;
  }
}
int64_t LostFrameOf(const TrevaneScenario& sc, int32_t type, int32_t index) {
  const auto i = static_cast<size_t>(index);
  switch (type) {
    case kTrackableAugmentedImage:
      return sc.images[i].lostFrame;
    case kTrackableObject:
      return sc.objects[i].lostFrame;
    case kTrackableFace:
      return sc.faces[i].lostFrame;
    case kTrackableBody:
      return sc.bodies[i].lostFrame;
    case kTrackableHand:
      return sc.hands[i].lostFrame;
    default:
      return -1;
  }
}

World* WorldOf(const VxArTrackable* t) {
  if (t == nullptr || t->owner == nullptr) return nullptr;
  auto it = Worlds().find(t->owner);
  return it != Worlds().end() ? &it->second : nullptr;
}

const Recognised* RecognisedOf(const VxArTrackable* t) {
  const World* w = t != nullptr && t->recognisable ? WorldOf(t) : nullptr;
  if (w == nullptr || t->index < 0 || static_cast<size_t>(t->index) >= w->recognised.size()) return nullptr;
  return &w->recognised[static_cast<size_t>(t->index)];
}

// Standard normal numbers drawn from a seed and the frame and object they are for (splitmix64, then
// Box-Muller): the same visit draws the same errors.
class Normals {
 public:
  Normals(uint64_t seed, int64_t frame, size_t object)
      : state_(seed * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(frame) * 0xBF58476D1CE4E5B9ull ^
               static_cast<uint64_t>(object) * 0x94D049BB133111EBull) {}
  double Next() {
    if (spare_) {
      spare_ = false;
      return keep_;
    }
    const double u1 = (static_cast<double>(Bits() >> 11) + 1) / 9007199254740993.0;  // (0, 1]
    const double u2 = static_cast<double>(Bits() >> 11) / 9007199254740992.0;
    const double r = std::sqrt(-2 * std::log(u1));
    keep_ = r * std::sin(2 * kPi * u2);
    spare_ = true;
    return r * std::cos(2 * kPi * u2);
  }

 private:
  uint64_t Bits() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
  double keep_ = 0;
  bool spare_ = false;
};

// The engine's estimate of a recognised object's centre pose in its SLAM frame: the object as the sensor
// camera sees it (its true pose relative to the camera) with the frame's error (TrevaneScenario::
// RecognitionModel), put where the tracked camera is, so it carries the drift.
Rigid EstimatedObjectPose(const FrameData& frame, const SyntheticScene::Recognisable& r, size_t index,
                          const SyntheticScene::View& view) {
  const TrevaneScenario::RecognitionModel& m = frame.scenario->recognition;
  // Object axes x east, y up, z south, in UTM.
  const Quat upright = Quat::FromAxes({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  Rigid seen =
      frame.sensorUtm.Inverse() * Rigid{upright, r.position};  // camera axes x right, y down, z ahead
  const double spread = view.distance / std::sqrt(std::max(view.share, 1e-3));
  Normals normal(m.seed, frame.index, index);
  const double across = m.positionErrorPerMetre * spread;
  const Vec3 sight = seen.t * (1 / std::max(seen.t.Norm(), 1e-9));
  const Vec3 side = std::abs(sight.y) < 0.9 ? sight.Cross({0, 1, 0}) : sight.Cross({1, 0, 0});
  const Vec3 a = side * (1 / side.Norm()), b = sight.Cross(a);
  seen.t = seen.t + a * (across * normal.Next()) + b * (across * normal.Next()) +
           sight * (2 * across * normal.Next());
  const Vec3 up = frame.sensorUtm.q.Conjugate().Rotate({0, 0, 1});  // UTM up in camera axes
  const double yaw = Radians(m.yawErrorDegPerMetre * spread * normal.Next());
  seen.q = (Quat::AxisAngle(up, yaw) * seen.q).Normalized();
  // Camera axes (right, down, ahead) -> the engine's (right, up, back): a half turn about x.
  return frame.sensorSlamPose * Rigid{{1, 0, 0, 0}, {}} * seen;
}

// The recognisables at a newly reached frame: one seen (in range, named by the loaded database, with
// object recognition on and the camera tracking, and enough of it showing in the camera picture) gets its
// trackable on first sight and reads TRACKING at the engine's estimate of its pose (EstimatedObjectPose);
// one in range but not seen well enough reads PAUSED, as does every one while the camera is not tracking or
// recognition is off (the engine keeps it and its anchors); one out of range reads STOPPED.
void UpdateRecognised(World& w, const StandinSession* session, int64_t frame, bool cameraTracking) {
  const auto& objects = w.scenario->scene.recognisables;
  if (objects.empty()) return;
  int32_t status = 0;
  const std::shared_ptr<const FrameData> data = session->lastFrame(&status);
  const bool current = data != nullptr && data->index == frame;
  const TrevaneScenario& sc = *w.scenario;
  const SyntheticScene::Camera camera =
      current ? SensorCamera(*data, static_cast<int>(kImageWidth), static_cast<int>(kImageHeight))
              : SyntheticScene::Camera{Rigid{},
                                       sc.fx,
                                       sc.fy,
                                       sc.cx,
                                       sc.cy,
                                       static_cast<int>(kImageWidth),
                                       static_cast<int>(kImageHeight)};
  for (size_t i = 0; i < objects.size(); ++i) {
    const SyntheticScene::Recognisable& r = objects[i];
    Recognised& slot = w.recognised[i];
    slot.named =
        std::any_of(w.allowed.objectDatabase.begin(), w.allowed.objectDatabase.end(),
                    [&](const ObjectDatabaseEntry& e) { return e.name == r.name && e.index == r.index3D; });
    int32_t state = kTrackingStateStopped;
    bool seen = false;
    if (!slot.named) {
      state = kTrackingStateStopped;
    } else if (!cameraTracking || !w.allowed.recognition || !current) {
      state = kTrackingStatePaused;
    } else {
      const SyntheticScene::View view = sc.scene.Seen(camera, i);
      const bool inRange = view.distance <= r.range;
      seen = inRange && view.share >= sc.recognition.minVisibleShare;
      state = seen ? kTrackingStateTracking : inRange ? kTrackingStatePaused : kTrackingStateStopped;
      if (seen) slot.pose = EstimatedObjectPose(*data, r, i, view);
    }
    if (seen) {
      if (w.recognisables[i] == nullptr) {
        VxArTrackable* t = NewHandle<VxArTrackable>(kFamilyTrackable, w.handle, session, w.scenario,
                                                    kTrackableObject, static_cast<int32_t>(i));
        t->recognisable = true;
        w.recognisables[i] = t;
      }
    }
    if (state != slot.state) {
      slot.state = state;
      slot.changed = frame;
    }
  }
}

// The world of a session, brought up to frame `frame` (its trackables that appeared by then exist), with
// what the session allows now.
World* WorldAt(const VxArSession* handle, const StandinSession* session,
               const std::shared_ptr<const TrevaneScenario>& scenario, int64_t frame, bool cameraTracking) {
  auto [it, made] = Worlds().try_emplace(session);
  World& w = it->second;
  if (made) {
    w.handle = handle;
    w.scenario = scenario;
    w.planes.assign(scenario->planes.size(), nullptr);
    w.points.assign(scenario->points.size(), nullptr);
    w.images.assign(scenario->images.size(), nullptr);
    w.objects.assign(scenario->objects.size(), nullptr);
    w.faces.assign(scenario->faces.size(), nullptr);
    w.bodies.assign(scenario->bodies.size(), nullptr);
    w.hands.assign(scenario->hands.size(), nullptr);
    w.recognisables.assign(scenario->scene.recognisables.size(), nullptr);
    w.recognised.assign(scenario->scene.recognisables.size(), Recognised{});
  }
  w.allowed.arType = session->arType();
  w.allowed.objects =
      (session->enableItems() & kEnableItemObjectRecognition) != 0 && session->objectDatabaseLoaded();
  w.allowed.recognition = (session->enableItems() & kEnableItemObjectRecognition) != 0;
  w.allowed.objectDatabase = session->objectDatabase();
  w.allowed.images = session->imageDatabase();
  // The other kinds appear at the first frame that has them present and allowed.
  auto makeAllowed = [&](std::vector<VxArTrackable*>& slots, int32_t type) {
    for (size_t i = 0; i < slots.size(); ++i) {
      const auto index = static_cast<int32_t>(i);
      if (slots[i] == nullptr && InTimeAt(*w.scenario, type, index, w.reached) && AllowedNow(w, type, index))
        slots[i] = NewHandle<VxArTrackable>(kFamilyTrackable, w.handle, session, w.scenario, type, index);
    }
  };
  auto refreshIndices = [&] {
    for (VxArTrackable* t : w.images)
      if (t != nullptr) {
        const int32_t index = DatabaseIndex(w, w.scenario->images[static_cast<size_t>(t->index)].name);
        if (index >= 0) t->databaseIndex = index;
      }
  };
  const bool advanced = frame > w.reached;
  if (advanced) {
    w.reached = frame;
    w.cameraTracking = cameraTracking;
    UpdateRecognised(w, session, frame, cameraTracking);
  }
  makeAllowed(w.images, kTrackableAugmentedImage);
  makeAllowed(w.objects, kTrackableObject);
  makeAllowed(w.faces, kTrackableFace);
  makeAllowed(w.bodies, kTrackableBody);
  makeAllowed(w.hands, kTrackableHand);
  refreshIndices();
  if (!advanced) return &w;
  auto make = [&](std::vector<VxArTrackable*>& slots, int32_t type, auto appearOf) {
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i] == nullptr && appearOf(i) <= frame)
        slots[i] = NewHandle<VxArTrackable>(kFamilyTrackable, w.handle, session, w.scenario, type,
                                            static_cast<int32_t>(i));
  };
  make(w.planes, kTrackablePlane, [&](size_t i) { return w.scenario->planes[i].appearFrame; });
  make(w.points, kTrackablePoint, [&](size_t i) { return w.scenario->points[i].appearFrame; });
  return &w;
}

// The session's world at its last produced frame; none for a dead session or before its first frame.
World* CurrentWorld(const VxArSession* session) {
  auto s = QuietSession(session);
  if (s == nullptr) return nullptr;
  int32_t status = 0;
  auto frame = s->lastFrame(&status);
  return WorldAt(session, s.get(), frame ? frame->scenario : s->scenario(), frame ? frame->index : -1,
                 !frame || frame->trackingState == kTrackingStateTracking);
}

const PlaneScript* PlaneOf(const VxArTrackable* t) {
  return t != nullptr && t->type == kTrackablePlane ? &t->scenario->planes[static_cast<size_t>(t->index)]
                                                    : nullptr;
}
const TrevaneScenario::PointScript* PointOf(const VxArTrackable* t) {
  return t != nullptr && t->type == kTrackablePoint ? &t->scenario->points[static_cast<size_t>(t->index)]
                                                    : nullptr;
}

bool Subsumed(const PlaneScript& p, int64_t f) {
  return p.subsumedFrame >= 0 && f >= p.subsumedFrame;
}
bool Listed(const VxArTrackable* t, int64_t f) {
  if (t->recognisable) {
    const Recognised* r = RecognisedOf(t);
    return r != nullptr && r->named;
  }
  if (const PlaneScript* p = PlaneOf(t)) return p->appearFrame <= f && !Subsumed(*p, f);
  if (const auto* q = PointOf(t)) return q->appearFrame <= f;
  const World* w = WorldOf(t);
  return w != nullptr && InTimeAt(*t->scenario, t->type, t->index, f) && AllowedNow(*w, t->type, t->index);
}

// Last frame in which the plane grows.
int64_t GrowthEnd(const PlaneScript& p) {
  int64_t end = p.growUntilFrame >= 0 ? p.growUntilFrame : INT64_MAX;
  if (p.subsumedFrame >= 0) end = std::min(end, p.subsumedFrame - 1);
  return end;
}
bool UpdatedIn(const VxArTrackable* t, int64_t f) {
  if (t->recognisable) {
    const Recognised* r = RecognisedOf(t);
    return r != nullptr && (r->changed == f || (r->named && r->state == kTrackingStateTracking));
  }
  if (const PlaneScript* p = PlaneOf(t))
    return f == p->appearFrame || f == p->subsumedFrame ||
           (p->growPerFrame != 0 && f > p->appearFrame && f <= GrowthEnd(*p));
  if (const auto* q = PointOf(t)) return f == q->appearFrame;
  return Listed(t, f) || (f >= 0 && f == LostFrameOf(*t->scenario, t->type, t->index));
}

struct PlaneGeometry {
  Rigid pose;        // plane frame in the SLAM frame: y the normal, x and z in the plane
  double hx, hz;     // half extents
  int32_t vertices;  // of the polygon
};
PlaneGeometry GeometryAt(const PlaneScript& p, int64_t f) {
  Quat q = Quat::AxisAngle({0, 1, 0}, Radians(p.yawDeg));
  if (p.type == 1) q = q * Quat::AxisAngle({1, 0, 0}, kPi);
  if (p.type == 2) q = q * Quat::AxisAngle({1, 0, 0}, kPi / 2);
  const int64_t grown = std::max<int64_t>(0, std::min(f, GrowthEnd(p)) - p.appearFrame);
  const double g = p.growPerFrame * static_cast<double>(grown);
  return {{q.Normalized(), p.center}, (p.extentX + g) / 2, (p.extentZ + g) / 2, p.polygonVertices};
}
// Vertex i of the polygon, (x, z) in the plane frame, counter-clockwise seen from the normal's side.
void Vertex(const PlaneGeometry& g, int32_t i, double* x, double* z) {
  const double a = 2 * kPi * i / g.vertices;
  *x = g.hx * std::cos(a);
  *z = -g.hz * std::sin(a);
}
bool InPolygon(const PlaneGeometry& g, double px, double pz) {
  bool inside = false;
  for (int32_t i = 0, j = g.vertices - 1; i < g.vertices; j = i++) {
    double xi, zi, xj, zj;
    Vertex(g, i, &xi, &zi);
    Vertex(g, j, &xj, &zj);
    if ((zi > pz) != (zj > pz) && px < (xj - xi) * (pz - zi) / (zj - zi) + xi) inside = !inside;
  }
  return inside;
}

int64_t FrameIndexOf(const VxArTrackable* t) {
  const World* w = WorldOf(t);
  return w != nullptr ? w->reached : -1;
}
Rigid FromRaw(const NDKPoseData& p) {
  return {{p.Qx, p.Qy, p.Qz, p.Qw}, {p.Tx, p.Ty, p.Tz}};
}

// The plane's geometry at its session's frame, with a live pose handle's position in its frame.
bool LocalPoint(const VxArSession* session, const VxArTrackable* plane, const VxArPose* pose,
                PlaneGeometry* g, Vec3* local, const Where& where) {
  const PlaneScript* p = PlaneOf(TrackableArg(session, plane, where));
  const auto* livePose =
      p != nullptr ? Owned(kFamilyPose, const_cast<VxArPose*>(pose), session, where) : nullptr;
  if (p == nullptr || livePose == nullptr) return false;
  *g = GeometryAt(*p, FrameIndexOf(plane));
  *local = g->pose.Inverse().Apply(FromRaw(livePose->raw).t);
  return true;
}

// Appends the hits of the ray through screen point (x, y up from the bottom) of a frame to `out`.
void CastRay(const World& w, const FrameData& frame, float xPx, float yPx, std::vector<VxArHitResult>& out) {
  const TrevaneScenario& sc = *frame.scenario;
  // The picture pixel the display shows at the screen point (without a display size the point is one).
  double column = xPx, rowFromTop = kImageHeight - yPx;
  if (frame.displayWidth > 0 && frame.displayHeight > 0) {
    const DisplayMap::Uv t = DisplayMap::Of(frame).ToTexture(
        {static_cast<double>(xPx) / frame.displayWidth, static_cast<double>(yPx) / frame.displayHeight});
    column = t.u * kImageWidth;
    rowFromTop = (1 - t.v) * kImageHeight;
  }
  Vec3 d{(column - sc.cx) / sc.fx, -(rowFromTop - sc.cy) / sc.fy, -1};
  d = frame.sensorSlamPose.q.Rotate(d * (1 / d.Norm()));
  const Vec3 o = frame.sensorSlamPose.t;
  const int64_t f = frame.index;
  for (VxArTrackable* t : w.planes) {
    if (t == nullptr || !Listed(t, f)) continue;
    const PlaneGeometry g = GeometryAt(*PlaneOf(t), f);
    const Vec3 n = g.pose.q.Rotate({0, 1, 0});
    const double denom = n.Dot(d);
    if (std::abs(denom) < 1e-9) continue;
    const double along = n.Dot(g.pose.t - o) / denom;
    if (!(along > 0)) continue;
    const Vec3 hit = o + d * along;
    const Vec3 local = g.pose.Inverse().Apply(hit);
    if (!InPolygon(g, local.x, local.z)) continue;
    AddHeldRef(t);
    out.push_back({static_cast<float>(along), ToRaw({g.pose.q, hit}), t});
  }
  for (VxArTrackable* t : w.points) {
    if (t == nullptr || !Listed(t, f)) continue;
    const Vec3 v = PointOf(t)->position - o;
    const double along = v.Dot(d);
    if (!(along > 0)) continue;
    // Points are hit within a cone around the ray: 5 cm, plus 1 cm per metre away.
    if ((v - d * along).Norm() > 0.05 + 0.01 * along) continue;
    AddHeldRef(t);
    out.push_back({static_cast<float>(v.Norm()), ToRaw({{}, PointOf(t)->position}), t});
  }
}

void SortByDistance(std::vector<VxArHitResult>& hits) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const VxArHitResult& a, const VxArHitResult& b) { return a.distance < b.distance; });
}

// A new anchor at `pose` on trackable `t`, which the engine keeps for the trackable's anchor list.
VxArStatus NewAnchorOn(const VxArSession* session, VxArTrackable* t, const NDKPoseData& raw,
                       VxArAnchor** outAnchor) {
  *outAnchor = NewTrackableAnchor(session, t, raw);
  return VXAR_SUCCESS;
}

}  // namespace

namespace standin::trevane {

std::recursive_mutex& TrackableMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

VxArTrackable* TrackableArg(const VxArSession* session, const VxArTrackable* trackable, const Where& where) {
  return Owned(kFamilyTrackable, const_cast<VxArTrackable*>(trackable), session, where);
}

void RefreshWorld(const VxArSession* session) {
  CurrentWorld(session);
}

int32_t TrackingStateOf(const VxArTrackable* t) {
  const int64_t f = FrameIndexOf(t);
  if (!Listed(t, f)) return kTrackingStateStopped;
  if (t->recognisable) return RecognisedOf(t)->state;
  const bool person = t->type != kTrackablePlane && t->type != kTrackablePoint;
  return person && !WorldOf(t)->cameraTracking ? kTrackingStatePaused : kTrackingStateTracking;
}

bool RecognisedObject(const VxArTrackable* t, std::string* name, int32_t* index, Rigid* pose) {
  const Recognised* r = RecognisedOf(t);
  if (r == nullptr) return false;
  const SyntheticScene::Recognisable& described =
      t->scenario->scene.recognisables[static_cast<size_t>(t->index)];
  if (name != nullptr) *name = described.name;
  if (index != nullptr) *index = described.index3D;
  if (pose != nullptr) *pose = r->pose;
  return true;
}

NDKPoseData ToRaw(const Rigid& r) {
  return {static_cast<float>(r.q.x), static_cast<float>(r.q.y), static_cast<float>(r.q.z),
          static_cast<float>(r.q.w), static_cast<float>(r.t.x), static_cast<float>(r.t.y),
          static_cast<float>(r.t.z)};
}

int32_t AnchorParentState(const VxArTrackable* parent) {
  std::lock_guard lock(TrackableMutex());
  if (!IsLive(kFamilyTrackable, parent)) return kTrackingStateStopped;
  const VxArTrackable* t = parent;
  if (World* w = WorldOf(t)) {
    // Bring the parent's world up to its session's last frame: no trackable call may have done so yet.
    int32_t status = 0;
    if (auto frame = t->owner->lastFrame(&status))
      WorldAt(w->handle, t->owner, frame->scenario, frame->index,
              frame->trackingState == kTrackingStateTracking);
  }
  // A merged plane hands its anchors on to the plane that merged it.
  for (int hops = 0; hops < 8; ++hops) {
    const PlaneScript* p = PlaneOf(t);
    const World* w = WorldOf(t);
    if (p == nullptr || w == nullptr || !Subsumed(*p, w->reached)) break;
    const VxArTrackable* by = w->planes[static_cast<size_t>(p->subsumedBy)];
    if (by == nullptr) break;
    t = by;
  }
  return TrackingStateOf(t);
}

void ForgetSessionTrackables(const VxArSession* session) {
  std::lock_guard lock(TrackableMutex());
  HandleLedger& ledger = EngineState::Get().ledger();
  // The caller's lists and hit results first: they name the trackables.
  for (const char* family : {kFamilyTrackableList, kFamilyHitResultList, kFamilyHitResult})
    for (const void* handle : ledger.OwnedBy(family, session))
      CountHeldPastSession(family, handle);
  for (const void* handle : ledger.OwnedBy(kFamilyTrackableList, session)) {
    auto* list = static_cast<VxArTrackableList*>(const_cast<void*>(handle));
    for (VxArTrackable* t : list->items)
      DropHeldRef(t);
    EndHandle(kFamilyTrackableList, list);
  }
  for (const void* handle : ledger.OwnedBy(kFamilyHitResultList, session)) {
    auto* list = static_cast<VxArHitResultList*>(const_cast<void*>(handle));
    for (VxArHitResult& hit : list->items)
      DropHeldRef(hit.trackable);
    EndHandle(kFamilyHitResultList, list);
  }
  for (const void* handle : ledger.OwnedBy(kFamilyHitResult, session)) {
    auto* hit = static_cast<VxArHitResult*>(const_cast<void*>(handle));
    DropHeldRef(hit->trackable);
    EndHandle(kFamilyHitResult, hit);
  }
  ForgetSessionFaceData(session);
  auto it = Worlds().find(session->impl.get());
  if (it == Worlds().end()) return;
  std::vector<VxArTrackable*> all;
  for (auto* slots : it->second.Slots())
    all.insert(all.end(), slots->begin(), slots->end());
  Worlds().erase(it);
  for (VxArTrackable* t : all) {
    if (t == nullptr) continue;
    if (t->callerRefs > 0) CountHeldPastSession(kFamilyTrackable, t);
    CallerRefs() -= t->callerRefs + t->heldRefs;
    EndHandle(kFamilyTrackable, t);
  }
}

}  // namespace standin::trevane

extern "C" {

int64_t VxStandin_CountTrackableReferences(void) {
  std::lock_guard lock(TrackableMutex());
  return CallerRefs();
}

// ---- Lists of the session and the frame -----------------------------------------------------------

void VxArSession_getAllTrackables(const VxArSession* session, int32_t filterType,
                                  VxArTrackableList* outList) {
  std::lock_guard lock(TrackableMutex());
  VxArTrackableList* list = ListArg(session, outList, Where::current());
  World* w = list != nullptr ? CurrentWorld(session) : nullptr;
  if (w == nullptr) return;
  for (auto* slots : w->Slots())
    for (VxArTrackable* t : *slots)
      if (t != nullptr && Listed(t, w->reached) && (filterType == kTrackableBase || filterType == t->type)) {
        AddHeldRef(t);
        list->items.push_back(t);
      }
}

void VxArFrame_getUpdatedTrackables(const VxArSession* session, const VxArFrame* frame, int32_t filterType,
                                    VxArTrackableList* outList) {
  std::lock_guard lock(TrackableMutex());
  VxArTrackableList* list = ListArg(session, outList, Where::current());
  auto* liveFrame = list != nullptr ? Owned(kFamilyFrame, const_cast<VxArFrame*>(frame), session) : nullptr;
  auto s = QuietSession(session);
  if (s == nullptr || liveFrame == nullptr || !liveFrame->data) return;
  const FrameData& data = *liveFrame->data;
  World* w =
      WorldAt(session, s.get(), data.scenario, data.index, data.trackingState == kTrackingStateTracking);
  if (data.trackingState != kTrackingStateTracking) return;
  for (auto* slots : w->Slots())
    for (VxArTrackable* t : *slots)
      if (t != nullptr && UpdatedIn(t, data.index) &&
          (filterType == kTrackableBase || filterType == t->type)) {
        AddHeldRef(t);
        list->items.push_back(t);
      }
}

void VxArTrackableList_create(const VxArSession* session, VxArTrackableList** outList) {
  if (outList == nullptr) return;
  *outList = CheckSessionArg(session) ? NewHandle<VxArTrackableList>(kFamilyTrackableList, session) : nullptr;
}

void VxArTrackableList_destroy(VxArTrackableList* list) {
  std::lock_guard lock(TrackableMutex());
  if (!IsLive(kFamilyTrackableList, list)) {
    DeleteHandle(kFamilyTrackableList, list);  // refused and counted, unless none
    return;
  }
  for (VxArTrackable* t : list->items)
    DropHeldRef(t);
  DeleteHandle(kFamilyTrackableList, list);
}

void VxArTrackableList_getSize(const VxArSession* session, const VxArTrackableList* list, int32_t* outSize) {
  std::lock_guard lock(TrackableMutex());
  if (outSize == nullptr) return;
  const VxArTrackableList* live = ListArg(session, list, Where::current());
  *outSize = live != nullptr ? static_cast<int32_t>(live->items.size()) : 0;
}

void VxArTrackableList_acquireItem(const VxArSession* session, const VxArTrackableList* list, int32_t index,
                                   VxArTrackable** outTrackable) {
  std::lock_guard lock(TrackableMutex());
  if (outTrackable == nullptr) return;
  *outTrackable = nullptr;
  const VxArTrackableList* live = ListArg(session, list, Where::current());
  if (live == nullptr || index < 0 || index >= static_cast<int32_t>(live->items.size())) return;
  VxArTrackable* t = live->items[static_cast<size_t>(index)];
  AddCallerRef(t);
  *outTrackable = t;
}

// ---- Trackable ------------------------------------------------------------------------------------

void VxArTrackable_getType(const VxArSession* session, const VxArTrackable* trackable, int32_t* outType) {
  std::lock_guard lock(TrackableMutex());
  const VxArTrackable* t = TrackableArg(session, trackable);
  if (outType != nullptr && t != nullptr) *outType = t->type;
}

void VxArTrackable_getTrackingState(const VxArSession* session, const VxArTrackable* trackable,
                                    int32_t* outState) {
  std::lock_guard lock(TrackableMutex());
  const VxArTrackable* t = TrackableArg(session, trackable);
  if (t == nullptr) return;
  CurrentWorld(session);
  if (outState != nullptr) *outState = TrackingStateOf(t);
}

// Health parameters: only faces carry them (the scenario's parameterTypes / parameterValues).
void VxArTrackable_getParameterCount(const VxArSession* session, const VxArTrackable* trackable,
                                     int32_t* outCount) {
  std::lock_guard lock(TrackableMutex());
  const VxArTrackable* t = TrackableArg(session, trackable);
  if (outCount == nullptr || t == nullptr) return;
  *outCount =
      t->type == kTrackableFace
          ? static_cast<int32_t>(t->scenario->faces[static_cast<size_t>(t->index)].parameterTypes.size())
          : 0;
}

void VxArTrackable_getParameterValueArray(const VxArSession* session, const VxArTrackable* trackable,
                                          const float** outValues) {
  std::lock_guard lock(TrackableMutex());
  if (outValues == nullptr) return;
  const VxArTrackable* t = TrackableArg(session, trackable);
  *outValues = t != nullptr && t->type == kTrackableFace
                   ? t->scenario->faces[static_cast<size_t>(t->index)].parameterValues.data()
                   : nullptr;
}

void VxArTrackable_getParameterTypeArray(const VxArSession* session, const VxArTrackable* trackable,
                                         const int32_t** outTypes) {
  std::lock_guard lock(TrackableMutex());
  if (outTypes == nullptr) return;
  const VxArTrackable* t = TrackableArg(session, trackable);
  *outTypes = t != nullptr && t->type == kTrackableFace
                  ? t->scenario->faces[static_cast<size_t>(t->index)].parameterTypes.data()
                  : nullptr;
}

VxArStatus VxArTrackable_acquireNewAnchor(VxArSession* session, VxArTrackable* trackable,
                                          const VxArPose* pose, VxArAnchor** outAnchor) {
  VX_INJECTED("VxArTrackable_acquireNewAnchor");
  std::lock_guard lock(TrackableMutex());
  if (outAnchor == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outAnchor = nullptr;
  VxArTrackable* t = TrackableArg(session, trackable);
  const auto* livePose = t != nullptr ? Owned(kFamilyPose, const_cast<VxArPose*>(pose), session) : nullptr;
  if (livePose == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  CurrentWorld(session);
  if (TrackingStateOf(t) != kTrackingStateTracking) return VXAR_ERROR_NOT_TRACKING;
  return NewAnchorOn(session, t, livePose->raw, outAnchor);
}

void VxArTrackable_getAnchors(const VxArSession* session, const VxArTrackable* trackable,
                              VxArAnchorList* outList) {
  std::lock_guard lock(TrackableMutex());
  if (const VxArTrackable* t = TrackableArg(session, trackable)) AppendTrackableAnchors(session, t, outList);
}

void VxArTrackable_release(VxArTrackable* trackable) {
  std::lock_guard lock(TrackableMutex());
  if (!IsLive(kFamilyTrackable, trackable)) {
    DeleteHandle(kFamilyTrackable, trackable);  // refused and counted, unless none
    return;
  }
  if (trackable->callerRefs <= 0) {
    EngineState::Get().ledger().Count(HandleLedger::Fault::DoubleRelease,
                                      "VxArTrackable_release: Trackable released more often than acquired");
    return;
  }
  --trackable->callerRefs;
  --CallerRefs();
}

// ---- Plane, Point ---------------------------------------------------------------------------------

void VxArPlane_getType(const VxArSession* session, const VxArTrackable* plane, int32_t* outType) {
  std::lock_guard lock(TrackableMutex());
  if (const PlaneScript* p = PlaneOf(TrackableArg(session, plane)); p != nullptr && outType != nullptr)
    *outType = p->type;
}

void VxArPlane_getLabel(const VxArSession* session, const VxArTrackable* plane, int32_t* outLabel) {
  std::lock_guard lock(TrackableMutex());
  if (const PlaneScript* p = PlaneOf(TrackableArg(session, plane)); p != nullptr && outLabel != nullptr)
    *outLabel = p->label;
}

void VxArPlane_getCenterPose(const VxArSession* session, const VxArTrackable* plane, VxArPose* outPose) {
  std::lock_guard lock(TrackableMutex());
  const PlaneScript* p = PlaneOf(TrackableArg(session, plane));
  auto* pose = p != nullptr ? Owned(kFamilyPose, outPose, session) : nullptr;
  if (pose == nullptr) return;
  CurrentWorld(session);
  pose->raw = ToRaw(GeometryAt(*p, FrameIndexOf(plane)).pose);
}

void VxArPlane_getExtentX(const VxArSession* session, const VxArTrackable* plane, float* outX) {
  std::lock_guard lock(TrackableMutex());
  const PlaneScript* p = PlaneOf(TrackableArg(session, plane));
  if (p == nullptr || outX == nullptr) return;
  CurrentWorld(session);
  *outX = static_cast<float>(2 * GeometryAt(*p, FrameIndexOf(plane)).hx);
}

void VxArPlane_getExtentZ(const VxArSession* session, const VxArTrackable* plane, float* outZ) {
  std::lock_guard lock(TrackableMutex());
  const PlaneScript* p = PlaneOf(TrackableArg(session, plane));
  if (p == nullptr || outZ == nullptr) return;
  CurrentWorld(session);
  *outZ = static_cast<float>(2 * GeometryAt(*p, FrameIndexOf(plane)).hz);
}

void VxArPlane_acquireSubsumedBy(const VxArSession* session, const VxArTrackable* plane,
                                 VxArTrackable** outPlane) {
  std::lock_guard lock(TrackableMutex());
  if (outPlane == nullptr) return;
  *outPlane = nullptr;
  const VxArTrackable* t = TrackableArg(session, plane);
  const PlaneScript* p = PlaneOf(t);
  if (p == nullptr) return;
  CurrentWorld(session);
  if (!Subsumed(*p, FrameIndexOf(t))) return;
  VxArTrackable* by = Worlds().at(t->owner).planes[static_cast<size_t>(p->subsumedBy)];
  if (by == nullptr) return;
  AddCallerRef(by);
  *outPlane = by;
}

void VxArPlane_getPolygonSize(const VxArSession* session, const VxArTrackable* plane,
                              int32_t* outFloatCount) {
  std::lock_guard lock(TrackableMutex());
  if (outFloatCount == nullptr) return;
  const PlaneScript* p = PlaneOf(TrackableArg(session, plane));
  *outFloatCount = p != nullptr ? 2 * p->polygonVertices : 0;
}

void VxArPlane_getPolygon(const VxArSession* session, const VxArTrackable* plane, float* outPolygonXz) {
  std::lock_guard lock(TrackableMutex());
  const PlaneScript* p = PlaneOf(TrackableArg(session, plane));
  if (p == nullptr || outPolygonXz == nullptr) return;
  CurrentWorld(session);
  const PlaneGeometry g = GeometryAt(*p, FrameIndexOf(plane));
  for (int32_t i = 0; i < g.vertices; ++i) {
    double x, z;
    Vertex(g, i, &x, &z);
    outPolygonXz[2 * i] = static_cast<float>(x);
    outPolygonXz[2 * i + 1] = static_cast<float>(z);
  }
}

void VxArPlane_isPoseInExtents(const VxArSession* session, const VxArTrackable* plane, const VxArPose* pose,
                               int32_t* outInside) {
  std::lock_guard lock(TrackableMutex());
  if (outInside == nullptr) return;
  *outInside = 0;
  CurrentWorld(session);
  PlaneGeometry g;
  Vec3 local;
  if (LocalPoint(session, plane, pose, &g, &local, Where::current()))
    *outInside = std::abs(local.x) <= g.hx && std::abs(local.z) <= g.hz;
}

void VxArPlane_isPoseInPolygon(const VxArSession* session, const VxArTrackable* plane, const VxArPose* pose,
                               int32_t* outInside) {
  std::lock_guard lock(TrackableMutex());
  if (outInside == nullptr) return;
  *outInside = 0;
  CurrentWorld(session);
  PlaneGeometry g;
  Vec3 local;
  if (LocalPoint(session, plane, pose, &g, &local, Where::current()))
    *outInside = InPolygon(g, local.x, local.z);
}

void VxArPoint_getPose(const VxArSession* session, const VxArTrackable* point, VxArPose* outPose) {
  std::lock_guard lock(TrackableMutex());
  const auto* q = PointOf(TrackableArg(session, point));
  auto* pose = q != nullptr ? Owned(kFamilyPose, outPose, session) : nullptr;
  if (pose != nullptr) pose->raw = ToRaw({{}, q->position});
}

void VxArPoint_getOrientationMode(const VxArSession* session, const VxArTrackable* point, int32_t* outMode) {
  std::lock_guard lock(TrackableMutex());
  if (PointOf(TrackableArg(session, point)) != nullptr && outMode != nullptr)
    *outMode = 0;  // initialised to identity
}

// ---- Hit tests ------------------------------------------------------------------------------------

void VxArFrame_hitTest(const VxArSession* session, const VxArFrame* frame, float xPx, float yPx,
                       VxArHitResultList* outList) {
  std::lock_guard lock(TrackableMutex());
  VxArHitResultList* list = HitListArg(session, outList, Where::current());
  auto* liveFrame = list != nullptr ? Owned(kFamilyFrame, const_cast<VxArFrame*>(frame), session) : nullptr;
  auto s = QuietSession(session);
  if (s == nullptr || liveFrame == nullptr || !liveFrame->data) return;
  const FrameData& data = *liveFrame->data;
  if (data.trackingState != kTrackingStateTracking) return;
  World* w = WorldAt(session, s.get(), data.scenario, data.index, true);
  std::vector<VxArHitResult> hits;
  CastRay(*w, data, xPx, yPx, hits);
  SortByDistance(hits);
  list->items.insert(list->items.end(), hits.begin(), hits.end());
}

VxArStatus VxArFrame_hitTestArea(const VxArSession* session, const VxArFrame* frame, const float* points,
                                 int32_t count, VxArHitResultList* outList) {
  VX_INJECTED("VxArFrame_hitTestArea");
  std::lock_guard lock(TrackableMutex());
  VxArHitResultList* list = HitListArg(session, outList, Where::current());
  auto* liveFrame = list != nullptr ? Owned(kFamilyFrame, const_cast<VxArFrame*>(frame), session) : nullptr;
  auto s = QuietSession(session);
  if (s == nullptr || liveFrame == nullptr || !liveFrame->data || points == nullptr || count < 2 ||
      count % 2 != 0)
    return VXAR_ERROR_INVALID_ARGUMENT;
  const FrameData& data = *liveFrame->data;
  if (data.trackingState != kTrackingStateTracking) return VXAR_ERROR_NOT_TRACKING;
  World* w = WorldAt(session, s.get(), data.scenario, data.index, true);
  std::vector<VxArHitResult> hits;
  for (int32_t i = 0; i < count; i += 2)
    CastRay(*w, data, points[i], points[i + 1], hits);
  SortByDistance(hits);
  list->items.insert(list->items.end(), hits.begin(), hits.end());
  return VXAR_SUCCESS;
}

void VxArHitResultList_create(const VxArSession* session, VxArHitResultList** outList) {
  if (outList == nullptr) return;
  *outList = CheckSessionArg(session) ? NewHandle<VxArHitResultList>(kFamilyHitResultList, session) : nullptr;
}

void VxArHitResultList_destroy(VxArHitResultList* list) {
  std::lock_guard lock(TrackableMutex());
  if (!IsLive(kFamilyHitResultList, list)) {
    DeleteHandle(kFamilyHitResultList, list);  // refused and counted, unless none
    return;
  }
  for (VxArHitResult& hit : list->items)
    DropHeldRef(hit.trackable);
  DeleteHandle(kFamilyHitResultList, list);
}

void VxArHitResultList_getSize(const VxArSession* session, const VxArHitResultList* list, int32_t* outSize) {
  std::lock_guard lock(TrackableMutex());
  if (outSize == nullptr) return;
  const VxArHitResultList* live = HitListArg(session, list, Where::current());
  *outSize = live != nullptr ? static_cast<int32_t>(live->items.size()) : 0;
}

void VxArHitResultList_getItem(const VxArSession* session, const VxArHitResultList* list, int32_t index,
                               VxArHitResult* outHit) {
  std::lock_guard lock(TrackableMutex());
  const VxArHitResultList* live = HitListArg(session, list, Where::current());
  VxArHitResult* hit = live != nullptr ? HitArg(session, outHit, Where::current()) : nullptr;
  if (hit == nullptr || index < 0 || index >= static_cast<int32_t>(live->items.size())) return;
  const VxArHitResult& item = live->items[static_cast<size_t>(index)];
  if (item.trackable != nullptr) AddHeldRef(item.trackable);
  DropHeldRef(hit->trackable);
  *hit = item;
}

void VxArHitResult_create(const VxArSession* session, VxArHitResult** outHit) {
  if (outHit == nullptr) return;
  *outHit = CheckSessionArg(session) ? NewHandle<VxArHitResult>(kFamilyHitResult, session) : nullptr;
}

void VxArHitResult_destroy(VxArHitResult* hit) {
  std::lock_guard lock(TrackableMutex());
  if (!IsLive(kFamilyHitResult, hit)) {
    DeleteHandle(kFamilyHitResult, hit);  // refused and counted, unless none
    return;
  }
  DropHeldRef(hit->trackable);
  DeleteHandle(kFamilyHitResult, hit);
}

void VxArHitResult_getDistance(const VxArSession* session, const VxArHitResult* hit, float* outDistance) {
  std::lock_guard lock(TrackableMutex());
  if (const VxArHitResult* live = HitArg(session, hit, Where::current());
      live != nullptr && outDistance != nullptr)
    *outDistance = live->distance;
}

void VxArHitResult_getHitPose(const VxArSession* session, const VxArHitResult* hit, VxArPose* outPose) {
  std::lock_guard lock(TrackableMutex());
  const VxArHitResult* live = HitArg(session, hit, Where::current());
  auto* pose = live != nullptr ? Owned(kFamilyPose, outPose, session) : nullptr;
  if (pose != nullptr) pose->raw = live->pose;
}

void VxArHitResult_acquireTrackable(const VxArSession* session, const VxArHitResult* hit,
                                    VxArTrackable** outTrackable) {
  std::lock_guard lock(TrackableMutex());
  if (outTrackable == nullptr) return;
  *outTrackable = nullptr;
  const VxArHitResult* live = HitArg(session, hit, Where::current());
  if (live == nullptr || live->trackable == nullptr) return;
  AddCallerRef(live->trackable);
  *outTrackable = live->trackable;
}

VxArStatus VxArHitResult_acquireNewAnchor(VxArSession* session, VxArHitResult* hit, VxArAnchor** outAnchor) {
  VX_INJECTED("VxArHitResult_acquireNewAnchor");
  std::lock_guard lock(TrackableMutex());
  if (outAnchor == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  *outAnchor = nullptr;
  VxArHitResult* live = HitArg(session, hit, Where::current());
  if (live == nullptr || live->trackable == nullptr) return VXAR_ERROR_INVALID_ARGUMENT;
  CurrentWorld(session);
  if (TrackingStateOf(live->trackable) != kTrackingStateTracking) return VXAR_ERROR_NOT_TRACKING;
  return NewAnchorOn(session, live->trackable, live->pose, outAnchor);
}

}  // extern "C"
