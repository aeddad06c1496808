#include "fuzz/support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/Engine.h"
#include "ui/AppStatics.h"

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
  AppStatics::ResetAll();
}

FreshApp::~FreshApp() {
  AppStatics::ResetAll();
  engine_.reset();
}

}  // namespace vessa::fuzz
