// run/: the run logic: the run sequence (here), the command line, the configuration file, the
// datestamp, the ask menu's outcomes, the task runner, and the run state they hand over; and
// beside them, each in a file of its own, the screens of these steps (the error form, the date
// line, the banners and notices, the search messages, the description window, the ask menu's
// ending banners, the running-task box, the summary).
// May include: screens/, stopwatch/, platform/. The screens see nothing of run/: what they
// show of the run is passed to them.
//
// The run sequence: the phases of one start, in their fixed order.
#pragma once
#include <string>
#include <vector>

// Runs the program on the installed platform with these parameters and gives
// the exit code (in process; the program's own ends never come back).
int RunTarnWick(const std::vector<std::string>& params);
// What every end does, in the program and in process alike, after its last
// screen is sent: the record's end line, the lock given up, the user's
// colours, the cursor visible; nothing cleared.
void FinishRun(int code);
// A failure of the program itself (an exception no phase expected): the
// fatal-error report with the reason "internal error: " and what is known of
// it, the record's lines, exit 6. Gives the exit code when it ends in process.
int InternalFailure(const std::string& what);
