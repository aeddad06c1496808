// Internal to the physics layer: the ray-cast structure of one mesh's triangles, built by Embree. Static mesh
// colliders (the real-world model, ground meshes) answer ray casts through it instead of Bullet's triangle
// tree: the same front-face hits, several times faster. The positions and indices are those the Bullet
// structure of the same mesh holds. Main thread.
#pragma once

#include <embree3/rtcore.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <vector>

#include <LinearMath/btVector3.h>

namespace platform::physics {

class EmbreeMesh {
 public:
  // `positions`: x, y, z per vertex; `indices`: three per triangle.
  EmbreeMesh(const std::vector<float>& positions, const std::vector<int>& indices);
  ~EmbreeMesh();
  EmbreeMesh(const EmbreeMesh&) = delete;
  EmbreeMesh& operator=(const EmbreeMesh&) = delete;

  struct Hit {
    float distance = 0;  // along the ray, in units of `direction`
    int triangle = -1;
    btVector3 normal;  // the triangle's front normal, along (v1 - v0) x (v2 - v0), not normalised
  };
  // The nearest front-facing triangle hit by origin + t * direction with 0 <= t <= maxDistance. A triangle
  // is front-facing when its normal points against the ray, as in Bullet's back-face filter.
  bool Cast(const btVector3& origin, const btVector3& direction, float maxDistance, Hit& hit) const;

  bool valid() const { return scene_ != nullptr; }
  // The mesh's own scene and the copies its triangles are read from (x, y, z per vertex, one float of
  // padding at the end; three indices per triangle), for a scene of several meshes (EmbreeStaticScene).
  RTCScene scene() const { return scene_; }
  const std::vector<float>& positions() const { return positions_; }
  const std::vector<unsigned>& indices() const { return indices_; }

  // The one Embree device of the process (nullptr when Embree could not start).
  static RTCDevice Device();
  // Whether a hit's geometric normal `ng` faces a ray along `direction` (both in the mesh's coordinates):
  // the front-face test of Bullet's back-face filter.
  static bool FacesRay(float ngx, float ngy, float ngz, float dx, float dy, float dz) {
    return ngx * dx + ngy * dy + ngz * dz < 0.0f;
  }
  // Sets every field of the ray of a cast in `rh` and marks its hit empty, so that nothing of an earlier cast
  // stays.
  static void SetRay(const btVector3& origin, const btVector3& direction, float maxDistance, RTCRayHit& rh) {
#if defined(__SSE2__)
    // Whole 16-byte rows, as Embree reads them: a row written field by field would keep its read waiting
    // for the stores to drain (they cannot be forwarded to a wider load).
    _mm_store_ps(&rh.ray.org_x, _mm_setr_ps(origin.x(), origin.y(), origin.z(), 0.0f));
    _mm_store_ps(&rh.ray.dir_x, _mm_setr_ps(direction.x(), direction.y(), direction.z(), 0.0f));
    _mm_store_ps(&rh.ray.tfar, _mm_castsi128_ps(_mm_setr_epi32(std::bit_cast<int>(maxDistance), -1, 0, 0)));
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
#else
    rh.ray.org_x = origin.x();
    rh.ray.org_y = origin.y();
    rh.ray.org_z = origin.z();
    rh.ray.tnear = 0.0f;
    rh.ray.dir_x = direction.x();
    rh.ray.dir_y = direction.y();
    rh.ray.dir_z = direction.z();
    rh.ray.time = 0.0f;
    rh.ray.tfar = maxDistance;
    rh.ray.mask = 0xFFFFFFFFu;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
#endif
  }

 private:
  static void FrontFacesOnly(const RTCFilterFunctionNArguments* args);

  // Copies padded as Embree's reads of vertex buffers need (one float past the end).
  std::vector<float> positions_;
  std::vector<unsigned> indices_;
  RTCScene scene_ = nullptr;
  // Set up once. A cast first takes the nearest triangle of either side, which is the answer when it faces
  // the ray (the usual case, and Embree's fastest path); only when it does not is the ray cast again with
  // back faces filtered out.
  mutable RTCIntersectContext anySide_;
  mutable RTCIntersectContext frontOnly_;
};

}  // namespace platform::physics
