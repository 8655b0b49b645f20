// The run message before the task runner: which course the run takes.
#pragma once

// The message stands this long.
constexpr int kRunMessageWaitMs = 2000;
void RunMessage();
