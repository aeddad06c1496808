// Internal to the physics layer: the ray casts through every static mesh collider of the world at once. A
// ray walks one tree to the nearest front face of any of them, instead of testing every collider's box and
// casting each mesh it meets, so a cast costs about the same with 2 meshes or 2,000. The tree is
//  - with one mesh, that mesh's own structure (the ray taken into its coordinates);
//  - otherwise one scene of all their triangles in world coordinates, built once for the placement the
//    world has (on a worker of the current engine, handed over at the start of the first frame after it
//    is done, so which scene answers a cast never depends on how fast the worker was), and
//    until then, or for a world too large to copy, a scene of instances of each mesh's own structure at
//    its pose and scale (Embree's instances cost about 1.5 times a flat scene a ray).
// The world's sync gives it the static meshes again whenever they, their poses or their scales change.
// Hits answer as a cast of the one mesh would: the triangle, its front normal turned with the mesh's pose.
// Main thread.
#pragma once

#include <embree3/rtcore.h>

#include <cstddef>
#include <memory>
#include <vector>

#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/physics/EmbreeMesh.h"

namespace platform::physics {

class EmbreeStaticScene {
 public:
  EmbreeStaticScene();
  ~EmbreeStaticScene();
  EmbreeStaticScene(const EmbreeStaticScene&) = delete;
  EmbreeStaticScene& operator=(const EmbreeStaticScene&) = delete;

  // Worlds of more triangles than this keep the instances: a flat copy would double their structures.
  static constexpr std::size_t kMaxFlatTriangles = 500000;

  // One static mesh in the world: its structure (mesh coordinates, kept alive by the entry), and the pose
  // and scale that place it.
  struct Entry {
    std::shared_ptr<const EmbreeMesh> mesh;
    btTransform pose = btTransform::getIdentity();
    btVector3 scale{1, 1, 1};
    bool operator==(const Entry& o) const {
      return mesh == o.mesh && pose.getOrigin() == o.pose.getOrigin() &&
             pose.getBasis() == o.pose.getBasis() && scale == o.scale;
    }
  };
  // Replaces the meshes with `entries` (their order gives the entry numbers of hits).
  void Rebuild(std::vector<Entry> entries);
  const std::vector<Entry>& entries() const { return entries_; }

  struct Hit {
    std::size_t entry = 0;
    float distance = 0;  // along the ray, in units of `direction`
    int triangle = -1;
    // The triangle's front normal in the mesh's coordinates turned with the pose (what a cast of the one
    // mesh answers), in world coordinates, not normalised.
    btVector3 normal;
  };
  // Whether hits on entry `entry` count (the query's layer mask, triggers); `data` is the caller's.
  using Accept = bool (*)(const void* data, std::size_t entry);
  // The nearest front-facing triangle of an accepted entry hit by origin + t * direction with
  // 0 <= t <= maxDistance (world coordinates).
  bool Cast(const btVector3& origin, const btVector3& direction, float maxDistance, Accept accept,
            const void* data, Hit& hit);

  // The same cast, for a caller that also hands `acceptEntry` (entry -> whether its hits count, the same
  // answer as `accept`) for the compiler to see: the usual cast, through the flat scene to an accepted
  // front face, then runs without a call but Embree's. Any other goes on out of line.
  template <class AcceptEntry>
  bool Cast(const btVector3& origin, const btVector3& direction, float maxDistance,
            const AcceptEntry& acceptEntry, Accept accept, const void* data, Hit& hit) {
    if (!flatScene_) return Cast(origin, direction, maxDistance, accept, data, hit);
    RTCRayHit rh;
    EmbreeMesh::SetRay(origin, direction, maxDistance, rh);
    rtcIntersect1(flatScene_, &plain_, &rh);
    // No triangle of any side: none of an accepted entry's front faces either.
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID || rh.hit.geomID >= entries_.size()) return false;
    if (!acceptEntry(static_cast<std::size_t>(rh.hit.geomID)) ||
        !EmbreeMesh::FacesRay(rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z, direction.x(), direction.y(),
                              direction.z()))
      return CastFlatFiltered(origin, direction, maxDistance, accept, data, hit);
    FlatHit(rh, hit);
    return true;
  }

  // At the start of a frame: the flat scene built since is taken, and casts use it from here on.
  void TakeFinishedFlat();
  // Waits for the flat scene under way, which casts then use.
  void FinishFlat();

 private:
  struct Flat;
  struct FilterContext;
  static void AcceptedFrontFacesOnly(const RTCFilterFunctionNArguments* args);
  // One cast of `scene` (the first without filter, then, when the nearest does not count, with it);
  // `entryOf` maps a hit to its entry, `localDirection` gives the ray in an entry's mesh coordinates.
  // The hit of a cast of the flat scene, `rh` being its answer.
  void FlatHit(const RTCRayHit& rh, Hit& hit) const {
    const std::size_t entry = rh.hit.geomID;
    hit.entry = entry;
    hit.distance = rh.ray.tfar;
    hit.triangle = static_cast<int>(rh.hit.primID);
    hit.normal.setValue(rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z);
    // The world triangle's normal n is the mesh's m turned and skewed by the scale S: n = det(S) R S^-1 m.
    // The mesh's turned is answered, R S R^T n = det(S) R m (det(S) > 0: the scale is the absolute one),
    // which is n itself under an even scale.
    if (!uniformScale_[entry]) {
      const btMatrix3x3& r = entries_[entry].pose.getBasis();
      hit.normal = r * (entries_[entry].scale * (r.transpose() * hit.normal));
    }
  }
  // The flat scene's cast again, with the filter (the nearest triangle was not an accepted front face).
  bool CastFlatFiltered(const btVector3& origin, const btVector3& direction, float maxDistance, Accept accept,
                        const void* data, Hit& hit);
  // Takes `flat` (or none) as the flat scene casts use.
  void UseFlat(std::shared_ptr<Flat> flat);
  template <class EntryOf, class Facing>
  bool CastScene(RTCScene scene, const btVector3& origin, const btVector3& direction, float maxDistance,
                 Accept accept, const void* data, EntryOf entryOf, Facing facing, RTCRayHit& rh) const;
  void TakeFlatWhenReady();
  // Starts the flat scene of entries_: on a worker of the current engine, or here without one.
  void StartFlat();
  // Whether entry i's scale is the same on every axis (its world triangle normals are then its mesh's,
  // turned); kept with entries_.
  std::vector<unsigned char> uniformScale_;

  std::vector<Entry> entries_;
  // Set up once: the context of a cast without filter (the first of every cast). Embree keeps the
  // instance stack of a cast in it, so it is written by casts (main thread).
  mutable RTCIntersectContext plain_;
  RTCScene instances_ = nullptr;       // instances of the entries' own scenes
  std::shared_ptr<Flat> flat_;         // the flat scene of entries_, once built
  RTCScene flatScene_ = nullptr;       // its scene (null without one)
  std::shared_ptr<Flat> flatPending_;  // the one being built on a worker
};

}  // namespace platform::physics
