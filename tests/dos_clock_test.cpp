// The system's version and the local clock.
#include <stdlib.h>
#include <time.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/dos_clock.h"
#include "tests/support/civil_time.h"

namespace {

// Checks how the system's version is read from a release text and how the local date and time
// follow the system clock and the zone. Clock readings are compared with the C library's own,
// taken around or beside them. Since time moves on during a test, each comparison allows a small
// margin or tries again when a second or midnight has passed. The last test changes the
// environment step by step, to show that a remembered conversion is not used for another zone.
TEST(VersionFrom, TakesTheFirstTwoNumbersOfTheRelease) {
  struct Case {
    const char* release;
    int major, minor;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1},
      {"5.15", 5, 15},
      {"6.18.44-fc-v5701", 6, 18},
      {"4.19.0", 4, 19},
      {"10.0-RELEASE", 10, 0},
      {"6", 6, 0},
      {"6.", 6, 0},
      {"6.x", 6, 0},
      {"", 0, 0},
      {"garbage", 0, 0},
      {"v6.1", 0, 0},
      {"-6.1", 0, 0},
      {"99999999999999.1", 0, 0},
  };
  // A release must start with a digit, and a missing or unreadable second number counts as 0. A
  // first number too large for an int gives 0 for both parts instead of a wrapped value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    DosVersion v = VersionFrom("Linux", c.release);
    EXPECT_EQ(v.system, "Linux");
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
  }
  EXPECT_EQ(VersionFrom("FreeBSD", "14.0-RELEASE").system, "FreeBSD");
}

// The hundredths are dropped, so the result is the whole second in which the reading was made.
time_t FromLocal(const DosDate& date, const DosTime& time) {
  return civil::Local(date.Year, date.Month, date.Day, time.Hour, time.Minute, time.Second);
}

TEST(LocalNow, AgreesWithTheSystemClock) {
  // The readings before and after enclose the one under test, with a second of slack on either
  // side.
  time_t before = time(nullptr);
  DosDate date;
  DosTime now;
  LocalNow(&date, &now);
  time_t after = time(nullptr);
  time_t read = FromLocal(date, now);
  EXPECT_GE(read, before - 1);
  EXPECT_LE(read, after + 1);
  EXPECT_LT(now.Hundredths, 100);
  EXPECT_LE(now.Hour, 23);
  EXPECT_LE(now.Second, 59);
  struct tm local {};
  // Converted from the reading itself, so the weekday is checked against that date even if the day
  // has since changed.
  localtime_r(&read, &local);
  EXPECT_EQ(date.DayOfWeek, local.tm_wday);
  EXPECT_EQ(date.Year, local.tm_year + 1900);
}

TEST(LocalNow, FollowsTheLocalZone) {
  civil::KeptZone zone;
  // Far apart zones: the hour differs by 12 or 13 (over a day change) from
  // UTC, which shows the local zone is used.
  zone.Set("UTC0");
  DosDate utcDate;
  DosTime utc;
  LocalNow(&utcDate, &utc);
  // In a TZ value the sign is reversed: -12 means twelve hours ahead of UTC.
  zone.Set("XXX-12");
  DosDate farDate;
  DosTime far;
  LocalNow(&farDate, &far);
  int utcMinutes = utc.Hour * 60 + utc.Minute;
  int farMinutes = far.Hour * 60 + far.Minute;
  // Brings the difference into 0 to 1439 across a change of day: 15:30 and 03:30 give 210 - 930 =
  // -720, which becomes 720.
  int difference = ((farMinutes - utcMinutes) % 1440 + 1440) % 1440;
  EXPECT_GE(difference, 12 * 60);
  // The minute may turn between the two readings, hence the one extra.
  EXPECT_LE(difference, 12 * 60 + 1);
  // Twelve hours ahead: the same day from noon on, the next day before.
  if (far.Hour >= 12)
    EXPECT_EQ(farDate.Day, utcDate.Day);
  else
    EXPECT_NE(farDate.Day, utcDate.Day);
}

TEST(LocalNow, TodayAndTimeOfDayReadTheSameClock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    DosDate date;
    DosTime before;
    LocalNow(&date, &before);
    DosDate today = LocalToday();
    DosTime time = LocalTimeOfDay();
    // An earlier hour can only mean a new day, in which case the dates need not agree and the
    // attempt is repeated.
    if (time.Hour < before.Hour) continue;  // midnight passed in between
    EXPECT_EQ(today.Year, date.Year);
    EXPECT_EQ(today.Month, date.Month);
    EXPECT_EQ(today.Day, date.Day);
    EXPECT_EQ(today.DayOfWeek, date.DayOfWeek);
    // Counted in seconds since midnight, so a turn of the hour does no harm: 10:59:59 to 11:00:00
    // is 39600 - 39599 = 1.
    int elapsed = (time.Hour * 3600 + time.Minute * 60 + time.Second) -
                  (before.Hour * 3600 + before.Minute * 60 + before.Second);
    EXPECT_GE(elapsed, 0);
    EXPECT_LE(elapsed, 1);
    return;
  }
  FAIL() << "midnight passed three times";
}

// Readings within one second share a conversion: each change of the zone in
// between, however the environment was changed, must still show.
TEST(LocalTm, FollowsEveryChangeOfTheZoneWithinASecond) {
  civil::KeptZone zone;
  // The steps build on one another: each starts from the environment the one before it left, so
  // their order matters.
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"TZ taken away", [] { unsetenv("TZ"); }},
      {"TZ added", [] { setenv("TZ", "AAA-11", 1); }},
      {"TZ changed", [] { setenv("TZ", "BBB+07", 1); }},
      {"another name added, then TZ changed", [] {
         setenv("TARNWICK_CLOCK_TEST", "1", 1);
         setenv("TZ", "CCC-03", 1);
       }},
      {"a name before it taken away", [] {
         // TZ keeps its value in this step, so the zone expected is still that of the step before.
         unsetenv("TARNWICK_CLOCK_TEST");
         setenv("TARNWICK_CLOCK_TEST", "2", 1);
       }},
      {"TZ taken away and another name taken away", [] {
         unsetenv("TZ");
         unsetenv("TARNWICK_CLOCK_TEST");
       }},
      {"a name taken away, then TZ added at the end", [] {
         setenv("TARNWICK_CLOCK_TEST", "3", 1);
         unsetenv("TARNWICK_CLOCK_TEST");
         setenv("TZ", "DDD-05:30", 1);
       }},
  };
  for (const Step& step : steps) {
    // A try counts only if it ends in the second it began in. A retry makes the change again, so
    // each change must give the same zone when repeated.
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, 5) << "the second kept turning";
      time_t first = time(nullptr);
      struct tm before {};
      LocalTm(first, &before);  // remembered for this second
      step.change();
      // localtime_r need not look at TZ by itself; without this call the expected value could come
      // from the old zone.
      tzset();
      struct tm got {}, want {};
      ASSERT_TRUE(LocalTm(first, &got));
      localtime_r(&first, &want);
      if (time(nullptr) != first) continue;
      // Minutes are compared as well as hours because the last zone is offset by five and a half
      // hours.
      EXPECT_EQ(got.tm_hour * 60 + got.tm_min, want.tm_hour * 60 + want.tm_min) << step.what;
      EXPECT_EQ(got.tm_gmtoff, want.tm_gmtoff) << step.what;
      break;
    }
  }
  unsetenv("TARNWICK_CLOCK_TEST");
}

}  // namespace
