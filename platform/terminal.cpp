// Placeholder until built.
#include "platform/terminal.h"

#include "platform/platform.h"
#include "run/run_state.h"

// These calls return at once without output or shared state, so their order has no effect.
void TerminalStart(int, int) {}
void TerminalGiveBack() {}
void TerminalWrite(const std::string&) {}
void TerminalBeforeTask() {}
void TerminalTaskStarted(pid_t) {}
void TerminalAfterTask() {}
void RunCommand(const std::string&, const std::string&) {}
// Always false, so no caller is told to redraw.
bool TerminalTakeRedraw() { return false; }
void TerminalCheckSignals() {}
