// What the system told the user during a visit, for vessa-sim's summary: every text its message service
// took (UIMessageBox: the three-second notices and the message boxes), with the frame it came in, folded
// as the timeline folds repeated host messages (a text told again right after itself is one entry with a
// count and the time of its last repeat). Whether the texts were drawn is the build's choice (the message-
// box switch, off by default: then the phone only logs them), so each entry says whether it was drawn.
//
// A visit whose scans (the host's "startScan" commands delivered, the automatic scans started) never sent
// a localisation request says so, with the texts the system told the user meanwhile: the reason a user
// would have been given ("无法判断室内室外", a weak-texture notice of the pre-check, ...).
//
// Main thread (an observer, see SimObserver.h). The service's texts come during a frame and are stamped
// with the frame after it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/SimObserver.h"

namespace vessa::app {

// A run of one text told over and over with nothing else between.
struct SimNoticeRun {
  std::string kind;  // "notice" or "box"
  std::string text;
  bool drawn = false;  // the build drew it (the message-box switch was on)
  double t = 0;        // scenario seconds of the frame it was first told in
  std::int64_t frame = 0;
  int count = 1;     // times told in this run
  double lastT = 0;  // the frame of its last repeat
  std::int64_t lastFrame = 0;
};

class SimNotices : public SimObserver {
 public:
  SimNotices();
  ~SimNotices() override;
  SimNotices(const SimNotices&) = delete;
  SimNotices& operator=(const SimNotices&) = delete;

  std::string Key() const override { return "notices"; }
  // Hooks into the message service (the app's reset cleared any earlier hook).
  void Begin(const SimMoment& now) override;
  void Sent(const SimMoment& now, const SimExchange& exchange) override;
  void Frame(const SimMoment& now) override;
  // Counts the scans the visit made (the host's delivered scan commands, the automatic scans).
  void Finish(const SimMoment& now) override;

  // A text the service took during the frame now running (the hook calls it; exposed for tests).
  void Told(const std::string& kind, const std::string& text, bool drawn);
  // Stamps the texts told during the frame just run with its time and frame (Frame does it).
  void EndFrame(double t, std::int64_t frame);
  // The scans the visit made, for the reason line (Finish does it; exposed for tests).
  void SetScans(int scans) { scans_ = scans; }

  const std::vector<SimNoticeRun>& runs() const { return runs_; }
  int told() const { return told_; }

  // {"told": n, "runs": [{"kind", "text", "drawn", "t", "frame", "count", "lastT", "lastFrame"}],
  //  "scansUnsent": {"scans": n, "why": [{"text", "count"}]} or null}; null when nothing was told and every
  // visit's scan that was made went out.
  Json ToJson() const override;
  std::string Text() const override;

 private:
  struct Pending {
    std::string kind, text;
    bool drawn;
  };
  // The texts told before the first localisation request, most told first (ties: first told first).
  std::vector<std::pair<std::string, int>> Reasons() const;
  bool ScansUnsent() const { return scans_ > 0 && localisations_ == 0; }
  void Install();

  std::vector<Pending> pending_;
  std::vector<SimNoticeRun> runs_;
  int told_ = 0;
  int localisations_ = 0;
  // Texts told before the first localisation went out: how often each, in the order first told.
  std::vector<std::pair<std::string, int>> beforeFirstRequest_;
  int scans_ = 0;
};

}  // namespace vessa::app
