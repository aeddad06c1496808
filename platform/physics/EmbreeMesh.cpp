#include "platform/physics/EmbreeMesh.h"

#include <cstdio>

namespace platform::physics {

RTCDevice EmbreeMesh::Device() {
  // Process-wide: one device for the process, which holds Embree's thread pool and settings.
  static RTCDevice device = [] {
    RTCDevice d = rtcNewDevice("threads=1");
    if (!d) std::fprintf(stderr, "physics: Embree device could not be created\n");
    return d;
  }();
  return device;
}

EmbreeMesh::EmbreeMesh(const std::vector<float>& positions, const std::vector<int>& indices)
    : positions_(positions), indices_(indices.begin(), indices.end()) {
  positions_.push_back(0.0f);
  rtcInitIntersectContext(&anySide_);
  rtcInitIntersectContext(&frontOnly_);
  frontOnly_.filter = &EmbreeMesh::FrontFacesOnly;
  RTCDevice device = Device();
  const std::size_t vertices = positions.size() / 3, triangles = indices.size() / 3;
  if (!device || vertices == 0 || triangles == 0) return;
  for (const unsigned index : indices_) {
    if (index >= vertices) return;  // a mesh with a bad index is no structure (Bullet refuses it too)
  }
  RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, positions_.data(), 0,
                             3 * sizeof(float), vertices);
  rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, indices_.data(), 0,
                             3 * sizeof(unsigned), triangles);
  rtcSetGeometryUserData(geometry, this);
  rtcCommitGeometry(geometry);
  scene_ = rtcNewScene(device);
  rtcSetSceneFlags(scene_, RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
  rtcSetSceneBuildQuality(scene_, RTC_BUILD_QUALITY_HIGH);
  rtcAttachGeometry(scene_, geometry);
  rtcReleaseGeometry(geometry);
  rtcCommitScene(scene_);
}

EmbreeMesh::~EmbreeMesh() {
  if (scene_) rtcReleaseScene(scene_);
}

void EmbreeMesh::FrontFacesOnly(const RTCFilterFunctionNArguments* args) {
  // Embree's geometric normal of a triangle points the way (v1 - v0) x (v2 - v0) does.
  for (unsigned i = 0; i < args->N; ++i) {
    if (args->valid[i] != -1) continue;
    if (!FacesRay(RTCHitN_Ng_x(args->hit, args->N, i), RTCHitN_Ng_y(args->hit, args->N, i),
                  RTCHitN_Ng_z(args->hit, args->N, i), RTCRayN_dir_x(args->ray, args->N, i),
                  RTCRayN_dir_y(args->ray, args->N, i), RTCRayN_dir_z(args->ray, args->N, i)))
      args->valid[i] = 0;
  }
}

bool EmbreeMesh::Cast(const btVector3& origin, const btVector3& direction, float maxDistance,
                      Hit& hit) const {
  if (!scene_) return false;
  const auto cast = [&](RTCIntersectContext& context, RTCRayHit& rh) {
    SetRay(origin, direction, maxDistance, rh);
    rtcIntersect1(scene_, &context, &rh);
    return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
  };
  RTCRayHit rh;
  // No triangle at all means no front face either; a nearest triangle that faces the ray is the nearest
  // front face. The test is the filter's own.
  if (!cast(anySide_, rh)) return false;
  if (!FacesRay(rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z, rh.ray.dir_x, rh.ray.dir_y, rh.ray.dir_z) &&
      !cast(frontOnly_, rh))
    return false;
  hit.distance = rh.ray.tfar;
  hit.triangle = static_cast<int>(rh.hit.primID);
  hit.normal = btVector3(rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z);
  return true;
}

}  // namespace platform::physics
