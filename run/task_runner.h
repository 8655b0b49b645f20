// The task runner: the day's task lines through the command processor.
#pragma once
#include <string>

#include "run/directives.h"

[[noreturn]] void RunTasks();
bool CommandProcessorCheck();
// Before the stamp of a run that is to execute tasks: a processor that the
// first line's check would not find ends the run here, with the same screen
// and exit code 5, so a day on which no task could start is never marked.
void CheckProcessorBeforeStamp();
void RunTask();
// The running-task box stands this long before its task starts.
constexpr int kRunningTaskBoxWaitMs = 2000;
void RunningTaskBox();
void PausePrompt();
[[noreturn]] void RunSummary();
