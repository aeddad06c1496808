// vessa-sim entry point: everything happens in SimRunner.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/AllocatorSettings.h"
#include "app/SimCommandLine.h"
#include "app/SimRunner.h"

// Bad arguments give status 2 with the usage on stderr, while requested help goes to stdout and
// gives 0.
int main(int argc, char** argv) {
  vessa::app::ApplyAllocatorSettings();
  // Skips the program name in argv[0].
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
  // isatty gives 1 only for a terminal, so Run gets false when stdout is a pipe or file.
  return vessa::app::SimRunner(*options).Run(std::cout, ::isatty(STDOUT_FILENO) == 1, std::cerr);
}
