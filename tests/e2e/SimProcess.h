// Runs the built vessa-sim as a separate process, as a user does, for the end-to-end tests: the arguments
// are each quoted for the shell, stdout and stderr are captured together. Needs VESSA_SIM_BINARY defined.
//
// Threads: the test thread.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

struct SimProcess {
  int status = -1;       // exit status, -1 when the process did not exit normally
  std::string output;    // stdout and stderr
  bool started = false;  // false when the process could not be started at all

  static SimProcess Run(const std::vector<std::string>& args) {
    std::string command = std::string("'") + VESSA_SIM_BINARY + "'";
    for (const auto& a : args)
      command += " '" + a + "'";
    command += " 2>&1";
    SimProcess o;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    o.started = true;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      o.output.append(buffer.data(), n);
    const int raw = ::pclose(pipe);
    if (raw != -1 && WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
    return o;
  }
};
