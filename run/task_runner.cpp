// Placeholder until built.
#include "run/task_runner.h"

#include "platform/platform.h"
#include "run/run_state.h"

LineKind ClassifyLine(const std::string&) { return LineKind::Task; }
void RunTasks() { EndProgram(0); }
bool CommandProcessorCheck() { return true; }
void RunTask() {}
void RunningTaskBox() {}
void PausePrompt() {}
void RunSummary() { EndProgram(0); }
