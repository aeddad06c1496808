// Finds the face of a model turned towards the viewer and the place for a label on it: once a second a ray
// from the viewer towards the model (clickable content layer 12) finds the face hit; the model's distinct
// vertices lying in that face's plane span it, and the label goes to `m_Y` of its height and 1 - `m_X` of
// its width, in a frame where the face's normal points along -x. `AutoDirection` on the label copies the
// result every frame. Positions and normals are world (metres).
//
// Threads: main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"
#include "world/ContentRef.h"

class AutoLook : public platform::engine::Component {
 public:
  static constexpr int kClickableLayerMask = 4096;  // layer 12
  static constexpr float kPlaneTolerance = 0.001f;
  static constexpr float kUpdateSeconds = 1.0f;

  struct WorldVertex {
    platform::engine::Vector3 objPosition;  // local vertex
    platform::engine::Vector3 positon;      // world vertex
    bool select = false;                    // lies on the face hit
  };

  // Registers the component type "AutoLook" with its content fields (idempotent).
  static void RegisterType();

  // Each distinct vertex once (exact equality), in the order of first appearance, in linear time.
  static std::vector<platform::engine::Vector3> DistinctVertices(
      const std::vector<platform::engine::Vector3>& all);

  float timer = 0.0f;
  platform::engine::Vector3 m_TargetPostion;
  platform::engine::Vector3 m_TargetNormal;
  float m_X = 0.7f;
  float m_Y = 0.8f;
  ContentRef m_Viewer;
  int m_CheckDistance = 1000;
  platform::engine::Ray m_Ray;
  platform::engine::Matrix4x4 m_Matrix;
  std::vector<WorldVertex> m_VerticesWorld;

  platform::engine::Vector3 m_Postion() const;
  platform::engine::Quaternion m_Rotation() const;
  platform::engine::Vector3 m_Scale() const;

  // Whether a face was hit since start.
  bool faceFound() const { return faceFound_; }

  void Start() override;
  void Update() override;
  // One pass of the ray cast and the face frame (Update runs it once a second).
  void Refresh();

 private:
  bool faceFound_ = false;
};
