// The task runner: the body's lines as the runner meets them, *PAUSE* and
// *NOCLEAR* and the header's run-wide directives, the running-task box and
// the pause prompt, Escape's abort, the 999-task limit (exit 4), the command
// processor's check before every line (exit 5) and the shell it runs, and
// the summary; and a typical run in a real terminal.
#include "run/task_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/config_reader.h"
#include "run/run_state.h"
#include "stopwatch/stopwatch.h"
#include "tests/support/golden.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"
#include "tests/support/screen_cells.h"
#include "tests/support/temp_files.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/task_run.h"
#include "tests/support/case_names.h"

namespace {

// The scripted platform, with a look at the screen during each wait: the
// running-task box is on screen only while its two seconds pass.
class RunnerPlatform : public ScriptedPlatform {
 public:
  // Called before the scripted wait runs, so a hook sees the screen as it stands when the wait
  // begins. Left empty, the wait behaves like the base class's.
  std::function<void(int)> onWait;
  void Wait(int ms) override {
    if (onWait) onWait(ms);
    ScriptedPlatform::Wait(ms);
  }
};

// The lines, each ended by a line feed.
std::string JoinedLines(const std::vector<std::string>& lines) {
  // The last line gets its line feed too, and an empty list gives an empty text, so a config file
  // written from it never ends in the middle of a line.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Looks at the text alone: a screen of coloured blanks still counts as blank. Rows count from 1.
bool BlankScreen(const Screen& s) {
  for (int row = 1; row <= s.rows; ++row)
    if (!Trimmed(RowText(s, row)).empty()) return false;
  return true;
}

// The nine leading blanks are part of the match, because Trimmed leaves blanks at the left in
// place. They put the "T" at column 10 and "any key" at column 28, the cells the colour checks
// read.
const char kPrompt[] = "         TARNWICK:  Press <any key> to continue or <ESC> to abort . . .";

// Runs the real runner on a scripted platform and records what it does through three hooks: a wait
// tells which task was boxed, a shell start tells how the screen looked, a key read tells where a
// prompt came. Tasks are numbered by counting shellCalls, so the hooks depend on when the runner
// boxes, starts and prompts. A test that assigns its own onRun or onReadKey replaces the recording
// here, and the matching vectors then stay empty.
class TaskRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    // The platform has to be in place before the stopwatch starts, so that the start and the later
    // readings come from the same scripted clock.
    SetPlatform(&platform);
    ASSERT_FALSE(tempDir.empty());
    StopwatchStartUp();
    StartClock(1);

    // A wait counts as a box on two conditions: its length is that of the box, and the box's left
    // border stands at column 31 of row 13. Another wait of the same length is passed over.
    platform.onWait = [this](int ms) {
      if (ms != kRunningTaskBoxWaitMs) return;
      const Screen& s = TheScreen();
      if (Utf8Text(s, 31, 13, 1) != "│") return;  // not the box
      // The box comes before its task is started, so the task is one more than the calls so far:
      // with two calls recorded, the box belongs to task 3.
      const int task = static_cast<int>(platform.shellCalls.size()) + 1;
      boxedTasks.push_back(task);
      boxScreens[task] = s;
    };
    platform.onRun = [this](const ShellCall&) {
      const Screen& s = TheScreen();
      startedOnBlank.push_back(BlankScreen(s));
      cursorShownAtStart.push_back(s.cursorVisible);
    };
    // At a prompt the task has already run, so here the number of calls is the task's own number,
    // without the 1 added for a box.
    platform.onReadKey = [this]() {
      const Screen& s = TheScreen();
      promptsAfter.push_back(static_cast<int>(platform.shellCalls.size()));
      promptScreen = s;
      // Reset at each read, so a row found at an earlier prompt can't pass for this one. If two
      // prompts are on screen, as after a *NOCLEAR* task, the lower one is kept.
      promptRow = 0;
      for (int row = 1; row <= s.rows; ++row)
        if (Trimmed(RowText(s, row)) == kPrompt) promptRow = row;
    };
  }

  void TearDown() override {
    ResetRunState();  // closes the file, before the folder goes
    // The fixture's platform is about to be destroyed. Handing back the one in run keeps the
    // global platform from pointing at a dead object.
    SetPlatform(&run.platform);
  }

  void WriteConfig(const std::vector<std::string>& lines) { testfiles::WriteFile(configPath, JoinedLines(lines)); }

  // The file opened and its header read as the run sequence does, then the
  // runner to its end; the exit code.
  int Run() {
    State.UserConfigGiven = false;  // no search message to wipe
    return testfiles::RunTasksOf(configPath);
  }

  std::vector<std::string> ShellLines() const {
    std::vector<std::string> lines;
    for (const ShellCall& c : platform.shellCalls) lines.push_back(c.line);
    return lines;
  }

  // Members are built in the order they are declared: scratch has to come before tempDir, and
  // tempDir before configPath, since each is made from the one above it.
  ScriptedRun run;
  RunnerPlatform platform;
  testfiles::ScratchDir scratch{testfiles::UnderTmpdir("tarnwick-runner-XXXXXX")};
  const std::string tempDir = scratch.path;
  const std::string configPath = tempDir + "/TASKS.CFG";
  std::vector<int> boxedTasks;     // tasks shown in the running-task box
  // Copies of the screen by task number, counted from 1. A task that had no box has no entry, so
  // at() throws and fails the test.
  std::map<int, Screen> boxScreens;
  std::vector<int> promptsAfter;   // the task after which each prompt came
  // One entry for each shell start, in order: index 0 is task 1.
  std::vector<bool> startedOnBlank;
  std::vector<bool> cursorShownAtStart;
  Screen promptScreen;
  // 0 means that no row held the prompt text at the last key read, or that no key was read.
  int promptRow = 0;
};

// A header block of four lines: the body starts at line 5.
std::vector<std::string> WithHeader(std::vector<std::string> header, const std::vector<std::string>& body) {
  header.resize(4);
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

// One config file and what its run must leave behind. The numbers in boxed and promptsAfter are
// task numbers from 1, counting task lines and not lines of the file.
struct DirectiveCase {
  const char* what;
  std::vector<std::string> file;
  std::string keys;  // one per prompt; ESC (27) aborts
  std::vector<std::string> run;
  std::vector<int> boxed;
  std::vector<int> promptsAfter;
};

// In the second case "echo one" is boxed as usual. *PAUSE* and *NOCLEAR* then wait through the
// comment, the empty line and the indented comment until "echo two", which gets no box but a
// prompt after it. Both are used up there, so "echo three" is boxed again and has no prompt: boxes
// {1, 3}, prompts {2}.
const DirectiveCase kDirectiveCases[] = {
    {"plain tasks: box before each, no prompt",
     WithHeader({"# daily"}, {"echo one", "echo two", "echo three"}), "",
     {"echo one", "echo two", "echo three"}, {1, 2, 3}, {}},
    {"*PAUSE* and *NOCLEAR* act on the next task across comments, empty lines and directives",
     WithHeader({"# daily"}, {"echo one", "*PAUSE*", "; a comment", "", " indented comment", "*NOCLEAR*",
                              "echo two", "echo three"}),
     "x", {"echo one", "echo two", "echo three"}, {1, 3}, {2}},
    {"repeated directives act once",
     WithHeader({"# daily"}, {"*PAUSE*", "*PAUSE*", "*NOCLEAR*", "*NOCLEAR*", "echo a", "echo b"}), "x",
     {"echo a", "echo b"}, {2}, {1}},
    {"directives at the end of the file have no effect",
     WithHeader({"# daily"}, {"echo a", "*PAUSE*", "*NOCLEAR*"}), "", {"echo a"}, {1}, {}},
    {"lower-case *pause* is the directive, a trailing blank makes a task line",
     WithHeader({"# daily"}, {"*pause*", "echo a", "*PAUSE* "}), "x", {"echo a", "*PAUSE* "}, {1, 2}, {1}},
    {"header directives are task lines in the body; a tab starts a task line",
     WithHeader({"# daily"}, {"*ALLPAUSE*", "#not a description", "\techo tab"}), "",
     {"*ALLPAUSE*", "#not a description", "\techo tab"}, {1, 2, 3}, {}},
    {"*ALLPAUSE*: a prompt after every task, *PAUSE* changes nothing",
     WithHeader({"*ALLPAUSE*"}, {"echo a", "*PAUSE*", "echo b", "echo c"}), "xyz",
     {"echo a", "echo b", "echo c"}, {1, 2, 3}, {1, 2, 3}},
    {"*ALLNOCLEAR*: no box ever, *PAUSE* still acts on the next task",
     WithHeader({"*ALLNOCLEAR*"}, {"echo a", "*NOCLEAR*", "echo b", "*PAUSE*", "echo c", "echo d"}), "x",
     {"echo a", "echo b", "echo c", "echo d"}, {}, {3}},
    {"*ALLPAUSE* and *ALLNOCLEAR* together",
     WithHeader({"*ALLNOCLEAR*", "*ALLPAUSE*"}, {"echo a", "echo b"}), "xy", {"echo a", "echo b"}, {}, {1, 2}},
    {"no header: every line from line 1 is a body line",
     {"echo one", "*PAUSE*", "echo two", "; done"}, "x", {"echo one", "echo two"}, {1, 2}, {2}},
};

class DirectiveTable : public TaskRunner, public ::testing::WithParamInterface<DirectiveCase> {};

TEST_P(DirectiveTable, RunsTheTasksWithBoxesAndPromptsWhereTheDirectivesSay) {
  const DirectiveCase& c = GetParam();
  WriteConfig(c.file);
  platform.AddKeys(c.keys);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ShellLines(), c.run);
  for (const ShellCall& call : platform.shellCalls) EXPECT_EQ(call.path, "/bin/sh");
  EXPECT_EQ(boxedTasks, c.boxed);
  EXPECT_EQ(promptsAfter, c.promptsAfter);
  // promptRow tells about the last prompt alone; that the earlier ones came is shown by
  // promptsAfter.
  if (!c.promptsAfter.empty()) {
    EXPECT_NE(promptRow, 0) << "prompt text not found";
  }
  // A boxed task starts on an empty screen; every task with the cursor shown.
  for (int task : c.boxed) EXPECT_TRUE(startedOnBlank[task - 1]) << "task " << task;
  for (bool shown : cursorShownAtStart) EXPECT_TRUE(shown);
  const Screen& s = TheScreen();
  // The 28 columns from 30 to 57 reach up to the right border at column 58, so a longer count
  // still fits, and Trimmed drops the padding after it.
  EXPECT_EQ(Trimmed(Utf8Text(s, 30, 12, 28)), std::to_string(c.run.size()) + " TarnWick Task(s) Done.");
  EXPECT_EQ(Utf8Text(s, 33, 15, 18), " Tasks Completed! ");
}

INSTANTIATE_TEST_SUITE_P(TaskRunner, DirectiveTable, ::testing::ValuesIn(kDirectiveCases), testnames::ByWhat());

// The box is what clears the screen, and task 2 has none. *ALLPAUSE* puts a prompt on the screen
// after task 1, which task 2 then finds there; the box of task 3 wipes it.
TEST_F(TaskRunner, ANoClearTaskKeepsThePromptOfTheTaskBeforeOnScreen) {
  WriteConfig(WithHeader({"*ALLPAUSE*"}, {"echo a", "*NOCLEAR*", "echo b", "echo c"}));
  platform.AddKeys("xyz");
  EXPECT_EQ(Run(), 0);
  // Checked first because the lines below index the vector.
  ASSERT_EQ(startedOnBlank.size(), 3u);
  EXPECT_TRUE(startedOnBlank[0]);
  EXPECT_FALSE(startedOnBlank[1]);  // the first prompt is still there
  EXPECT_TRUE(startedOnBlank[2]);
}

// The size of row15 in bytes is also used as its width in columns, so the text has to stay plain
// ASCII.
struct AbortCase {
  const char* what;
  std::vector<std::string> body;
  int ran;
  std::string row15;  // the bottom border's text from its column
  int col;
};

// Numbered from the given start, so that lists can be joined without a break: Tasks(6, 2000) gives
// "echo task 6" to "echo task 2005".
std::vector<std::string> Tasks(int from, int count) {
  std::vector<std::string> lines;
  for (int i = from; i < from + count; ++i) lines.push_back("echo task " + std::to_string(i));
  return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Only task lines count as not run: in the first case these are tasks 4 to 8, so 5. The count also
// stops at what the limit would still have let run: after 5 tasks that is 999 - 5 = 994, though
// 2,000 lines follow. The column keeps the text about centred on the border from 26 to 58: with
// one digit it is 27 wide and starts at 29, with two or three digits it starts at 28.
const AbortCase kAbortCases[] = {
    {"ESC after task 3 with 5 task lines left among comments and directives",
     Join(Tasks(1, 2), {"*PAUSE*", "echo task 3", "; comment", "*PAUSE*", "echo task 4", "*NOCLEAR*", "",
                        "echo task 5", "echo task 6", " comment", "echo task 7", "echo task 8", "*PAUSE*"}),
     3, " Abort! 5 task(s) not run. ", 29},
    {"ESC after the last task line", {"echo task 1", "*PAUSE*", "echo task 2", "; end", "*PAUSE*"}, 2,
     " Tasks Completed! ", 33},
    {"ESC after task 5 with 2,000 task lines left: the count stops at 994",
     Join(Join(Tasks(1, 4), {"*PAUSE*", "echo task 5"}), Tasks(6, 2000)), 5, " Abort! 994 task(s) not run. ", 28},
    {"ESC with 10 task lines left: the count at column 28",
     Join(Join(Tasks(1, 1), {"*PAUSE*", "echo task 2"}), Tasks(3, 10)), 2, " Abort! 10 task(s) not run. ", 28},
    {"ESC with 9 task lines left: the count at column 29",
     Join(Join(Tasks(1, 1), {"*PAUSE*", "echo task 2"}), Tasks(3, 9)), 2, " Abort! 9 task(s) not run. ", 29},
};

class AbortTable : public TaskRunner, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortTable, ESCAtThePromptStopsTheRunAndTheSummaryCountsWhatWasNotRun) {
  const AbortCase& c = GetParam();
  WriteConfig(WithHeader({"# daily"}, c.body));
  platform.AddKey(27);
  platform.AddKeys("xxxx");  // a later prompt would take these
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(static_cast<int>(platform.shellCalls.size()), c.ran);
  // The whole list is compared, so a second prompt would fail here even if it took one of the
  // spare keys.
  EXPECT_EQ(promptsAfter, std::vector<int>{c.ran});  // no prompt after the abort
  const Screen& s = TheScreen();
  EXPECT_EQ(Trimmed(Utf8Text(s, 30, 12, 28)), std::to_string(c.ran) + " TarnWick Task(s) Done.");
  EXPECT_EQ(Utf8Text(s, c.col, 15, static_cast<int>(c.row15.size())), c.row15);
  // The text sits on the border: the frame continues on both sides of it.
  EXPECT_EQ(Utf8Text(s, c.col - 1, 15, 1), "═");
  EXPECT_EQ(Utf8Text(s, c.col + static_cast<int>(c.row15.size()), 15, 1), "═");
}

INSTANTIATE_TEST_SUITE_P(TaskRunner, AbortTable, ::testing::ValuesIn(kAbortCases), testnames::ByWhat());

// Two task lines follow task 999, but the limit leaves room for none, so the count is 0. The
// summary still says "Abort!", since task lines do remain, and passing over the thousandth one
// gives exit code 0, not 4.
TEST_F(TaskRunner, ESCAfterTask999WithMoreTaskLinesCountsNone) {
  WriteConfig(WithHeader({"*ALLNOCLEAR*"}, Join(Join(Tasks(1, 998), {"*PAUSE*"}), Tasks(999, 3))));
  platform.AddKey(27);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform.shellCalls.size(), 999u);
  const Screen& s = TheScreen();
  EXPECT_EQ(Utf8Text(s, 29, 15, 27), " Abort! 0 task(s) not run. ");
}

// 500 + 499 task lines make exactly the limit; the comment and the two directives between them
// don't count. The one key answers the *PAUSE* that acts on task 501.
TEST_F(TaskRunner, NineHundredNinetyNineTasksAllRun) {
  WriteConfig(WithHeader({"# many"}, Join(Join(Tasks(1, 500), {"; comments and", "*PAUSE*", "*NOCLEAR*"}),
                                          Tasks(501, 499))));
  platform.AddKey('x');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform.shellCalls.size(), 999u);
  EXPECT_EQ(platform.shellCalls.back().line, "echo task 999");
  EXPECT_EQ(Trimmed(Utf8Text(TheScreen(), 30, 12, 28)), "999 TarnWick Task(s) Done.");
  ExpectGolden(boxScreens.at(999), "runner_box_999");
}

// 600 + 400 task lines are one too many. The limit is met while running, not by counting the file
// beforehand, so the first 999 tasks have run by the time the exit code is set.
TEST_F(TaskRunner, TheThousandthTaskLineEndsTheRunWithExitCode4BeforeItRuns) {
  WriteConfig(WithHeader({"# too many"}, Join(Join(Tasks(1, 600), {"; not counted", "*PAUSE*"}), Tasks(601, 400))));
  platform.AddKey('x');
  EXPECT_EQ(Run(), 4);
  EXPECT_EQ(platform.shellCalls.size(), 999u);
  EXPECT_EQ(platform.shellCalls.back().line, "echo task 999");
  const Screen& s = TheScreen();
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(Trimmed(RowText(s, 2)), "■ Too many tasks!  Limit is 999.  Try splitting");
  EXPECT_EQ(Trimmed(RowText(s, 3)), "  up your tasks into several configuration files.");
  ExpectGolden(s, "runner_exit4");
}

TEST_F(TaskRunner, NoLineAfterTheHeaderMeansNoCheckAndNoTask) {
  WriteConfig({"# only a header"});
  platform.SetEnv("COMSPEC", "/nonexistent/sh");  // would fail a check
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(platform.shellCalls.empty());
  const Screen& s = TheScreen();
  EXPECT_EQ(Trimmed(Utf8Text(s, 30, 12, 28)), "0 TarnWick Task(s) Done.");
  EXPECT_EQ(Utf8Text(s, 33, 15, 18), " Tasks Completed! ");
}

// The file holds no task at all, yet the run ends with 5: the check comes before a line is read,
// whatever that line turns out to be.
TEST_F(TaskRunner, AMissingCommandProcessorEndsWithExitCode5BeforeTheFirstComment) {
  WriteConfig(WithHeader({"# comments"}, {"; one", "; two"}));
  platform.SetEnv("COMSPEC", "/nonexistent/sh");
  EXPECT_EQ(Run(), 5);
  EXPECT_TRUE(platform.shellCalls.empty());
  const Screen& s = TheScreen();
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(Trimmed(RowText(s, 2)), "■ Command processor (SH) not found!  Cannot run task.");
  EXPECT_EQ(Trimmed(RowText(s, 3)), "  Check COMSPEC variable for correct filespec of processor.");
  // The comments were never read: the file still stands at the first one.
  ReadConfigLine();
  // This exit leaves the config file open, unlike the summary, so the read above goes on from
  // where the runner stood. TearDown closes it.
  EXPECT_EQ(State.ConfigLine, "; one");
  ExpectGolden(s, "runner_exit5");
}

TEST_F(TaskRunner, ACheckBeforeEveryReadCatchesAProcessorThatGoesAway) {
  // The processor is a file in the current directory that the first task
  // removes: the check before the next read fails.
  platform.cwd = tempDir;
  const std::string shell = tempDir + "/mysh";
  std::ofstream(shell) << "";
  chmod(shell.c_str(), 0700);  // a file exec could run
  platform.SetEnv("COMSPEC", shell);
  // Replaces the fixture's hook. The check before "echo one" has passed by now, so the next one,
  // before the comment, is the first to miss the file.
  platform.onRun = [&](const ShellCall&) { std::remove(shell.c_str()); };
  WriteConfig(WithHeader({"# going"}, {"echo one", "; comment", "echo two"}));
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(ShellLines(), std::vector<std::string>{"echo one"});
  // The report names the last part of the path, in upper case.
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 2)), "■ Command processor (MYSH) not found!  Cannot run task.");
}

// After Escape the runner still reads to the end of the file to count what is left, with the same
// check before each read. The processor goes away at the prompt, so the comment alone is enough to
// turn the abort's exit code 0 into 5.
TEST_F(TaskRunner, TheLinesPassedOverAfterAnAbortAreStillChecked) {
  platform.cwd = tempDir;
  const std::string shell = tempDir + "/mysh";
  std::ofstream(shell) << "";
  chmod(shell.c_str(), 0700);  // a file exec could run
  platform.SetEnv("COMSPEC", shell);
  platform.onReadKey = [&]() { std::remove(shell.c_str()); };
  platform.AddKey(27);
  WriteConfig(WithHeader({"# abort"}, {"*PAUSE*", "echo one", "; passed over"}));
  EXPECT_EQ(Run(), 5);
  EXPECT_EQ(ShellLines(), std::vector<std::string>{"echo one"});
}

// A COMSPEC that ends in "/" names no file: the report names it as given.
TEST_F(TaskRunner, AProcessorPathEndingInASlashIsNamedAsGiven) {
  platform.SetEnv("COMSPEC", "/bin/sh/");
  WriteConfig(WithHeader({"# slash"}, {"echo one"}));
  EXPECT_EQ(Run(), 5);
  EXPECT_TRUE(platform.shellCalls.empty());
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 2)), "■ Command processor (SH/) not found!  Cannot run task.");
}

// The folder in COMSPEC doesn't exist, but a file of the same name in the current directory
// satisfies the check. What is handed to the platform to run is still the stored path, not the
// place where the file was found.
TEST_F(TaskRunner, AProcessorNamedInTheCurrentDirectoryPassesTheCheckAndIsRunAsStored) {
  platform.cwd = tempDir;
  std::ofstream(tempDir + "/mysh") << "";
  chmod((tempDir + "/mysh").c_str(), 0700);
  platform.SetEnv("COMSPEC", "/nonexistent/mysh");
  WriteConfig(WithHeader({"# here"}, {"echo one"}));
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(platform.shellCalls.size(), 1u);
  EXPECT_EQ(platform.shellCalls[0].path, "/nonexistent/mysh");
  std::remove((tempDir + "/mysh").c_str());
}

// A directory exists and can carry the execute bit, so a check of those two things alone would let
// it through.
TEST_F(TaskRunner, ADirectoryIsNoCommandProcessor) {
  platform.SetEnv("COMSPEC", tempDir);
  WriteConfig(WithHeader({"# dir"}, {"echo one"}));
  EXPECT_EQ(Run(), 5);
  EXPECT_TRUE(platform.shellCalls.empty());
}

// set keeps an unset variable apart from one set to an empty value; both must lead to /bin/sh.
struct ComspecCase {
  const char* what;
  bool set;
  std::string value;
  std::string path;
};

// The last path names the same file as /bin/sh, so the comparison fails if the runner tidies the
// path before use.
const ComspecCase kComspecCases[] = {
    {"unset", false, "", "/bin/sh"},
    {"empty", true, "", "/bin/sh"},
    {"as stored, not expanded", true, "/bin/../bin/sh", "/bin/../bin/sh"},
};

class ComspecTable : public TaskRunner, public ::testing::WithParamInterface<ComspecCase> {};

TEST_P(ComspecTable, TheShellRunIsCOMSPECAsStoredOrBinSh) {
  const ComspecCase& c = GetParam();
  if (c.set) platform.SetEnv("COMSPEC", c.value);
  WriteConfig(WithHeader({"# comspec"}, {"echo one", "echo two"}));
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(platform.shellCalls.size(), 2u);
  for (const ShellCall& call : platform.shellCalls) EXPECT_EQ(call.path, c.path);
}

INSTANTIATE_TEST_SUITE_P(TaskRunner, ComspecTable, ::testing::ValuesIn(kComspecCases), testnames::ByWhat());

// Directives are matched on an upper-cased copy of the line, so this guards the original: quotes,
// $HOME and mixed case must reach the shell untouched.
TEST_F(TaskRunner, ATaskLineReachesTheShellWholeAndInItsOwnCase) {
  std::string line = "printf '%s\\n' \"Mixed Case\" 'It''s' \"$HOME\" > Out.TXT; echo ";
  while (line.size() < 300) line += "AbC";
  // The loop adds three characters at a time and overshoots: 59 + 81 * 3 = 302, cut here to
  // exactly 300.
  line.resize(300);
  WriteConfig(WithHeader({"# case"}, {line, "Dir /W"}));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ShellLines(), (std::vector<std::string>{line, "Dir /W"}));
}

// The text grows to the left and its right end stays at column 48: 15 characters from column 34,
// or 16 from column 33.
TEST_F(TaskRunner, TheBoxNumberStartsAtColumn34BelowTenAnd33From10) {
  WriteConfig(WithHeader({"# numbers"}, Tasks(1, 42)));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Utf8Text(boxScreens.at(9), 34, 13, 15), "Running Task #9");
  EXPECT_EQ(Utf8Text(boxScreens.at(9), 33, 13, 1), " ");
  EXPECT_EQ(Utf8Text(boxScreens.at(10), 33, 13, 16), "Running Task #10");
  EXPECT_FALSE(boxScreens.at(10).cursorVisible);
  ExpectGolden(boxScreens.at(7), "runner_box_7");
  ExpectGolden(boxScreens.at(42), "runner_box_42");
}

TEST_F(TaskRunner, ThePausePromptFollowsTheTaskOnTheNextLine) {
  WriteConfig(WithHeader({"# prompt"}, {"*PAUSE*", "echo one"}));
  platform.AddKey(' ');
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(promptsAfter, std::vector<int>{1});
  // The box left an empty screen and the scripted shell prints nothing, so the cursor is still on
  // row 1; the prompt's own line break takes it to row 2.
  EXPECT_EQ(promptRow, 2);
  EXPECT_FALSE(promptScreen.cursorVisible);
  // "any key" and "ESC" blink in light red, the rest is light green.
  EXPECT_EQ(promptScreen.At(10, 2).attr.fg, 10);
  EXPECT_FALSE(promptScreen.At(10, 2).attr.blink);
  EXPECT_EQ(promptScreen.At(28, 2).attr.fg, 12);
  EXPECT_TRUE(promptScreen.At(28, 2).attr.blink);
  EXPECT_GT(platform.checkpoints, 0);
  ExpectGolden(promptScreen, "runner_pause_prompt");
}

// Both tasks have to run: taken as Escape, the end of input would stop the run after the first
// prompt.
TEST_F(TaskRunner, TheEndOfInputAtAPromptGoesOnAsAnyKey) {
  WriteConfig(WithHeader({"*ALLPAUSE*"}, {"echo one", "echo two"}));
  // No keys at all: each read gives the end of input.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ShellLines(), (std::vector<std::string>{"echo one", "echo two"}));
  EXPECT_EQ(promptsAfter, (std::vector<int>{1, 2}));
  EXPECT_EQ(Utf8Text(TheScreen(), 33, 15, 18), " Tasks Completed! ");
}

// Clock 1 starts in SetUp, before the time is advanced, and must not be restarted by the run:
// 5,000 ms and three boxes of 2,000 ms make 11 s, while a restart would show 6 s.
TEST_F(TaskRunner, TheSummaryShowsTasksDoneAndTheElapsedTimeOfTheWholeRun) {
  WriteConfig(WithHeader({"# three"}, {"echo one", "echo two", "echo three"}));
  platform.Advance(5000);  // the time before the runner counts too
  EXPECT_EQ(Run(), 0);
  const Screen& s = TheScreen();
  // 5 s before the runner, 2 s with each box.
  EXPECT_EQ(Utf8Text(s, 26, 10, 33), "╔══ Elapsed time: 00:00:11.00 ══╗");
  EXPECT_EQ(Utf8Text(s, 30, 12, 24), "3 TarnWick Task(s) Done.");
  EXPECT_EQ(Utf8Text(s, 30, 13, 24), "TarnWick v3.14 Finished!");
  EXPECT_EQ(Utf8Text(s, 26, 15, 33), "╚══════ Tasks Completed! ═══════╝");
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 19);
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(State.ConfigFile, -1);  // closed
  ExpectGolden(s, "runner_summary_completed");
}

TEST_F(TaskRunner, TheSummaryAfterAnAbortWithFewAndManyTasksLeft) {
  WriteConfig(WithHeader({"# abort"}, Join({"*PAUSE*", "echo task 1"}, Tasks(2, 3))));
  platform.AddKey(27);
  EXPECT_EQ(Run(), 0);
  ExpectGolden(TheScreen(), "runner_summary_aborted_3");
}

// 12 tasks run and 13 to 37 remain, so this picture holds a two-digit count, one column further
// left than the one-digit count of the test before.
TEST_F(TaskRunner, TheSummaryAfterAnAbortWithManyTasksLeft) {
  WriteConfig(WithHeader({"# abort"}, Join(Join(Tasks(1, 11), {"*PAUSE*", "echo task 12"}), Tasks(13, 25))));
  platform.AddKey(27);
  EXPECT_EQ(Run(), 0);
  ExpectGolden(TheScreen(), "runner_summary_aborted_25");
}

// Expects the line already upper-cased, and directives must match whole: one trailing blank makes
// a task of "*PAUSE* ". A leading blank marks a comment, but a leading tab doesn't. The run-wide
// directives mean nothing here, since they belong to the header.
TEST(ClassifyLine, TakesTheUpperCasedBodyLine) {
  EXPECT_EQ(ClassifyLine(""), LineKind::Empty);
  EXPECT_EQ(ClassifyLine(";X"), LineKind::Comment);
  EXPECT_EQ(ClassifyLine(" ECHO"), LineKind::Comment);
  EXPECT_EQ(ClassifyLine("*PAUSE*"), LineKind::Pause);
  EXPECT_EQ(ClassifyLine("*NOCLEAR*"), LineKind::NoClear);
  EXPECT_EQ(ClassifyLine("*PAUSE* "), LineKind::Task);
  EXPECT_EQ(ClassifyLine("\tECHO"), LineKind::Task);
  EXPECT_EQ(ClassifyLine("*ALLPAUSE*"), LineKind::Task);
}

}  // namespace

// ---------------------------------------------------------------------------
// The whole program in a pseudo-terminal, with the real /bin/sh running the
// tasks.

namespace {

// Starts the program itself in a scratch folder, with real time and a real shell, so these tests
// wait for text on the screen where the ones above use hooks.
class TaskRunnerInTerminal : public ::testing::Test {
 protected:
  // TARNWICK.CFG in the temporary directory, last marked two days ago, so
  // the tasks are due.
  void WriteConfig(const std::vector<std::string>& lines) { testfiles::WriteDueConfig(tempDir, JoinedLines(lines)); }

  PtyOptions Options() const {
    PtyOptions options;
    options.cwd = tempDir;
    // A COMSPEC set where the tests are run would otherwise choose the shell; without it the
    // program falls back to /bin/sh.
    options.unsetEnv = {"COMSPEC"};
    return options;
  }

  std::string FileText(const std::string& name) const { return testfiles::ReadWhole(tempDir + "/" + name); }

  testfiles::ScratchDir scratch{testfiles::UnderTmpdir("tarnwick-runner-pty-XXXXXX")};
  const std::string tempDir = scratch.path;
};

TEST_F(TaskRunnerInTerminal, ATypicalRunRunsThreeTasksInOrderAndShowsTheSummary) {
  // The tasks append to one file, so its contents show their order and also that none ran twice.
  WriteConfig({"# Three daily jobs", "", "", "", "echo one >> out.txt", "echo two >> out.txt",
               "echo three >> out.txt"});
  PtySession session(Options());
  ASSERT_TRUE(session.Started());
  // The box of each task is seen on its own screen.
  EXPECT_TRUE(session.WaitForText("Running Task #1", 15000));
  EXPECT_TRUE(session.WaitForText("Running Task #3", 15000));
  ExitStatus status = session.WaitForExit(30000);
  ASSERT_TRUE(status.ended);
  EXPECT_TRUE(status.exited);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(FileText("out.txt"), "one\ntwo\nthree\n");

  EXPECT_EQ(session.RowText(12), std::string(25, ' ') + "║   3 TarnWick Task(s) Done.    ║");
  EXPECT_EQ(session.RowText(13), std::string(25, ' ') + "║   TarnWick v3.14 Finished!    ║");
  EXPECT_EQ(session.RowText(15), std::string(25, ' ') + "╚══════ Tasks Completed! ═══════╝");
  const std::string top = session.RowText(10);
  ASSERT_EQ(top.substr(0, 25), std::string(25, ' '));
  ASSERT_NE(top.find("╔══ Elapsed time: "), std::string::npos) << top;
  // The whole program is timed: the search message (1 s), the wait before
  // the stamp, the run message (2 s) and three boxes (2 s each) at least.
  const size_t at = top.find("Elapsed time: ") + 14;
  int h = 0, m = 0, s = 0, hs = 0;
  ASSERT_EQ(std::sscanf(top.substr(at).c_str(), "%d:%d:%d.%d", &h, &m, &s, &hs), 4) << top;
  // sscanf also accepts fields of one digit. Finding the separators at offsets 2, 5 and 8 shows
  // that hours, minutes and seconds are two digits wide.
  EXPECT_EQ(top.substr(at + 2, 1) + top.substr(at + 5, 1) + top.substr(at + 8, 1), "::.");
  const int seconds = h * 3600 + m * 60 + s;
  // 1 + 2 + 3 * 2 = 9 s is the least the waits can add up to. The upper bound leaves room for a
  // slow machine.
  EXPECT_GE(seconds, 9);
  EXPECT_LE(seconds, 25);
  EXPECT_EQ(session.CursorRow(), 19);
  EXPECT_EQ(session.CursorCol(), 1);
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(session.Look(30, 12).blink);  // the task count blinks
}

TEST_F(TaskRunnerInTerminal, ThePausePromptFollowsTheTasksOutput) {
  // *ALLNOCLEAR* keeps the first task's rows on screen, so the rows of both tasks can be compared.
  // The first output has no line end, the second has one, and the 42 can come only from the
  // shell's own arithmetic.
  WriteConfig({"*ALLPAUSE*", "*ALLNOCLEAR*", "", "", "printf 'no line end'", "echo 'Whole Line' \"$((6*7))\""});
  PtySession session(Options());
  ASSERT_TRUE(session.Started());
  const std::string prompt = "TARNWICK:  Press <any key> to continue or <ESC> to abort . . .";
  ASSERT_TRUE(session.WaitForText(prompt, 15000)) << session.ScreenText();
  // The prompt's text may arrive before its last attributes and the hidden cursor do, so the
  // output is left to settle before cells are checked.
  session.WaitQuiet(200, 2000);
  const int output1 = RowWith(session, "no line end");
  ASSERT_NE(output1, 0) << session.ScreenText();
  EXPECT_EQ(RowWith(session, prompt), output1 + 1) << session.ScreenText();
  EXPECT_EQ(session.RowText(output1 + 1), "         " + prompt);
  EXPECT_TRUE(session.Look(28, output1 + 1).blink);   // "any key"
  EXPECT_FALSE(session.Look(10, output1 + 1).blink);  // "TARNWICK"
  EXPECT_FALSE(session.CursorVisible());
  session.Send(" ");

  // The second task's output ends its line: the prompt's own line break
  // leaves a blank line between.
  ASSERT_TRUE(session.WaitForText("Whole Line 42", 10000)) << session.ScreenText();
  session.WaitQuiet(200, 2000);
  const int output2 = RowWith(session, "Whole Line 42");
  EXPECT_EQ(output2, output1 + 2) << session.ScreenText();
  EXPECT_EQ(session.RowText(output2 + 1), "");
  EXPECT_EQ(session.RowText(output2 + 2), "         " + prompt) << session.ScreenText();
  // Escape after the last task leaves nothing to abort, so the summary must still read "Tasks
  // Completed!".
  session.Send("\x1b");

  ExitStatus status = session.WaitForExit(15000);
  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(session.RowText(12), std::string(25, ' ') + "║   2 TarnWick Task(s) Done.    ║");
  EXPECT_EQ(session.RowText(15), std::string(25, ' ') + "╚══════ Tasks Completed! ═══════╝");
}

}  // namespace
