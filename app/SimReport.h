// What vessa-sim tells its user: the timeline (one line per host message, with the frame in which the main
// job saw it and the scenario time at which the host took it; messages that repeat the one before exactly,
// such as the position the system reports every frame, are counted on one "repeated" line when the run of
// repeats ends), a progress line while the visit runs, notices (the scripted lifecycle, a stand-in that
// could not start), and the closing summary, as text and as the JSON document written to --out. The
// summary holds only what was measured: a value that was not reached is null in the JSON and "not reached"
// in the text.
//
// Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimAlignment.h"

namespace standins::host {
struct HostMessage;
}

namespace vessa::app {

// One error code the host received ("fireErrors").
struct SimHostError {
  int code = 0;
  double t = 0;            // scenario seconds at which the host took it
  std::int64_t frame = 0;  // engine frame after which the main job saw it
};

// One coupling record the tracking engine accepted.
struct SimCouplingRecord {
  double t = 0;           // scenario seconds of the frame after which the main job saw it
  std::int32_t type = 0;  // the record's coupling type (1 user scan, 2 timer, 3 engine ask)
};

// A change of the session status (VireSessionStatus), seen after a frame.
struct SimStatusChange {
  double t = 0;            // scenario seconds
  std::int64_t frame = 0;  // engine frame
  std::string status;      // "Ready", "Tracking", "LostTracking", ...
};

// A localisation request the system sent.
struct SimLocalisation {
  double t = 0;            // scenario seconds of the frame it was sent in
  std::int64_t frame = 0;  // that frame
};

// How the visit ended early: the app quit by itself, or the scenario's host quit it.
struct SimQuit {
  double t = 0;          // scenario seconds
  bool byApp = false;    // the app asked to quit (false: the host quit it, as the scenario says)
  bool expected = true;  // the scenario expects it (a host quit always; the app's by expect.quit)
};

// One point of the visit's path (UTM metres, east and north), taken once a second.
struct SimPathPoint {
  double t = 0;                     // scenario seconds
  std::array<double, 2> truth{};    // ground-truth camera
  std::array<double, 2> tracked{};  // the engine's SLAM camera through the SLAM frame's UTM origin
  std::optional<std::array<double, 2>> aligned;  // the virtual-world camera, while it is shown
};

// The re-localisations a turn of the phone asked for: the yaw judge found the phone turned too far from the
// heading of the last accepted localisation (scenario seconds of each such check), and the coupling
// component made a localisation request for that ask (scenario seconds of each request).
struct SimYawRelocalisations {
  std::vector<double> outOfBounds;
  std::vector<double> requests;
};

// One section of the summary, written by one observer (SimObserver): its JSON under `key` and its lines.
struct SimSection {
  std::string key;
  nlohmann::ordered_json json;  // null: nothing to report
  std::string text;
};

struct SimSummary {
  std::string scenario;  // scenario file
  std::string site;      // site.name
  bool realtime = false;
  std::string cloudUrl;       // business service the system was pointed at
  bool cloudEmbedded = true;  // the embedded stand-in (false: --cloud-url)
  std::int64_t frames = 0;    // frames run
  double seconds = 0;         // scenario seconds run
  double meanFrameMs = 0;     // real cost of a frame (the frame's own work, without pacing)
  double maxFrameMs = 0;
  // The spread of the frames' cost, and the longest frame: its number, time and what it did beyond the
  // usual ("a localisation request": it read the HD camera image and made its JPEG).
  double p50FrameMs = 0, p95FrameMs = 0, p99FrameMs = 0;
  // What the stand-ins' own work took on the main thread per frame (the tracking stand-in's pictures drawn
  // on first read, its frame production, the camera texture waited for; the vision stand-ins' models),
  // which the frame costs above leave out.
  struct {
    double mean = 0, p50 = 0, max = 0;
  } standInFrameMs;
  std::int64_t longestFrame = 0;
  double longestFrameTime = 0;
  std::string longestFrameCause;
  // Every frame over the 33 ms of a phone's frame, with its cause: the engine callback that took most
  // of it (the engine times callbacks for the run).
  struct LongFrame {
    std::int64_t frame = 0;
    double at = 0;  // scenario seconds
    double ms = 0;
    std::string cause;
  };
  std::vector<LongFrame> longFrames;
  // The frames that sent a localisation request (the snapshot's record, payload and body are built in
  // them), costed as above: how many, and the longest with its cause. Goal: under 15 ms.
  std::int64_t localisationFrames = 0;
  std::optional<LongFrame> longestLocalisationFrame;
  std::optional<double> readyTime;             // scenario seconds of the first frame at Ready
  std::optional<std::int64_t> readyFrame;      // that frame
  std::optional<double> readyBefore;           // the scenario's bound, when it sets one
  std::optional<double> trackingTime;          // scenario seconds of the first frame at Tracking
  std::optional<std::int64_t> trackingFrame;   // that frame
  std::optional<double> trackingBefore;        // the scenario's bound, when it sets one
  std::vector<SimStatusChange> statusChanges;  // every change of the session status, in order
  std::string finalStatus;                     // the status at the end ("" when there was no session manager)
  std::optional<SimQuit> quit;                 // none: the visit played its whole duration
  bool coupling = true;                        // the coupling switch of the run (--no-coupling: off)
  std::vector<SimCouplingRecord> couplingRecords;
  bool frameCapture = false;  // --frame-data: the frame-data capture of the run
  std::string frameDataFile;  // the capture file written at quit ("" when none was written)
  // The data folder is the run's temporary one (no --data): it goes, with the capture file, as the run ends.
  bool dataTemporary = false;
  // What the save at quit did: "written", "nothing captured", "failed" (frameDataError says why, naming the
  // file) or "not saved" (no debug overlay saved it).
  std::string frameDataOutcome;
  std::string frameDataError;
  std::optional<int> autoScans;  // automatic scans started (none: no automatic-scan component in the scene)
  // None: neither the yaw judge nor the coupling component in the scene.
  std::optional<SimYawRelocalisations> yawRelocalisations;
  int localisationRequests = 0;  // localisation requests the system sent (transfers "QUOR", direct posts)
  std::vector<SimLocalisation> localisations;  // those requests, when they went out
  std::map<std::string, int> contentRequests;  // requests the content stand-in received, by path
  // The virtual-world camera against ground truth, at every frame in which it was shown at Tracking.
  SimErrorStats alignment;
  // The engine's tracked SLAM pose against ground truth (its drift), at every frame.
  SimErrorStats slamDrift;
  std::vector<SimPathPoint> path;
  // The observers' sections (navigation, content, campaign, ...), in the order they were registered.
  std::vector<SimSection> sections;
  // The section of `key`; nullptr when no observer wrote one.
  const SimSection* Section(const std::string& key) const;
  std::size_t hostMessages = 0;
  std::vector<SimHostError> hostErrors;
  std::vector<std::string> hostThreadFailures;  // failures inside the host stand-in's threads
  // What did not hold: the scenario's expectations (each named by its key, "expect.hostMessages[1]: ...")
  // and what every visit needs (the app's scenes and its session manager, an app that does not quit by
  // itself unless the scenario expects it).
  std::vector<std::string> expectationFailures;
  // The scenario's expectations checked, and how many of them did not hold (each at most one failure).
  int expectationsDeclared = 0;
  int expectationsFailed = 0;
  // A fault of the scenario found while it played ("visit.json: sim.taps[1].ui: ..."): the visit stopped
  // there and the run exits with status 2. "" when none.
  std::string scenarioFault;
  int exitStatus = 0;
};

class SimReport {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr const char* kSummaryFile = "summary.json";

  // `interactive`: the output is a terminal, so the progress line is rewritten in place instead of
  // printed as one more line. Refusals go to `errors` (stderr), the rest to `out`.
  SimReport(std::ostream& out, bool interactive);
  SimReport(std::ostream& out, bool interactive, std::ostream& errors);

  // "vessa-sim: <text>". Like every other line, it first closes an open run of repeats.
  void Notice(const std::string& text);
  // "vessa-sim: <text>" on the error stream: why the run cannot start or go on (a scenario, a folder or a
  // port it cannot use).
  void Refusal(const std::string& text);
  // One timeline line (or one more repeat); a "fireErrors" message is also kept as a host error.
  void HostMessage(std::int64_t frame, const standins::host::HostMessage& message);
  // The progress line: scenario time against the visit's length, frames, the session status.
  void Progress(std::int64_t frame, double t, double duration, const std::string& status);
  // The closing summary (text), without the exit status: the outputs written after it can still change it.
  void Summary(const SimSummary& summary);
  // The run's last line, "exit status N", once nothing can change the status any more.
  void ExitStatus(int status);

  const std::vector<SimHostError>& hostErrors() const { return hostErrors_; }
  std::size_t hostMessages() const { return hostMessages_; }

  static Json ToJson(const SimSummary& summary);
  // Writes ToJson to folder/summary.json (the folder is made when missing, the file replaced whole).
  // False with the reason in `error`.
  static bool WriteJson(const SimSummary& summary, const std::filesystem::path& folder, std::string& error);
  // Makes the folder when missing and checks a file can be written in it (before a visit, so an --out that
  // cannot take the summary is found before the visit is played). False with the reason in `error`.
  static bool CheckWritable(const std::filesystem::path& folder, std::string& error);

 private:
  void EndProgress();
  // Prints the "repeated" line of the run of repeats that is open, if any.
  void EndRepeats();

  struct Repeats {
    std::string call;       // "method(args)" of the message repeated
    std::size_t count = 0;  // repeats after the printed line
    std::int64_t lastFrame = 0;
    double lastT = 0;
  };

  std::ostream& out_;
  std::ostream& errors_;
  bool interactive_ = false;
  bool progressShown_ = false;  // an unfinished progress line is on the terminal
  std::size_t hostMessages_ = 0;
  std::vector<SimHostError> hostErrors_;
  Repeats repeats_;
};

}  // namespace vessa::app
