// Helpers shared by the scene-core tests: a component that writes every lifecycle call to a journal,
// and a log catcher for the engine log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::engine::testkit {

using Journal = std::vector<std::string>;

// Writes "<label>.<Hook>" to the journal for each lifecycle call.
class Recorder : public Component {
 public:
  // Several recorders can be given one journal, and their entries then stand in the order the
  // calls were made across components. Shared ownership keeps the entries readable after the
  // engine and its components are gone. The journal must not be null: the first hook to be noted
  // writes to it without a check.
  explicit Recorder(std::shared_ptr<Journal> journal, std::string label = "r")
      : journal_(std::move(journal)), label_(std::move(label)) {}

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGUI() override { Note("OnGUI"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
  void OnApplicationFocus(bool focused) override { Note(focused ? "Focus(true)" : "Focus(false)"); }
  void OnApplicationQuit() override { Note("Quit"); }

  // Public, so a derived component can add marks of its own between the hooks: with label "p",
  // Note("Invoke") writes "p.Invoke".
  void Note(const std::string& what) { journal_->push_back(label_ + "." + what); }
  std::shared_ptr<Journal> journal() const { return journal_; }

 private:
  std::shared_ptr<Journal> journal_;
  std::string label_;
};

// Collects what the engine log delivers.
class LogCatcher {
 public:
  struct Entry {
    std::string message;
    std::string stackTrace;
    LogType type;
  };
  // The subscribed lambda holds this catcher's address, so copying is deleted and the destructor
  // unsubscribes. Declare the catcher after the engine or log it listens to, so that it is
  // destroyed first.
  explicit LogCatcher(EngineLog& log) : log_(log) {
    id_ = log_.Subscribe([this](const std::string& m, const std::string& s, LogType t) {
      entries.push_back(Entry{m, s, t});
    });
  }
  ~LogCatcher() { log_.Unsubscribe(id_); }
  LogCatcher(const LogCatcher&) = delete;
  LogCatcher& operator=(const LogCatcher&) = delete;

  int Count(LogType type) const {
    int n = 0;
    for (const auto& e : entries)
      n += e.type == type ? 1 : 0;
    return n;
  }
  // Type and fragment must match in the same entry, but the fragment may sit in the message or in
  // the stack trace. That lets a test look for a callback's name, which is not part of the
  // exception's own text.
  bool Contains(LogType type, const std::string& fragment) const {
    for (const auto& e : entries) {
      if (e.type == type && (e.message.find(fragment) != std::string::npos ||
                             e.stackTrace.find(fragment) != std::string::npos)) {
        return true;
      }
    }
    return false;
  }

  std::vector<Entry> entries;

 private:
  EngineLog& log_;
  int id_ = 0;
};

// Entries of `journal` that start with `prefix`, in order.
inline Journal Filter(const Journal& journal, const std::string& prefix) {
  Journal out;
  for (const auto& e : journal) {
    // Searching backwards from position 0 can match at the very start and nowhere else. "r.P"
    // picks "r.Pause(true)", while "b.Update" does not pick "b2.Update".
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  }
  return out;
}

}  // namespace platform::engine::testkit
