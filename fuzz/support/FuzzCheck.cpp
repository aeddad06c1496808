#include "fuzz/support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

#include "app/AppStatics.h"
#include "platform/engine/Engine.h"

namespace vessa::fuzz {

void Fail(const char* file, int line, const std::string& promise) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, promise.c_str());
  std::fflush(stderr);
  std::abort();
}

FreshApp::FreshApp(bool withEngine) {
  if (withEngine) {
    platform::engine::EngineOptions options;
    options.workerThreads = 1;
    engine_ = std::make_unique<platform::engine::Engine>(options);
  }
  vessa::app::AppStatics::ResetAll();
}

FreshApp::~FreshApp() {
  vessa::app::AppStatics::ResetAll();
  engine_.reset();
}

}  // namespace vessa::fuzz
