// The stopwatch: 256 numbered elapsed-time clocks, right across midnight,
// month ends and leap years.
#pragma once
#include <cstdint>
#include <string>

struct ClockDate {
  uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;
};
struct ClockTime {
  uint16_t Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};
struct Duration {
  uint32_t Hours = 0;
  uint16_t Minutes = 0, Seconds = 0, Hundredths = 0;
};
struct ClockRecord {
  ClockDate StartDate;
  ClockTime StartTime;
  Duration Total;
  bool Running = false;
};

// Zeroes the clock table and stamps clock 0 (the module's start-up).
void StopwatchStartUp();
void StartClock(uint8_t n);
std::string StopClock(uint8_t n);
// What a running clock has measured so far; it goes on running.
Duration ElapsedSoFar(uint8_t n);
const ClockRecord& ClockAt(uint8_t n);

bool IsLeapYear(uint16_t year);
uint32_t DateKey(const ClockDate& d);
uint32_t TimeKey(const ClockTime& t);
bool SameDate(const ClockDate& a, const ClockDate& b);
void NextDay(ClockDate& d);
void PrevDay(ClockDate& d);
Duration ElapsedBetween(ClockDate startDate, ClockTime startTime, ClockDate stopDate, ClockTime stopTime);
Duration AddDurations(const Duration& a, const Duration& b);
std::string FormatDuration(const Duration& r);
// A span of nanoseconds in whole hundredths (a negative one is 0).
Duration DurationOfNs(int64_t ns);
