// run/: the run logic: the run sequence (here), the command line, the configuration file, the
// datestamp, the ask menu's outcomes, the task runner, and the run state they hand over.
// May include: screens/, stopwatch/, platform/. Of run/, the screens see only run_state.h.
//
// The run sequence: the phases of one start, in their fixed order.
#pragma once
#include <string>
#include <vector>

// Runs the program on the installed platform with these parameters and gives
// the exit code. Every end passes here.
int RunTarnWick(const std::vector<std::string>& params);
// What every end does before the process ends: the lock given up, the
// user's colours, the cursor visible; nothing cleared.
void FinishRun(int code);

// The error-exit form of codes 2-5: line2 empty for codes 2 and 3.
[[noreturn]] void ErrorExit(int code, const std::string& line1, const std::string& line2);
// The fatal-error report of a configuration file that cannot be read: exit 6.
[[noreturn]] void FatalError(const std::string& reason);
// A failure of the program itself (an exception no phase expected): the
// fatal-error report with the reason "internal error: " and what is known of
// it, the record's lines, exit 6. Gives the exit code where the end handler
// returns (tests).
int InternalFailure(const std::string& what);
// A number below 10 with a leading "0", as the dates are shown.
std::string TwoDigits(int n);
// The run message before the task runner, which stands this long.
constexpr int kRunMessageWaitMs = 2000;
void RunMessage();
