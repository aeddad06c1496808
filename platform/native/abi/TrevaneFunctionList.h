// The one list of every C function of the tracking engine, its plugin and the two NDK libraries.
// X-macro list, no include guard: define
//   VX_FUNCTION(library, return type, name, (parameters))
// with library one of ENGINE, PLUGIN, CAMERA, MEDIA, include this file, then undefine it.
// A name offered by two libraries appears once more as VX_FUNCTION_AS(..., slot name); unless the
// includer defines VX_FUNCTION_AS it expands to VX_FUNCTION.
// Both the prototypes (TrevanePrototypes.h) and the SDK's binding slots (TrevaneBindings.h) are made
// from it. Types come from platform/native/abi/TrevaneAbi.h; VxArStatus is an NDKARStatus value.
// VxArSession_configure writes the accepted values back into the config it is given.
// Out parameters are pointers written by the callee; "acquire" and "create" outputs belong to the caller.

// clang-format off
#ifndef VX_FUNCTION_AS
#define VX_FUNCTION_AS(library, ret, name, params, slot) VX_FUNCTION(library, ret, name, params)
#define VX_FUNCTION_AS_DEFAULTED
#endif

// ---- Session (engine) -----------------------------------------------------------------------------
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_create, (void* env, void* activity, VxArSession** outSession))
VX_FUNCTION(ENGINE, void, VxArSession_destroy, (VxArSession* session))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_configure, (VxArSession* session, VxArConfig* config))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_resume, (VxArSession* session))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_pause, (VxArSession* session))
VX_FUNCTION(ENGINE, void, VxArSession_stop, (VxArSession* session))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_update, (VxArSession* session, VxArFrame* outFrame))
VX_FUNCTION(ENGINE, void, VxArSession_setCameraTextureName, (VxArSession* session, uint32_t textureId))
VX_FUNCTION(ENGINE, void, VxArSession_setDisplayGeometry,
            (VxArSession* session, int32_t rotation, int32_t width, int32_t height))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_setNotifyDataCallback,
            (VxArSession* session, VxArNotifyDataCallback callback))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_acquireNewAnchor,
            (VxArSession* session, const VxArPose* pose, VxArAnchor** outAnchor))
VX_FUNCTION(ENGINE, void, VxArSession_getAllAnchors, (const VxArSession* session, VxArAnchorList* outList))
VX_FUNCTION(ENGINE, void, VxArSession_getAllTrackables,
            (const VxArSession* session, int32_t filterType, VxArTrackableList* outList))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_getSaveLimit, (const VxArSession* session, int64_t* outLimit))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_getSerializeAnchorsLimit,
            (const VxArSession* session, int64_t* outLimit))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_save,
            (VxArSession* session, uint8_t* buffer, int64_t capacity, int64_t* outLength))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_load,
            (VxArSession* session, const uint8_t* buffer, int64_t size))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_loadEntityModel,
            (VxArSession* session, int32_t type, int64_t length, const uint8_t* data))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_serializeAnchors,
            (VxArSession* session, const VxArAnchorList* anchors, int32_t isNeedAlign, uint8_t* buffer,
             int64_t capacity, int64_t* outSize))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_deserializeAnchors,
            (VxArSession* session, const uint8_t* buffer, int64_t size, VxArAnchorList* outAnchors))
VX_FUNCTION(ENGINE, VxArStatus, VxArSession_getCameraConfig,
            (const VxArSession* session, VxArCameraConfig* outConfig))
// Also offered by the plugin (the SDK calls the plugin's); its binding slot is
// Engine_VxArSession_getSupportedSemanticMode.
VX_FUNCTION_AS(ENGINE, void, VxArSession_getSupportedSemanticMode,
               (const VxArSession* session, int32_t* outMode), Engine_VxArSession_getSupportedSemanticMode)

// ---- Config ---------------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArConfig_create, (const VxArSession* session, VxArConfig** outConfig))
VX_FUNCTION(ENGINE, void, VxArConfig_destroy, (VxArConfig* config))
VX_FUNCTION(ENGINE, void, VxArConfig_setArType,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getArType,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setCameraLensFacing,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getCameraLensFacing,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setLightEstimationMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getLightEstimationMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setPlaneFindingMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getPlaneFindingMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setUpdateMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getUpdateMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setImageInputMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getImageInputMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setPowerMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getPowerMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setFocusMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getFocusMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setHandFindingMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getHandFindingMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setEnableItem,
            (const VxArSession* session, VxArConfig* config, uint64_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getEnableItem,
            (const VxArSession* session, const VxArConfig* config, uint64_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setSemanticMode,
            (const VxArSession* session, VxArConfig* config, int32_t value))
VX_FUNCTION(ENGINE, void, VxArConfig_getSemanticMode,
            (const VxArSession* session, const VxArConfig* config, int32_t* outValue))
VX_FUNCTION(ENGINE, void, VxArConfig_setAugmentedImageDatabase,
            (const VxArSession* session, VxArConfig* config, const VxArAugmentedImageDatabase* database))
VX_FUNCTION(ENGINE, void, VxArConfig_getAugmentedImageDatabase,
            (const VxArSession* session, const VxArConfig* config, VxArAugmentedImageDatabase** outDatabase))

// ---- CameraConfig ---------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArCameraConfig_create, (const VxArSession* session, VxArCameraConfig** outConfig))
VX_FUNCTION(ENGINE, void, VxArCameraConfig_destroy, (VxArCameraConfig* config))
VX_FUNCTION(ENGINE, void, VxArCameraConfig_getImageDimensions,
            (const VxArSession* session, const VxArCameraConfig* config, int32_t* outWidth,
             int32_t* outHeight))
VX_FUNCTION(ENGINE, void, VxArCameraConfig_getTextureDimensions,
            (const VxArSession* session, const VxArCameraConfig* config, int32_t* outWidth,
             int32_t* outHeight))

// ---- Frame ----------------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArFrame_create, (const VxArSession* session, VxArFrame** outFrame))
VX_FUNCTION(ENGINE, void, VxArFrame_destroy, (VxArFrame* frame))
VX_FUNCTION(ENGINE, void, VxArFrame_getDisplayGeometryChanged,
            (const VxArSession* session, const VxArFrame* frame, int32_t* outChanged))
VX_FUNCTION(ENGINE, void, VxArFrame_getTimestamp,
            (const VxArSession* session, const VxArFrame* frame, int64_t* outTimestampNs))
VX_FUNCTION(ENGINE, void, VxArFrame_transformDisplayUvCoords,
            (const VxArSession* session, const VxArFrame* frame, int32_t count, const float* inUv,
             float* outUv))
VX_FUNCTION(ENGINE, void, VxArFrame_hitTest,
            (const VxArSession* session, const VxArFrame* frame, float xPx, float yPx,
             VxArHitResultList* outList))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_hitTestArea,
            (const VxArSession* session, const VxArFrame* frame, const float* points, int32_t count,
             VxArHitResultList* outList))
VX_FUNCTION(ENGINE, void, VxArFrame_getLightEstimate,
            (const VxArSession* session, const VxArFrame* frame, VxArLightEstimate* outEstimate))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_acquirePointCloud,
            (const VxArSession* session, const VxArFrame* frame, VxArPointCloud** outPointCloud))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_acquireSegmentMask,
            (const VxArSession* session, const VxArFrame* frame, VxArSegmentMask** outMask))
VX_FUNCTION(ENGINE, void, VxArFrame_acquireCamera,
            (const VxArSession* session, const VxArFrame* frame, VxArCamera** outCamera))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_acquireImageMetadata,
            (const VxArSession* session, const VxArFrame* frame, VxArImageMetadata** outMetadata))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_acquireCameraImage,
            (VxArSession* session, VxArFrame* frame, VxArImage** outImage))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_acquireDepthImage,
            (VxArSession* session, VxArFrame* frame, VxArImage** outImage))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_acquireCameraPreviewImage,
            (VxArSession* session, VxArFrame* frame, VxArImage** outImage))
VX_FUNCTION(ENGINE, VxArStatus, VxArFrame_acquireSceneMesh,
            (const VxArSession* session, const VxArFrame* frame, VxArSceneMesh** outMesh))
VX_FUNCTION(ENGINE, void, VxArFrame_getMappingState,
            (const VxArSession* session, const VxArFrame* frame, int32_t* outState))
VX_FUNCTION(ENGINE, void, VxArFrame_getAlignState,
            (const VxArSession* session, const VxArFrame* frame, int32_t* outState))
VX_FUNCTION(ENGINE, void, VxArFrame_getUpdatedAnchors,
            (const VxArSession* session, const VxArFrame* frame, VxArAnchorList* outList))
VX_FUNCTION(ENGINE, void, VxArFrame_getUpdatedTrackables,
            (const VxArSession* session, const VxArFrame* frame, int32_t filterType,
             VxArTrackableList* outList))

// ---- Camera ---------------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArCamera_getTrackingState,
            (const VxArSession* session, const VxArCamera* camera, int32_t* outState))
VX_FUNCTION(ENGINE, void, VxArCamera_getPose,
            (const VxArSession* session, const VxArCamera* camera, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArCamera_getDisplayOrientedPose,
            (const VxArSession* session, const VxArCamera* camera, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArCamera_getProjectionMatrix,
            (const VxArSession* session, const VxArCamera* camera, float nearPlane, float farPlane,
             float* outMatrix16))
VX_FUNCTION(ENGINE, void, VxArCamera_getViewMatrix,
            (const VxArSession* session, const VxArCamera* camera, float* outMatrix16))
VX_FUNCTION(ENGINE, void, VxArCamera_getImageIntrinsics,
            (const VxArSession* session, const VxArCamera* camera, VxArCameraIntrinsics* outIntrinsics))
VX_FUNCTION(ENGINE, void, VxArCamera_release, (VxArCamera* camera))

// ---- CameraIntrinsics -----------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArCameraIntrinsics_create,
            (const VxArSession* session, VxArCameraIntrinsics** outIntrinsics))
VX_FUNCTION(ENGINE, void, VxArCameraIntrinsics_getFocalLength,
            (const VxArSession* session, const VxArCameraIntrinsics* intrinsics, float* outFx, float* outFy))
VX_FUNCTION(ENGINE, void, VxArCameraIntrinsics_getPrincipalPoint,
            (const VxArSession* session, const VxArCameraIntrinsics* intrinsics, float* outCx, float* outCy))
VX_FUNCTION(ENGINE, void, VxArCameraIntrinsics_getImageDimensions,
            (const VxArSession* session, const VxArCameraIntrinsics* intrinsics, int32_t* outWidth,
             int32_t* outHeight))
VX_FUNCTION(ENGINE, void, VxArCameraIntrinsics_getDistortion,
            (const VxArSession* session, const VxArCameraIntrinsics* intrinsics, float* outDistortion5))
VX_FUNCTION(ENGINE, void, VxArCameraIntrinsics_destroy,
            (const VxArSession* session, VxArCameraIntrinsics* intrinsics))

// ---- Pose -----------------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArPose_create,
            (const VxArSession* session, const platform::native::NDKPoseData* raw, VxArPose** outPose))
VX_FUNCTION(ENGINE, void, VxArPose_destroy, (VxArPose* pose))
VX_FUNCTION(ENGINE, void, VxArPose_getPoseRaw,
            (const VxArSession* session, const VxArPose* pose, platform::native::NDKPoseData* outRaw))

// ---- Anchor, AnchorList ---------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArAnchor_getPose,
            (const VxArSession* session, const VxArAnchor* anchor, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArAnchor_getTrackingState,
            (const VxArSession* session, const VxArAnchor* anchor, int32_t* outState))
VX_FUNCTION(ENGINE, void, VxArAnchor_detach, (VxArSession* session, VxArAnchor* anchor))
VX_FUNCTION(ENGINE, void, VxArAnchor_release, (VxArAnchor* anchor))
VX_FUNCTION(ENGINE, void, VxArAnchorList_create, (const VxArSession* session, VxArAnchorList** outList))
VX_FUNCTION(ENGINE, void, VxArAnchorList_destroy, (VxArAnchorList* list))
VX_FUNCTION(ENGINE, void, VxArAnchorList_getSize,
            (const VxArSession* session, const VxArAnchorList* list, int32_t* outSize))
VX_FUNCTION(ENGINE, void, VxArAnchorList_acquireItem,
            (const VxArSession* session, const VxArAnchorList* list, int32_t index, VxArAnchor** outAnchor))
VX_FUNCTION(ENGINE, void, VxArAnchorList_addItem,
            (const VxArSession* session, VxArAnchorList* list, VxArAnchor* anchor))

// ---- Trackable, TrackableList ---------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArTrackable_getType,
            (const VxArSession* session, const VxArTrackable* trackable, int32_t* outType))
VX_FUNCTION(ENGINE, void, VxArTrackable_getTrackingState,
            (const VxArSession* session, const VxArTrackable* trackable, int32_t* outState))
VX_FUNCTION(ENGINE, void, VxArTrackable_getParameterCount,
            (const VxArSession* session, const VxArTrackable* trackable, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArTrackable_getParameterValueArray,
            (const VxArSession* session, const VxArTrackable* trackable, const float** outValues))
VX_FUNCTION(ENGINE, void, VxArTrackable_getParameterTypeArray,
            (const VxArSession* session, const VxArTrackable* trackable, const int32_t** outTypes))
VX_FUNCTION(ENGINE, VxArStatus, VxArTrackable_acquireNewAnchor,
            (VxArSession* session, VxArTrackable* trackable, const VxArPose* pose, VxArAnchor** outAnchor))
VX_FUNCTION(ENGINE, void, VxArTrackable_getAnchors,
            (const VxArSession* session, const VxArTrackable* trackable, VxArAnchorList* outList))
VX_FUNCTION(ENGINE, void, VxArTrackable_release, (VxArTrackable* trackable))
VX_FUNCTION(ENGINE, void, VxArTrackableList_create, (const VxArSession* session, VxArTrackableList** outList))
VX_FUNCTION(ENGINE, void, VxArTrackableList_destroy, (VxArTrackableList* list))
VX_FUNCTION(ENGINE, void, VxArTrackableList_getSize,
            (const VxArSession* session, const VxArTrackableList* list, int32_t* outSize))
VX_FUNCTION(ENGINE, void, VxArTrackableList_acquireItem,
            (const VxArSession* session, const VxArTrackableList* list, int32_t index,
             VxArTrackable** outTrackable))

// ---- Plane, Point ---------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArPlane_getType,
            (const VxArSession* session, const VxArTrackable* plane, int32_t* outType))
VX_FUNCTION(ENGINE, void, VxArPlane_getLabel,
            (const VxArSession* session, const VxArTrackable* plane, int32_t* outLabel))
VX_FUNCTION(ENGINE, void, VxArPlane_getCenterPose,
            (const VxArSession* session, const VxArTrackable* plane, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArPlane_getExtentX,
            (const VxArSession* session, const VxArTrackable* plane, float* outX))
VX_FUNCTION(ENGINE, void, VxArPlane_getExtentZ,
            (const VxArSession* session, const VxArTrackable* plane, float* outZ))
VX_FUNCTION(ENGINE, void, VxArPlane_acquireSubsumedBy,
            (const VxArSession* session, const VxArTrackable* plane, VxArTrackable** outPlane))
VX_FUNCTION(ENGINE, void, VxArPlane_getPolygonSize,
            (const VxArSession* session, const VxArTrackable* plane, int32_t* outFloatCount))
VX_FUNCTION(ENGINE, void, VxArPlane_getPolygon,
            (const VxArSession* session, const VxArTrackable* plane, float* outPolygonXz))
VX_FUNCTION(ENGINE, void, VxArPlane_isPoseInExtents,
            (const VxArSession* session, const VxArTrackable* plane, const VxArPose* pose,
             int32_t* outInside))
VX_FUNCTION(ENGINE, void, VxArPlane_isPoseInPolygon,
            (const VxArSession* session, const VxArTrackable* plane, const VxArPose* pose,
             int32_t* outInside))
VX_FUNCTION(ENGINE, void, VxArPoint_getPose,
            (const VxArSession* session, const VxArTrackable* point, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArPoint_getOrientationMode,
            (const VxArSession* session, const VxArTrackable* point, int32_t* outMode))

// ---- PointCloud -----------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArPointCloud_getNumberOfPoints,
            (const VxArSession* session, const VxArPointCloud* pointCloud, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArPointCloud_getData,
            (const VxArSession* session, const VxArPointCloud* pointCloud, const float** outXyzc))
VX_FUNCTION(ENGINE, void, VxArPointCloud_getTimestamp,
            (const VxArSession* session, const VxArPointCloud* pointCloud, int64_t* outTimestampNs))
VX_FUNCTION(ENGINE, void, VxArPointCloud_release, (VxArPointCloud* pointCloud))

// ---- HitResult, HitResultList ---------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArHitResult_create, (const VxArSession* session, VxArHitResult** outHit))
VX_FUNCTION(ENGINE, void, VxArHitResult_destroy, (VxArHitResult* hit))
VX_FUNCTION(ENGINE, void, VxArHitResult_getDistance,
            (const VxArSession* session, const VxArHitResult* hit, float* outDistance))
VX_FUNCTION(ENGINE, void, VxArHitResult_getHitPose,
            (const VxArSession* session, const VxArHitResult* hit, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArHitResult_acquireTrackable,
            (const VxArSession* session, const VxArHitResult* hit, VxArTrackable** outTrackable))
VX_FUNCTION(ENGINE, VxArStatus, VxArHitResult_acquireNewAnchor,
            (VxArSession* session, VxArHitResult* hit, VxArAnchor** outAnchor))
VX_FUNCTION(ENGINE, void, VxArHitResultList_create, (const VxArSession* session, VxArHitResultList** outList))
VX_FUNCTION(ENGINE, void, VxArHitResultList_destroy, (VxArHitResultList* list))
VX_FUNCTION(ENGINE, void, VxArHitResultList_getSize,
            (const VxArSession* session, const VxArHitResultList* list, int32_t* outSize))
VX_FUNCTION(ENGINE, void, VxArHitResultList_getItem,
            (const VxArSession* session, const VxArHitResultList* list, int32_t index, VxArHitResult* outHit))

// ---- LightEstimate --------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArLightEstimate_create,
            (const VxArSession* session, VxArLightEstimate** outEstimate))
VX_FUNCTION(ENGINE, void, VxArLightEstimate_destroy, (VxArLightEstimate* estimate))
VX_FUNCTION(ENGINE, void, VxArLightEstimate_getState,
            (const VxArSession* session, const VxArLightEstimate* estimate, int32_t* outState))
VX_FUNCTION(ENGINE, void, VxArLightEstimate_getPixelIntensity,
            (const VxArSession* session, const VxArLightEstimate* estimate, float* outIntensity))

// ---- Image, ImageMetadata -------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArImage_getNdkImage, (const VxArImage* image, const AImage** outNdkImage))
VX_FUNCTION(ENGINE, void, VxArImage_release, (VxArImage* image))
VX_FUNCTION(ENGINE, void, VxArImageMetadata_getNdkCameraMetadata,
            (const VxArSession* session, const VxArImageMetadata* metadata,
             const ACameraMetadata** outNdkMetadata))
VX_FUNCTION(ENGINE, void, VxArImageMetadata_release, (VxArImageMetadata* metadata))

// ---- Face, FaceGeometry, FaceBlendShapes ----------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArFace_getPose,
            (const VxArSession* session, const VxArTrackable* face, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArFace_acquireGeometry,
            (const VxArSession* session, const VxArTrackable* face, VxArFaceGeometry** outGeometry))
VX_FUNCTION(ENGINE, void, VxArFace_acquireBlendShapes,
            (const VxArSession* session, const VxArTrackable* face, VxArFaceBlendShapes** outBlendShapes))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_getVerticesSize,
            (const VxArSession* session, const VxArFaceGeometry* geometry, int32_t* outFloatCount))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_acquireVertices,
            (const VxArSession* session, const VxArFaceGeometry* geometry, const float** outVertices))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_getTexCoordSize,
            (const VxArSession* session, const VxArFaceGeometry* geometry, int32_t* outFloatCount))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_acquireTexCoord,
            (const VxArSession* session, const VxArFaceGeometry* geometry, const float** outTexCoords))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_getTriangleCount,
            (const VxArSession* session, const VxArFaceGeometry* geometry, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_getTriangleIndicesSize,
            (const VxArSession* session, const VxArFaceGeometry* geometry, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_acquireTriangleIndices,
            (const VxArSession* session, const VxArFaceGeometry* geometry, const int32_t** outIndices))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_getTriangleLabelsSize,
            (const VxArSession* session, const VxArFaceGeometry* geometry, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_acquireTriangleLabels,
            (const VxArSession* session, const VxArFaceGeometry* geometry, const int32_t** outLabels))
VX_FUNCTION(ENGINE, void, VxArFaceGeometry_release, (VxArFaceGeometry* geometry))
VX_FUNCTION(ENGINE, void, VxArFaceBlendShapes_getCount,
            (const VxArSession* session, const VxArFaceBlendShapes* blendShapes, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArFaceBlendShapes_acquireTypes,
            (const VxArSession* session, const VxArFaceBlendShapes* blendShapes, const int32_t** outTypes))
VX_FUNCTION(ENGINE, void, VxArFaceBlendShapes_acquireData,
            (const VxArSession* session, const VxArFaceBlendShapes* blendShapes, const float** outWeights))
VX_FUNCTION(ENGINE, void, VxArFaceBlendShapes_release, (VxArFaceBlendShapes* blendShapes))

// ---- Body -----------------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArBody_getBodyAction,
            (const VxArSession* session, const VxArTrackable* body, int32_t* outAction))
VX_FUNCTION(ENGINE, void, VxArBody_getCoordinateSystemType,
            (const VxArSession* session, const VxArTrackable* body, int32_t* outType))
// The body's mask buffers, owned by the engine: one value per pixel of the camera texture
// (VxArCameraConfig_getTextureDimensions), row by row; confidences as floats, depths in millimetres.
VX_FUNCTION(ENGINE, void, VxArBody_getMaskConfidence,
            (const VxArSession* session, const VxArTrackable* body, const float** outConfidence))
VX_FUNCTION(ENGINE, void, VxArBody_getMaskDepth,
            (const VxArSession* session, const VxArTrackable* body, const int16_t** outDepth))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonConfidence,
            (const VxArSession* session, const VxArTrackable* body, const float** outConfidence))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonConnection,
            (const VxArSession* session, const VxArTrackable* body, const int32_t** outPairs))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonConnectionSize,
            (const VxArSession* session, const VxArTrackable* body, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonPoint2D,
            (const VxArSession* session, const VxArTrackable* body, const float** outXyz))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonPoint3D,
            (const VxArSession* session, const VxArTrackable* body, const float** outXyz))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonPointCount,
            (const VxArSession* session, const VxArTrackable* body, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonPointIsExist2D,
            (const VxArSession* session, const VxArTrackable* body, const int32_t** outFlags))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonPointIsExist3D,
            (const VxArSession* session, const VxArTrackable* body, const int32_t** outFlags))
VX_FUNCTION(ENGINE, void, VxArBody_getSkeletonTypes,
            (const VxArSession* session, const VxArTrackable* body, const int32_t** outTypes))

// ---- Hand -----------------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArHand_getGestureAction,
            (const VxArSession* session, const VxArTrackable* hand, const int32_t** outActions))
VX_FUNCTION(ENGINE, void, VxArHand_getGestureActionSize,
            (const VxArSession* session, const VxArTrackable* hand, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArHand_getGestureCenter,
            (const VxArSession* session, const VxArTrackable* hand, const float** outXyz))
VX_FUNCTION(ENGINE, void, VxArHand_getGestureCoordinateSystem,
            (const VxArSession* session, const VxArTrackable* hand, int32_t* outType))
VX_FUNCTION(ENGINE, void, VxArHand_getGestureHandBox,
            (const VxArSession* session, const VxArTrackable* hand, const float** outTwoCorners))
VX_FUNCTION(ENGINE, void, VxArHand_getGestureOrientation,
            (const VxArSession* session, const VxArTrackable* hand, const float** outXyzw))
VX_FUNCTION(ENGINE, void, VxArHand_getGestureType,
            (const VxArSession* session, const VxArTrackable* hand, int32_t* outType))
VX_FUNCTION(ENGINE, void, VxArHand_getHandSkeletonArray,
            (const VxArSession* session, const VxArTrackable* hand, const float** outXyz))
VX_FUNCTION(ENGINE, void, VxArHand_getHandSkeletonConnection,
            (const VxArSession* session, const VxArTrackable* hand, const int32_t** outPairs))
VX_FUNCTION(ENGINE, void, VxArHand_getHandSkeletonConnectionSize,
            (const VxArSession* session, const VxArTrackable* hand, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArHand_getHandSkeletonCount,
            (const VxArSession* session, const VxArTrackable* hand, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArHand_getHandSkeletonType,
            (const VxArSession* session, const VxArTrackable* hand, const int32_t** outTypes))
VX_FUNCTION(ENGINE, void, VxArHand_getHandType,
            (const VxArSession* session, const VxArTrackable* hand, int32_t* outType))
VX_FUNCTION(ENGINE, void, VxArHand_getSkeletonCoordinateSystem,
            (const VxArSession* session, const VxArTrackable* hand, int32_t* outType))

// ---- AugmentedImage, AugmentedImageDatabase, Object -----------------------------------------------
VX_FUNCTION(ENGINE, void, VxArAugmentedImage_acquireName,
            (const VxArSession* session, const VxArTrackable* image, char** outName))
VX_FUNCTION(ENGINE, void, VxArAugmentedImage_getCenterPose,
            (const VxArSession* session, const VxArTrackable* image, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArAugmentedImage_getExtentX,
            (const VxArSession* session, const VxArTrackable* image, float* outX))
VX_FUNCTION(ENGINE, void, VxArAugmentedImage_getExtentZ,
            (const VxArSession* session, const VxArTrackable* image, float* outZ))
VX_FUNCTION(ENGINE, void, VxArAugmentedImage_getIndex,
            (const VxArSession* session, const VxArTrackable* image, int32_t* outIndex))
VX_FUNCTION(ENGINE, VxArStatus, VxArAugmentedImageDatabase_deserialize,
            (const VxArSession* session, const uint8_t* data, int64_t length,
             VxArAugmentedImageDatabase** outDatabase))
VX_FUNCTION(ENGINE, void, VxArAugmentedImageDatabase_destroy, (VxArAugmentedImageDatabase* database))
VX_FUNCTION(ENGINE, void, VxArObject_getCenterPose,
            (const VxArSession* session, const VxArTrackable* object, VxArPose* outPose))
VX_FUNCTION(ENGINE, void, VxArObject_getName,
            (const VxArSession* session, const VxArTrackable* object, char** inOutName))
VX_FUNCTION(ENGINE, void, VxArObject_getObjectIndex,
            (const VxArSession* session, const VxArTrackable* object, int32_t* outIndex))

// ---- SceneMesh ------------------------------------------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArSceneMesh_getVerticesSize,
            (const VxArSession* session, const VxArSceneMesh* mesh, int32_t* outFloatCount))
VX_FUNCTION(ENGINE, void, VxArSceneMesh_acquireVertices,
            (const VxArSession* session, const VxArSceneMesh* mesh, const float** outVertices))
VX_FUNCTION(ENGINE, void, VxArSceneMesh_acquireVertexNormals,
            (const VxArSession* session, const VxArSceneMesh* mesh, const float** outNormals))
VX_FUNCTION(ENGINE, void, VxArSceneMesh_getTriangleIndicesSize,
            (const VxArSession* session, const VxArSceneMesh* mesh, int32_t* outCount))
VX_FUNCTION(ENGINE, void, VxArSceneMesh_acquireTriangleIndices,
            (const VxArSession* session, const VxArSceneMesh* mesh, const int32_t** outIndices))
VX_FUNCTION(ENGINE, void, VxArSceneMesh_release, (VxArSceneMesh* mesh))

// ---- VideoSource (JNI environment and activity first) ---------------------------------------------
VX_FUNCTION(ENGINE, void, VxArVideoSource_Constructor,
            (void* env, void* activity, const char* videoPath, VxArSession* session, VxArConfig* config))
VX_FUNCTION(ENGINE, void, VxArVideoSource_InitPlayer, (void* env, void* activity))
VX_FUNCTION(ENGINE, int32_t, VxArVideoSource_GetVideoWidth, (void* env, void* activity))
VX_FUNCTION(ENGINE, int32_t, VxArVideoSource_GetVideoHeight, (void* env, void* activity))
VX_FUNCTION(ENGINE, void, VxArVideoSource_StartVideoPlayer, (void* env, void* activity))
VX_FUNCTION(ENGINE, void, VxArVideoSource_StopVideoPlayer, (void* env, void* activity))
VX_FUNCTION(ENGINE, void, VxArVideoSource_PauseVideoPlayer, (void* env, void* activity))
VX_FUNCTION(ENGINE, void, VxArVideoSource_ResumeVideoPlayer,
            (void* env, void* activity, VxArSession* session, VxArConfig* config))
// utf8Path: the path's UTF-8 bytes followed by a NUL; length counts the buffer's bytes, the NUL included.
VX_FUNCTION(ENGINE, void, VxArVideoSource_SetVideoPath,
            (void* env, void* activity, const uint8_t* utf8Path, int32_t length))
VX_FUNCTION(ENGINE, void, VxArVideoSource_ReleaseVideoPlayer, (void* env, void* activity))

// ---- Availability, install and engine selection ---------------------------------------------------
VX_FUNCTION(ENGINE, void, VxArApk_checkAvailability, (void* env, void* activity, int32_t* outAvailability))
VX_FUNCTION(ENGINE, VxArStatus, VxArApk_requestInstall,
            (void* env, void* activity, int32_t userRequestedInstall, int32_t* outInstallStatus))
VX_FUNCTION(ENGINE, int32_t, VxTrevanesApk_isTrevaneApkReady, (void* env, void* activity))
VX_FUNCTION(ENGINE, int32_t, VxTrevanesSelector_checkAllAvailableEngines, (void* env, void* activity))
VX_FUNCTION(ENGINE, int32_t, VxTrevanesSelector_setTrevane, (int32_t engineType))
VX_FUNCTION(ENGINE, int32_t, VxTrevanesSelector_getCreatedEngine, ())

// ---- Render-thread plugin -------------------------------------------------------------------------
VX_FUNCTION(PLUGIN, VxRenderEventFunc, GetRenderEventFunc, ())
VX_FUNCTION(PLUGIN, void, SetCurrentSessionHandle, (VxArSession* session))
VX_FUNCTION(PLUGIN, void, GetCurrentFrameHandleAndStatus, (VxArFrame* *outFrame, int32_t* outStatus))
VX_FUNCTION(PLUGIN, void, WaitForRenderingThreadFinished, ())
VX_FUNCTION(PLUGIN, int32_t, getTextureId, ())
VX_FUNCTION(PLUGIN, void*, GetJEnv, ())
VX_FUNCTION(PLUGIN, void, AttachCurrentThread, ())
VX_FUNCTION(PLUGIN, void, DetachCurrentThread, ())
VX_FUNCTION(PLUGIN, void, VxArSession_getSupportedSemanticMode,
            (const VxArSession* session, int32_t* outMode))

// ---- Android NDK camera metadata (status: NdkCameraStatus) ----------------------------------------
VX_FUNCTION(CAMERA, int32_t, ACameraMetadata_getConstEntry,
            (const ACameraMetadata* metadata, uint32_t tag, platform::native::NdkCameraMetadata* outEntry))
VX_FUNCTION(CAMERA, int32_t, ACameraMetadata_getAllTags,
            (const ACameraMetadata* metadata, int32_t* outCount, const uint32_t** outTags))

// ---- Android NDK media images (status: 0 or kMediaErrorInvalidParameter) --------------------------
VX_FUNCTION(MEDIA, int32_t, AImage_getFormat, (const AImage* image, int32_t* outFormat))
VX_FUNCTION(MEDIA, int32_t, AImage_getWidth, (const AImage* image, int32_t* outWidth))
VX_FUNCTION(MEDIA, int32_t, AImage_getHeight, (const AImage* image, int32_t* outHeight))
VX_FUNCTION(MEDIA, int32_t, AImage_getPlaneData,
            (const AImage* image, int32_t planeIdx, uint8_t** outData, int32_t* outDataLength))
VX_FUNCTION(MEDIA, int32_t, AImage_getPlanePixelStride,
            (const AImage* image, int32_t planeIdx, int32_t* outPixelStride))
VX_FUNCTION(MEDIA, int32_t, AImage_getPlaneRowStride,
            (const AImage* image, int32_t planeIdx, int32_t* outRowStride))

#ifdef VX_FUNCTION_AS_DEFAULTED
#undef VX_FUNCTION_AS
#undef VX_FUNCTION_AS_DEFAULTED
#endif
// clang-format on
