// Placeholder until built.
#include "stopwatch/stopwatch.h"

#include "platform/platform.h"
#include "run/run_state.h"

namespace { ClockRecord g_clocks[256]; }
void StopwatchStartUp() {}
void StartClock(uint8_t) {}
std::string StopClock(uint8_t) { return "00:00:00.00"; }
const ClockRecord& ClockAt(uint8_t n) { return g_clocks[n]; }
bool IsLeapYear(uint16_t) { return false; }
uint32_t DateKey(const ClockDate&) { return 0; }
uint32_t TimeKey(const ClockTime&) { return 0; }
bool SameDate(const ClockDate&, const ClockDate&) { return true; }
void NextDay(ClockDate&) {}
void PrevDay(ClockDate&) {}
Duration ElapsedBetween(ClockDate, ClockTime, ClockDate, ClockTime) { return {}; }
Duration AddDurations(const Duration& a, const Duration&) { return a; }
std::string FormatDuration(const Duration&) { return ""; }
