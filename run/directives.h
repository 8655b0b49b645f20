// What a configuration line is: the header's items (the description and the
// run-wide directives of lines 1 to 4), and the body's kinds of line. The
// file format's one home: the run (HeaderScan, the task runner) and --list
// ask here alike. A new directive is a row here plus its effect.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// A run starts at most this many tasks; the next task line ends it (exit 4).
constexpr int kMaxTasks = 999;

// A description line of lines 1 to 4: "#" first, in the line as written.
bool IsDescriptionLine(std::string_view line);
// What lines 1 to 4 hold of the header: the description, and the run-wide
// directives, each the whole line in any case (kHeaderDirectives in
// directives.cpp names them, one row each).
struct HeaderItems {
  bool DescriptionFound = false;
  bool Ask = false;
  bool AllPause = false;
  bool AllNoClear = false;
};
// A line of lines 1 to 4, as written, that makes them a header: a
// description line or a run-wide directive.
bool IsHeaderItem(std::string_view line);
// One of lines 1 to 4, as written, taken into the header's items.
void TakeHeaderLine(std::string_view line, HeaderItems* items);
// The run-wide directives found, as written in the file's own spelling of
// the rule ("*ASK* *ALLNOCLEAR*"); "" for none.
std::string HeaderDirectivesText(const HeaderItems& items);
// Lines 1 to 4 are a header when they hold any item; without one the tasks
// start at line 1, and those lines are read again as body lines.
bool HeaderFound(const HeaderItems& items);
// The description a "#" line gives, in code page 437: the text after "#",
// leading blanks dropped, at most 76 characters, trailing blanks dropped.
std::string DescriptionOf(std::string_view line);

enum class LineKind { Empty, Comment, Pause, NoClear, Task };
// Classifies an upper-cased body line.
LineKind ClassifyLine(std::string_view upper);

// What the lines since the last task ask of the next one: *PAUSE* and
// *NOCLEAR* hold for the next task line only.
struct TaskDirectives {
  bool PauseAfterTask = false;
  bool ClearBeforeTask = true;
};
// The lines a user most likely meant otherwise, each a pure rule over the
// file's lines as written, for the warnings a look at the file gives:
//
// The numbers (1 to 4) of the lines among the first four that would run as
// tasks had the file no header, where those lines are a header: they never
// run. None where the lines hold no header (then they run). firstLines: the
// file's first lines, up to four (fewer in a shorter file).
std::vector<int> HeaderLinesThatNeverRun(const std::vector<std::string>& firstLines);
// One line of a header as written: a task line, which a header never runs.
bool HeaderLineNeverRuns(std::string_view line);
// "line N is in the header and never runs"
std::string HeaderLineWarning(long line);
// A task line that was surely meant as a directive: "*WORD*" (blanks, tabs,
// "-" and "_" allowed inside) once blanks and tabs around it are dropped.
// Asked of task lines only (ClassifyLine gives Task): a line that starts
// with a blank is a comment, whatever follows.
bool LooksLikeDirective(std::string_view line);
// The same rule over a line seen a part at a time (a look at a file never
// holds a long line whole): See each part in turn, then ask Looks.
struct DirectiveLook {
  void See(std::string_view part);
  bool Looks() const { return started && fits && last == '*' && letter; }

 private:
  void Inside(char c);
  bool started = false;  // the first byte not a blank or tab seen (a '*' for a fit)
  bool fits = true;
  bool letter = false;
  char last = 0;  // the last such byte after the first, 0 for none yet
};
// "line N looks like a directive but runs as a command"
std::string LookalikeDirectiveWarning(long line);

// A body line's part in the next task's directives.
void TakeDirective(LineKind kind, TaskDirectives* next);
// The directives a task line gets, the header's run-wide *ALLPAUSE* and
// *ALLNOCLEAR* over the lines'; the lines' are spent on it. The one rule of
// a run and of --list.
TaskDirectives ForTask(TaskDirectives* next, bool allPause, bool allNoClear);
