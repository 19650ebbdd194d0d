/*
 * Runs velmora-convert with the arguments after the program name, catching stop signals first and
 * showing progress only when stderr is a terminal.
 */
#include <unistd.h>

#include <iostream>

#include "cli/convert_tool.h"
#include "platform/stop_signals.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  velmora::CatchStopSignals();
  std::vector<velmora::NarrowString> arguments(argv + 1, argv + argc);
  const int status =
      velmora::RunConvertTool(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  return status;
}
