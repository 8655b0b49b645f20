// The task runner: the day's task lines through the command processor.
#pragma once
#include "run/directives.h"

[[noreturn]] void RunTasks();
bool CommandProcessorCheck();
void RunTask();
// The running-task box stands this long before its task starts.
constexpr int kRunningTaskBoxWaitMs = 2000;
void RunningTaskBox();
void PausePrompt();
[[noreturn]] void RunSummary();
