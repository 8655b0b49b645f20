// The stopwatch: elapsed times as the summary shows them (hundredths cut,
// two digits a field, hours past a hundred), dates walked over month and
// year ends, and the table of clocks: started, stopped, restarted, measured
// across midnight on the scripted clock, each clock on its own.
#include "stopwatch/stopwatch.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_platform.h"
#include "tests/support/case_names.h"

namespace {

// One row of the table. Dates are year, month, day, day of week; times are hour, minute, second,
// hundredth.
struct ElapsedCase {
  const char* what;
  DosDate startDate;
  DosTime startTime;
  DosDate stopDate;
  DosTime stopTime;
  const char* expected;
};

// Day of week is carried along but never decides anything; 0 throughout.
const ElapsedCase kElapsedCases[] = {
    {"same moment", {1990, 6, 20, 0}, {10, 0, 0, 0}, {1990, 6, 20, 0}, {10, 0, 0, 0}, "00:00:00.00"},
    {"a few hundredths", {1990, 6, 20, 0}, {10, 0, 0, 5}, {1990, 6, 20, 0}, {10, 0, 0, 12}, "00:00:00.07"},
    {"borrow through seconds, minutes and hours",
     {1990, 6, 20, 0}, {9, 59, 59, 99}, {1990, 6, 20, 0}, {10, 0, 0, 0}, "00:00:00.01"},
    {"end of a year, borrowing back over midnight",
     {1990, 12, 31, 0}, {23, 59, 59, 99}, {1991, 1, 1, 0}, {0, 0, 0, 5}, "00:00:00.06"},
    {"a whole year end, day count", {1990, 12, 31, 0}, {12, 0, 0, 0}, {1991, 1, 2, 0}, {12, 0, 0, 0}, "48:00:00.00"},
    {"over 28 February in a leap year", {1992, 2, 28, 0}, {22, 0, 0, 0}, {1992, 3, 1, 0}, {1, 30, 0, 0}, "27:30:00.00"},
    {"over 28 February in a common year", {1991, 2, 28, 0}, {22, 0, 0, 0}, {1991, 3, 1, 0}, {1, 30, 0, 0}, "03:30:00.00"},
    {"2000 is a leap year", {2000, 2, 28, 0}, {22, 0, 0, 0}, {2000, 3, 1, 0}, {1, 30, 0, 0}, "27:30:00.00"},
    {"2100 is not", {2100, 2, 28, 0}, {22, 0, 0, 0}, {2100, 3, 1, 0}, {1, 30, 0, 0}, "03:30:00.00"},
    {"end of a 30-day month", {1990, 4, 30, 0}, {23, 0, 0, 0}, {1990, 5, 1, 0}, {1, 0, 0, 0}, "02:00:00.00"},
    {"end of a 31-day month", {1990, 5, 31, 0}, {23, 0, 0, 0}, {1990, 6, 1, 0}, {1, 0, 0, 0}, "02:00:00.00"},
    {"the date failed to advance at midnight",
     {1990, 6, 20, 0}, {23, 0, 0, 0}, {1990, 6, 20, 0}, {1, 0, 0, 0}, "02:00:00.00"},
    {"the date failed to advance at the end of a year",
     {1990, 12, 31, 0}, {23, 30, 0, 0}, {1990, 12, 31, 0}, {0, 15, 0, 0}, "00:45:00.00"},
    {"100 hours", {1990, 6, 20, 0}, {8, 0, 0, 0}, {1990, 6, 24, 0}, {12, 0, 0, 0}, "100:00:00.00"},
    {"a thousand hours and more", {1990, 1, 1, 0}, {0, 0, 0, 0}, {1990, 3, 14, 0}, {0, 0, 0, 0}, "1728:00:00.00"},
    {"many days, all fields", {1990, 6, 20, 0}, {1, 2, 3, 4}, {1990, 6, 22, 0}, {3, 5, 7, 9}, "50:03:04.05"},
    // The system date was set back while the clock ran: the whole-day walk
    // would never meet the stop date; only the times of day count.
    {"stop date set back, later time of day",
     {1990, 6, 20, 0}, {10, 0, 0, 0}, {1990, 6, 15, 0}, {12, 30, 0, 0}, "02:30:00.00"},
    {"stop date set back, earlier time of day",
     {1990, 6, 20, 0}, {10, 0, 0, 0}, {1990, 6, 15, 0}, {9, 0, 0, 0}, "23:00:00.00"},
    {"stop date set back by a year", {1991, 1, 1, 0}, {0, 0, 0, 0}, {1990, 1, 1, 0}, {0, 0, 0, 50}, "00:00:00.50"},
};

class ElapsedTable : public ::testing::TestWithParam<ElapsedCase> {};

// Whole days count 24 hours each and the times of day are then taken off each other. For the 100
// hours case, four days give 96 and 08:00 to 12:00 gives 4. A stop time earlier than the start on
// the same date is read as one midnight passed, so 23:00 to 01:00 is two hours.
TEST_P(ElapsedTable, GivesTheElapsedTime) {
  const ElapsedCase& c = GetParam();
  // Compares the formatted text, so a failure can come from the subtraction or from the
  // formatting; the FormatDuration test below tells which.
  EXPECT_EQ(FormatDuration(ElapsedBetween(c.startDate, c.startTime, c.stopDate, c.stopTime)), c.expected)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(Stopwatch, ElapsedTable, ::testing::ValuesIn(kElapsedCases), testnames::ByWhat());

// The key must be a true count of days, not just something that sorts: neighbouring days differ by
// exactly 1 even over the end of February, in leap and common years alike.
TEST(Stopwatch, DateKeyOrdersDatesAcrossMonthsAndYears) {
  EXPECT_LT(DateKey({1992, 2, 29, 0}), DateKey({1992, 3, 1, 0}));
  EXPECT_EQ(DateKey({1992, 3, 1, 0}) - DateKey({1992, 2, 29, 0}), 1u);
  EXPECT_EQ(DateKey({1991, 3, 1, 0}) - DateKey({1991, 2, 28, 0}), 1u);
  EXPECT_LT(DateKey({1990, 12, 31, 0}), DateKey({1991, 1, 1, 0}));
}

// Both functions change the date in place and carry the day of week along, which runs from 0 to 6
// and wraps: 5 becomes 6, then 0, and one step back gives 6 again.
TEST(Stopwatch, NextAndPrevDayWalkOverMonthAndYearEnds) {
  DosDate d{1992, 2, 28, 5};
  NextDay(d);
  EXPECT_EQ(d.Month, 2);
  EXPECT_EQ(d.Day, 29);
  EXPECT_EQ(d.DayOfWeek, 6);
  NextDay(d);
  EXPECT_EQ(d.Month, 3);
  EXPECT_EQ(d.Day, 1);
  EXPECT_EQ(d.DayOfWeek, 0);
  PrevDay(d);
  EXPECT_EQ(d.Month, 2);
  EXPECT_EQ(d.Day, 29);
  EXPECT_EQ(d.DayOfWeek, 6);

  // The same step back from 1 March lands on the 28th here, because 1991 has no leap day.
  DosDate common{1991, 3, 1, 0};
  PrevDay(common);
  EXPECT_EQ(common.Day, 28);

  DosDate yearEnd{1990, 12, 31, 1};
  NextDay(yearEnd);
  EXPECT_EQ(yearEnd.Year, 1991);
  EXPECT_EQ(yearEnd.Month, 1);
  EXPECT_EQ(yearEnd.Day, 1);
  PrevDay(yearEnd);
  EXPECT_EQ(yearEnd.Year, 1990);
  EXPECT_EQ(yearEnd.Month, 12);
  EXPECT_EQ(yearEnd.Day, 31);
}

// A task's time in the record: nanoseconds cut to whole hundredths.
TEST(Stopwatch, DurationOfNsCutsToHundredths) {
  // A hundredth is 10,000,000 ns and the remainder is dropped, never rounded: 1,229,999,999 ns is
  // 122 whole hundredths, shown as 1.22 seconds. A negative span gives zero instead of negative
  // fields.
  struct Case {
    int64_t ns;
    const char* shown;
  } cases[] = {
      {0, "00:00:00.00"},
      {9999999, "00:00:00.00"},
      {10000000, "00:00:00.01"},
      {1229999999, "00:00:01.22"},
      {59990000000, "00:00:59.99"},
      {60000000000, "00:01:00.00"},
      {3723450000000, "01:02:03.45"},
      {360000000000000, "100:00:00.00"},
      {-5, "00:00:00.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDuration(DurationOfNs(c.ns)), c.shown) << c.ns;
}

// Two digits are a minimum, not a limit: hours of 100 or 12345 are printed in full.
TEST(Stopwatch, FormatDurationPadsEachFieldToTwoDigitsWithZeros) {
  EXPECT_EQ(FormatDuration({2, 5, 7, 4}), "02:05:07.04");
  EXPECT_EQ(FormatDuration({0, 0, 0, 0}), "00:00:00.00");
  EXPECT_EQ(FormatDuration({23, 59, 59, 99}), "23:59:59.99");
  EXPECT_EQ(FormatDuration({100, 0, 0, 0}), "100:00:00.00");
  EXPECT_EQ(FormatDuration({12345, 1, 2, 3}), "12345:01:02.03");
}

// Carries run from the hundredths upwards. In the second case 50 + 75 leaves 25 and carries 1, 30
// + 45 + 1 leaves 16 and carries 1, the minutes do the same, and the hours come to 4. Hours do not
// turn into days, so 25 stays 25.
TEST(Stopwatch, AddDurationsCarriesUpToHoursAndNeverReducesHours) {
  EXPECT_EQ(FormatDuration(AddDurations({0, 59, 59, 99}, {0, 0, 0, 1})), "01:00:00.00");
  EXPECT_EQ(FormatDuration(AddDurations({1, 30, 30, 50}, {2, 45, 45, 75})), "04:16:16.25");
  EXPECT_EQ(FormatDuration(AddDurations({23, 59, 0, 0}, {1, 1, 0, 0})), "25:00:00.00");
  EXPECT_EQ(FormatDuration(AddDurations({0, 0, 0, 0}, {0, 0, 0, 0})), "00:00:00.00");
}

// Gives each test a freshly started clock table on a scripted clock that stands one minute before
// midnight, so even short measurements can cross into the next day.
class ClockTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Date and time are set before StopwatchStartUp, which reads both to stamp clock zero.
    run.platform.date = {1990, 6, 20, 3};
    run.platform.time = {23, 59, 0, 0};
    StopwatchStartUp();
  }
  ScriptedRun run;
};

// Clock 9 is started first so that the second start-up has something to clear. Only clock zero may
// be running afterwards, with the scripted date and time as its start.
TEST_F(ClockTable, StartUpZeroesTheTableAndStampsClockZero) {
  StartClock(9);
  StopwatchStartUp();
  const ClockRecord& zero = ClockAt(0);
  EXPECT_TRUE(zero.Running);
  EXPECT_EQ(zero.StartDate.Year, 1990);
  EXPECT_EQ(zero.StartDate.Day, 20);
  EXPECT_EQ(zero.StartTime.Hour, 23);
  EXPECT_EQ(zero.StartTime.Minute, 59);
  // The counter is an int because a uint8_t can never reach 256 and the loop would not end.
  for (int n = 1; n < 256; ++n) {
    const ClockRecord& c = ClockAt(static_cast<uint8_t>(n));
    ASSERT_FALSE(c.Running) << n;
    ASSERT_EQ(c.StartDate.Year, 0) << n;
  }
  // A refused stop is told by the returned text, which takes the place of the elapsed time.
  EXPECT_EQ(StopClock(9), "Can't stop clock #0!");
}

// The highest clock is used first and a lower one after it, so clearing only up to the most
// recently used number would leave 255 running. The repeated start-up checks that clearing an
// already clear table does no harm.
TEST_F(ClockTable, StartUpZeroesEveryClockEverUsedUpToTheLast) {
  StartClock(255);
  StartClock(3);
  StopClock(3);
  StopwatchStartUp();
  StopwatchStartUp();  // a second start-up with nothing used between
  for (int n : {3, 255}) {
    const ClockRecord& c = ClockAt(static_cast<uint8_t>(n));
    EXPECT_FALSE(c.Running) << n;
    EXPECT_EQ(c.StartDate.Year, 0) << n;
    EXPECT_EQ(c.Total.Hours + c.Total.Minutes + c.Total.Seconds + c.Total.Hundredths, 0) << n;
  }
  EXPECT_TRUE(ClockAt(0).Running);
}

// The scripted clock moves only when a test advances it, so start and stop fall on the same
// instant.
TEST_F(ClockTable, StopRightAfterStartGivesZero) {
  StartClock(1);
  EXPECT_EQ(StopClock(1), "00:00:00.00");
}

TEST_F(ClockTable, MeasuresAcrossMidnightWithTheScriptedClock) {
  StartClock(1);
  run.platform.Advance(2 * 60 * 1000 + 340);  // to 00:01:00.34 of the next day
  EXPECT_EQ(StopClock(1), "00:02:00.34");
  EXPECT_FALSE(ClockAt(1).Running);
  // The elapsed time is kept in the record as well as returned, and can still be read after the
  // stop.
  EXPECT_EQ(FormatDuration(ClockAt(1).Total), "00:02:00.34");
}

// A stop succeeds only for a clock that is running and is not clock zero. A refused one changes
// neither the running flag nor the last total.
TEST_F(ClockTable, StoppingTwiceAClockZeroOrANeverStartedClockFails) {
  StartClock(1);
  run.platform.Advance(1000);
  EXPECT_EQ(StopClock(1), "00:00:01.00");
  // A copy of the record, so that the comparison after the second stop is with the old total and
  // not with the live entry.
  ClockRecord before = ClockAt(1);
  EXPECT_EQ(StopClock(1), "Can't stop clock #0!");
  EXPECT_EQ(FormatDuration(ClockAt(1).Total), FormatDuration(before.Total));
  EXPECT_EQ(StopClock(0), "Can't stop clock #0!");
  EXPECT_TRUE(ClockAt(0).Running);
  EXPECT_EQ(StopClock(7), "Can't stop clock #0!");
  EXPECT_FALSE(ClockAt(7).Running);
}

// Five seconds are let pass first: had the start taken effect, the start time would read 23:59:05
// instead of 23:59:00.
TEST_F(ClockTable, StartingClockZeroChangesNothing) {
  run.platform.Advance(5000);
  StartClock(0);
  EXPECT_EQ(ClockAt(0).StartTime.Second, 0);
  EXPECT_EQ(ClockAt(0).StartTime.Minute, 59);
}

// The ten seconds before the second start are dropped, neither added to the result nor kept as a
// total.
TEST_F(ClockTable, RestartingARunningClockMeasuresFromTheNewStart) {
  StartClock(3);
  run.platform.Advance(10 * 1000);
  StartClock(3);
  run.platform.Advance(1500);
  EXPECT_EQ(StopClock(3), "00:00:01.50");
}

// Clock 1 starts at 0 s, clock 2 at 1 s and clock 255 at 3 s. At 3.5 s clock 2 has run 2.5 s;
// three hours later clock 1 shows 3.5 s and clock 255 half a second beyond the three hours.
TEST_F(ClockTable, ClocksAreIndependent) {
  StartClock(1);
  run.platform.Advance(1000);
  StartClock(2);
  run.platform.Advance(2000);
  StartClock(255);
  run.platform.Advance(500);
  EXPECT_EQ(StopClock(2), "00:00:02.50");
  EXPECT_TRUE(ClockAt(1).Running);
  EXPECT_TRUE(ClockAt(255).Running);
  run.platform.Advance(3 * 3600 * 1000);
  EXPECT_EQ(StopClock(1), "03:00:03.50");
  EXPECT_EQ(StopClock(255), "03:00:00.50");
  EXPECT_EQ(StopClock(2), "Can't stop clock #0!");
  EXPECT_EQ(FormatDuration(ClockAt(2).Total), "00:00:02.50");
}

TEST_F(ClockTable, AClockRunningOverAHundredHoursShowsEveryHourDigit) {
  StartClock(1);
  run.platform.Advance(int64_t{100} * 3600 * 1000 + 60 * 1000);
  EXPECT_EQ(StopClock(1), "100:01:00.00");
}

// Scripted platform that counts reads, to check the date is read before the
// time, each once, at a stop.
class CountingPlatform : public ScriptedPlatform {
 public:
  // One letter for each read, so a single comparison checks both the order and the number of
  // reads.
  std::string order;
  DosDate Today() override {
    order += 'D';
    return ScriptedPlatform::Today();
  }
  DosTime TimeOfDay() override {
    order += 'T';
    return ScriptedPlatform::TimeOfDay();
  }
};

// The two letters come from the start-up alone. Starting and stopping a clock must not read the
// local date or time, since a measurement resting on them would go wrong when the local time is
// changed.
TEST(Stopwatch, OnlyTheStartUpReadsTheDateThenTheTime) {
  ScriptedRun run;
  CountingPlatform counting;
  SetPlatform(&counting);
  StopwatchStartUp();
  StartClock(4);
  StopClock(4);
  EXPECT_EQ(counting.order, "DT");
  SetPlatform(&run.platform);
}

// The local time jumps while the clocks run (summer time ends or begins, or
// the clock is set by hand): the clocks show the seconds that passed.
TEST_F(ClockTable, MeasuresTheTimeThatPassedWhenTheLocalTimeJumps) {
  struct Case {
    const char* what;
    int hours;  // the wall clock's jump
  };
  for (const Case& c : {Case{"autumn change, 03:00 back to 02:00", -1}, Case{"spring change", 1},
                        Case{"set back by hand a day", -24}, Case{"set on by hand", 5}}) {
    run.platform.time = {2, 59, 57, 50};
    // Run again for each case, as the wall time has just been set by hand and clock 1 still holds
    // the previous case's result.
    StopwatchStartUp();
    StartClock(1);
    // Time passes first, taking the wall clock from 02:59:57.50 to 03:00:02.63; the jump below
    // then changes only the wall clock's hour.
    run.platform.Advance(5130);
    int hour = run.platform.time.Hour + c.hours;
    // The remainder of a negative number is negative in C++, so 24 is added and the remainder
    // taken again before the value goes into an unsigned field.
    run.platform.time.Hour = static_cast<uint16_t>(((hour % 24) + 24) % 24);
    // Reads the running clock without stopping it; the stop on the next line has to succeed and
    // give the same time.
    EXPECT_EQ(FormatDuration(ElapsedSoFar(1)), "00:00:05.13") << c.what;
    EXPECT_EQ(StopClock(1), "00:00:05.13") << c.what;
  }
}

}  // namespace
