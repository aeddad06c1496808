// Holds the mesh a mesh renderer draws (and a mesh collider may use). Main thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"

namespace platform::render {

class MeshFilter : public platform::engine::Component {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    instanced_ = false;
  }
  // This filter's own copy: the first call replaces a shared mesh by a copy named "<name> Instance".
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> mesh) { SetSharedMesh(std::move(mesh)); }

 private:
  std::shared_ptr<Mesh> mesh_;
  bool instanced_ = false;
};

}  // namespace platform::render
