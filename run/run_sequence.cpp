// Placeholder until built.
#include "run/run_sequence.h"

#include "platform/platform.h"
#include "run/run_state.h"

int RunTarnWick(const std::vector<std::string>&) { return 0; }
void ErrorExit(int code, const std::string&, const std::string&) { EndProgram(code); }
void FatalError(const std::string&) { EndProgram(6); }
void RunMessage() {}
