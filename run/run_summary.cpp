// The summary at the end of the file: tasks done, elapsed time, abort line,
// and under it what went wrong.
#include "platform/display/program_end.h"
#include "run/task_runner.h"

#include <algorithm>
#include <string>

#include "platform/display/console.h"
#include "platform/display/toolkit.h"
#include "platform/platform.h"
#include "run/config_file.h"
#include "run/run_state.h"
#include "run/summary_notes.h"
#include "screens/colours.h"
#include "screens/presentation.h"
#include "stopwatch/stopwatch.h"

namespace {

constexpr Rect kSummaryArea{26, 10, 58, 15};
// The lines that say what went wrong start a row below the box's.
constexpr int kFirstNoteRow = 17;

}  // namespace

void RunSummary() {
  HideCursor();
  ClearScreen();
  FilledBoxByMode(kSummaryArea, kSummaryBox);

  SetBackground(kSummaryBackground);
  SetTextColour(kSummaryCountColour);
  MoveCursor(30, 12);
  WriteText(std::to_string(State.TaskNumber));
  SetTextColour(kSummaryTextColour);
  WriteText(" TarnWick Task(s) Done.");
  LineBreak();
  MoveCursor(30, 13);
  WriteText(std::string("TarnWick ") + kVersionText + " Finished!");
  LineBreak();

  // The run clock has run since the start-up steps: the whole program is timed.
  MoveCursor(29, 10);
  SetBackground(kSummaryTagBackground);
  SetTextColour(kSummaryTagColour);
  WriteText(" Elapsed time: ");
  SetTextColour(kSummaryTimeColour);
  WriteText(StopClock(kRunClock) + " ");
  LineBreak();

  SetTextColour(kSummaryTagColour);
  if (State.TasksSkipped) {
    MoveCursor(State.NotRunCount <= 9 ? 29 : 28, 15);
    WriteText(" Abort! " + std::to_string(State.NotRunCount) + " task(s) not run. ");
  } else {
    MoveCursor(33, 15);
    WriteText(" Tasks Completed! ");
  }
  LineBreak();

  RestoreAttribute();
  ShowCursor();
  CloseConfigFile();
  // What went wrong, under the box; the cursor ends below it.
  const int belowNotes = WriteSummaryNotes(kFirstNoteRow);
  MoveCursor(1, std::max(19, belowNotes));
  EndProgram(0);
}
