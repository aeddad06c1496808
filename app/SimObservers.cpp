/*
 * Builds the set of observers for one visit from a fixed list of factories. Make calls each
 * factory in list order with the scenario; some ignore it, others read their own part of it and
 * may throw on a bad value. The list order is the order of the returned observers, so moving an
 * entry moves its section.
 */
#include "app/SimObservers.h"

#include <functional>
#include <stdexcept>

#include "app/SimActivity.h"
#include "app/SimBehaviours.h"
#include "app/SimCapture.h"
#include "app/SimContent.h"
#include "app/SimIot.h"
#include "app/SimMedia.h"
#include "app/SimNavigation.h"
#include "app/SimNotices.h"
#include "app/SimOcclusion.h"
#include "app/SimPanels.h"
#include "app/SimRecognition.h"
#include "app/SimRequests.h"
#include "app/SimScenario.h"

namespace vessa::app {

namespace {

using Factory = std::function<std::unique_ptr<SimObserver>(const SimScenario&)>;

template <class T>
Factory Plain() {
  return [](const SimScenario&) { return std::make_unique<T>(); };
}

// The registrations: one line an observer.
const std::vector<Factory>& Registered() {
  // Built once, on the first call, and kept. The factories capture nothing and take the scenario
  // as an argument, so one list serves any number of visits.
  static const std::vector<Factory> kObservers = {
      Plain<SimNotices>(),
      Plain<SimNavigation>(),
      [](const SimScenario& s) -> std::unique_ptr<SimObserver> {
        try {
          auto content = std::make_unique<SimContent>(SimContent::ReadTaps(s.document));
          content->SetOrigin(s.origin);
          return content;
        } catch (const std::exception& e) {
          // Puts the scenario's origin in front of the message, so a malformed tap is reported
          // with the file it came from.
          throw std::runtime_error(s.origin + ": " + e.what());
        }
      },
      Plain<SimBehaviours>(),
      Plain<SimIot>(),
      [](const SimScenario& s) -> std::unique_ptr<SimObserver> {
        return std::make_unique<SimActivity>(s.activity);
      },
      Plain<SimPanels>(),
      [](const SimScenario& s) -> std::unique_ptr<SimObserver> {
        return std::make_unique<SimRecognition>(SimRecognition::Read(s.document, s.origin));
      },
      Plain<SimOcclusion>(),
      Plain<SimMedia>(),
      Plain<SimCapture>(),
      Plain<SimRequests>(),
  };
  return kObservers;
}

}  // namespace

// If a factory throws, the observers already made are destroyed with the vector. That matters for
// SimOcclusion, which takes over a shader pass when constructed and gives it back when destroyed.
std::vector<std::unique_ptr<SimObserver>> SimObservers::Make(const SimScenario& scenario) {
  std::vector<std::unique_ptr<SimObserver>> observers;
  for (const Factory& make : Registered())
    observers.push_back(make(scenario));
  return observers;
}

}  // namespace vessa::app
