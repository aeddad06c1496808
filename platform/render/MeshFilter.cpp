/*
 * Gives the filter its own mesh on first request, copying the shared one or starting empty without
 * one.
 */
#include "platform/render/MeshFilter.h"

namespace platform::render {

std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (!instanced_) {
    auto copy = mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>();
    copy->name = (mesh_ ? mesh_->name : std::string()) + " Instance";
    mesh_ = std::move(copy);
    instanced_ = true;
  }
  return mesh_;
}

}  // namespace platform::render
