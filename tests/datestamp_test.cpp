// The datestamp: the test of the day, the date line, the update of the
// file's own time stamp, and the screens of the already-run, due and re-run
// courses of a whole run.
#include <string>

#include <gtest/gtest.h>

#include "platform/display/console.h"
#include "platform/host/dos_filetime.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/date_lines.h"
#include "run/datestamp.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/support/config_files.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_platform.h"

namespace {

// The stamps carry 0 as day of the week while today carries 3 or 1. The same-day row still expects
// false, so the weekday must stay out of the comparison.
struct DueCase {
  DosDate today, stamp;
  bool due;
};

class TasksDueTable : public testing::TestWithParam<DueCase> {};

// TasksDue takes no arguments: it compares the two dates held in State, and is true only when
// today is strictly later than the stamp.
TEST_P(TasksDueTable, ComparesYearThenMonthThenDay) {
  ScriptedRun run;
  State.Today = GetParam().today;
  State.StampDate = GetParam().stamp;
  EXPECT_EQ(TasksDue(), GetParam().due);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedCases, TasksDueTable,
    testing::Values(DueCase{{1990, 6, 20, 3}, {1990, 6, 19, 0}, true},
                    DueCase{{1990, 6, 20, 3}, {1990, 5, 25, 0}, true},   // earlier month, later day
                    DueCase{{1990, 1, 1, 1}, {1989, 12, 31, 0}, true},
                    DueCase{{1990, 6, 20, 3}, {1990, 6, 20, 0}, false},  // same day
                    DueCase{{1990, 6, 20, 3}, {1991, 1, 15, 0}, false},  // later year, earlier month
                    DueCase{{1990, 6, 20, 3}, {1990, 6, 21, 0}, false},  // stamp ahead of the clock
                    DueCase{{1990, 6, 20, 3}, {1980, 0, 0, 0}, true}),  // a failed read
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter name, and each name
      // must be unique, so both dates go in, joined by underscores.
      auto date = [](const DosDate& d) {
        return std::to_string(d.Year) + "_" + std::to_string(d.Month) + "_" + std::to_string(d.Day);
      };
      return "today_" + date(info.param.today) + "_stamp_" + date(info.param.stamp);
    });

// Sets the day twice, as numbers for the comparison and as texts for display. The two must name
// the same day.
void SetToday() {
  State.Today = DosDate{1990, 2, 11, 0};
  State.TodayText = TodayTexts{"Sun", "1990", "02", "11"};
}

TEST(DateLines, IsTheOne79CharacterLine) {
  ScriptedRun run;
  TempDir tmp;
  SetToday();
  WriteFile("TARNWICK.CFG", "task\n");
  // 23:59:58 is the last time of the day that a FAT stamp can hold, as it counts in steps of two
  // seconds. Tasks are due all the same, because only the date is compared.
  SetStamp("TARNWICK.CFG", DosDate{1990, 2, 10, 6}, DosTime{23, 59, 58, 0});
  State.ConfigPath = "TARNWICK.CFG";
  OpenConfigFile();
  ReadDatestamp();
  EXPECT_EQ(State.StampYearText, "1990");
  EXPECT_EQ(State.StampMonthText, "02");
  EXPECT_EQ(State.StampDayText, "10");
  EXPECT_TRUE(TasksDue());
  MoveCursor(1, 10);
  SetTextColour(14);
  DateLines();
  const Screen& s = TheScreen();
  std::string expected =
      "Current Date is: Sun 02-11-1990 \u25C4\u25BA Datestamp on Configuration File: 02-10-1990.";
  EXPECT_EQ(Trimmed(RowText(s, 10)), expected);
  // The text fills columns 1 to 79: 34 up to the two arrows, 34 up to the stamp's date, then 10
  // for the date and 1 for the full stop. Column 80 stays blank.
  EXPECT_EQ(s.At(79, 10).ch, '.');
  EXPECT_EQ(s.At(80, 10).ch, ' ');
  EXPECT_EQ(s.At(1, 10).attr.fg, 14);
  EXPECT_EQ(s.At(79, 10).attr.fg, 14);
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(s.cursorRow, 11);
  CloseConfigFile();
}

TEST(ReadDatestamp, StampThatCannotBeReadCountsAsZero) {
  ScriptedRun run;
  TempDir tmp;
  SetToday();
  WriteFile("TARNWICK.CFG", "task\n");
  // 1975 is before the first year a stamp can hold.
  struct timespec times[2] = {};
  // The first entry is the access time, left as it is; the second is the modification time, which
  // serves as the stamp.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = 160000000;
  ASSERT_EQ(utimensat(AT_FDCWD, "TARNWICK.CFG", times, 0), 0);
  State.ConfigPath = "TARNWICK.CFG";
  OpenConfigFile();
  ReadDatestamp();
  // An all-zero FAT date reads as year 1980, month 0, day 0. That sorts before every real date, so
  // an unreadable stamp makes the tasks due.
  EXPECT_EQ(State.StampYearText + "-" + State.StampMonthText + "-" + State.StampDayText, "1980-00-00");
  EXPECT_TRUE(TasksDue());
  CloseConfigFile();
}

// Opens a private file with a stamp of yesterday, as the run does. The
// paths shown are made from the scripted current directory.
void OpenDueFile(ScriptedRun& run, const std::string& content) {
  run.platform.cwd = "/home/me";
  SetToday();
  WriteFile("Jobs.cfg", content);
  SetStamp("Jobs.cfg", DosDate{1990, 2, 10, 6}, DosTime{7, 30, 0, 0});
  State.UserConfigGiven = true;
  State.ConfigPath = "Jobs.cfg";
  OpenConfigFile();
  ReadDatestamp();
  // From row 16 the update message lands on row 17, which the screen checks of the successful
  // update rely on.
  MoveCursor(1, 16);
  SetTextColour(14);
}

TEST(UpdateDatestamp, SetsTodayAndTheTimeOfTheUpdateLeavingTheContents) {
  ScriptedRun run;
  TempDir tmp;
  const std::string content = "# Daily\r\n*ASK*\r\n\r\n\r\nbackup c: a:\r\n";
  OpenDueFile(run, content);
  run.platform.time = DosTime{9, 5, 1, 50};
  struct stat before {};
  ASSERT_EQ(stat("Jobs.cfg", &before), 0);
  // Taken just before the call, so that waits made earlier do not count.
  int64_t waited = run.platform.waitedMs;
  UpdateDatestamp(28);
  // The wait moves the scripted clock on, and the stamp is taken after it: without the wait,
  // second 1 would have been stored as 0.
  EXPECT_EQ(run.platform.waitedMs - waited, kStampUpdateWaitMs);
  // 9:05:01.50 + 1.8 s is 9:05:03.30: the stamp keeps the even second below.
  EXPECT_EQ(StampOf("Jobs.cfg"), PackFat(DosDate{1990, 2, 11, 0}, DosTime{9, 5, 2, 0}));
  DosDate d;
  DosTime t;
  UnpackFat(StampOf("Jobs.cfg"), &d, &t);
  EXPECT_EQ(t.Second, 2);
  EXPECT_EQ(ReadWhole("Jobs.cfg"), content);
  struct stat after {};
  ASSERT_EQ(stat("Jobs.cfg", &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  // The same inode shows that the file was stamped in place and not replaced by a copy.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(State.StampUpdateFailed);

  const Screen& s = TheScreen();
  EXPECT_EQ(Trimmed(RowText(s, 17)), "Updating Configuration File (/home/me/Jobs.cfg) datestamp . . . Done!");
  EXPECT_EQ(s.At(1, 17).attr.fg, 14);
  EXPECT_FALSE(s.At(1, 17).attr.blink);
  // " Done!" blinking light red.
  for (int col = 64; col <= 69; col++) {
    EXPECT_EQ(s.At(col, 17).attr.fg, 12) << col;
    EXPECT_TRUE(s.At(col, 17).attr.blink) << col;
  }
  EXPECT_EQ(s.At(69, 17).ch, '!');
  EXPECT_EQ(s.cursorRow, 18);
  CloseConfigFile();
}

// The run keeps the day it started with: an update after midnight stamps
// that day with the later time.
TEST(UpdateDatestamp, AfterMidnightStampsTheStartDateWithTheLaterTime) {
  ScriptedRun run;
  TempDir tmp;
  OpenDueFile(run, "task\n");
  run.platform.time = DosTime{23, 59, 59, 0};
  UpdateDatestamp(29);
  EXPECT_EQ(run.platform.date.Day, 12);
  // 23:59:59 plus 1.8 s is 0:00:00.80 on the 12th, stored as 0:00:00. The date comes from
  // State.Today, still the 11th, so by the rule of TasksDue a run on the 12th finds its tasks due.
  EXPECT_EQ(StampOf("Jobs.cfg"), PackFat(DosDate{1990, 2, 11, 0}, DosTime{0, 0, 0, 0}));
  CloseConfigFile();
}

TEST(UpdateDatestamp, StampThatCannotBeSetIsReportedAsFailed) {
  ScriptedRun run;
  TempDir tmp;
  OpenDueFile(run, "task\n");
  uint32_t before = StampOf("Jobs.cfg");
  run.platform.stampFailure = "Read-only file system";
  UpdateDatestamp(29);
  EXPECT_TRUE(State.StampUpdateFailed);
  EXPECT_EQ(StampOf("Jobs.cfg"), before);
  const Screen& s = TheScreen();
  int row = RowWith(s, " Failed!");
  // RowWith gives 0 when no row holds the text. Rows count from 1, so the test must stop here
  // before it uses the row.
  ASSERT_NE(row, 0) << GoldenText(s);
  EXPECT_EQ(RowWith(s, "Done!"), 0);
  std::string text = Trimmed(RowText(s, row));
  // Columns count from 1 and the text is plain ASCII starting at column 1, so its length is also
  // the column of its last character.
  int bang = static_cast<int>(text.size());
  EXPECT_EQ(s.At(bang, row).attr.fg, 13);
  EXPECT_TRUE(s.At(bang, row).attr.blink);
  EXPECT_EQ(Trimmed(RowText(s, row + 1)), "  Read-only file system");
  EXPECT_EQ(s.At(3, row + 1).attr.fg, 15);
  EXPECT_FALSE(s.At(3, row + 1).attr.blink);
  // Yellow again for whatever follows.
  EXPECT_EQ(s.console.fg, 14);
  EXPECT_FALSE(s.console.blink);
  EXPECT_EQ(s.cursorRow, row + 2);
  CloseConfigFile();
}

// Whole runs. The displayed paths come from the scripted current directory,
// so the screens are the same on every machine.
class DatestampRun : public testing::Test {
 protected:
  void SetUp() override {
    // Replaces the platform of the ScriptedRun with the capturing one, so the settings and results
    // of these tests are on platform, not on run.platform.
    SetPlatform(&platform);
    platform.cwd = "/home/me";
    WriteFile("TARNWICK.CFG", "# Backups and mail for the office PC\n\n\n\necho one\n");
  }
  // Members are destroyed in reverse order, platform before run, so the global pointer has to go
  // back to run.platform while both still exist.
  void TearDown() override { SetPlatform(&run.platform); }
  void Stamp(const DosDate& d) { SetStamp("TARNWICK.CFG", d, DosTime{7, 30, 0, 0}); }

  ScriptedRun run;
  CapturingPlatform platform;
  TempDir tmp;
};

TEST_F(DatestampRun, DueRunStampsTheDayBeforeTheFirstTask) {
  Stamp(DosDate{1990, 2, 10, 6});
  uint32_t atFirstTask = 0;
  // Reads the stamp while the task is being run, which shows that the update comes before the
  // first task and not merely before the end. The full path does not depend on the current
  // directory at that moment.
  platform.onRun = [&](const ShellCall&) { atFirstTask = StampOf(tmp.path + "/TARNWICK.CFG"); };
  EXPECT_EQ(RunTarnWick({}), 0);
  ASSERT_EQ(platform.shellCalls.size(), 1u);
  DosDate d;
  UnpackFat(atFirstTask, &d, nullptr);
  // Folds the date into one number, 1990 * 10000 + 2 * 100 + 11. Had the callback not run, the
  // zero would give 19800000 and fail.
  EXPECT_EQ(d.Year * 10000 + d.Month * 100 + d.Day, 19900211);
  ASSERT_TRUE(platform.first);
  ExpectGolden(*platform.first, "datestamp_due");

  // A second start the same day: already run.
  platform.shellCalls.clear();
  platform.first.reset();
  uint32_t stamp = StampOf("TARNWICK.CFG");
  EXPECT_EQ(RunTarnWick({}), 0);
  EXPECT_TRUE(platform.shellCalls.empty());
  EXPECT_EQ(StampOf("TARNWICK.CFG"), stamp);
  // The course that stops early must close the configuration file too.
  EXPECT_EQ(State.ConfigFile, -1);
  ExpectGolden(TheScreen(), "datestamp_already_run");
}

TEST_F(DatestampRun, ReRunOnAMarkedDayRunsTheTasksAndKeepsTheStamp) {
  Stamp(DosDate{1990, 2, 11, 0});
  uint32_t stamp = StampOf("TARNWICK.CFG");
  EXPECT_EQ(RunTarnWick({"/R"}), 0);
  EXPECT_EQ(platform.shellCalls.size(), 1u);
  // The whole stamp is compared, time included, so a new stamp with the same date but another time
  // would show.
  EXPECT_EQ(StampOf("TARNWICK.CFG"), stamp);
  ASSERT_TRUE(platform.first);
  ExpectGolden(*platform.first, "datestamp_rerun");
}

TEST_F(DatestampRun, StampThatCannotBeSetShowsFailedAndTheRunSaysSo) {
  Stamp(DosDate{1990, 2, 10, 6});
  uint32_t stamp = StampOf("TARNWICK.CFG");
  platform.stampFailure = "Read-only file system";
  EXPECT_EQ(RunTarnWick({}), 0);
  EXPECT_EQ(platform.shellCalls.size(), 1u);
  // The old date stays on the file although the task ran, so by the rule of TasksDue another start
  // that day would find the tasks due again.
  EXPECT_EQ(StampOf("TARNWICK.CFG"), stamp);
  ASSERT_TRUE(platform.first);
  ExpectGolden(*platform.first, "datestamp_failed");
}

TEST_F(DatestampRun, StampAheadOfTheClockCountsAsAlreadyRun) {
  // The month is earlier than today's February, but the year is later and decides first.
  Stamp(DosDate{1991, 1, 15, 2});
  EXPECT_EQ(RunTarnWick({}), 0);
  EXPECT_TRUE(platform.shellCalls.empty());
  EXPECT_NE(RowWith(TheScreen(), "TarnWick has already been run today!"), 0);
  EXPECT_NE(RowWith(TheScreen(), "Datestamp on Configuration File: 01-15-1991."), 0);
}

}  // namespace
