// The record of a run: one line an event, fields separated by tabs, after
// the time and the configuration file's full path ("-" where there is none).
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

// Past the already-run decision: "start due", or "start re-run" and
// "stamp kept".
void RecordStart(bool due);
// The ask menu's outcome, Escape included; "stamp kept" where it leaves the
// stamp alone.
void RecordMenu();
// The stamp written (the packed date and time) or not (the reason).
void RecordStampSet(uint32_t packed);
void RecordStampFailed(const std::string& reason);
// A signal ended the run before its first task: the old stamp is back.
void RecordStampRestored();
// Around each task: its number, how it ended (its wait status), its own
// elapsed time and its line as written.
void RecordTaskStarted();
void RecordTaskEnded(const TaskResult& result);
// An error exit, 1 to 6, with its report's message lines (code page 437, as
// shown); also kept in the run state for the listing.
void RecordErrorExit(int code, const std::string& line1, const std::string& line2);
// The end of a run that started: the tasks skipped after an Escape, then the
// exit code, the tasks run and failed, and the elapsed time of the run.
void RecordEnd(int code);
// A signal ends the program: the task it waited for (its wait status, or
// -1 when none was running), then the end line with the signal's name.
void RecordSignalEnd(int sig, int taskStatus);
// How a task ended, as the record says it: "exit 3", "signal INT",
// "not started (Exec format error)".
std::string TaskEndText(const TaskResult& result);
