/*
 * Prints the running timeline of a visit, then turns one filled SimSummary into closing text and a
 * JSON document. The live half keeps state: messages, notices and progress share an open run of
 * repeated messages and, on a terminal, an unfinished progress line, which have to be closed
 * before another lasting line is printed. The closing half takes its figures from the summary
 * passed in, so the messages and errors counted live reach it only if the caller copies them there
 * from the accessors. The JSON side is static and needs no report object; it reports failures
 * through a bool and an error text.
 */
#include "app/SimReport.h"

#include <fstream>
#include <ostream>
#include <system_error>

#include <fmt/format.h>

#include "standins/host/MessageHub.h"

namespace vessa::app {

namespace {

// The coupling types by their record values.
const char* CouplingTypeName(std::int32_t type) {
  // Any value outside 1 to 3 falls to the default, including the 0 that kCouplingTypes uses for
  // its last group.
  switch (type) {
    case 1:
      return "user";
    case 2:
      return "auto";
    case 3:
      return "slam";
    default:
      return "unknown";
  }
}

// The 0 stands for every type outside 1 to 3 and comes last so that "unknown" closes the list.
// This order is the order of the names in the text and of the keys in the JSON.
constexpr std::int32_t kCouplingTypes[] = {1, 2, 3, 0};

// Counts exact matches, except that type 0 also gathers whatever lies outside 1 to 3. Records of
// types 1, 2, 2 and 7 give 1 for type 1, 2 for type 2, 0 for type 3 and 1 for type 0, so the
// counts over kCouplingTypes add up to the number of records.
int CountOfType(const std::vector<SimCouplingRecord>& records, std::int32_t type) {
  int n = 0;
  for (const auto& r : records)
    if (r.type == type || (type == 0 && (r.type < 1 || r.type > 3))) ++n;
  return n;
}

// Needs at least one sample: the line has no wording for "nothing measured" and would print the
// figures regardless. Summary tests the sample count before both of its calls.
std::string ErrorLine(const SimErrorStats& e, const char* what) {
  return fmt::format(
      "position mean {:.3f} m, worst {:.3f} m at {:.3f} s; yaw mean {:.2f} deg, worst {:.2f} deg at {:.3f} s "
      "({} {})",
      e.positionMean, e.positionWorst, e.positionWorstAt, e.yawMean, e.yawWorst, e.yawWorstAt, e.samples,
      what);
}

// "1 at 10.033 s" / "2 at 10.033, 25.100 s" / "none".
std::string Times(const std::vector<double>& times) {
  if (times.empty()) return "none";
  std::string list;
  // A list that is still empty marks the first item, so the comma goes only before later ones. The
  // same device builds the other lists in Summary.
  for (double t : times)
    list += fmt::format("{}{:.3f}", list.empty() ? "" : ", ", t);
  return fmt::format("{} at {} s", times.size(), list);
}

// Keeps the same keys with or without samples. Without any, mean, worst and worstAt become null,
// so that a reader cannot take a zero for a perfect fit.
SimReport::Json ErrorJson(const SimErrorStats& e) {
  using Json = SimReport::Json;
  Json j;
  j["samples"] = e.samples;
  const bool any = e.samples > 0;
  j["position"] = {{"mean", any ? Json(e.positionMean) : Json(nullptr)},
                   {"worst", any ? Json(e.positionWorst) : Json(nullptr)},
                   {"worstAt", any ? Json(e.positionWorstAt) : Json(nullptr)}};
  j["yaw"] = {{"mean", any ? Json(e.yawMean) : Json(nullptr)},
              {"worst", any ? Json(e.yawWorst) : Json(nullptr)},
              {"worstAt", any ? Json(e.yawWorstAt) : Json(nullptr)}};
  // Both branches have to be Json for the conditional to have one type. The braces around name and
  // value pairs make an object.
  j["first"] = e.first
                   ? Json{{"t", e.first->t}, {"position", e.first->positionMetres}, {"yaw", e.first->yawDeg}}
                   : Json(nullptr);
  // Starts as an explicit array, because a default Json is null and a series without points would
  // otherwise be written as null instead of [].
  Json series = Json::array();
  for (const auto& s : e.series)
    series.push_back({{"t", s.t}, {"position", s.positionMetres}, {"yaw", s.yawDeg}});
  j["series"] = std::move(series);
  return j;
}

}  // namespace

// Returns the first section with that key. The pointer leads into `sections`, so it holds only
// until that vector is changed or the summary goes away.
const SimSection* SimSummary::Section(const std::string& key) const {
  for (const auto& section : sections)
    if (section.key == key) return &section;
  return nullptr;
}

// With a single stream, refusals go to the same place as everything else.
SimReport::SimReport(std::ostream& out, bool interactive) : SimReport(out, interactive, out) {}

// Both streams are kept as references and have to outlive the report.
SimReport::SimReport(std::ostream& out, bool interactive, std::ostream& errors)
    : out_(out), errors_(errors), interactive_(interactive) {}

// Goes back to the start of the line and erases it, leaving the cursor there for the next text.
// The flag is set only by an interactive Progress, so output to a file or pipe gets no escape
// codes.
void SimReport::EndProgress() {
  if (!progressShown_) return;
  out_ << "\r\033[K";
  progressShown_ = false;
}

void SimReport::EndRepeats() {
  if (repeats_.count > 0) {
    // An interactive Progress leaves the run of repeats open, so its line may be on the terminal
    // now and has to go before this one is printed.
    EndProgress();
    out_ << fmt::format("              ... repeated {} more time{} to frame {} ({:.3f} s)\n", repeats_.count,
                        repeats_.count == 1 ? "" : "s", repeats_.lastFrame, repeats_.lastT);
  }
  // Reset even when nothing was repeated: forgetting the call makes the next message print in full
  // after another line, even if it equals the last one printed.
  repeats_ = {};
}

void SimReport::Notice(const std::string& text) {
  EndRepeats();
  // Still needed after EndRepeats, which clears the progress line only when it has a repeat count
  // to print.
  EndProgress();
  out_ << "vessa-sim: " << text << "\n";
}

void SimReport::Refusal(const std::string& text) {
  EndRepeats();
  EndProgress();
  // Flushed before the other stream is written, so that the refusal appears after the earlier
  // lines when both streams end on the same terminal.
  out_.flush();
  errors_ << "vessa-sim: " << text << "\n";
  errors_.flush();
}

void SimReport::HostMessage(std::int64_t frame, const standins::host::HostMessage& message) {
  // Counts each message, repeats included, so the total can be far above the number of timeline
  // lines.
  ++hostMessages_;
  // toString() is "<t> method(args)"; the frame goes in front.
  const std::string text = message.toString();
  // The leading time is cut off because it differs between messages that are otherwise equal, and
  // no repeat would ever match. A text without a space is used whole.
  const auto space = text.find(' ');
  std::string call = space == std::string::npos ? text : text.substr(space + 1);
  // An empty stored call means that no run is open, so the message is printed even if its own call
  // is empty.
  if (!repeats_.call.empty() && call == repeats_.call) {
    // Nothing is printed for a repeat. Only the count and the latest frame and time move on, and
    // EndRepeats prints them later: one call received four times in a row gives its own line and
    // then "repeated 3 more times".
    ++repeats_.count;
    repeats_.lastFrame = frame;
    repeats_.lastT = message.time;
  } else {
    // Has to come before the new call is stored, since it prints the old run's line and then
    // clears the whole record.
    EndRepeats();
    EndProgress();
    out_ << fmt::format("frame {:>6}  {:.3f} {}\n", frame, message.time, call);
    // Stored after printing because the move empties `call`. The count is 0 from the reset, so the
    // line just printed is not counted as a repeat.
    repeats_.call = std::move(call);
  }
  // Stands outside the repeat branch, so an error code sent several times in a row is recorded
  // each time although the timeline shows it once.
  if (message.method == "fireErrors" && !message.args.empty()) {
    SimHostError e;
    e.t = message.time;
    e.frame = frame;
    try {
      e.code = message.args[0].asInt();
    } catch (const std::exception&) {
      // A differently typed code still counts as an error the host received; its text is in the timeline.
      e.code = -1;
    }
    hostErrors_.push_back(e);
  }
}

void SimReport::Progress(std::int64_t frame, double t, double duration, const std::string& status) {
  // A progress line rewritten in place on a terminal does not break a run of repeats; a printed one does.
  if (!interactive_) EndRepeats();
  // A duration of zero counts as complete, which also avoids the division. The printed share stops
  // at 100 while the seconds do not: 61.5 s of 60 s is 102.5 percent and prints as 100%.
  const double percent = duration > 0 ? 100.0 * t / duration : 100.0;
  const std::string line = fmt::format("progress: {:7.3f} / {:.3f} s ({:3.0f}%)  frame {:>6}  status {}", t,
                                       duration, percent > 100 ? 100.0 : percent, frame, status);
  if (interactive_) {
    // The line has no line break, so without the flush it could stay in the buffer. The flag tells
    // the next writer to erase it.
    out_ << "\r\033[K" << line << std::flush;
    progressShown_ = true;
  } else {
    out_ << line << "\n";
  }
}

void SimReport::Summary(const SimSummary& s) {
  EndRepeats();
  EndProgress();
  out_ << "--- summary ---\n";
  out_ << fmt::format("scenario       {}{}\n", s.scenario, s.site.empty() ? "" : " (" + s.site + ")");
  out_ << fmt::format("cloud          {} ({})\n", s.cloudUrl.empty() ? "none" : s.cloudUrl,
                      s.cloudEmbedded ? "embedded stand-in" : "outside service");
  out_ << fmt::format("frames         {} in {:.3f} s {}\n", s.frames, s.seconds,
                      s.realtime ? "real time" : "simulated");
  out_ << fmt::format(
      "frame cost     mean {:.4f} ms, max {:.4f} ms (the system's; the stand-ins' own work on the main "
      "thread apart, the tracking engine's and the vision libraries': mean {:.4f} ms, max {:.4f} ms)\n",
      s.meanFrameMs, s.maxFrameMs, s.standInFrameMs.mean, s.standInFrameMs.max);
  // Percentiles and a longest frame mean nothing when no frame was run, so the line is left out.
  if (s.frames > 0)
    out_ << fmt::format(
        "frame spread   p50 {:.4f} ms, p95 {:.4f} ms, p99 {:.4f} ms; longest: frame {} at {:.3f} s ({})\n",
        s.p50FrameMs, s.p95FrameMs, s.p99FrameMs, s.longestFrame, s.longestFrameTime, s.longestFrameCause);
  for (const auto& f : s.longFrames)
    out_ << fmt::format("long frame     {} at {:.3f} s: {:.1f} ms ({})\n", f.frame, f.at, f.ms, f.cause);
  // `f` is the optional itself, tested here and dereferenced below. The line is left out when
  // there is no such frame, whereas the JSON writes null.
  if (const auto& f = s.longestLocalisationFrame)
    out_ << fmt::format(
        "localisation   {} frames sent a request; longest: frame {} at {:.3f} s, {:.1f} ms ({})\n",
        s.localisationFrames, f->frame, f->at, f->ms, f->cause);
  // Only the time is tested before the frame is dereferenced too, so whoever fills the summary has
  // to set both together. The same holds for the tracking pair below.
  if (s.readyTime)
    out_ << fmt::format("time to Ready  {:.3f} s (frame {})\n", *s.readyTime, *s.readyFrame);
  else
    out_ << "time to Ready  not reached\n";
  if (s.trackingTime)
    out_ << fmt::format("time to Tracking {:.3f} s (frame {})\n", *s.trackingTime, *s.trackingFrame);
  else
    out_ << "time to Tracking not reached\n";
  if (s.alignment.samples > 0)
    out_ << "alignment      " << ErrorLine(s.alignment, "frames shown at Tracking") << "\n";
  else
    out_ << "alignment      not measured: the virtual world was never shown at Tracking\n";
  if (s.alignment.first)
    out_ << fmt::format("first aligned  position {:.3f} m, yaw {:.2f} deg at {:.3f} s\n",
                        s.alignment.first->positionMetres, s.alignment.first->yawDeg, s.alignment.first->t);
  // Left out when nothing was sampled; the JSON still has the slamDrift block, with nulls.
  if (s.slamDrift.samples > 0) out_ << "slam drift     " << ErrorLine(s.slamDrift, "frames") << "\n";
  {
    std::string types;
    // Types with no record are skipped here, while the JSON lists them with 0. Records of types 1,
    // 2 and 2 print as "3 records (user 1, auto 2)".
    for (std::int32_t type : kCouplingTypes)
      if (const int n = CountOfType(s.couplingRecords, type); n > 0)
        types += fmt::format("{}{} {}", types.empty() ? "" : ", ", CouplingTypeName(type), n);
    out_ << fmt::format("coupling       {}, {} record{}{}\n", s.coupling ? "on" : "off",
                        s.couplingRecords.size(), s.couplingRecords.size() == 1 ? "" : "s",
                        types.empty() ? "" : " (" + types + ")");
  }
  // A file name decides first, whatever the outcome says. Without one, an outcome other than
  // "failed" or "not saved" reads as nothing captured.
  if (s.frameCapture)
    out_ << "frame data     "
         << (!s.frameDataFile.empty()
                 ? s.frameDataFile + (s.dataTemporary
                                          ? " (in the run's temporary data folder, removed as the run "
                                            "ends: give --data to keep it)"
                                          : "")
             : s.frameDataOutcome == "failed"    ? "not written: " + s.frameDataError
             : s.frameDataOutcome == "not saved" ? std::string("not saved, no file written")
                                                 : std::string("captured nothing, no file written"))
         << "\n";
  // Tests whether there is a value, not the value itself: zero scans print as 0, and only a
  // missing count means there was no component.
  if (s.autoScans)
    out_ << fmt::format("auto scans     {}\n", *s.autoScans);
  else
    out_ << "auto scans     no automatic-scan component in the scene\n";
  if (s.yawRelocalisations)
    out_ << fmt::format("yaw relocalise coupling requests after a turn {}; turns out of bounds {}\n",
                        Times(s.yawRelocalisations->requests), Times(s.yawRelocalisations->outOfBounds));
  else
    out_ << "yaw relocalise no yaw judge or coupling component in the scene\n";
  out_ << fmt::format("localisations  {} request{} sent by the system\n", s.localisationRequests,
                      s.localisationRequests == 1 ? "" : "s");
  {
    // The map holds a count per path, so the sum is the number of requests and the map's size the
    // number of distinct paths: one path asked for 3 times and another once give "4 requests" for
    // "2 paths".
    int requests = 0;
    for (const auto& [path, n] : s.contentRequests)
      requests += n;
    out_ << fmt::format("downloads      {} request{} received by the content stand-in, for {} path{}\n",
                        requests, requests == 1 ? "" : "s", s.contentRequests.size(),
                        s.contentRequests.size() == 1 ? "" : "s");
  }
  out_ << fmt::format("session status {} at the end, {} change{}\n",
                      s.finalStatus.empty() ? "none (no session manager)" : s.finalStatus,
                      s.statusChanges.size(), s.statusChanges.size() == 1 ? "" : "s");
  if (s.quit) {
    if (s.quit->byApp)
      out_ << fmt::format("quit           the app quit at {:.3f} s{}\n", s.quit->t,
                          s.quit->expected ? " (as the scenario expects)" : "");
    else
      out_ << fmt::format("quit           the host quit the app at {:.3f} s (as the scenario says)\n",
                          s.quit->t);
  }
  // Written as it stands with no line break added, so a section's text has to end its own lines.
  // An empty text leaves no trace.
  for (const auto& section : s.sections)
    out_ << section.text;
  out_ << fmt::format("host messages  {}\n", s.hostMessages);
  if (s.hostErrors.empty()) {
    out_ << "host errors    none\n";
  } else {
    std::string list;
    for (const auto& e : s.hostErrors)
      list += fmt::format("{}{} at {:.3f} s", list.empty() ? "" : ", ", e.code, e.t);
    out_ << fmt::format("host errors    {}: {}\n", s.hostErrors.size(), list);
  }
  for (const auto& f : s.hostThreadFailures)
    out_ << "host failure   " << f << "\n";
  // How many of the scenario's expectations were checked and held: a visit that declares none checked
  // nothing, which is not a pass.
  const int held = s.expectationsDeclared - s.expectationsFailed;
  // With 5 declared and 1 failed this prints "4 of 5 hold". The full pass is decided by the
  // failure list and not by the counts, because that list also takes failures that belong to no
  // declared expectation.
  if (s.expectationsDeclared == 0)
    out_ << "expectations   none declared: nothing was checked\n";
  else if (s.expectationFailures.empty())
    out_ << fmt::format("expectations   {} expectation{} hold{}\n", held, held == 1 ? "" : "s",
                        held == 1 ? "s" : "");
  else
    out_ << fmt::format("expectations   {} of {} hold\n", held, s.expectationsDeclared);
  // Printed in each of the cases above, even when none was declared, since what every visit needs
  // can fail too.
  for (const auto& f : s.expectationFailures)
    out_ << "expectation    FAILED: " << f << "\n";
  if (!s.scenarioFault.empty()) out_ << "scenario fault " << s.scenarioFault << "\n";
  out_.flush();
}

// Closes repeats and progress again, because more lines may have been printed since Summary.
void SimReport::ExitStatus(int status) {
  EndRepeats();
  EndProgress();
  out_ << fmt::format("exit status    {}\n", status);
  out_.flush();
}

// Reads nothing but the summary, so its exitStatus has to be final before the call. The Json type
// keeps insertion order, which makes the order of the statements the order of the keys in the
// file. An empty optional becomes null with its key kept; frameData is different and appears only
// when capture was on.
SimReport::Json SimReport::ToJson(const SimSummary& s) {
  Json j;
  j["scenario"] = s.scenario;
  j["site"] = s.site;
  j["realtime"] = s.realtime;
  j["cloud"] = {{"url", s.cloudUrl}, {"embedded", s.cloudEmbedded}};
  j["frames"] = s.frames;
  j["seconds"] = s.seconds;
  j["frameCostMs"] = {{"mean", s.meanFrameMs},
                      {"max", s.maxFrameMs},
                      {"p50", s.p50FrameMs},
                      {"p95", s.p95FrameMs},
                      {"p99", s.p99FrameMs},
                      {"longestFrame", s.longestFrame},
                      {"longestAt", s.longestFrameTime},
                      {"longestCause", s.longestFrameCause},
                      {"longFrames", Json::array()}};
  // Fills the array created empty above, so a visit without long frames has [] there and not null.
  for (const auto& f : s.longFrames)
    j["frameCostMs"]["longFrames"].push_back(
        {{"frame", f.frame}, {"at", f.at}, {"ms", f.ms}, {"cause", f.cause}});
  j["frameCostMs"]["localisationFrames"] = s.localisationFrames;
  j["frameCostMs"]["longestLocalisation"] = s.longestLocalisationFrame
                                                ? Json{{"frame", s.longestLocalisationFrame->frame},
                                                       {"at", s.longestLocalisationFrame->at},
                                                       {"ms", s.longestLocalisationFrame->ms},
                                                       {"cause", s.longestLocalisationFrame->cause}}
                                                : Json(nullptr);
  // The stand-ins' own work on the main thread (tracking engine, vision libraries), which the costs above
  // leave out.
  j["frameCostMs"]["standIn"] = {
      {"mean", s.standInFrameMs.mean}, {"p50", s.standInFrameMs.p50}, {"max", s.standInFrameMs.max}};
  // Each field is tested by itself: the scenario's bound in "before" can be present while "t" and
  // "frame" are null because the status was never reached.
  Json ready;
  ready["reached"] = s.readyTime.has_value();
  ready["t"] = s.readyTime ? Json(*s.readyTime) : Json(nullptr);
  ready["frame"] = s.readyFrame ? Json(*s.readyFrame) : Json(nullptr);
  ready["before"] = s.readyBefore ? Json(*s.readyBefore) : Json(nullptr);
  j["ready"] = std::move(ready);
  Json tracking;
  tracking["reached"] = s.trackingTime.has_value();
  tracking["t"] = s.trackingTime ? Json(*s.trackingTime) : Json(nullptr);
  tracking["frame"] = s.trackingFrame ? Json(*s.trackingFrame) : Json(nullptr);
  tracking["before"] = s.trackingBefore ? Json(*s.trackingBefore) : Json(nullptr);
  j["tracking"] = std::move(tracking);
  {
    Json changes = Json::array();
    for (const auto& c : s.statusChanges)
      changes.push_back({{"t", c.t}, {"frame", c.frame}, {"status", c.status}});
    j["status"] = {{"final", s.finalStatus.empty() ? Json(nullptr) : Json(s.finalStatus)},
                   {"changes", std::move(changes)}};
  }
  j["quit"] =
      s.quit ? Json{{"t", s.quit->t}, {"by", s.quit->byApp ? "app" : "host"}, {"expected", s.quit->expected}}
             : Json(nullptr);
  j["alignment"] = ErrorJson(s.alignment);
  j["slamDrift"] = ErrorJson(s.slamDrift);
  {
    Json coupling;
    coupling["switch"] = s.coupling;
    coupling["records"] = s.couplingRecords.size();
    Json types = Json::object();
    // All the types are written, zeros included, so a reader finds the same keys in every summary.
    for (std::int32_t type : kCouplingTypes)
      types[CouplingTypeName(type)] = CountOfType(s.couplingRecords, type);
    coupling["types"] = std::move(types);
    Json list = Json::array();
    // The list keeps the raw number beside the name: a record of type 7 appears here as 7 with
    // "unknown", and is counted under "unknown" above.
    for (const auto& r : s.couplingRecords)
      list.push_back({{"t", r.t}, {"type", r.type}, {"name", CouplingTypeName(r.type)}});
    coupling["list"] = std::move(list);
    j["coupling"] = std::move(coupling);
  }
  // "kept" is true only when a file was written and its folder outlasts the run. A capture in the
  // temporary folder therefore has a file name together with kept false.
  if (s.frameCapture)
    j["frameData"] = {{"capture", true},
                      {"outcome", s.frameDataOutcome},
                      {"file", s.frameDataFile.empty() ? Json(nullptr) : Json(s.frameDataFile)},
                      {"kept", !s.frameDataFile.empty() && !s.dataTemporary},
                      {"error", s.frameDataError.empty() ? Json(nullptr) : Json(s.frameDataError)}};
  j["autoScans"] = s.autoScans ? Json(*s.autoScans) : Json(nullptr);
  if (s.yawRelocalisations)
    j["yawRelocalisations"] = {{"count", s.yawRelocalisations->requests.size()},
                               {"requests", s.yawRelocalisations->requests},
                               {"outOfBounds", s.yawRelocalisations->outOfBounds}};
  else
    j["yawRelocalisations"] = nullptr;
  j["localisationRequests"] = s.localisationRequests;
  // The map becomes an object with the paths as keys, in the map's sorted order.
  j["contentRequests"] = s.contentRequests;
  {
    Json list = Json::array();
    for (const auto& l : s.localisations)
      list.push_back({{"t", l.t}, {"frame", l.frame}});
    j["localisations"] = std::move(list);
  }
  {
    Json path = Json::array();
    // Two plain numbers in braces become an array, while pairs that start with a string become an
    // object; that is how the coordinates come out as [east, north].
    for (const auto& p : s.path)
      path.push_back({{"t", p.t},
                      {"truth", {p.truth[0], p.truth[1]}},
                      {"tracked", {p.tracked[0], p.tracked[1]}},
                      {"aligned", p.aligned ? Json{(*p.aligned)[0], (*p.aligned)[1]} : Json(nullptr)}});
    j["path"] = std::move(path);
  }
  // Sections share the top level with the document's own keys, so a section key has to differ from
  // all of them: one called "path" would replace the block written just above. A section with
  // nothing to report still gets its key, with null.
  for (const auto& section : s.sections)
    j[section.key] = section.json;
  j["hostMessages"] = s.hostMessages;
  Json errors = Json::array();
  for (const auto& e : s.hostErrors)
    errors.push_back({{"code", e.code}, {"t", e.t}, {"frame", e.frame}});
  j["hostErrors"] = std::move(errors);
  j["hostThreadFailures"] = s.hostThreadFailures;
  // "held" looks at the failure list and "hold" is a count. A visit that declares nothing and has
  // no failures gives held true with declared 0, so a reader has to look at "declared" to tell a
  // pass from a visit that checked nothing.
  j["expectations"] = {{"held", s.expectationFailures.empty()},
                       {"declared", s.expectationsDeclared},
                       {"hold", s.expectationsDeclared - s.expectationsFailed},
                       {"failures", s.expectationFailures}};
  j["scenarioFault"] = s.scenarioFault.empty() ? Json(nullptr) : Json(s.scenarioFault);
  j["exitStatus"] = s.exitStatus;
  return j;
}

bool SimReport::CheckWritable(const std::filesystem::path& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder type is asked only if creating gave no error, so the message keeps the reason of
  // the first failure. A folder that already exists is not an error.
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    error = "cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : ": it is a file");
    return false;
  }
  // A name of its own, so that the check does not empty a summary left in the folder by an earlier
  // run.
  const auto probe = folder / (std::string(kSummaryFile) + ".probe");
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    out << "{}\n";
    // Closed before the test because buffered text may reach the disk only now; a full disk could
    // otherwise go unnoticed.
    out.close();
    if (!out) {
      error = "cannot write in the folder " + folder.string();
      std::filesystem::remove(probe, ec);
      return false;
    }
  }
  // The result is not looked at: a probe that cannot be removed does not make the folder unusable.
  std::filesystem::remove(probe, ec);
  return true;
}

bool SimReport::WriteJson(const SimSummary& summary, const std::filesystem::path& folder,
                          std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder.string() + ": " + ec.message();
    return false;
  }
  // Written beside and renamed over, so a reader never sees half a summary.
  const auto target = folder / kSummaryFile;
  // In the same folder as the target, which keeps the rename within one file system; a rename
  // across two would fail.
  const auto temporary = folder / (std::string(kSummaryFile) + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << ToJson(summary).dump(2) << "\n";
    // Closing first makes a late write error show in the test below, before the rename can replace
    // an earlier summary with an incomplete one.
    out.close();
    if (!out) {
      error = "cannot write " + temporary.string();
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    // The text is built before the cleanup, because remove puts its own result in `ec` and would
    // overwrite the reason.
    error = "cannot write " + target.string() + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace vessa::app
