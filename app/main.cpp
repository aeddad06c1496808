// vessa-sim entry point: everything happens in SimRunner.
#include <iostream>
#include <string>
#include <vector>

#include "app/SimRunner.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    vessa::app::SimRunner::PrintUsage(std::cout);
    return 0;
  }
  std::string error;
  const auto options = vessa::app::SimRunner::Parse(args, error);
  if (!options) {
    std::cerr << "vessa-sim: " << error << "\n";
    vessa::app::SimRunner::PrintUsage(std::cerr);
    return 2;
  }
  return vessa::app::SimRunner(*options).Run(std::cout);
}
