// Whole runs in-process: the phases in their order, each end's screen and
// exit code, the date decision, and what every end leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/console.h"
#include "platform/display/program_end.h"
#include "platform/host/lock.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "run/error_exit.h"
#include "run/run_message.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/startup_screen.h"
#include "tests/support/config_files.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_platform.h"

namespace {

// Keeps a copy of the screen each time it is about to be cleared or the
// program is about to wait for a key.
class SnapshotPlatform : public ScriptedPlatform {
 public:
  // Whole copies, oldest first. BeforeTasks hands out pointers into this vector, so such a pointer
  // lasts only until the next checkpoint adds a copy or the platform is destroyed.
  std::vector<Screen> shots;
  // The base class does its own part first, and then the screen is copied as it stands, before the
  // caller goes on to clear it or wait.
  void ScreenCheckpoint(Screen& s) override {
    ScriptedPlatform::ScreenCheckpoint(s);
    shots.push_back(s);
  }
};

// One whole run in a private current directory. Paths on the screen are
// shown under a fixed directory, so screens are the same on every machine.
struct WholeRun {
  // Members are built in this order, so the constructor body installs platform after run has been
  // set up, and run is destroyed last.
  ScriptedRun run;
  SnapshotPlatform platform;
  TempDir dir;
  WholeRun() {
    SetPlatform(&platform);
    // Only the shown path is fixed. The files really lie in dir, so tests open them through Cfg()
    // but expect /home/me/... on the screen.
    platform.cwd = "/home/me";
  }
  int Run(const std::vector<std::string>& params) { return RunTarnWick(params); }
  // The default name is the one a run without a file parameter looks for, as the tests that call
  // Run({}) rely on.
  std::string Cfg(const std::string& name = "TARNWICK.CFG") { return dir.path + "/" + name; }
};

// The last field is the day of the week counted from Sunday as 0: 11 February 1990 was a Sunday,
// the day before it is 6. The tests expect a newly set stamp to carry this date, so it must agree
// with the scripted platform's today.
const DosDate kToday{1990, 2, 11, 0};
const DosDate kYesterday{1990, 2, 10, 6};

// What every end leaves: the user's colours, a visible cursor, no window.
void ExpectCleanEnd(int code) {
  EXPECT_EQ(State.ExitCode, code);
  // Two checks: the colours in force are those found at the start, and those are the defaults, so
  // a run that changed both alike would still be caught.
  EXPECT_EQ(TheScreen().console, TheScreen().startup);
  EXPECT_EQ(TheScreen().console, Attr{});
  EXPECT_TRUE(TheScreen().cursorVisible);
}

// Nobody holds the lock of this file any more.
void ExpectLockFree(const std::string& path) { EXPECT_TRUE(RunLockFree(path)); }

// The date part of a packed stamp, with the time left out. Numbers are not padded, so 11 February
// 1990 reads "1990-2-11" and not "1990-02-11".
std::string DateOf(uint32_t packed) {
  DosDate d;
  UnpackFat(packed, &d, nullptr);
  return std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day);
}

// Only the first two numbers of the release count, whatever follows them: "5.15.133+" gives 5 and
// 15, "4.0" gives 4 and 0. Month and day texts are padded to two digits, so 1 becomes "01".
TEST(StartUpSteps, VersionAndTodayAreReadOnce) {
  struct Case {
    DosDate date;
    const char* release;
    const char* day;
    const char* year;
    const char* month;
    const char* dayText;
    int major, minor;
  } cases[] = {
      {{1990, 2, 11, 0}, "6.1.0-18-amd64", "Sun", "1990", "02", "11", 6, 1},
      {{2024, 12, 5, 4}, "5.15.133+", "Thu", "2024", "12", "05", 5, 15},
      {{2000, 1, 1, 6}, "4.0", "Sat", "2000", "01", "01", 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    ScriptedRun run;
    run.platform.date = c.date;
    run.platform.sysRelease = c.release;
    // The help run is enough here: it ends without a configuration file, yet State already holds
    // the version and the date.
    EXPECT_EQ(RunTarnWick({"/H"}), 0);
    EXPECT_EQ(State.DosName, "Linux");
    EXPECT_EQ(State.DosMajor, c.major);
    EXPECT_EQ(State.DosMinor, c.minor);
    EXPECT_EQ(State.Today.Year, c.date.Year);
    EXPECT_EQ(State.Today.Day, c.date.Day);
    EXPECT_EQ(State.TodayText.DayName, c.day);
    EXPECT_EQ(State.TodayText.YearText, c.year);
    EXPECT_EQ(State.TodayText.MonthText, c.month);
    EXPECT_EQ(State.TodayText.DayText, c.dayText);
  }
}

TEST(EndScreens, HelpScreenExitZero) {
  ScriptedRun run;
  EXPECT_EQ(RunTarnWick({"/h"}), 0);
  ExpectGolden(TheScreen(), "help_screen");
  ExpectCleanEnd(0);
  EXPECT_EQ(TheScreen().cursorCol, 1);
  EXPECT_EQ(TheScreen().cursorRow, 24);
}

TEST(EndScreens, RefusalScreenExitOne) {
  ScriptedRun run;
  EXPECT_EQ(RunTarnWick({"WORK.CFG", "/D", "/D"}), 1);
  ExpectGolden(TheScreen(), "refusal_screen");
  ExpectCleanEnd(1);
  // Refused before anything is looked for: no search message.
  EXPECT_EQ(RowWith(TheScreen(), "Searching"), 0);
}

TEST(EndScreens, DefaultFileNotFoundExitThree) {
  WholeRun w;
  EXPECT_EQ(w.Run({}), 3);
  ExpectGolden(TheScreen(), "exit_3");
  ExpectCleanEnd(3);
}

TEST(EndScreens, NamedFileMissingExitTwo) {
  WholeRun w;
  EXPECT_EQ(w.Run({"/nonexistent-tarnwick/Daily.cfg", "/d"}), 2);
  ExpectGolden(TheScreen(), "exit_2");
  ExpectCleanEnd(2);
}

TEST(EndScreens, UntrustedFileExitTwoWithTheReason) {
  WholeRun w;
  // Mode 0666 is what gets the file refused: it exists and can be read, but ends with the same
  // code as a missing one, and the row below the message gives the reason.
  WriteFile(w.Cfg("daily.cfg"), "echo hi\n", 0666);
  EXPECT_EQ(w.Run({"daily.cfg", "/D"}), 2);
  ExpectCleanEnd(2);
  int row = RowWith(TheScreen(), "■ Missing Specified Configuration File:  /home/me/daily.cfg");
  ASSERT_GT(row, 0);
  EXPECT_EQ(Trimmed(RowText(TheScreen(), row + 1)),
            "  Not trusted: writable by group or others (chmod go-w /home/me/daily.cfg)");
  EXPECT_EQ(TheScreen().At(3, row + 1).attr.fg, 15);
  EXPECT_TRUE(w.platform.shellCalls.empty());
}

TEST(EndScreens, AlreadyRunExitZero) {
  WholeRun w;
  WriteFile(w.Cfg(), "# Daily jobs\necho one\n");
  SetStamp(w.Cfg(), kToday, {7, 30, 0, 0});
  uint32_t before = StampOf(w.Cfg());
  EXPECT_EQ(w.Run({}), 0);
  ExpectGolden(TheScreen(), "exit_0_already_run");
  ExpectCleanEnd(0);
  EXPECT_EQ(StampOf(w.Cfg()), before);
  EXPECT_TRUE(w.platform.shellCalls.empty());
  // The run has let go of the file as well as of the lock, although it ended early without
  // reaching the tasks.
  EXPECT_EQ(State.ConfigFile, -1);
  ExpectLockFree(w.Cfg());
}

// The stamp is 1991-01-15 and today is 1990-02-11. The stamp's month, 1, is below today's 2, so a
// comparison that did not let the year decide first would call the day due.
TEST(EndScreens, LaterYearEarlierMonthCountsAsAlreadyRun) {
  WholeRun w;
  WriteFile(w.Cfg(), "echo one\n");
  SetStamp(w.Cfg(), {1991, 1, 15, 2}, {7, 30, 0, 0});
  EXPECT_EQ(w.Run({"/d"}), 0);
  EXPECT_TRUE(w.platform.shellCalls.empty());
  EXPECT_GT(RowWith(TheScreen(), "TarnWick has already been run today!"), 0);
}

TEST(EndScreens, DueRunToTheSummary) {
  WholeRun w;
  WriteFile(w.Cfg(), "# Daily jobs\n\n\n\necho one\necho two\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  EXPECT_EQ(w.Run({}), 0);
  ExpectGolden(TheScreen(), "exit_0_summary");
  ExpectCleanEnd(0);
  ASSERT_EQ(w.platform.shellCalls.size(), 2u);
  EXPECT_EQ(w.platform.shellCalls[0].line, "echo one");
  EXPECT_EQ(w.platform.shellCalls[1].line, "echo two");
  EXPECT_EQ(DateOf(StampOf(w.Cfg())), "1990-2-11");
  ExpectLockFree(w.Cfg());
}

// The screen as the task runner found it, just before it cleared it.
const Screen* BeforeTasks(const SnapshotPlatform& p) {
  // This text is common to the "Executing" and "Batch Running" wordings, whether the stamp was
  // updated or not, so the search works for each course. A run that ends before its tasks has no
  // such screen and gives nullptr, which callers must check before using the result.
  for (const Screen& s : p.shots)
    if (RowWith(s, "TarnWick Tasks (Datestamp") > 0) return &s;
  return nullptr;
}

TEST(DuePath, PhasesInTheirOrderUpToTheRunMessage) {
  WholeRun w;
  WriteFile(w.Cfg(), "# Daily jobs\n\n\n\necho one\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  EXPECT_EQ(w.Run({"/W"}), 0);
  const Screen* s = BeforeTasks(w.platform);
  ASSERT_NE(s, nullptr);
  ExpectGolden(*s, "exit_0_due_run_message");
  // The stamp was set before the first task ran.
  int update = RowWith(*s, "Updating Configuration File (/home/me/TARNWICK.CFG) datestamp . . . Done!");
  int message = RowWith(*s, "Executing TarnWick Tasks (Datestamp updated) ...");
  EXPECT_GT(update, 0);
  // Output moves down the screen, so the larger row number shows that the message came after the
  // stamp update.
  EXPECT_GT(message, update);
  EXPECT_EQ(s->At(1, message).attr.fg, 11);
}

TEST(DuePath, BatchRunLeavesTheStampAndSaysSo) {
  WholeRun w;
  WriteFile(w.Cfg(), "*ASK*\n\n\n\necho one\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  uint32_t before = StampOf(w.Cfg());
  w.platform.AddKey('2');
  EXPECT_EQ(w.Run({"/d"}), 0);
  ExpectCleanEnd(0);
  const Screen* s = BeforeTasks(w.platform);
  ASSERT_NE(s, nullptr);
  EXPECT_GT(RowWith(*s, "Batch Running TarnWick Tasks (Datestamp not updated) ..."), 0);
  EXPECT_EQ(RowWith(*s, "Updating Configuration File"), 0);
  EXPECT_EQ(StampOf(w.Cfg()), before);
  ASSERT_EQ(w.platform.shellCalls.size(), 1u);
  ExpectLockFree(w.Cfg());
}

TEST(DuePath, StampThatCannotBeSetIsNotReportedAsUpdated) {
  WholeRun w;
  WriteFile(w.Cfg(), "# Daily jobs\n\n\n\necho one\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  uint32_t before = StampOf(w.Cfg());
  // The scripted platform now fails the setting of the stamp. The failure changes the wording
  // only: the task still runs and the exit code stays 0.
  w.platform.stampFailure = "Operation not permitted";
  EXPECT_EQ(w.Run({"/d"}), 0);
  const Screen* s = BeforeTasks(w.platform);
  ASSERT_NE(s, nullptr);
  EXPECT_GT(RowWith(*s, "Executing TarnWick Tasks (Datestamp not updated) ..."), 0);
  EXPECT_EQ(RowWith(*s, "(Datestamp updated)"), 0);
  EXPECT_EQ(StampOf(w.Cfg()), before);
  EXPECT_EQ(w.platform.shellCalls.size(), 1u);
}

TEST(DuePath, AskMenuQuitAndUpdateEndsWithoutTasks) {
  WholeRun w;
  // Written in small letters on purpose: the menu keyword is matched whatever its case.
  WriteFile(w.Cfg(), "*ask*\n\n\n\necho one\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  w.platform.AddKey('3');
  EXPECT_EQ(w.Run({"/d"}), 0);
  ExpectCleanEnd(0);
  EXPECT_TRUE(w.platform.shellCalls.empty());
  EXPECT_EQ(DateOf(StampOf(w.Cfg())), "1990-2-11");
  ExpectLockFree(w.Cfg());
}

TEST(DuePath, EscapeAtTheMenuEndsWithoutTasksOrStamp) {
  WholeRun w;
  WriteFile(w.Cfg(), "*ASK*\necho one\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  uint32_t before = StampOf(w.Cfg());
  // 27 is the Escape key. Unlike choice 3, which also runs no task, it leaves the old stamp, so
  // the day stays due.
  w.platform.AddKey(27);
  EXPECT_EQ(w.Run({"/d"}), 0);
  ExpectCleanEnd(0);
  EXPECT_TRUE(w.platform.shellCalls.empty());
  EXPECT_EQ(StampOf(w.Cfg()), before);
  ExpectLockFree(w.Cfg());
}

// /R makes a difference only when the stamp is already today's. With yesterday's stamp the menu
// still appears and choice 1 sets the stamp as usual.
TEST(DuePath, RWithAStampFromYesterdayIsTheDuePath) {
  WholeRun w;
  WriteFile(w.Cfg(), "*ASK*\n\n\n\necho one\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  w.platform.AddKey('1');
  EXPECT_EQ(w.Run({"/R", "/D"}), 0);
  EXPECT_EQ(State.MenuChoice, 1);  // the menu was shown
  EXPECT_EQ(DateOf(StampOf(w.Cfg())), "1990-2-11");
  EXPECT_EQ(w.platform.shellCalls.size(), 1u);
}

TEST(ReRunPath, SameDayWithRRunsWithoutMenuOrStamp) {
  WholeRun w;
  WriteFile(w.Cfg(), "# Daily jobs\n*ASK*\n\n\necho one\n");
  SetStamp(w.Cfg(), kToday, {7, 30, 0, 0});
  uint32_t before = StampOf(w.Cfg());
  EXPECT_EQ(w.Run({"-r"}), 0);
  ExpectCleanEnd(0);
  // 0 means that no menu choice was made; a run through the menu leaves the number chosen, as in
  // the test above.
  EXPECT_EQ(State.MenuChoice, 0);
  EXPECT_TRUE(w.platform.keys.empty());
  EXPECT_EQ(StampOf(w.Cfg()), before);
  ASSERT_EQ(w.platform.shellCalls.size(), 1u);
  const Screen* s = BeforeTasks(w.platform);
  ASSERT_NE(s, nullptr);
  ExpectGolden(*s, "exit_0_rerun_message");
  int notice = RowWith(*s, "** TarnWick has been requested to re-run its task(s)! **");
  ASSERT_GT(notice, 0);
  EXPECT_EQ(s->At(1, notice).attr.fg, 13);
  EXPECT_TRUE(s->At(1, notice).attr.blink);
  // The wording follows MenuChoice and StampUpdateFailed alone. A re-run has no choice and no
  // failed update, so it reads "updated" even though this run left the stamp untouched.
  EXPECT_GT(RowWith(*s, "Executing TarnWick Tasks (Datestamp updated) ..."), notice);
  ExpectLockFree(w.Cfg());
}

TEST(EndScreens, CommandProcessorMissingExitFiveBeforeTheStamp) {
  WholeRun w;
  WriteFile(w.Cfg(), "# Daily jobs\n\n\n\necho one\n");
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  const uint32_t before = StampOf(w.Cfg());
  w.platform.SetEnv("COMSPEC", "/nonexistent-tarnwick/command.com");
  EXPECT_EQ(w.Run({}), 5);
  ExpectGolden(TheScreen(), "exit_5");
  ExpectCleanEnd(5);
  EXPECT_TRUE(w.platform.shellCalls.empty());
  // No task could start, so the day is not marked: the next start runs it.
  EXPECT_EQ(StampOf(w.Cfg()), before);
  ExpectLockFree(w.Cfg());
}

TEST(EndScreens, TooManyTasksExitFour) {
  WholeRun w;
  std::string text = "*ALLNOCLEAR*\n\n\n\n";
  // One task more than the limit. The excess is noticed only on reaching task 1000, so the first
  // 999 have already run when the program ends with code 4.
  for (int i = 1; i <= 1000; ++i) text += "echo " + std::to_string(i) + "\n";
  WriteFile(w.Cfg(), text);
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  EXPECT_EQ(w.Run({"/D"}), 4);
  ExpectGolden(TheScreen(), "exit_4");
  ExpectCleanEnd(4);
  EXPECT_EQ(w.platform.shellCalls.size(), 999u);
  ExpectLockFree(w.Cfg());
}

TEST(EndScreens, NulByteIsTheFatalErrorReport) {
  WholeRun w;
  // The length must be given, since a string built from the bare literal would stop at the first
  // NUL. The 20 bytes are 9 for the first line, 1 for the NUL, 9 for the second line and 1 for the
  // literal's own closing NUL.
  WriteFile(w.Cfg(), std::string("echo one\n\0echo two\n", 20));
  SetStamp(w.Cfg(), kYesterday, {7, 30, 0, 0});
  uint32_t before = StampOf(w.Cfg());
  EXPECT_EQ(w.Run({}), 6);
  ExpectGolden(TheScreen(), "fatal_error");
  ExpectCleanEnd(6);
  EXPECT_EQ(StampOf(w.Cfg()), before);
  // Even "echo one", which stands before the NUL, is not run: the file is rejected before the
  // stamp or a task is touched.
  EXPECT_TRUE(w.platform.shellCalls.empty());
}

// The error-exit form itself, below whatever is on the screen.
TEST(ErrorExitForm, CodesFourAndFiveHaveNoDateHeadAndTwoLines) {
  ScriptedRun run;
  State.DosName = "Linux";
  StartupScreen({State.DosName, State.DosMajor, State.DosMinor});
  MoveCursor(1, 9);
  // A colour that the form does not use, so the checks for 14 below prove that ErrorExit sets its
  // own.
  SetTextColour(12);
  // Stays -1 if ErrorExit returns instead of throwing ProgramEnd, and the check after the catch
  // then fails.
  int code = -1;
  try {
    ErrorExit(4, " first line", "  second line");
  } catch (const ProgramEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 4);
  // The cursor stood on row 9, which stays empty: the form moves down first. The two lines take
  // rows 10 and 11, row 12 is blank and the cursor ends on row 13.
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 9)), "");
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 10)), "■ first line");
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 11)), "  second line");
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 12)), "");
  EXPECT_EQ(TheScreen().At(1, 10).attr.fg, 14);
  // Column 3 is the first letter of the second line, after its two leading blanks. Trimmed keeps
  // such blanks and cuts only those at the end.
  EXPECT_EQ(TheScreen().At(3, 11).attr.fg, 14);
  EXPECT_EQ(TheScreen().cursorCol, 1);
  EXPECT_EQ(TheScreen().cursorRow, 13);
  EXPECT_EQ(TheScreen().console, Attr{});
  EXPECT_TRUE(TheScreen().cursorVisible);
}

TEST(ErrorExitForm, CodesTwoAndThreeHaveTheDateHeadInYellowAndTheMessageInWhite) {
  ScriptedRun run;
  // Set by hand because no run has filled it in. The order here is day name, year, month, day,
  // while the head shows month, day, year.
  State.TodayText = {"Sun", "1990", "02", "11"};
  MoveCursor(1, 9);
  try {
    // The empty second line takes no row of its own: date head on 10, blank 11, message on 12,
    // blank 13, cursor on 14.
    ErrorExit(3, " gone", "");
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 10)),
            "Current Date is: Sun 02-11-1990 ◄► Cannot read configuration file!");
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 11)), "");
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 12)), "■ gone");
  EXPECT_EQ(Trimmed(RowText(TheScreen(), 13)), "");
  EXPECT_EQ(TheScreen().At(1, 10).attr.fg, 14);
  EXPECT_EQ(TheScreen().At(1, 12).attr.fg, 15);
  EXPECT_EQ(TheScreen().cursorRow, 14);
}

// A failed update alters the wording for choices 0 and 1, the courses that set the stamp. Choice 2
// never sets it, so it has no failed case.
TEST(RunMessage, WordingByCourse) {
  struct Case {
    int menuChoice;
    bool stampFailed;
    const char* text;
  } cases[] = {
      {0, false, "Executing TarnWick Tasks (Datestamp updated) ..."},
      {1, false, "Executing TarnWick Tasks (Datestamp updated) ..."},
      {2, false, "Batch Running TarnWick Tasks (Datestamp not updated) ..."},
      {0, true, "Executing TarnWick Tasks (Datestamp not updated) ..."},
      {1, true, "Executing TarnWick Tasks (Datestamp not updated) ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Built anew for each case, so waitedMs and flushes count this one message and the exact
    // comparison of the wait holds.
    ScriptedRun run;
    State.MenuChoice = c.menuChoice;
    State.StampUpdateFailed = c.stampFailed;
    // The message is expected one row further down, on 18, because RunMessage starts a new line
    // before it writes.
    MoveCursor(1, 17);
    RunMessage();
    EXPECT_EQ(Trimmed(RowText(TheScreen(), 18)), c.text);
    EXPECT_EQ(TheScreen().At(1, 18).attr.fg, 11);
    EXPECT_EQ(run.platform.waitedMs, kRunMessageWaitMs);
    EXPECT_GT(run.platform.flushes, 0);
  }
}

}  // namespace
