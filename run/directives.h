// What a configuration line is: the header's run-wide directives, and the
// body's kinds of line. A run and --list class lines here alike.
#pragma once
#include <string_view>

// A run starts at most this many tasks; the next task line ends it (exit 4).
constexpr int kMaxTasks = 999;

// A description line of lines 1 to 4: "#" first, in the line as written.
bool IsDescriptionLine(std::string_view line);
// The run-wide directives of lines 1 to 4, each the whole upper-cased line.
enum class HeaderDirective { None, Ask, AllPause, AllNoClear };
HeaderDirective HeaderDirectiveOf(std::string_view upper);

enum class LineKind { Empty, Comment, Pause, NoClear, Task };
// Classifies an upper-cased body line.
LineKind ClassifyLine(std::string_view upper);

// What the lines since the last task ask of the next one: *PAUSE* and
// *NOCLEAR* hold for the next task line only.
struct TaskDirectives {
  bool PauseAfterTask = false;
  bool ClearBeforeTask = true;
};
// A body line's part in the next task's directives.
void TakeDirective(LineKind kind, TaskDirectives* next);
// The directives a task line gets, the header's run-wide *ALLPAUSE* and
// *ALLNOCLEAR* over the lines'; the lines' are spent on it. The one rule of
// a run and of --list.
TaskDirectives ForTask(TaskDirectives* next, bool allPause, bool allNoClear);
