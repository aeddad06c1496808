// ARFaceGeometry: the triangle mesh of a tracked face at the time it was acquired: vertices (mirrored into
// the left-handed frame), texture coordinates, triangles (winding reversed to match) and a label per
// triangle. Owns one native face-geometry reference, given back when it goes, and holds the engine session
// (NativeSession) until then, since the engine ends the geometry with its session. Every getter asks the
// engine again; sizes the engine answers out of range are logged and read as empty. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {
class NDKSession;
class NativeSession;
}  // namespace OrvaneARInternal

namespace OrvaneARSDK {

class ARFaceGeometry {
 public:
  enum class Label : int32_t {
    Label_Non_Face = -1,
    Label_Face_Other = 0,
    Label_Lower_Lip = 1,
    Label_Upper_Lip = 2,
    Label_Left_Eye = 3,
    Label_Right_Eye = 4,
    Label_Left_Brow = 5,
    Label_Right_Brow = 6,
    Label_Brow_Center = 7,
    Label_Nose = 8,
    LABELS_LENGTH = 9,
  };

  // Takes over one native reference of `faceGeometryHandle`.
  ARFaceGeometry(VxArFaceGeometry* faceGeometryHandle, std::weak_ptr<OrvaneARInternal::NDKSession> session);
  // Gives the native reference back; a failing release is logged, never thrown.
  ~ARFaceGeometry();
  ARFaceGeometry(const ARFaceGeometry&) = delete;
  ARFaceGeometry& operator=(const ARFaceGeometry&) = delete;

  // Vertices (x, y, -z of the engine's), metres in the face's frame.
  std::vector<platform::engine::Vector3> Vertices() const;
  // (u, v) per vertex, as the engine gives them.
  std::vector<platform::engine::Vector2> TextureCoordinates() const;
  int32_t TriangleCount() const;
  // Three vertex indices a triangle, each triangle (a, b, c) of the engine as (c, b, a).
  std::vector<int32_t> TriangleIndices() const;
  // One label a triangle; a label outside Label_Non_Face .. Label_Nose reads as Label_Non_Face.
  std::vector<Label> TriangleLabel() const;

 private:
  VxArFaceGeometry* m_faceGeometryHandle;
  std::weak_ptr<OrvaneARInternal::NDKSession> m_session;
  std::shared_ptr<OrvaneARInternal::NativeSession> m_native;  // released after the geometry
};

}  // namespace OrvaneARSDK
