// The stopwatch: 256 numbered elapsed-time clocks, right across midnight,
// month ends and leap years.
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

struct Duration {
  uint32_t Hours = 0;
  uint16_t Minutes = 0, Seconds = 0, Hundredths = 0;
};
struct ClockRecord {
  DosDate StartDate;
  DosTime StartTime;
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
uint32_t DateKey(const DosDate& d);
uint32_t TimeKey(const DosTime& t);
bool SameDate(const DosDate& a, const DosDate& b);
void NextDay(DosDate& d);
void PrevDay(DosDate& d);
Duration ElapsedBetween(DosDate startDate, DosTime startTime, DosDate stopDate, DosTime stopTime);
Duration AddDurations(const Duration& a, const Duration& b);
std::string FormatDuration(const Duration& r);
// A span of nanoseconds in whole hundredths (a negative one is 0).
Duration DurationOfNs(int64_t ns);
