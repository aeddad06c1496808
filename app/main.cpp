// vessa-sim entry point: everything happens in SimRunner.
#include <malloc.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/SimCommandLine.h"
#include "app/SimRunner.h"

int main(int argc, char** argv) {
  // A visit frees megabyte buffers (camera frames, localisation images) on several threads every frame. With
  // glibc's adaptive thresholds each thread's arena keeps what it freed, and the process's peak grows with
  // the visit's length; a fixed trim threshold gives it back.
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = vessa::app::SimCommandLine::Parse(args, error);
  if (!options) {
    std::cerr << "vessa-sim: " << error << "\n";
    vessa::app::SimCommandLine::PrintUsage(std::cerr);
    return 2;
  }
  if (options->help) {
    vessa::app::SimCommandLine::PrintUsage(std::cout);
    return 0;
  }
  return vessa::app::SimRunner(*options).Run(std::cout, ::isatty(STDOUT_FILENO) == 1);
}
