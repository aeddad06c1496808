/*
 * Switches recognition between 2D detection and a time-limited 3D phase, using counters, two
 * tables indexed by 3D id and a map from 2D classes to 3D ids. Each 2D result goes through
 * refresh2D, which marks the ids it stands for, counts towards entering 3D and then lets
 * update3D_in_2DList forget a lost id. While in 3D, refresh3D watches the time window and
 * sucessAndQuit3D records a success; both return to 2D through LeaveThreeD. The tables have to be
 * sized and the mapping filled before a class can lead to 3D, and reset undoes both.
 */
#include "recognition/SUInteractiveManager.h"

#include <algorithm>
#include <string>

#include "foundation/VireLog.h"
#include "recognition/DetectManager.h"
#include "recognition/Recognition3DAPI.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/RecognitionClock.h"

namespace {

constexpr int kNum3DCreated = 999;
constexpr int kNum3DReset = 99;

}  // namespace

SUInteractiveManager* SUInteractiveManager::Instance() {
  if (!_instance) _instance = std::make_unique<SUInteractiveManager>();
  return _instance.get();
}

SUInteractiveManager::SUInteractiveManager() {
  Initialise(kNum3DCreated);
}

// The screen size is not touched here, so it survives a reset.
void SUInteractiveManager::Initialise(int num3D) {
  SUIndicator = 1;
  NUM3D = num3D;
  MakeTables(num3D);
  dicIDMapping.clear();
  resultRecord = Recognition2DAPI::InitMultiObjectResult();
  numObjects = 0;
  counter3D = 0;
  flagCounter3D = false;
  counter2DLost = 0;
  objectPersistenceNow = 0;
  objectNotPersistenceNow = 0;
  flagPersistence3D = false;
  timeStart3D = 0;
  endTime3D = 0;
  classID_ensure3D = -1;
  classID_2D_enter3D = -1;
  itemClassID_2D = -1;
  itemClassID_3D.clear();
}

// Clamps the size: -3 gives empty tables, and a count above kMaxClassCount is cut to it. NUM3D
// keeps the raw count, so loops over ids must also respect the table size.
void SUInteractiveManager::MakeTables(int num3D) {
  const int size = std::clamp(num3D, 0, DetectManager::kMaxClassCount);
  if (size != num3D) VireLog::LogError("SUInteractiveManager NUM3D out of range: " + std::to_string(num3D));
  list3DRecord.assign(static_cast<std::size_t>(size), false);
  detectedObj3D_in2DDetection.assign(static_cast<std::size_t>(size), false);
}

bool SUInteractiveManager::InTables(int id) const {
  return id >= 0 && static_cast<std::size_t>(id) < list3DRecord.size() &&
         static_cast<std::size_t>(id) < detectedObj3D_in2DDetection.size();
}

int SUInteractiveManager::SUInteractiveInit(int width, int height) {
  screenWidth = width;
  screenHeight = height;
  return 1;
}

// Resizing forgets the recorded ids but leaves the class mapping in place.
void SUInteractiveManager::InitNum3D() {
  NUM3D = DetectManager::Instance()->regionInfoNow.classNum3D;
  MakeTables(NUM3D);
}

// Builds the map aside and replaces the old one whole. Classes {4, 4, 7} with ids {10, 11} give 4
// -> {10, 11}, and 7 stays unmapped.
void SUInteractiveManager::initID(const std::vector<int>& class2D, const std::vector<int>& class3D) {
  std::map<int, std::vector<int>> mapping;
  const std::size_t n = std::min(class2D.size(), class3D.size());
  if (n < class2D.size())
    VireLog::LogError("SUInteractiveManager initID: " + std::to_string(class2D.size() - n) +
                      " 2D classes without a 3D id are not mapped");
  for (std::size_t i = 0; i < n; ++i)
    mapping[class2D[i]].push_back(class3D[i]);
  dicIDMapping = std::move(mapping);
}

void SUInteractiveManager::uInitID() {
  dicIDMapping.clear();
}

// The -1 entry lets checkObjectType answer "not 3D" without logging an id error.
std::vector<int> SUInteractiveManager::idMapping(int c) const {
  auto it = dicIDMapping.find(c);
  if (it == dicIDMapping.end() || it->second.empty()) return {-1};
  return it->second;
}

void SUInteractiveManager::LogTypingError(const std::string& message) {
  VireLog::LogError("Reco2D controller checkObjectType error: " + message);
  VireLog::Log("QMR_ERROR Reco2D controller checkObjectType error: " + message);
}

// The ids are read in order and the first deciding one wins: with only 5 recorded, {3, 5} is
// detected, while an id outside the tables ahead of it gives "not 3D".
int SUInteractiveManager::checkObjectType(const std::vector<int>& list) {
  if (list.size() == 1 && list[0] == -1) return OBJECTTYPE_NOT_3D;
  for (int id : list) {
    if (!InTables(id)) {
      LogTypingError("3D id " + std::to_string(id) + " is outside the id tables of " +
                     std::to_string(list3DRecord.size()));
      return OBJECTTYPE_NOT_3D;
    }
    if (list3DRecord[static_cast<std::size_t>(id)]) return OBJECTTYPE_DETECTED_3D;
  }
  return list.empty() ? OBJECTTYPE_NOT_3D : OBJECTTYPE_NEW_3D;
}

void SUInteractiveManager::Mark(const std::vector<int>& ids) {
  for (int id : ids) {
    if (!InTables(id)) {
      LogTypingError("3D id " + std::to_string(id) + " cannot be marked");
      return;
    }
    detectedObj3D_in2DDetection[static_cast<std::size_t>(id)] = true;
  }
}

int SUInteractiveManager::refresh2D(const Recognition2DAPI::MultiObjectResult& result, int count) {
  resultRecord = result;
  // The detector's count is bounded by the record it filled: entries beyond it do not exist.
  const std::size_t entries = std::min({result.objRects.size(), result.trackID.size(), result.classID.size(),
                                        static_cast<std::size_t>(MAX_DETECTION_OBJECTS)});
  // A count of 25 with 20 entries becomes 20, and a negative count becomes 0.
  numObjects = std::clamp(count, 0, static_cast<int>(entries));
  if (SUIndicator == 2) return SUIndicator;  // in 3D the results only keep the record current

  SUIndicator = 1;
  flagCounter3D = false;
  // Marks describe one result only; update3D_in_2DList reads an unmarked recorded id as absent
  // from it.
  std::fill(detectedObj3D_in2DDetection.begin(), detectedObj3D_in2DDetection.end(), false);
  itemClassID_2D = -1;
  itemClassID_3D.clear();
  // Returning here leaves counter3D and counter2DLost as they were, so empty results just after 3D
  // do not count as a loss.
  if (CheckPersistence3D()) return SUIndicator;

  for (int i = 0; i < numObjects; ++i) {
    const int c = resultRecord.classID[static_cast<std::size_t>(i)];
    itemClassID_2D = c;
    itemClassID_3D = idMapping(c);
    const int type = checkObjectType(itemClassID_3D);
    if (type == OBJECTTYPE_NEW_3D) {
      Mark(itemClassID_3D);
      flagCounter3D = true;
      // Tested before the increment below: five counted results in a row bring counter3D to 5, and
      // a new 3D class in the sixth enters 3D.
      if (counter3D > THRESHOLD_COUNTER_3D) {
        SUIndicator = 2;
        classID_2D_enter3D = c;
        timeStart3D = RecognitionClock::NowTicks();
        if (Recognition3DManager* manager = Recognition3DManager::Instance()) manager->resetWaitClock();
        break;
      }
      VireLog::Log("SUInteractiveManager new 3D class " + std::to_string(c) + " counter3D " +
                   std::to_string(counter3D));
    } else if (type == OBJECTTYPE_DETECTED_3D) {
      Mark(itemClassID_3D);
      flagCounter3D = true;
    }
  }
  // A recorded class keeps the count going as well; a result without a usable mapped class, or the
  // entry into 3D, sets it to zero.
  counter3D = flagCounter3D && SUIndicator == 1 ? counter3D + 1 : 0;
  update3D_in_2DList();
  return SUIndicator;
}

// The period is 1000 ms, or 10,000,000 ticks of 100 ns. A non-empty result ends it early by
// clearing the flag, and later empty results do not revive it.
bool SUInteractiveManager::CheckPersistence3D() {
  if (flagPersistence3D && numObjects == 0 &&
      RecognitionClock::NowTicks() - endTime3D <
          PERSISTENCE3D_MILLSECOND * RecognitionClock::kTicksPerMillisecond)
    return true;
  flagPersistence3D = false;
  return false;
}

void SUInteractiveManager::update3D_in_2DList() {
  const int n = std::min(NUM3D, static_cast<int>(list3DRecord.size()));
  for (int id = 0; id < n; ++id) {
    const auto i = static_cast<std::size_t>(id);
    if (detectedObj3D_in2DDetection[i] || !list3DRecord[i]) continue;
    // Ids other than the last ensured one are not forgotten here; meeting one unmarked restarts
    // the loss count and ends the walk.
    if (id != classID_ensure3D) {
      counter2DLost = 0;
      return;
    }
    // The 50th consecutive miss brings the counter to 50 and falls through to forgetting the id,
    // which makes its class count as new again.
    if (++counter2DLost < THRESHOLD_COUNTER_2D_LOST) return;
    list3DRecord[i] = false;
    counter2DLost = 0;
  }
  counter2DLost = 0;
}

void SUInteractiveManager::LeaveThreeD() {
  if (Recognition3DManager* manager = Recognition3DManager::Instance())
    manager->waitEffectControl.reset(*manager);
  endTime3D = RecognitionClock::NowTicks();
  flagPersistence3D = true;
  SUIndicator = 1;
}

void SUInteractiveManager::refresh3D(const std::vector<Recon3DObject>&) {
  const std::int64_t elapsed = RecognitionClock::NowTicks() - timeStart3D;
  // 5000 ms is 50,000,000 ticks, counted from the moment refresh2D entered 3D.
  if (elapsed < TIME_WINDOW_FOR_3D * RecognitionClock::kTicksPerMillisecond) {
    SUIndicator = 2;
    return;
  }
  LeaveThreeD();
  if (Recognition3DAPI* api = Recognition3DAPI::GetInstance())
    api->DisableConfigReco3D();
  else
    VireLog::Log("SUInteractiveManager refresh3D: stopping 3D recognition failed, no Recognition3DAPI");
}

// Recording the id makes checkObjectType report its class as detected, so that class alone no
// longer leads back into 3D.
void SUInteractiveManager::sucessAndQuit3D(int id) {
  classID_ensure3D = id;
  if (Recognition3DAPI* api = Recognition3DAPI::GetInstance()) api->DisableConfigReco3D();
  LeaveThreeD();
  if (InTables(id))
    list3DRecord[static_cast<std::size_t>(id)] = true;
  else
    VireLog::LogError("SUInteractiveManager sucessAndQuit3D: 3D id " + std::to_string(id) +
                      " is outside the id tables");
}

// Looks for the class that led into 3D in the latest 2D record, which refresh2D keeps current
// during 3D. The counter concerned returns to zero when it passes the threshold, so the next
// decision starts from a fresh count.
bool SUInteractiveManager::objectPersistenceIn3D(bool alreadyStarted) {
  bool found = false;
  for (int i = 0; i < numObjects && static_cast<std::size_t>(i) < resultRecord.classID.size(); ++i) {
    if (resultRecord.classID[static_cast<std::size_t>(i)] == classID_2D_enter3D) {
      found = true;
      break;
    }
  }
  if (alreadyStarted) {
    if (found) {
      objectNotPersistenceNow = 0;
      return true;
    }
    const int m = objectNotPersistenceNow + 1;
    objectNotPersistenceNow = m <= OBJECT_PERSISTENCE_IN_3D_THRESHOLD ? m : 0;
    return m <= OBJECT_PERSISTENCE_IN_3D_THRESHOLD;
  }
  if (!found) {
    objectPersistenceNow = 0;
    return false;
  }
  const int n = objectPersistenceNow + 1;
  objectPersistenceNow = n <= OBJECT_PERSISTENCE_IN_3D_THRESHOLD ? n : 0;
  return n > OBJECT_PERSISTENCE_IN_3D_THRESHOLD;
}

// Uses find because operator[] would insert missing classes and cannot be called on a const map.
bool SUInteractiveManager::checkIDMapping(int class2D, int id) const {
  auto it = dicIDMapping.find(class2D);
  return it != dicIDMapping.end() && std::find(it->second.begin(), it->second.end(), id) != it->second.end();
}

bool SUInteractiveManager::Have3DObject() const {
  return std::find(list3DRecord.begin(), list3DRecord.end(), true) != list3DRecord.end();
}

// Also clears the class mapping and recorded ids, so initID has to run again before a class can
// lead to 3D.
void SUInteractiveManager::reset() {
  Initialise(kNum3DReset);
}
