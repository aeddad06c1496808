// The pre-detection provider (see LODVPSPredetecionProvider.h).
#include "session/LODVPSPredetecionProvider.h"

#include <chrono>
#include <cstring>
#include <sstream>
#include <type_traits>

#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/WorkerPool.h"
#include "platform/io/NumberText.h"
#include "sdk/ARFrame.h"
#include "sdk/ARPointCloud.h"
#include "session/QuorParam.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireConversion.h"

namespace {

using platform::engine::Vector3;

// Milliseconds since the given moment, for the elapsed times in the log. The steady clock does not
// jump when the wall clock is set.
double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::string Bool(bool b) {
  return b ? "True" : "False";
}

}  // namespace

// Answers the registered provider, or makes a persistent object for one when the handle is empty,
// as it is at first and after OnDestroy or ResetStatics cleared it.
LODVPSPredetecionProvider* LODVPSPredetecionProvider::Instance() {
  if (LODVPSPredetecionProvider* live = _instance.get()) return live;
  auto object = platform::engine::SceneObject::Create(kObjectName);
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  auto& added = object->AddComponent<LODVPSPredetecionProvider>();
  _instance = platform::engine::Handle<LODVPSPredetecionProvider>(&added);
  return &added;
}

// Registers this component only when no live provider is registered, so a second one does not
// displace the first. The library binding is made only if none exists yet.
void LODVPSPredetecionProvider::Awake() {
  if (!_instance) _instance = platform::engine::Handle<LODVPSPredetecionProvider>(this);
  if (!LODVPSPredetector) LODVPSPredetector = std::make_unique<LODVPSPredetectionAPI>();
}

// User text for the library's quorErrorRet. Codes 1 to 10 have a text; any other code, 0 included,
// gives an empty string. Execute calls it on the worker, so it must not touch main-thread state.
std::string LODVPSPredetecionProvider::TipText(std::int32_t code) {
  switch (code) {
    case 1:
      return "VPS无法启动，请移动到明亮处再次尝试。";
    case 2:
      return "启动VPS请远离人群。";
    case 3:
      return "启动VPS请远离树木。";
    case 4:
      return "启动VPS请远离人群和树木。";
    case 5:
      return "启动VPS请不要面向弱纹理。";
    case 6:
      return "距离景物过近或者slam点数不够。";
    case 7:
      return "请摆正手机姿态。";
    case 8:
      return "请移至场景开阔处，朝向建筑物顶部拍摄";
    case 9:
      return "请移至室外开阔处";
    case 10:
      return "请尝试移动手机拍摄方向";
    default:
      return "";
  }
}

// Only the value 1 turns the log on. The answer also decides when the camera picture is read: at
// once with the log on, on the worker otherwise.
bool LODVPSPredetecionProvider::SaveLODVPSPredetectorLog() {
  return VireSwitch::switchData().saveLodPredetectionLog == 1;
}

// Folds the switch to 0 or 1 for the library input: 0 stays 0, while 1, 2 or -1 all give 1.
int LODVPSPredetecionProvider::serverMode() {
  return VireSwitch::switchData().vpsService != 0 ? 1 : 0;
}

// True only between the moment a result is published and the Update that takes it. The lock is
// needed because the worker sets the flag.
bool LODVPSPredetecionProvider::MyJobCompleted() {
  std::lock_guard lock(lock_);
  return m_MyJobCompleted;
}

// Drops the class-wide state without waiting for a job. A job uses the binding through a plain
// pointer, so none may be running when this is called.
void LODVPSPredetecionProvider::ResetStatics() {
  std::lock_guard lock(lock_);
  m_MyJobCompleted = false;
  finished_.reset();
  hdFrameSource = nullptr;
  pointSource = nullptr;
  LODVPSPredetector.reset();
  _instance = {};
}

// Starts one check. False means that nothing was started and the handler will not be called:
// another check is in progress or there is no usable frame. True means that the handler has been
// told of a failure already, or that a job is scheduled and Deliver will call it unless the
// session ends first.
bool LODVPSPredetecionProvider::StartCheckLODVPSPredetection(int mode, Handler handler) {
  if (VireSessionManager::IsVpsProdetectionProcessing()) {
    VireLog::Log("Vps Predetection is processing");
    return false;
  }
  VireLog::Log("start check LODVPSPredetection!!! ");
  try {
    if (!LODVPSPredetector) LODVPSPredetector = std::make_unique<LODVPSPredetectionAPI>();
    // The library is initialised once and the flag remembers the success. It stays 0 after a
    // failure, which is what lets a later check try again.
    if (m_LODVPSPredetectorInitFlag == 0) {
      const std::string folder =
          platform::engine::Engine::Current().resources().persistentDataPath().string();
      if (LODVPSPredetector->LODVPSPredetectionInit(folder) == 0) {
        m_LODVPSPredetectorInitFlag = 1;
        VireLog::Log("LODVPSPredetectionInit Successfully");
      } else {
        VireLog::Log("LODVPSPredetectionInit Failed");
        // Without a handle the library cannot judge the frame: the check fails now (the next check
        // tries the init again).
        throw std::runtime_error("LODVPSPredetectionInit Failed");
      }
    }
    // Stored only after the init has succeeded. The handler is copied, not moved, because the
    // catch block below still needs it if the set-up throws.
    processMode = mode;
    LODVPSPredetectorCallBack = handler;
    return SetLODVPSPredetectionData();
  } catch (const std::exception& e) {
    const std::string text = std::string(kStartErrorPrefix) + e.what();
    // The stored handler is cleared before the call, so that a handler which starts a new check at
    // once does not have its own registration wiped afterwards.
    LODVPSPredetectorCallBack = nullptr;
    if (handler) handler(0, text);
    VireLog::LogError(text);
    return true;
  }
}

// Collects everything the check needs on the main thread, packs it into a job record and schedules
// it. Returns false without a usable frame; exceptions from the set-up or the scheduling go to
// StartCheckLODVPSPredetection, which reports them to the handler.
bool LODVPSPredetecionProvider::SetLODVPSPredetectionData() {
  const auto start = std::chrono::steady_clock::now();
  std::shared_ptr<VireSessionManager::ARCameraImageData> frame;
  VireSessionManager::HDImageReadLater readFrame;
  if (hdFrameSource) {
    frame = hdFrameSource();
  } else if (VireSessionManager* manager = VireSessionManager::Instance()) {
    // The engine makes the HD picture when it is read (tens of milliseconds): the job reads it on its worker,
    // off the frame. Saving the log writes the frame's JPEG now, so that check reads it here.
    if (SaveLODVPSPredetectorLog())
      frame = manager->AcquireCameraHDImageBytes();
    else
      readFrame = manager->AcquireCameraHDImageBytesLater();
  }
  // 4:2:0 YUV takes one and a half bytes a pixel: 1920 x 1080 gives 3,110,400 bytes. The width is
  // widened before the multiplication, so the product is not formed in 32 bits.
  const std::size_t frameBytes = frame ? static_cast<std::size_t>(frame->width) * frame->height * 3 / 2 : 0;
  // Applies only to a frame that was read now; for a late read the same conditions are tested in
  // ReadFrame. The size tests stand before the length test because frameBytes means nothing for a
  // negative width or height.
  if (!readFrame && (!frame || !frame->bytes || frame->width <= 0 || frame->height <= 0 ||
                     frame->bytes->size() < frameBytes)) {
    LODVPSPredetectorCallBack = nullptr;
    VireLog::Log("LODVPSPredetecionProvider SetLODVPSPredetectionData: no HD camera frame, no check");
    return false;
  }
  // Both stay 0 for a late read. ReadFrame puts the real size into the job's input, and Deliver
  // copies it back here.
  img_width = frame ? frame->width : 0;
  img_height = frame ? frame->height : 0;
  // Without a data provider these fields keep the values they already held; the same goes for the
  // location service below.
  if (auto* data = Virelia::Trevane::TrevaneDataProvider::Instance()) {
    time_stamp = data->GetTimestamp();
    camera_intrinsics = data->GetCameraIntrinsics();
    slam = data->GetSlamPose();
    imageRotation = data->GetDisplayRotation();
    mImageTime = data->GetImageTime();
    camera_Metadata = data->VerificationData6();
  }
  if (auto* location = Virelia::VxApi::VxApiProvider::Instance()) {
    gps = location->GetGPSPosition();
    lbs = location->GetLbs();
    rv = location->GetRV();
    gravity = location->GetGRAVITY();
    mag = location->GetMAGNETIC_FIELD();
    mOrientation = location->GetVxOrientation();
    lbs_version = location->GetLbsVersion();
    slamPose2 = location->GetLastGpsSlamPose();
  }
  utmPose = Virelia::Utility::VireConversion::SlamPose2VpsPose(slam);
  is_session_tracking = VireSessionManager::IsTracking();
  lbsEmv = lbs.mEnv;

  // Depth check on the frame's SLAM points.
  judgeMeanDepthFromSlam = false;
  // The point cloud is optional to the check: if it is absent or reading it throws, the error is
  // logged, the depth answer stays false and the check goes on.
  try {
    std::optional<std::vector<Vector3>> points;
    if (pointSource) {
      points = pointSource();
    } else if (auto cloud = OrvaneARSDK::ARFrame::AcquirePointCloud()) {
      points.emplace();
      cloud->GetPoints(&*points);
      cloud->Release();
    }
    if (!points) {
      VireLog::LogError("VireSessionManager ARFrame.AcquirePointCloud() pointcloud == null");
    } else {
      pointList = std::move(*points);
      judgeMeanDepthFromSlam = VireSessionManager::judgeMeanDepthFromSLAM(pointList, slam.position);
    }
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("VireSessionManager ARFrame.AcquirePointCloud() error: ") + e.what());
  }
  VireLog::Log("LODVPSPredetecionProvider SetLODVPSPredetectionData timestamp: " +
               std::to_string(time_stamp) + " elapsedTime: " + std::to_string(Ms(start)));

  // The job's own copies: the frame's bytes and the two output blocks.
  auto job = std::make_shared<MyJob>();
  // With a frame in hand the job gets exactly frameBytes of it, even if the source block is
  // longer. Each output block has one byte a pixel, so 1920 x 1080 gives 2,073,600 bytes for the
  // JPEG and as many for the mask.
  if (frame) {
    job->yuv.assign(frame->bytes->begin(), frame->bytes->begin() + static_cast<std::ptrdiff_t>(frameBytes));
    const std::size_t block = static_cast<std::size_t>(img_width) * img_height;
    job->jpg.assign(block, 0);
    job->mask.assign(block, 0);
  }
  // Set only when no frame was read above. Execute tests it to decide whether it must fetch the
  // picture first.
  job->readFrame = std::move(readFrame);

  // The thresholds of this check: the set the session manager stored at its creation.
  const QuorParam::Data& thresholds = QuorParam::quor_param;
  pitchThre = thresholds.imu_pose.pitch_thre;
  rollThre = thresholds.imu_pose.roll_thre;
  distanceThre = thresholds.slam_mean_distance.distance_thre;
  peopleThre = thresholds.sematic_info.people_thre;
  plantThre = thresholds.sematic_info.plant_thre;
  buildThre = thresholds.sematic_info.build_thre;
  edgeThre = thresholds.sematic_info.edge_thre;
  peoplePlantThre = thresholds.sematic_info.people_plant_thre;
  grayRatioThre = thresholds.sematic_info.grayRatio;

  inputPara = {};
  inputPara.serverMode = serverMode();
  // Filled by position, so the order must match the members of the library's struct. The depth
  // answer goes in as 1 or 0 in the twelfth place.
  inputPara.qUorData = {
      lbsEmv,    0,         pitchThre, rollThre,        distanceThre,  peopleThre,
      plantThre, buildThre, edgeThre,  peoplePlantThre, grayRatioThre, judgeMeanDepthFromSlam ? 1 : 0,
      0};
  inputPara.timestamp = static_cast<std::uint64_t>(time_stamp);
  // Points into the job's own block, and the row stride equals the width. For a late read the
  // block is still empty and the size 0; ReadFrame replaces this whole entry before the library
  // sees it.
  inputPara.inputFrame = {job->yuv.data(), img_width, img_height, img_width, 0};
  inputPara.cameraFx = camera_intrinsics.FocalLength.x;
  inputPara.cameraFy = camera_intrinsics.FocalLength.y;
  inputPara.cameraCx = camera_intrinsics.PrincipalPoint.x;
  inputPara.cameraCy = camera_intrinsics.PrincipalPoint.y;
  inputPara.gpsValid = 1;
  inputPara.gpsTimestamp = static_cast<std::uint64_t>(gps.mTimestamp);
  inputPara.gpsLon = gps.mLongitude;
  inputPara.gpsLat = gps.mLatitude;
  inputPara.gpsAlt = gps.mAltitude;
  inputPara.gpsAcc = gps.mAccuracy;
  inputPara.isIndoor = lbs.mEnv;
  inputPara.indoorScore = lbs.mEnvConfidence;
  inputPara.sensorQx = rv.mX;
  inputPara.sensorQy = rv.mY;
  inputPara.sensorQz = rv.mZ;
  // The rotation vector record holds its fourth quaternion component in mX2 and its accuracy in
  // mY2.
  inputPara.sensorQw = rv.mX2;
  inputPara.sensorAcc = rv.mY2;
  inputPara.sensorGravityX = gravity.mX;
  inputPara.sensorGravityY = gravity.mY;
  inputPara.sensorGravityZ = gravity.mZ;
  inputPara.sensorMagX = mag.mX;
  inputPara.sensorMagY = mag.mY;
  inputPara.sensorMagZ = mag.mZ;
  inputPara.arValid = 1;
  inputPara.arX = slam.position.x;
  inputPara.arY = slam.position.y;
  inputPara.arZ = slam.position.z;
  inputPara.arQx = slam.rotation.x;
  inputPara.arQy = slam.rotation.y;
  inputPara.arQz = slam.rotation.z;
  inputPara.arQw = slam.rotation.w;
  // The global pose is passed on only while the session is Tracking. Otherwise its position keeps
  // the defaults and w = 1 makes the rotation the identity.
  if (is_session_tracking) {
    inputPara.arGlobalX = utmPose.position.x;
    inputPara.arGlobalY = utmPose.position.y;
    inputPara.arGlobalZ = utmPose.position.z;
    inputPara.arGlobalQx = utmPose.rotation.x;
    inputPara.arGlobalQy = utmPose.rotation.y;
    inputPara.arGlobalQz = utmPose.rotation.z;
    inputPara.arGlobalQw = utmPose.rotation.w;
  } else {
    inputPara.arGlobalQw = 1;
  }
  outputPara = {};
  // INT32_MIN marks a code that the library has not written, which keeps it distinct from a real
  // 0.
  outputPara.requestCode = outputPara.positionCode = outputPara.steadyCode = outputPara.pitchCode =
      outputPara.headingCode = outputPara.resultSubCode = INT32_MIN;
  // The library writes through these pointers, so the blocks must keep their size and place until
  // it returns. They are empty for a late read and are set again in ReadFrame.
  outputPara.imgJpg = job->jpg.data();
  outputPara.imgMask = job->mask.data();

  if (SaveLODVPSPredetectorLog()) {
    const auto saveStart = std::chrono::steady_clock::now();
    SaveLODVPSPredetectionLog(inputPara, outputPara);
    const std::vector<std::uint8_t> jpeg = GlobalStatic::YuvToJpeg(job->yuv, img_width, img_height);
    // The picture gets the same base name and folder as the text file written just before, so the
    // two can be matched.
    GlobalStatic::SaveTextureToJpg(jpeg,
                                   std::to_string(time_stamp) + "_" + std::to_string(outputPara.requestCode) +
                                       "_" + std::to_string(outputPara.resultSubCode),
                                   GlobalStatic::AssetCachesDir() + kLogFolder);
    VireLog::Log("LODVPSPredetecionProvider SaveLODVPSPredetectorLog  elapsedTime: " +
                 std::to_string(Ms(saveStart)));
  }

  // Gives the check its own number, by which Deliver tells an awaited result from an older one. In
  // runningCheck_ the value 0 means that no check is awaited.
  job->check = ++lastCheck_;
  // The copies still point into the job's blocks, which the job frees when it ends. The pointers
  // in the provider's own inputPara and outputPara must not be followed after that.
  job->inputPara = inputPara;
  job->outputPara = outputPara;
  job->processMode = processMode;
  VireSessionManager::SetVpsProdetectionProcessing(true);
  {
    // Must come before Schedule: a quick worker could publish its result first, and clearing the
    // flag afterwards would lose it.
    std::lock_guard lock(lock_);
    m_MyJobCompleted = false;
  }
  runningCheck_ = job->check;
  VireLog::Log("Start jobData.Schedule()!!!");
  try {
    const LODVPSPredetectionAPI* api = LODVPSPredetector.get();
    // The closure shares ownership of the job record, so its blocks outlive this call. The binding
    // is only borrowed, which is why OnDestroy waits for the job.
    job_ = platform::engine::Engine::Current().workers().Schedule([job, api] { job->Execute(*api); });
    // A refused job may come back as already cancelled instead of throwing. Turning that into an
    // exception sends both cases through the same clean-up and on to the handler.
    if (job_.IsCompleted() && job_.outcome() == platform::engine::JobHandle::Outcome::Cancelled)
      throw std::runtime_error("the worker pool refused the job");
  } catch (...) {
    // Nothing runs: the flag goes back and the job's blocks go with the last reference.
    runningCheck_ = 0;
    // The processing flag must be lowered before the exception leaves, or every later check would
    // be turned away as still processing.
    job_ = {};
    VireSessionManager::SetVpsProdetectionProcessing(false);
    throw;
  }
  return true;
}

// Runs on the worker for a late read: fetches the picture, takes over its bytes and completes the
// input and output with the size now known. False means no usable frame; sessionEnded is passed on
// even then.
bool LODVPSPredetecionProvider::MyJob::ReadFrame(Result& result) {
  VireSessionManager::HDImageRead read = readFrame();
  readFrame = nullptr;  // gives the engine image back here, whatever the read answered
  result.sessionEnded = read.sessionEnded;
  const std::shared_ptr<VireSessionManager::ARCameraImageData>& frame = read.frame;
  const std::size_t frameBytes = frame ? static_cast<std::size_t>(frame->width) * frame->height * 3 / 2 : 0;
  if (!frame || !frame->bytes || frame->width <= 0 || frame->height <= 0 || frame->bytes->size() < frameBytes)
    return false;
  // The read's entry is the job's own: its bytes become the input, no second copy of the picture.
  yuv = std::move(*frame->bytes);
  frame->bytes.reset();
  // Cuts off anything beyond the picture itself, so the block has the same length as one copied on
  // the main thread.
  yuv.resize(frameBytes);
  const std::size_t block = static_cast<std::size_t>(frame->width) * frame->height;
  jpg.assign(block, 0);
  mask.assign(block, 0);
  // Set only after the three blocks have their final size, since resizing a vector can move its
  // storage and leave an earlier pointer dangling.
  inputPara.inputFrame = {yuv.data(), frame->width, frame->height, frame->width, 0};
  outputPara.imgJpg = jpg.data();
  outputPara.imgMask = mask.data();
  // A width above 0 in the result tells Deliver that the size was learned here. It stays unset
  // when the main thread read the frame.
  result.width = frame->width;
  result.height = frame->height;
  return true;
}

// The worker's part of a check: reads the picture if that was put off, lets the library judge it
// and publishes one Result. It uses the job's own data and the binding, and touches class-wide
// state only under the lock.
void LODVPSPredetecionProvider::MyJob::Execute(const LODVPSPredetectionAPI& api) {
  Result result;
  result.check = check;
  if (readFrame && !ReadFrame(result)) {
    // The engine's image of the check's frame could not be read (or its session ended first, and the
    // check is dropped on delivery): nothing judged the frame.
    result.ret = 0;
    // Setting a tip here also keeps the branch for failed checks below from replacing it with a
    // text for quorErrorRet, which the library never filled in.
    result.tip = std::string(kStartErrorPrefix) + "no HD camera frame";
  } else {
    result.ret = api.LODVPSPredetecting(&inputPara, inputParaSize, &outputPara, outputParaSize, processMode);
  }
  if (result.ret == platform::native::kPredetectionPassed) {
    const std::int64_t block = static_cast<std::int64_t>(jpg.size());
    // The reported lengths are tested before they are used as copy ranges. With a block of
    // 2,073,600 bytes, a JPEG length of 2,073,601 or -1 turns the pass into kPredetectionNoRoom,
    // and neither picture is handed on.
    if (outputPara.imgJpgSize < 0 || outputPara.imgJpgSize > block || outputPara.maskSize < 0 ||
        outputPara.maskSize > block) {
      VireLog::LogError("predetectionProcess reported lengths outside its blocks: jpeg " +
                        std::to_string(outputPara.imgJpgSize) + ", mask " +
                        std::to_string(outputPara.maskSize) + ", block " + std::to_string(block));
      result.ret = platform::native::kPredetectionNoRoom;
    } else {
      result.jpeg.emplace(jpg.begin(), jpg.begin() + outputPara.imgJpgSize);
      result.mask.emplace(mask.begin(), mask.begin() + outputPara.maskSize);
    }
  } else if (result.ret >= 0 && result.tip.empty()) {
    // A check that ran but did not pass gets its text from the library's code: quorErrorRet 4
    // gives the tip about people and trees. A negative answer keeps an empty tip.
    result.tip = TipText(outputPara.quorErrorRet);
  }
  // The blocks go with the job record; the result is published under the class-wide lock.
  std::vector<std::uint8_t>().swap(yuv);
  // Swapping with an empty vector releases the memory at once; clear() would keep the capacity for
  // as long as the job record lives.
  std::vector<std::uint8_t>().swap(jpg);
  std::vector<std::uint8_t>().swap(mask);
  std::lock_guard lock(lock_);
  // Result and flag change under one lock, so Update cannot see the flag without the result that
  // belongs to it.
  finished_ = std::move(result);
  m_MyJobCompleted = true;
}

// The main thread's half of the hand-over: takes a published result, if there is one, and delivers
// it. A job that ended without publishing is given a failed result here, which the next Update
// delivers.
void LODVPSPredetecionProvider::Update() {
  std::optional<Result> result;
  {
    // The lock covers only the taking. Deliver runs after it is released, because the handler may
    // start another check, which takes the same lock.
    std::lock_guard lock(lock_);
    if (m_MyJobCompleted) {
      result = std::move(finished_);
      finished_.reset();
      m_MyJobCompleted = false;
    }
  }
  if (result) {
    Deliver(std::move(*result));
    return;
  }
  // A job the pool dropped or that threw never reports: end its check as failed.
  if (runningCheck_ != 0 && job_.valid() && job_.IsCompleted() &&
      job_.outcome() != platform::engine::JobHandle::Outcome::Done) {
    std::lock_guard lock(lock_);
    // Looked at again under the lock: a result that the job published since the first look is kept
    // and not overwritten by the failure.
    if (!m_MyJobCompleted) {
      Result failed;
      failed.check = runningCheck_;
      failed.ret = 0;
      failed.tip = std::string(kStartErrorPrefix) + "the pre-detection job did not run";
      finished_ = std::move(failed);
      m_MyJobCompleted = true;
    }
  }
}

// Ends the awaited check on the main thread: stores the answer, lowers the processing flag and
// calls the handler last, when the provider is ready for another check.
void LODVPSPredetecionProvider::Deliver(Result result) {
  if (result.check != runningCheck_) return;  // a result of an earlier check that is no longer awaited
  runningCheck_ = 0;
  job_ = {};
  if (result.sessionEnded) {
    // The check's frame went with its session before the job read it: the check is cancelled, and its
    // handler, which belongs to that session's request, is never called.
    LODVPSPredetectorCallBack = nullptr;
    VireSessionManager::SetVpsProdetectionProcessing(false);
    VireLog::Log("LODVPSPredetection cancelled: the session ended before the check read its frame");
    return;
  }
  m_LODVPSPredetectorRet = result.ret;
  m_LODVPSErrorMsg = result.tip;
  // Only a late read reports a size; otherwise the one set at the start of the check still holds.
  if (result.width > 0) {
    img_width = result.width;
    img_height = result.height;
  }
  // Only a pass replaces the session's picture and mask. After a failed check they still hold what
  // was there before.
  if (result.ret == platform::native::kPredetectionPassed) {
    VireSessionManager::outImgBytes = std::move(result.jpeg);
    VireSessionManager::outMaskBytes = std::move(result.mask);
  }
  // Must be lowered before the handler runs, since a handler that starts the next check would
  // otherwise be refused.
  VireSessionManager::SetVpsProdetectionProcessing(false);
  VireLog::Log("LODVPSPredetection callback!! " + std::to_string(m_LODVPSPredetectorRet) +
               " error msg: " + m_LODVPSErrorMsg);
  // Moved to a local and cleared before the call, so a check started inside the handler can store
  // its own handler without losing it on return.
  Handler handler = std::move(LODVPSPredetectorCallBack);
  LODVPSPredetectorCallBack = nullptr;
  if (handler) handler(m_LODVPSPredetectorRet, m_LODVPSErrorMsg);
}

// Writes the library's input and output as labelled lines to a text file named after the
// timestamp, requestCode and resultSubCode. The text also stays in lod_sb. Image bytes are not
// included.
void LODVPSPredetecionProvider::SaveLODVPSPredetectionLog(const LodVpsPreProInput& in,
                                                          const LodVpsPreProOutput& out) {
  std::ostringstream sb;
  sb << "inputPara:\n";
  // Numbers in the shared default decimal form: a stream would cut doubles to 6 significant digits (a
  // longitude loses its metres) and follow the process locale.
  auto text = [](const auto& value) -> std::string {
    using T = std::decay_t<decltype(value)>;
    // Text such as the result of Bool passes through unchanged; the branch is chosen at compile
    // time, so Format is never instantiated for strings.
    if constexpr (std::is_same_v<T, std::string>) {
      return value;
    } else {
      return platform::io::NumberText::Format(value);
    }
  };
  auto line = [&sb, &text](const char* label, const auto& value) { sb << label << text(value) << "\n"; };
  line("timestamp: ", in.timestamp);
  line("frameIdx: ", in.inputFrame.frameIdx);
  line("width: ", in.inputFrame.width);
  line("height: ", in.inputFrame.height);
  line("stride: ", in.inputFrame.stride);
  line("triggleReLoc: ", in.triggleReLoc);
  line("imageAngle: ", in.imageAngle);
  line("cameraFx: ", in.cameraFx);
  line("cameraFy: ", in.cameraFy);
  line("cameraCx: ", in.cameraCx);
  line("cameraCy: ", in.cameraCy);
  line("gpsValid: ", Bool(in.gpsValid != 0));
  line("gpsTimestamp: ", in.gpsTimestamp);
  line("gpsLon: ", in.gpsLon);
  line("gpsLat: ", in.gpsLat);
  line("gpsAlt: ", in.gpsAlt);
  line("gpsAcc: ", in.gpsAcc);
  line("isIndoor: ", in.isIndoor);
  line("indoorScore: ", in.indoorScore);
  line("sensorQx: ", in.sensorQx);
  line("sensorQy: ", in.sensorQy);
  line("sensorQz: ", in.sensorQz);
  line("sensorQw: ", in.sensorQw);
  line("sensorAcc: ", in.sensorAcc);
  line("sensorGravityX: ", in.sensorGravityX);
  line("sensorGravityY: ", in.sensorGravityY);
  line("sensorGravityZ: ", in.sensorGravityZ);
  line("sensorMagX: ", in.sensorMagX);
  line("sensorMagY: ", in.sensorMagY);
  line("sensorMagZ: ", in.sensorMagZ);
  line("arValid: ", Bool(in.arValid != 0));
  line("arMode: ", in.arMode);
  line("arIndex: ", in.arIndex);
  line("arX: ", in.arX);
  line("arY: ", in.arY);
  line("arZ: ", in.arZ);
  line("arQx: ", in.arQx);
  line("arQy: ", in.arQy);
  line("arQz: ", in.arQz);
  line("arQw: ", in.arQw);
  line("arGlobalX: ", in.arGlobalX);
  line("arGlobalY: ", in.arGlobalY);
  line("arGlobalZ: ", in.arGlobalZ);
  line("arGlobalZone: ", in.arGlobalZone);
  line("arGlobalQx: ", in.arGlobalQx);
  line("arGlobalQy: ", in.arGlobalQy);
  line("arGlobalQz: ", in.arGlobalQz);
  line("arGlobalQw: ", in.arGlobalQw);
  sb << "\n\n\n"
     << "outputPara:\n";
  line("timestamp: ", out.timestamp);
  line("resultSubCode: ", out.resultSubCode);
  line("headingCode: ", out.headingCode);
  line("pitchCode: ", out.pitchCode);
  line("positionCode: ", out.positionCode);
  line("requestCode: ", out.requestCode);
  // The last entry is written without the helper, so the text ends without a line break.
  sb << "steadyCode: " << text(out.steadyCode);
  lod_sb = sb.str();
  GlobalStatic::CreateText(lod_sb,
                           std::to_string(in.timestamp) + "_" + std::to_string(out.requestCode) + "_" +
                               std::to_string(out.resultSubCode) + ".txt",
                           GlobalStatic::AssetCachesDir() + kLogFolder + "/");
}

// Shuts down in a fixed order: first the job, then the library it uses, then the shared flags. The
// handler of a check still awaited is not called.
void LODVPSPredetecionProvider::OnDestroy() {
  // A running job keeps its own copies and the binding; wait for it before the library goes.
  if (job_.valid()) job_.Complete();
  // Only a library that was initialised is destroyed, and clearing the flag afterwards prevents a
  // second destroy.
  if (m_LODVPSPredetectorInitFlag == 1 && LODVPSPredetector) LODVPSPredetector->LODVPSDestroy();
  m_LODVPSPredetectorInitFlag = 0;
  // An undelivered check would otherwise leave the session-wide flag raised, and a provider made
  // later could not start a check.
  if (runningCheck_ != 0) VireSessionManager::SetVpsProdetectionProcessing(false);
  runningCheck_ = 0;
  // Clears the handle only if it names this component; destroying a duplicate leaves the
  // registered provider in place.
  if (_instance.get() == this) _instance = {};
}
