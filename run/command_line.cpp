// Placeholder until built.
#include "run/command_line.h"

#include "platform/platform.h"
#include "run/run_state.h"

CommandLine ParseCommandLine(const std::vector<std::string>&) { return {}; }
void ReadCommandLine(const std::vector<std::string>&) {}
bool HasSwitch(const std::string&) { return false; }
