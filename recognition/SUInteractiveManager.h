// The 2D/3D recognition switch: from the stream of on-device 2D detection results it decides when recognition
// hands over from 2D detection to the tracking engine's 3D object recognition and back. A region maps some
// 2D classes to 3D object ids; a mapped class whose 3D ids are not recognised yet, seen steadily in 2D,
// switches to 3D for at most TIME_WINDOW_FOR_3D; a success records the 3D id and switches back to 2D; the
// id whose effect was last shown is forgotten again once its class has been absent from
// THRESHOLD_COUNTER_2D_LOST consecutive 2D results. A passive state object: the 2D detector feeds results
// in, the 3D driver reports 3D frames, the orchestrator reads the mode every frame and resets it, the motion
// gate resets it, coupling reads Have3DObject.
//
// Times are 100-ns ticks of the engine's clock (RecognitionClock).
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "recognition/Recognition2DAPI.h"
#include "recognition/Recon3DObject.h"

class SUInteractiveManager {
 public:
  static constexpr int OBJECTTYPE_NOT_3D = 0;                     // the class maps to no 3D id
  static constexpr int OBJECTTYPE_DETECTED_3D = 1;                // it maps to 3D ids, at least one recorded
  static constexpr int OBJECTTYPE_NEW_3D = 2;                     // it maps to 3D ids, none recorded
  static constexpr int THRESHOLD_COUNTER_3D = 4;                  // 3D is entered when counter3D is above it
  static constexpr std::int64_t TIME_WINDOW_FOR_3D = 5000;        // ms in 3D at most
  static constexpr std::int64_t PERSISTENCE3D_MILLSECOND = 1000;  // ms of the ignore period after 3D
  static constexpr int THRESHOLD_COUNTER_2D_LOST = 50;
  static constexpr int OBJECT_PERSISTENCE_IN_3D_THRESHOLD = 5;
  static constexpr int MAX_DETECTION_OBJECTS = 20;

  // Restores the class-wide state (a new app run): the next Instance is a fresh switch.
  static void ResetStatics() { _instance.reset(); }
  // The single switch, made on first use.
  static SUInteractiveManager* Instance();

  SUInteractiveManager();

  // The detector's output space (pixels); answers 1.
  int SUInteractiveInit(int width, int height);
  // Sizes both id tables from the orchestrator's current region (classNum3D), all ids unrecorded. A count
  // that is not a usable table size keeps none (every id then falls outside the tables).
  void InitNum3D();
  // Entry i of class3D joins the list of the 2D class in entry i of class2D (entries of class2D without a
  // partner are not mapped).
  void initID(const std::vector<int>& class2D, const std::vector<int>& class3D);
  void uInitID();

  // Keeps the result and its count, runs the 2D step, answers the mode.
  int refresh2D(const Recognition2DAPI::MultiObjectResult& result, int count);
  // The 3D window step of a 3D frame without success (`objects` is not consulted).
  void refresh3D(const std::vector<Recon3DObject>& objects);
  // A 3D frame that showed the effect of 3D id `id`: recorded, back to 2D.
  void sucessAndQuit3D(int id);
  // The persistence count of the waiting animation (true at the sixth consecutive sighting while it does not
  // run; false at the sixth consecutive miss while it runs).
  bool objectPersistenceIn3D(bool alreadyStarted);
  bool checkIDMapping(int class2D, int id) const;
  bool Have3DObject() const;
  // Back to the initial values, with 99 ids.
  void reset();

  // The ids mapped to a class, or the single id -1.
  std::vector<int> idMapping(int c) const;
  int checkObjectType(const std::vector<int>& list);
  // True while an empty result falls in the ignore period after 3D.
  bool CheckPersistence3D();
  // Forgets the ensured id after THRESHOLD_COUNTER_2D_LOST results without its class.
  void update3D_in_2DList();

  int SUIndicator = 1;  // 1 = 2D detection, 2 = 3D recognition
  int NUM3D = 999;
  std::map<int, std::vector<int>> dicIDMapping;
  Recognition2DAPI::MultiObjectResult resultRecord;
  int numObjects = 0;
  std::vector<bool> list3DRecord;
  std::vector<bool> detectedObj3D_in2DDetection;
  int counter3D = 0;
  bool flagCounter3D = false;
  std::int64_t timeStart3D = 0;  // ticks
  std::int64_t endTime3D = 0;    // ticks
  bool flagPersistence3D = false;
  int counter2DLost = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  int itemClassID_2D = -1;
  std::vector<int> itemClassID_3D;
  int classID_2D_enter3D = -1;
  int classID_ensure3D = -1;
  int objectPersistenceNow = 0;
  int objectNotPersistenceNow = 0;

 private:
  void Initialise(int num3D);
  // Tables of `num3D` entries; a size outside [0, kMaxNum3D] gives none.
  void MakeTables(int num3D);
  // In range of both tables.
  bool InTables(int id) const;
  // Marks the ids in detectedObj3D_in2DDetection; an id outside the tables stops the marking (logged).
  void Mark(const std::vector<int>& ids);
  // Leaves 3D: the waiting animation reset, the ignore period started, mode 1.
  void LeaveThreeD();
  static void LogTypingError(const std::string& message);

  static inline std::unique_ptr<SUInteractiveManager> _instance;
};
