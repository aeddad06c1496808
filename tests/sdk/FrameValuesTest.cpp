// The values the frame hands out, against the tracking-engine stand-in: camera, depth and HD images,
// camera metadata and its values, point clouds and scene meshes in the system frame, and their release rules
// (each native object given back exactly once, read against the stand-in's handle ledger).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARCameraImageBytes.h"
#include "sdk/ARDeadlineExceededException.h"
#include "sdk/ARFrame.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/ARPointCloudAdapter.h"
#include "sdk/ARSessionPausedException.h"
#include "sdk/NDKSession.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using platform::engine::Vector3;
using platform::engine::Vector4;
using platform::native::TrevaneBindings;

class FrameValuesTest : public SdkFixture {};

// Both acquire calls run against one truth record. No Update comes between them, so the two images
// must carry the same frame id although their sizes differ.
TEST_F(FrameValuesTest, CameraImagesCarryTheirPlanesUntilReleased) {
  BringTo(ARSessionStatus::RUNNING);
  VxStandinFrameTruth truth{};
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);

  struct Case {
    const char* name;
    std::unique_ptr<ARCameraImageBytes> (*acquire)();
    int32_t width, height;
  };
  const Case cases[] = {{"camera", &ARFrame::AcquireCameraImageBytes, 640, 480},
                        {"HD preview", &ARFrame::AcquireCameraHDImageBytes, 1440, 1080}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = c.acquire();
    ASSERT_TRUE(image->IsAvailable());
    EXPECT_EQ(image->Width(), c.width);
    EXPECT_EQ(image->Height(), c.height);
    EXPECT_EQ(image->YRowStride(), c.width);
    EXPECT_EQ(image->UVPixelStride(), 2) << "NV21: U and V interleaved";
    // U and V share one interleaved plane at half the horizontal resolution. For the 640 wide
    // image a chroma row is 320 pairs of 2 bytes, 640 bytes in all, which equals the Y row stride.
    EXPECT_EQ(image->UVRowStride(), c.width);
    ASSERT_NE(image->Y(), nullptr);
    EXPECT_EQ(image->V() + 1, image->U()) << "NV21 keeps V first";
    // The scene writes the frame's id into the picture itself. Decoding it from the Y plane proves
    // that the pixels belong to this frame, which sizes and strides alone could not show.
    EXPECT_EQ(standin::trevane::SyntheticScene::DecodeFrameMark(image->Y(), image->Width(), image->Height(),
                                                                image->YRowStride()),
              truth.frameId)
        << "the Y plane is this frame's image";
    // In the second round this count of one also proves that the first image left no handle
    // behind.
    EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 1);
    image->Release();
    EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 0) << "Release gives the engine image back";
    image->Dispose();  // a second release does nothing
    EXPECT_EQ(image->ImageHandle(), nullptr);
    EXPECT_EQ(image->Width(), c.width) << "the sizes stay after the release";
  }
  {
    // No Release is called on this image. The closing brace destroys the object, so the count
    // after the block tests the destructor alone.
    auto forgotten = ARFrame::AcquireCameraImageBytes();
    EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 1);
  }
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 0)
      << "an image its user forgot is given back with the object";
}

// The first half acquires depth under the fixture's own configuration. The second half changes
// only EnableDepth, so the exception can be put down to that one setting.
TEST_F(FrameValuesTest, DepthImageNeedsTheDepthOutput) {
  BringTo(ARSessionStatus::RUNNING);
  auto depth = ARFrame::AcquireDepthImageBytes();
  EXPECT_TRUE(depth->IsAvailable());
  EXPECT_EQ(depth->Width(), 240);
  // The row stride of 512 is not the width of 240, so a reader has to step from row to row by the
  // stride. Row 2 starts at byte 1024.
  EXPECT_EQ(depth->YRowStride(), 512);
  depth->Release();

  config_.EnableDepth = false;
  // The changed configuration is applied between Pause and Resume. Update then runs once, so the
  // acquisition below is asked of a session that already works without depth.
  ARSession::Pause();
  ARSession::Config(config_);
  ARSession::Resume();
  ARSession::Update();
  EXPECT_THROW(ARFrame::AcquireDepthImageBytes(), ARNotYetAvailableException)
      << "the engine's not-yet-available status becomes its typed error";
}

TEST_F(FrameValuesTest, AnImageOnNoHandleIsUnavailableAndReleasesNothing) {
  // No session is brought up in this test and both arguments are null. The getters must therefore
  // answer 0 or null from the object itself, and Release must accept a missing handle.
  ARCameraImageBytes none(nullptr, nullptr);
  EXPECT_FALSE(none.IsAvailable());
  EXPECT_EQ(none.Width(), 0);
  EXPECT_EQ(none.Height(), 0);
  EXPECT_EQ(none.Y(), nullptr);
  none.Release();
}

TEST_F(FrameValuesTest, AFailingAcquisitionRaisesItsTypedError) {
  BringTo(ARSessionStatus::RUNNING);
  // The status is injected under the name of the native function, so the failure arises below
  // ARFrame. What is tested is the way from an engine status to its own exception type.
  VxStandin_InjectStatus("VxArFrame_acquireCameraImage", platform::native::VXAR_ERROR_SESSION_PAUSED);
  EXPECT_THROW(ARFrame::AcquireCameraImageBytes(), ARSessionPausedException);
  VxStandin_InjectStatus("VxArFrame_acquirePointCloud", platform::native::VXAR_ERROR_DEADLINE_EXCEEDED);
  EXPECT_THROW(ARFrame::AcquirePointCloud(), ARDeadlineExceededException);
  // A failed acquisition must leave neither kind of handle behind, since the caller receives no
  // object that could release it.
  EXPECT_EQ(VxStandin_CountLiveHandles("Image") + VxStandin_CountLiveHandles("PointCloud"), 0);
}

TEST_F(FrameValuesTest, CameraMetadataAnswersEachTagWithItsType) {
  BringTo(ARSessionStatus::RUNNING);
  VxStandinFrameTruth truth{};
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  {
    auto metadata = ARFrame::GetCameraMetadata();
    const auto stamp = metadata->GetValue(ARCameraMetadataTag::SensorTimestamp);
    ASSERT_EQ(stamp.size(), 1u);
    EXPECT_EQ(stamp[0].Type(), NdkCameraMetadataType::Int64);
    EXPECT_EQ(stamp[0].AsLong(), truth.timestampNs) << "the sensor time stamp is the frame's";
    const auto iso = metadata->GetValue(ARCameraMetadataTag::SensorSensitivity);
    ASSERT_EQ(iso.size(), 1u);
    EXPECT_EQ(iso[0].AsInt(), 100);
    const auto aperture = metadata->GetValue(ARCameraMetadataTag::LensAperture);
    ASSERT_EQ(aperture.size(), 1u);
    EXPECT_FLOAT_EQ(aperture[0].AsFloat(), 1.8f);
    const auto gps = metadata->GetValue(ARCameraMetadataTag::JpegGpsCoordinates);
    // A tag can hold several values, and the list has one element for each: one for the time
    // stamp, three for the coordinates, nine for the 3 by 3 transform.
    ASSERT_EQ(gps.size(), 3u);
    EXPECT_EQ(gps[0].ValueType(), &typeid(double));
    const auto transform = metadata->GetValue(ARCameraMetadataTag::ColorCorrectionTransform);
    ASSERT_EQ(transform.size(), 9u);
    // The nine rationals form an identity matrix. Index 4 is row 1, column 1 (1 * 3 + 1) and lies
    // on the diagonal, while index 1 is row 0, column 1 and is zero, stored as 0/1.
    EXPECT_EQ(transform[4].AsRational().Numerator, 1);
    EXPECT_EQ(transform[1].AsRational().Numerator, 0);
    EXPECT_EQ(transform[1].AsRational().Denominator, 1);

    const auto tags = metadata->GetAllCameraMetadataTags();
    // Comparing whole vectors checks the order as well as the content, so an additional tag would
    // fail the test too.
    const std::vector<ARCameraMetadataTag> want{ARCameraMetadataTag::ColorCorrectionTransform,
                                                ARCameraMetadataTag::JpegGpsCoordinates,
                                                ARCameraMetadataTag::LensAperture,
                                                ARCameraMetadataTag::SensorExposureTime,
                                                ARCameraMetadataTag::SensorSensitivity,
                                                ARCameraMetadataTag::SensorTimestamp};
    EXPECT_EQ(tags, want) << "all tags in the NDK's order";

    // The log is emptied here so that the count of one below belongs to the missing tag alone.
    log_->Clear();
    EXPECT_TRUE(metadata->GetValue(ARCameraMetadataTag::FlashState).empty());
    EXPECT_EQ(log_->Errors(
                  "ACameraMetadata_getConstEntry error with native camera error code: ErrorMetadataNotFound"),
              1)
        << "a missing tag yields an empty list and one error line";
    // Unlike the acquire calls, a failing metadata query does not throw. The caller gets an empty
    // list and has to look in the log for the reason.
    VxStandin_InjectStatus("ACameraMetadata_getAllTags", platform::native::ErrorInvalidParameter);
    EXPECT_TRUE(metadata->GetAllCameraMetadataTags().empty());
    EXPECT_EQ(
        log_->Errors("ACameraMetadata_getAllTags error with native camera error code: ErrorInvalidParameter"),
        1);
    EXPECT_EQ(VxStandin_CountLiveHandles("ImageMetadata"), 1);
  }
  EXPECT_EQ(VxStandin_CountLiveHandles("ImageMetadata"), 0) << "the metadata goes with its object";
}

// A metadata value needs no session, so this test runs without the fixture and brings its own log
// capture.
TEST(CameraMetadataValueTest, ReadingAnotherKindLogsAndAnswersTheRawBytes) {
  sdk_test::LogCapture log;
  const ARCameraMetadataValue value(1.5f);
  EXPECT_EQ(value.ValueType(), &typeid(float));
  int32_t bits = 0;
  const float f = 1.5f;
  // Copying the bytes is the defined way to see a float's bit pattern. For 1.5f it is 0x3FC00000,
  // so AsInt must answer 1069547520 and not a converted 1.
  std::memcpy(&bits, &f, sizeof bits);
  EXPECT_EQ(value.AsInt(), bits) << "the float's bit pattern, read as an int";
  EXPECT_EQ(log.Errors(
                "Error getting value from ARCameraMetadataType due to type mismatch. requested type = Int32, "
                "internal type = Float\n"),
            1);
  EXPECT_FLOAT_EQ(value.AsFloat(), 1.5f);
  // The one line in the log is still the one from AsInt above.
  EXPECT_EQ(log.lines().size(), 1u) << "the matching kind logs nothing";

  // The exact argument types pick the constructor, and with it the recorded kind. The 64-bit
  // sample is 1 << 40 because its low 32 bits are zero, so a value cut to an int would show up as
  // 0.
  const struct {
    ARCameraMetadataValue value;
    const std::type_info* type;
  } kinds[] = {{ARCameraMetadataValue(int8_t{-3}), &typeid(int8_t)},
               {ARCameraMetadataValue(int32_t{7}), &typeid(int32_t)},
               {ARCameraMetadataValue(int64_t{1} << 40), &typeid(int64_t)},
               {ARCameraMetadataValue(2.25), &typeid(double)},
               {ARCameraMetadataValue(ARCameraMetadataRational{3, 4}), &typeid(ARCameraMetadataRational)}};
  for (const auto& k : kinds)
    EXPECT_EQ(k.value.ValueType(), k.type);
  EXPECT_EQ(kinds[0].value.AsByte(), -3);
  EXPECT_EQ(kinds[2].value.AsLong(), int64_t{1} << 40);
  EXPECT_EQ(kinds[3].value.AsDouble(), 2.25);
  EXPECT_EQ(kinds[4].value.AsRational().Denominator, 4);
  // The unary minus binds first, so the expected value is (-3) & 0xFF = 253. The byte 0xFD is not
  // sign-extended; the rest of the slot is zero.
  EXPECT_EQ(kinds[0].value.AsLong(), -3 & 0xFF) << "a byte read as a long sees the zeroed slot";
}

// The raw cloud is read first and serves as the reference for the list overloads, the single-point
// read and the mirroring.
TEST_F(FrameValuesTest, PointCloudIsTheEnginesPointsMirroredInZ) {
  BringTo(ARSessionStatus::RUNNING);
  auto native = Native();
  const auto& api = TrevaneBindings::Get();
  // The engine's own answer for the same frame.
  VxArPointCloud* raw = nullptr;
  ASSERT_EQ(api.VxArFrame_acquirePointCloud(native->SessionHandle(), native->FrameHandle(), &raw), 0);
  int32_t count = 0;
  api.VxArPointCloud_getNumberOfPoints(native->SessionHandle(), raw, &count);
  const float* xyzc = nullptr;
  api.VxArPointCloud_getData(native->SessionHandle(), raw, &xyzc);
  ASSERT_GT(count, 10) << "the default scene shows points";
  // The data pointer belongs to the raw cloud, so the floats are copied before the release below.
  // Each point takes four of them: x, y, z and confidence.
  const std::vector<float> engine(xyzc, xyzc + 4 * count);
  api.VxArPointCloud_release(raw);

  auto cloud = ARFrame::AcquirePointCloud();
  // The list starts with a stale element. If GetPoints appended, the size would be count + 1 and
  // the comparison below would fail.
  std::vector<Vector4> points4{Vector4(9, 9, 9, 9)};
  cloud->GetPoints(points4);
  std::vector<Vector3> points3;
  cloud->GetPoints(&points3);
  ASSERT_EQ(points4.size(), static_cast<size_t>(count)) << "the list is cleared first";
  ASSERT_EQ(points3.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Point i starts at float 4 * i, so point 2 reads floats 8 to 11 and its z is the negated
    // float 10. Copying and negating are exact, hence no tolerance.
    EXPECT_EQ(points4[i].x, engine[4 * i]);
    EXPECT_EQ(points4[i].y, engine[4 * i + 1]);
    EXPECT_EQ(points4[i].z, -engine[4 * i + 2]) << "z is mirrored like the poses";
    EXPECT_EQ(points4[i].w, engine[4 * i + 3]) << "the confidence is kept";
    EXPECT_EQ(points3[i].z, -engine[4 * i + 2]);
  }
  // The adapter's single-point read is a second way to the same data and must apply the same
  // mirroring.
  const Vector4 first = native->PointCloudAdapter().GetPoint(cloud->PointCloudHandle(), 0);
  EXPECT_EQ(first.z, -engine[2]);
  VxStandinFrameTruth truth{};
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  EXPECT_EQ(cloud->GetTimestampNs(), truth.timestampNs);

  // A bare nullptr would fit both pointer overloads, so the cast names the one that is meant.
  EXPECT_THROW(cloud->GetPoints(static_cast<std::vector<Vector3>*>(nullptr)), std::invalid_argument);
  cloud->Release();
  EXPECT_EQ(VxStandin_CountLiveHandles("PointCloud"), 0);
  EXPECT_THROW(cloud->GetPoints(points3), ARDeadlineExceededException) << "a released cloud refuses reads";
  EXPECT_THROW(cloud->GetTimestampNs(), ARDeadlineExceededException);
  // Both faults are present here, a missing list and a released cloud. The exception type
  // therefore tells which check comes first.
  EXPECT_THROW(cloud->GetPoints(static_cast<std::vector<Vector4>*>(nullptr)), std::invalid_argument)
      << "a missing list is refused before the handle is looked at";
  cloud->Release();  // a second release does nothing
  {
    auto dropped = ARFrame::GetPointCloud();
    EXPECT_EQ(VxStandin_CountLiveHandles("PointCloud"), 1);
  }
  EXPECT_EQ(VxStandin_CountLiveHandles("PointCloud"), 0) << "a dropped cloud is released";
}

TEST_F(FrameValuesTest, PointCloudOutlivesTheSessionThatMadeIt) {
  BringTo(ARSessionStatus::RUNNING);
  auto cloud = ARFrame::AcquirePointCloud();
  // Stop ends the session while the cloud is still held, so the read that follows depends on what
  // the cloud itself keeps alive.
  ARSession::Stop();
  std::vector<Vector3> points;
  cloud->GetPoints(points);
  EXPECT_FALSE(points.empty()) << "the cloud keeps its native session alive";
  // The cloud has to go before the count is taken, because the count with a null name must come to
  // zero for the session as well.
  cloud.reset();
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "the last holder releases the cloud and the session";
}

TEST_F(FrameValuesTest, SceneMeshIsMirroredWithItsWindingReversed) {
  // The scenario is loaded before the session is brought up. Under the default one EnableMesh does
  // not survive the start, as SceneMeshNeedsTheMeshOutput shows.
  LoadEngineScenario(R"({"engine": {"capabilities": 7}})");
  config_.EnableMesh = true;
  BringTo(ARSessionStatus::RUNNING);
  ASSERT_TRUE(config_.EnableMesh) << "this engine makes scene meshes";
  auto native = Native();
  const auto& api = TrevaneBindings::Get();
  VxArSceneMesh* raw = nullptr;
  ASSERT_EQ(api.VxArFrame_acquireSceneMesh(native->SessionHandle(), native->FrameHandle(), &raw), 0);
  int32_t floats = 0, indexCount = 0;
  // This size counts floats, not vertices. Three floats make one vertex, so 12 would mean 4
  // vertices.
  api.VxArSceneMesh_getVerticesSize(native->SessionHandle(), raw, &floats);
  api.VxArSceneMesh_getTriangleIndicesSize(native->SessionHandle(), raw, &indexCount);
  const float* v = nullptr;
  const float* n = nullptr;
  const int32_t* idx = nullptr;
  api.VxArSceneMesh_acquireVertices(native->SessionHandle(), raw, &v);
  api.VxArSceneMesh_acquireVertexNormals(native->SessionHandle(), raw, &n);
  api.VxArSceneMesh_acquireTriangleIndices(native->SessionHandle(), raw, &idx);
  // All three arrays are copied here because the pointers are into the raw mesh, which is released
  // next.
  const std::vector<float> vertices(v, v + floats), normals(n, n + floats);
  const std::vector<int32_t> indices(idx, idx + indexCount);
  api.VxArSceneMesh_release(raw);
  ASSERT_GT(indexCount, 0);

  {
    auto mesh = ARFrame::AcquireSceneMesh();
    const auto gotVertices = mesh->Vertices();
    const auto gotNormals = mesh->VertexNormals();
    const auto gotIndices = mesh->TriangleIndices();
    ASSERT_EQ(gotVertices.size() * 3, vertices.size());
    ASSERT_EQ(gotNormals.size() * 3, normals.size());
    ASSERT_EQ(gotIndices.size(), indices.size());
    for (size_t i = 0; i < gotVertices.size(); ++i) {
      EXPECT_EQ(gotVertices[i].x, vertices[3 * i]);
      EXPECT_EQ(gotVertices[i].z, -vertices[3 * i + 2]) << "vertices are mirrored in z";
      EXPECT_EQ(gotNormals[i].z, normals[3 * i + 2]) << "normals come as the engine gives them";
    }
    // The bound t + 2 keeps all three reads inside the list even if its length were no multiple of
    // three.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      EXPECT_EQ(gotIndices[t], indices[t + 2]);
      EXPECT_EQ(gotIndices[t + 1], indices[t + 1]);
      EXPECT_EQ(gotIndices[t + 2], indices[t]) << "each triangle (a, b, c) becomes (c, b, a)";
    }
    // The mirrored mesh keeps its front faces: the reversed winding's normal agrees with the mirrored normal.
    const Vector3 a = gotVertices[gotIndices[0]], b = gotVertices[gotIndices[1]],
                  c = gotVertices[gotIndices[2]];
    // Take (0,0,0), (1,0,0), (0,1,0), whose face points to +z. Mirroring in z leaves the points in
    // place but turns the normal to -z. Read in reverse, the edges are (1,-1,0) and (0,-1,0), and
    // their cross product is (0,0,-1), which agrees.
    const Vector3 face = Vector3::Cross(b - a, c - a);
    const Vector3 normal = gotNormals[gotIndices[0]];
    // The normals were left unmirrored, so z is negated by hand here. Only the sign of the product
    // matters, so neither vector needs unit length.
    EXPECT_GT(Vector3::Dot(face, Vector3(normal.x, normal.y, -normal.z)), 0)
        << "the reversed winding keeps the face turned the way of the mirrored normal";
    EXPECT_EQ(VxStandin_CountLiveHandles("SceneMesh"), 1);
  }
  EXPECT_EQ(VxStandin_CountLiveHandles("SceneMesh"), 0) << "the mesh goes with its object";
}

TEST_F(FrameValuesTest, SceneMeshNeedsTheMeshOutput) {
  config_.EnableMesh = true;
  BringTo(ARSessionStatus::RUNNING);
  // Starting the session clears the flag for an output the engine lacks and raises no error. The
  // failure appears only when a mesh is acquired.
  EXPECT_FALSE(config_.EnableMesh);
  EXPECT_THROW(ARFrame::AcquireSceneMesh(), ARNotYetAvailableException);
}

}  // namespace
}  // namespace sdk_test
