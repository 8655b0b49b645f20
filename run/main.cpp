// The program's entry: the real platform, the terminal taken and given back.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/real_platform.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "run/run_sequence.h"

namespace {

// An internal failure that escaped the run ends like the fatal error.
constexpr int kInternalFailure = 6;

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  RealPlatform platform(0, 1);
  SetPlatform(&platform);
  TerminalStart(0, 1);
  int code = kInternalFailure;
  try {
    code = RunTarnWick(params);
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (...) {
    code = kInternalFailure;
  }
  try {
    platform.AtExit(TheScreen());
  } catch (...) {
  }
  TerminalGiveBack();
  return code;
}
