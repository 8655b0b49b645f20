// The record's events of whole runs in-process: which lines each way through
// a run leaves, in order, with their fields; what leaves none.
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/screen.h"
#include "platform/terminal/keys.h"
#include "run/run_sequence.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

// Drives whole runs of the program against a scripted platform and checks the lines they leave in
// its record. A Case describes one run: the configuration file and its stamp, the command line,
// the queued keys and task statuses, then the expected exit code and line patterns. RecordRun
// turns a Case into a finished run, and ExpectLines compares what was recorded with the patterns,
// one for one and in order. The table covers runs that a Case describes completely; the separate
// tests below it need an extra hook, another file mode or a closer look at single fields.
const DosDate kToday{1990, 2, 11, 0};
const DosDate kYesterday{1990, 2, 10, 6};
const DosTime kEvening{20, 0, 0, 0};

// The path field every line of a run on ./TARNWICK.CFG carries (the scripted
// current directory is /home/me).
const std::string F = "/home/me/TARNWICK\\.CFG\t";
const std::string kElapsed = "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{2}";
// The date and minute are fixed and only the seconds are open, so a scripted clock that reaches
// the stamp outside 09:05 fails every case using this.
const std::string kStampSet = "stamp\tset 1990-02-11 09:05:[0-9]{2}";

struct Case {
  const char* name;
  std::string file;                 // ./TARNWICK.CFG, 0600
  bool due = true;                  // stamped yesterday, else today
  std::vector<std::string> params;  // the whole command line
  std::vector<int> keys;
  // Encoded as wait() reports them: 3 << 8 is exit 3, a bare SIGINT is death by that signal, and
  // -1 stands for a task that could not be started. Cases that leave this empty expect their tasks
  // to end with exit 0.
  std::vector<int> statuses;        // each task's wait status
  int code = 0;
  std::vector<std::string> lines;   // patterns for the record's lines
};

struct RecordRun {
  ScriptedRun run;
  TempDir dir;
  RecordRun() { run.platform.cwd = "/home/me"; }
  // An empty file text writes nothing, which is how the missing-file cases are made. Keys and
  // statuses must be queued first because RunTarnWick plays the run to its end before returning.
  // The code and lines of the Case are not looked at here; checking them is left to the caller.
  int Run(const Case& c) {
    if (!c.file.empty()) {
      WriteFile("TARNWICK.CFG", c.file, 0600);
      SetStamp("TARNWICK.CFG", c.due ? kYesterday : kToday, kEvening);
    }
    for (int k : c.keys) run.platform.AddKey(k);
    for (int s : c.statuses) run.platform.taskStatuses.push_back(s);
    return RunTarnWick(c.params);
  }
};

// The size check returns early on a mismatch, so got[i] stays in range below. That return leaves
// only this helper, and the calling test goes on. Each pattern must match its whole line, so
// literal dots, brackets and dollar signs in patterns need escaping.
void ExpectLines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(std::regex_match(got[i], std::regex(want[i]))) << "line " << i + 1 << ": " << got[i] << "\n  want: " << want[i];
}

const std::string kAsk = "# Daily\n*ASK*\n;\n;\ntrue\n";
const std::vector<std::string> kCfg = {"TARNWICK.CFG"};

class RecordEvents : public testing::TestWithParam<Case> {};

TEST_P(RecordEvents, LeaveTheirLinesInOrder) {
  const Case& c = GetParam();
  RecordRun r;
  EXPECT_EQ(r.Run(c), c.code);
  ExpectLines(r.run.platform.record, c.lines);
}

// Holds no path field, so users put F in front. It must stay below kElapsed, since constants in
// one file are initialized from top to bottom.
const std::string kEnd0 = "end\texit 0\ttasks 0\tfailed 0\t" + kElapsed;
const std::string kTask1 = "task 1\texit 0\t" + kElapsed + "\ttrue";

// In the first case only status 0 counts as success, so five tasks give "failed 4", yet the run
// itself still exits 0. In the pause case Escape comes after task 1, and "skipped 2" counts
// "second" and "third" but not the comment line between them. Errors raised before a configuration
// file is settled carry "-" in place of the path.
INSTANTIATE_TEST_SUITE_P(
    Runs, RecordEvents,
    testing::Values(
        Case{"DueRunWithEveryKindOfEnd",
             "# Daily\n;\n;\n;\ntrue\nfalse\nexit 3\nkill -INT $$\nmissing\n", true, kCfg, {},
             {0, 1 << 8, 3 << 8, SIGINT, 127 << 8}, 0,
             {F + "start\tdue", F + kStampSet, F + kTask1, F + "task 2\texit 1\t" + kElapsed + "\tfalse",
              F + "task 3\texit 3\t" + kElapsed + "\texit 3", F + "task 4\tsignal INT\t" + kElapsed + "\tkill -INT \\$\\$",
              F + "task 5\texit 127\t" + kElapsed + "\tmissing", F + "end\texit 0\ttasks 5\tfailed 4\t" + kElapsed}},
        Case{"Execute", kAsk, true, kCfg, {'1'}, {}, 0,
             {F + "start\tdue", F + "menu\tExecute", F + kStampSet, F + kTask1,
              F + "end\texit 0\ttasks 1\tfailed 0\t" + kElapsed}},
        Case{"BatchRun", kAsk, true, kCfg, {'2'}, {}, 0,
             {F + "start\tdue", F + "menu\tBatch Run", F + "stamp\tkept", F + kTask1,
              F + "end\texit 0\ttasks 1\tfailed 0\t" + kElapsed}},
        Case{"QuitAndUpdate", kAsk, true, kCfg, {'3'}, {}, 0,
             {F + "start\tdue", F + "menu\tQuit & Update", F + kStampSet, F + kEnd0}},
        Case{"Abort", kAsk, true, kCfg, {'4'}, {}, 0,
             {F + "start\tdue", F + "menu\tAbort", F + "stamp\tkept", F + kEnd0}},
        Case{"Escape", kAsk, true, kCfg, {kKeyEscape}, {}, 0,
             {F + "start\tdue", F + "menu\tEscape", F + "stamp\tkept", F + kEnd0}},
        Case{"InputEndedAtTheMenu", kAsk, true, kCfg, {kKeyEndOfInput}, {}, 0,
             {F + "start\tdue", F + "menu\tEscape\tinput ended", F + "stamp\tkept", F + kEnd0}},
        Case{"ReRun", kAsk, false, {"TARNWICK.CFG", "/R"}, {}, {}, 0,
             {F + "start\tre-run", F + "stamp\tkept", F + kTask1, F + "end\texit 0\ttasks 1\tfailed 0\t" + kElapsed}},
        Case{"EscapeAtAPauseSkipsTheRest", "*PAUSE*\ntrue\nsecond\n; a comment\nthird\n", true, kCfg,
             {kKeyEscape}, {}, 0,
             {F + "start\tdue", F + kStampSet, F + kTask1, F + "skipped\t2",
              F + "end\texit 0\ttasks 1\tfailed 0\t" + kElapsed}},
        Case{"TasksThatDidNotEndByAnExit", "one\ntwo\n", true, kCfg, {}, {SIGKILL, -1}, 0,
             {F + "start\tdue", F + kStampSet, F + "task 1\tsignal KILL\t" + kElapsed + "\tone",
              F + "task 2\tnot started\t" + kElapsed + "\ttwo", F + "end\texit 0\ttasks 2\tfailed 2\t" + kElapsed}},
        Case{"AlreadyRunLeavesNone", kAsk, false, kCfg, {}, {}, 0, {}},
        Case{"HelpLeavesNone", kAsk, true, {"/H"}, {}, {}, 0, {}},
        Case{"RefusedCommandLine", kAsk, true, {"TARNWICK.CFG", "/X"}, {}, {}, 1,
             {"-\terror\texit 1\tInvalid command line parameter\\(s\\)!  Type tarnwick /H for brief help"}},
        Case{"NoDefaultFile", "", true, {}, {}, {}, 3,
             {"-\terror\texit 3\tConfiguration File \\(TARNWICK\\.CFG\\) not found in current dir or PATH!"}},
        Case{"MissingNamedFile", "", true, {"GONE.CFG"}, {}, {}, 2,
             {"/home/me/GONE\\.CFG\terror\texit 2\tMissing Specified Configuration File:  /home/me/GONE\\.CFG"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordEvent, ARefusedFileSaysWhyAndNothingElse) {
  RecordRun r;
  // Written directly because RecordRun::Run creates the file with mode 0600, which would not be
  // refused.
  WriteFile("TARNWICK.CFG", kAsk, 0666);
  EXPECT_EQ(RunTarnWick({"TARNWICK.CFG"}), 2);
  ExpectLines(r.run.platform.record,
              {F + "error\texit 2\tMissing Specified Configuration File:  /home/me/TARNWICK\\.CFG\t"
                   "Not trusted: writable by group or others \\(chmod go-w /home/me/TARNWICK\\.CFG\\)"});
}

TEST(RecordEvent, AStampThatCannotBeSetGivesTheReason) {
  RecordRun r;
  // The failure costs only the stamp: the task still runs, the exit code stays 0 and the end line
  // counts no failed task.
  r.run.platform.stampFailure = "Read-only file system";
  Case c{"", "true\n", true, kCfg, {}, {}, 0, {}};
  EXPECT_EQ(r.Run(c), 0);
  ExpectLines(r.run.platform.record, {F + "start\tdue", F + "stamp\tfailed Read-only file system", F + kTask1,
                                      F + "end\texit 0\ttasks 1\tfailed 0\t" + kElapsed});
}

// The times are the run's own: a task's from its start to its end, the
// run's the same figure as the summary shows.
TEST(RecordEvent, TheTaskTimeIsItsOwnAndTheRunTimeIsTheSummarys) {
  RecordRun r;
  // The hook moves the scripted clock while the task is running, so 1230 milliseconds fall between
  // its start and end and show as 00:00:01.23.
  r.run.platform.onRun = [&r](const ShellCall&) { r.run.platform.Advance(1230); };
  Case c{"", "true\n", true, kCfg, {}, {}, 0, {}};
  EXPECT_EQ(r.Run(c), 0);
  const std::vector<std::string>& rec = r.run.platform.record;
  ASSERT_EQ(rec.size(), 4u);
  EXPECT_NE(rec[2].find("\t00:00:01.23\t"), std::string::npos) << rec[2];
  std::string summary = RowText(TheScreen(), 10);
  size_t at = summary.find("Elapsed time: ");
  ASSERT_NE(at, std::string::npos) << summary;
  // The label "Elapsed time: " is 14 characters long and a time such as 00:00:01.23 is 11, the
  // same length cut from the end line below.
  std::string shown = summary.substr(at + 14, 11);
  EXPECT_EQ(rec[3].substr(rec[3].size() - 11), shown);
}

// A line can be neither forged nor made to drive a terminal by what a task
// line holds.
TEST(RecordEvent, ControlBytesInATaskLineAreEscaped) {
  RecordRun r;
  // Holds a real tab and a real escape byte, but a backslash followed by n rather than a newline.
  // The carriage return belongs to the line ending and must not show up in the record.
  Case c{"", "printf 'a\tb\x1b[2J\\n'\r\n", true, kCfg, {}, {}, 0, {}};
  EXPECT_EQ(r.Run(c), 0);
  ASSERT_EQ(r.run.platform.record.size(), 4u);
  const std::string& task = r.run.platform.record[2];
  // The last tab marks the start of the task field only because the tab inside the task is
  // escaped; a raw one would cut the field short and fail the comparison.
  EXPECT_EQ(task.substr(task.rfind('\t') + 1), "printf 'a\\tb\\e[2J\\\\n'");
}

TEST(RecordEvent, TooManyTasksEndsWithTheErrorAndTheCount) {
  RecordRun r;
  std::string file;
  for (int i = 0; i < 1000; ++i) file += "true\n";
  Case c{"", file, true, kCfg, {}, {}, 4, {}};
  EXPECT_EQ(r.Run(c), 4);
  const std::vector<std::string>& rec = r.run.platform.record;
  // Start and stamp, 999 tasks, then error and end: the limit is met only after the first 999
  // tasks have run.
  ASSERT_EQ(rec.size(), 2u + 999u + 2u);
  ExpectLines({rec.end() - 3, rec.end()},
              {F + "task 999\texit 0\t" + kElapsed + "\ttrue",
               F + "error\texit 4\tToo many tasks!  Limit is 999\\.  Try splitting\t"
                   "up your tasks into several configuration files\\.",
               F + "end\texit 4\ttasks 999\tfailed 0\t" + kElapsed});
}

// Unlike a refused file, this error comes after the start line, so an end line with zero tasks
// still closes the run.
TEST(RecordEvent, AMissingCommandProcessorEndsWithTheError) {
  RecordRun r;
  r.run.platform.SetEnv("COMSPEC", "/nonexistent/shell");
  Case c{"", "true\n", true, kCfg, {}, {}, 5, {}};
  EXPECT_EQ(r.Run(c), 5);
  // Checked before the stamp: the day is not marked.
  ExpectLines(r.run.platform.record,
              {F + "start\tdue",
               F + "error\texit 5\tCommand processor \\(SHELL\\) not found!  Cannot run task\\.\t"
                   "Check COMSPEC variable for correct filespec of processor\\.",
               F + "end\texit 5\ttasks 0\tfailed 0\t" + kElapsed});
}

}  // namespace
