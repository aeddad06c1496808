#include "platform/physics/EmbreeStaticScene.h"

#include <LinearMath/btMatrix3x3.h>

#include <atomic>

#include "platform/engine/Engine.h"
#include "platform/engine/JobHandle.h"
#include "platform/engine/WorkerPool.h"
#include "platform/physics/EmbreeMesh.h"

namespace platform::physics {

// The flat scene of a set of entries: their triangles in world coordinates, geometry i being entry i. Built
// on a worker or the main thread; read by the main thread only after `ready`.
struct EmbreeStaticScene::Flat {
  std::vector<Entry> entries;                 // what it is built from (keeps the meshes alive)
  std::vector<std::vector<float>> positions;  // world coordinates of each entry's vertices, padded
  RTCScene scene = nullptr;
  std::atomic<bool> ready{false};
  platform::engine::JobHandle job;

  ~Flat() {
    if (scene) rtcReleaseScene(scene);
  }

  void Build() {
    RTCDevice device = EmbreeMesh::Device();
    if (!device) return;
    RTCScene built = rtcNewScene(device);
    rtcSetSceneFlags(built, RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
    positions.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      const std::vector<float>& local = e.mesh->positions();
      const std::size_t vertices = local.size() / 3;  // the padding float is left out
      const btMatrix3x3 m = e.pose.getBasis().scaled(e.scale);
      const btVector3& o = e.pose.getOrigin();
      std::vector<float>& world = positions[i];
      world.resize(3 * vertices + 1, 0.0f);
      for (std::size_t v = 0; v < vertices; ++v) {
        const btVector3 p = m * btVector3(local[3 * v], local[3 * v + 1], local[3 * v + 2]) + o;
        world[3 * v] = p.x();
        world[3 * v + 1] = p.y();
        world[3 * v + 2] = p.z();
      }
      const std::vector<unsigned>& indices = e.mesh->indices();
      RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
      rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, world.data(), 0,
                                 3 * sizeof(float), vertices);
      rtcSetSharedGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, indices.data(), 0,
                                 3 * sizeof(unsigned), indices.size() / 3);
      rtcCommitGeometry(geometry);
      rtcAttachGeometryByID(built, geometry, static_cast<unsigned>(i));
      rtcReleaseGeometry(geometry);
    }
    rtcCommitScene(built);
    scene = built;
    ready.store(true, std::memory_order_release);
  }
};

// The intersect context with the query's filter behind it: Embree hands the context to the filter.
struct EmbreeStaticScene::FilterContext {
  RTCIntersectContext context;  // first, so that the filter's context pointer is this struct's
  Accept accept;
  const void* data;
  bool byInstance;  // entries are instances (else geometries of the flat scene)
};

EmbreeStaticScene::EmbreeStaticScene() {
  rtcInitIntersectContext(&plain_);
}

EmbreeStaticScene::~EmbreeStaticScene() {
  if (instances_) rtcReleaseScene(instances_);
}

void EmbreeStaticScene::Rebuild(std::vector<Entry> entries) {
  if (instances_) rtcReleaseScene(instances_);
  instances_ = nullptr;
  UseFlat(nullptr);
  flatPending_ = nullptr;  // a build under way ends unused
  entries_ = std::move(entries);
  uniformScale_.clear();
  for (const Entry& e : entries_)
    uniformScale_.push_back(e.scale.x() == e.scale.y() && e.scale.y() == e.scale.z());
  RTCDevice device = EmbreeMesh::Device();
  if (!device || entries_.size() < 2) return;  // none, or one mesh cast in its own scene
  instances_ = rtcNewScene(device);
  rtcSetSceneFlags(instances_, RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
  std::size_t triangles = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    triangles += e.mesh->indices().size() / 3;
    RTCGeometry instance = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_INSTANCE);
    rtcSetGeometryInstancedScene(instance, e.mesh->scene());
    // Mesh coordinates to world: scale, then the pose. Column-major 3x4: the basis columns, the origin.
    const btMatrix3x3 m = e.pose.getBasis().scaled(e.scale);
    const btVector3& o = e.pose.getOrigin();
    const float transform[12] = {m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1],
                                 m[0][2], m[1][2], m[2][2], o.x(),   o.y(),   o.z()};
    rtcSetGeometryTransform(instance, 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, transform);
    rtcCommitGeometry(instance);
    rtcAttachGeometryByID(instances_, instance, static_cast<unsigned>(i));
    rtcReleaseGeometry(instance);
  }
  rtcCommitScene(instances_);
  if (triangles > kMaxFlatTriangles) return;
  StartFlat();
}

void EmbreeStaticScene::StartFlat() {
  auto flat = std::make_shared<Flat>();
  flat->entries = entries_;
  if (platform::engine::Engine* engine = platform::engine::Engine::CurrentOrNull()) {
    // Off the frame: casts take the instances until it is done.
    flat->job = engine->workers().Schedule([flat] { flat->Build(); });
    flatPending_ = std::move(flat);
  } else {
    flat->Build();
    if (flat->ready.load(std::memory_order_acquire)) UseFlat(std::move(flat));
  }
}

void EmbreeStaticScene::TakeFlatWhenReady() {
  if (!flatPending_) return;
  if (flatPending_->ready.load(std::memory_order_acquire)) {
    UseFlat(std::move(flatPending_));
  } else if (flatPending_->job.IsCompleted()) {
    // Ended unbuilt: its engine shut its workers down first. The same meshes may outlive that engine in
    // this process, so the build starts again (on the current engine's workers, if there is one).
    flatPending_ = nullptr;
    StartFlat();
  }
}

void EmbreeStaticScene::UseFlat(std::shared_ptr<Flat> flat) {
  flat_ = std::move(flat);
  flatScene_ = flat_ ? flat_->scene : nullptr;
}

void EmbreeStaticScene::TakeFinishedFlat() {
  TakeFlatWhenReady();
}

void EmbreeStaticScene::FinishFlat() {
  if (!flatPending_) return;
  flatPending_->job.Complete();
  TakeFlatWhenReady();
  if (flatPending_) {
    // Cancelled with its engine's workers: started again, here when there is no engine.
    flatPending_->job.Complete();
    TakeFlatWhenReady();
  }
}

void EmbreeStaticScene::AcceptedFrontFacesOnly(const RTCFilterFunctionNArguments* args) {
  const auto* query = reinterpret_cast<const FilterContext*>(args->context);
  for (unsigned i = 0; i < args->N; ++i) {
    if (args->valid[i] != -1) continue;
    // Inside an instance the ray and the normal are both in the mesh's coordinates; in the flat scene
    // both are in the world's.
    const unsigned entry =
        query->byInstance ? RTCHitN_instID(args->hit, args->N, i, 0) : RTCHitN_geomID(args->hit, args->N, i);
    if (!query->accept(query->data, entry) ||
        !EmbreeMesh::FacesRay(RTCHitN_Ng_x(args->hit, args->N, i), RTCHitN_Ng_y(args->hit, args->N, i),
                              RTCHitN_Ng_z(args->hit, args->N, i), RTCRayN_dir_x(args->ray, args->N, i),
                              RTCRayN_dir_y(args->ray, args->N, i), RTCRayN_dir_z(args->ray, args->N, i)))
      args->valid[i] = 0;
  }
}

template <class EntryOf, class Facing>
bool EmbreeStaticScene::CastScene(RTCScene scene, const btVector3& origin, const btVector3& direction,
                                  float maxDistance, Accept accept, const void* data, EntryOf entryOf,
                                  Facing facing, RTCRayHit& rh) const {
  // First the nearest triangle of any side and any entry, Embree's fastest path: the answer when it is an
  // accepted entry's front face (the usual case). Only otherwise is the ray cast again with the filter.
  EmbreeMesh::SetRay(origin, direction, maxDistance, rh);
  rtcIntersect1(scene, &plain_, &rh);
  if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
  const std::size_t first = entryOf(rh);
  if (first >= entries_.size()) return false;
  if (accept(data, first) && facing(rh)) return true;
  FilterContext query;
  rtcInitIntersectContext(&query.context);
  query.context.filter = &EmbreeStaticScene::AcceptedFrontFacesOnly;
  query.accept = accept;
  query.data = data;
  query.byInstance = scene == instances_;
  EmbreeMesh::SetRay(origin, direction, maxDistance, rh);
  rtcIntersect1(scene, &query.context, &rh);
  return rh.hit.geomID != RTC_INVALID_GEOMETRY_ID && entryOf(rh) < entries_.size();
}

bool EmbreeStaticScene::CastFlatFiltered(const btVector3& origin, const btVector3& direction,
                                         float maxDistance, Accept accept, const void* data, Hit& hit) {
  FilterContext query;
  rtcInitIntersectContext(&query.context);
  query.context.filter = &EmbreeStaticScene::AcceptedFrontFacesOnly;
  query.accept = accept;
  query.data = data;
  query.byInstance = false;
  RTCRayHit rh;
  EmbreeMesh::SetRay(origin, direction, maxDistance, rh);
  rtcIntersect1(flatScene_, &query.context, &rh);
  if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID || rh.hit.geomID >= entries_.size()) return false;
  FlatHit(rh, hit);
  return true;
}

bool EmbreeStaticScene::Cast(const btVector3& origin, const btVector3& direction, float maxDistance,
                             Accept accept, const void* data, Hit& hit) {
  if (entries_.empty()) return false;
  if (entries_.size() == 1) {
    // One mesh: its own structure, the ray taken into its coordinates (the parameter stays the world
    // distance, both maps being linear).
    const Entry& e = entries_.front();
    if (!accept(data, 0)) return false;
    const btMatrix3x3 toLocal = e.pose.getBasis().transpose();
    EmbreeMesh::Hit found;
    if (!e.mesh->Cast((toLocal * (origin - e.pose.getOrigin())) / e.scale, (toLocal * direction) / e.scale,
                      maxDistance, found))
      return false;
    hit = {0, found.distance, found.triangle, e.pose.getBasis() * found.normal};
    return true;
  }
  if (flatScene_) {
    const auto acceptEntry = [accept, data](std::size_t entry) { return accept(data, entry); };
    return Cast(origin, direction, maxDistance, acceptEntry, accept, data, hit);
  }
  if (!instances_) return false;
  RTCRayHit rh;
  const auto entryOf = [](const RTCRayHit& r) { return static_cast<std::size_t>(r.hit.instID[0]); };
  const auto facing = [&](const RTCRayHit& r) {
    const Entry& e = entries_[r.hit.instID[0]];
    const btVector3 local = (e.pose.getBasis().transpose() * direction) / e.scale;
    return EmbreeMesh::FacesRay(r.hit.Ng_x, r.hit.Ng_y, r.hit.Ng_z, local.x(), local.y(), local.z());
  };
  if (!CastScene(instances_, origin, direction, maxDistance, accept, data, entryOf, facing, rh)) return false;
  hit = {rh.hit.instID[0], rh.ray.tfar, static_cast<int>(rh.hit.primID),
         entries_[rh.hit.instID[0]].pose.getBasis() * btVector3(rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z)};
  return true;
}

}  // namespace platform::physics
