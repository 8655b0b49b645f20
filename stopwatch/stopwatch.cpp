// The stopwatch: 256 numbered clocks. Clock 0 belongs to the module and holds
// the moment of its start-up; clocks 1 to 255 are for the program.
#include "stopwatch/stopwatch.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

ClockRecord g_clocks[256];
// Clocks below this one may have been written since the program began; the
// rest still hold zeros, and a start-up leaves their memory untouched.
int g_written = 0;

// Days of a common year before the first of each month.
constexpr uint16_t kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Every reading is the start-up's local date and time plus what a monotonic
// clock has counted since: a run across a change to or from summer time (or
// a clock set by hand) measures the time that really passed. The date and
// time at the start-up are read as one moment: read apart, a start just
// before midnight could take the old date and the new day's time.
struct Placement {
  DosDate date;
  DosTime time;
  int64_t ns = 0;
};
Placement g_placed;

constexpr int64_t kHundredthsADay = 24LL * 3600 * 100;

void PlaceClock() {
  ThePlatform().Now(&g_placed.date, &g_placed.time);
  g_placed.ns = ThePlatform().MonotonicNs();
}

void ReadNow(DosDate* date, DosTime* time) {
  const DosTime& t = g_placed.time;
  int64_t elapsed = (ThePlatform().MonotonicNs() - g_placed.ns) / 10000000;
  int64_t hs = t.Hundredths + 100LL * (t.Second + 60LL * (t.Minute + 60LL * t.Hour)) + (elapsed > 0 ? elapsed : 0);
  *date = g_placed.date;
  for (; hs >= kHundredthsADay; hs -= kHundredthsADay) NextDay(*date);
  time->Hundredths = static_cast<uint16_t>(hs % 100);
  time->Second = static_cast<uint16_t>(hs / 100 % 60);
  time->Minute = static_cast<uint16_t>(hs / 6000 % 60);
  time->Hour = static_cast<uint16_t>(hs / 360000);
}

// Borrowing from the stop time and date, as a cascade upwards: a field at 0
// becomes its top value and borrows from the next larger unit.
template <typename Next>
void Borrow(uint16_t& field, uint16_t top, Next next) {
  if (field > 0) {
    field--;
  } else {
    field = top;
    next();
  }
}

void BorrowHour(DosTime& t, DosDate& d) { Borrow(t.Hour, 23, [&] { PrevDay(d); }); }
void BorrowMinute(DosTime& t, DosDate& d) { Borrow(t.Minute, 59, [&] { BorrowHour(t, d); }); }
void BorrowSecond(DosTime& t, DosDate& d) { Borrow(t.Second, 59, [&] { BorrowMinute(t, d); }); }

}  // namespace

void StopwatchStartUp() {
  for (int n = 0; n < g_written; ++n) g_clocks[n] = ClockRecord{};
  g_written = 1;
  PlaceClock();
  ReadNow(&g_clocks[0].StartDate, &g_clocks[0].StartTime);
  g_clocks[0].Running = true;
}

void StartClock(uint8_t n) {
  if (n == 0) return;
  if (n >= g_written) g_written = n + 1;
  ClockRecord& c = g_clocks[n];
  ReadNow(&c.StartDate, &c.StartTime);
  c.Total = Duration{};
  c.Running = true;
}

std::string StopClock(uint8_t n) {
  ClockRecord& c = g_clocks[n];
  if (n == 0 || !c.Running) return "Can't stop clock #0!";
  Duration measured = ElapsedSoFar(n);
  c.Total = AddDurations(measured, c.Total);
  c.Running = false;
  return FormatDuration(measured);
}

Duration ElapsedSoFar(uint8_t n) {
  const ClockRecord& c = g_clocks[n];
  DosDate nowDate;
  DosTime nowTime;
  ReadNow(&nowDate, &nowTime);
  return ElapsedBetween(c.StartDate, c.StartTime, nowDate, nowTime);
}

const ClockRecord& ClockAt(uint8_t n) { return g_clocks[n]; }

bool IsLeapYear(uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

uint32_t DateKey(const DosDate& d) {
  uint32_t key = uint32_t{d.Year} * 1000;
  if (d.Month >= 1 && d.Month <= 12) key += kMonthStart[d.Month - 1];
  if (IsLeapYear(d.Year) && d.Month > 2) key += 1;
  return key + d.Day;
}

uint32_t TimeKey(const DosTime& t) {
  return uint32_t{t.Hour} * 1000000 + uint32_t{t.Minute} * 10000 + uint32_t{t.Second} * 100 + t.Hundredths;
}

bool SameDate(const DosDate& a, const DosDate& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

void NextDay(DosDate& d) {
  d.Day++;
  switch (d.Month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      if (d.Day > 31) {
        d.Day -= 31;
        d.Month++;
      }
      break;
    case 4: case 6: case 9: case 11:
      if (d.Day > 30) {
        d.Day -= 30;
        d.Month++;
      }
      break;
    case 2:
      if (d.Day > 29) {
        d.Day -= 29;
        d.Month = 3;
      } else if (d.Day == 29 && !IsLeapYear(d.Year)) {
        d.Day -= 28;
        d.Month = 3;
      }
      break;
    default:
      break;
  }
  while (d.Month > 12) {
    d.Month -= 12;
    d.Year++;
  }
  d.DayOfWeek = static_cast<uint16_t>((d.DayOfWeek + 1) % 7);
}

void PrevDay(DosDate& d) {
  if (d.Day != 1) {
    d.Day--;
  } else if (d.Month == 1) {
    d.Year--;
    d.Month = 12;
    d.Day = 31;
  } else if (d.Month > 1) {
    d.Month--;
    switch (d.Month) {
      case 4: case 6: case 9: case 11:
        d.Day = 30;
        break;
      case 2:
        d.Day = IsLeapYear(d.Year) ? 29 : 28;
        break;
      default:
        d.Day = 31;
        break;
    }
  }
  d.DayOfWeek = d.DayOfWeek == 0 ? 6 : static_cast<uint16_t>(d.DayOfWeek - 1);
}

namespace {

// One field of stop - start: while the stop's field is below the start's,
// one of the next larger unit is borrowed (which may borrow further up).
template <typename Borrow>
uint16_t FieldDifference(uint16_t& stop, uint16_t start, int unit, Borrow borrow) {
  while (stop < start) {
    stop = static_cast<uint16_t>(stop + unit);
    borrow();
  }
  return static_cast<uint16_t>(stop - start);
}

}  // namespace

Duration ElapsedBetween(DosDate startDate, DosTime startTime, DosDate stopDate, DosTime stopTime) {
  Duration r;
  // A stop that reads an earlier moment than the start means the date did
  // not advance at midnight: the stop belongs to the next day.
  if (DateKey(startDate) > DateKey(stopDate) ||
      (SameDate(startDate, stopDate) && TimeKey(startTime) > TimeKey(stopTime))) {
    NextDay(stopDate);
  }
  r.Hundredths = FieldDifference(stopTime.Hundredths, startTime.Hundredths, 100,
                                 [&] { BorrowSecond(stopTime, stopDate); });
  r.Seconds = FieldDifference(stopTime.Second, startTime.Second, 60, [&] { BorrowMinute(stopTime, stopDate); });
  r.Minutes = FieldDifference(stopTime.Minute, startTime.Minute, 60, [&] { BorrowHour(stopTime, stopDate); });
  r.Hours = FieldDifference(stopTime.Hour, startTime.Hour, 24, [&] { PrevDay(stopDate); });
  // Whole days. When the system date was set back while the clock ran, the
  // stop date still lies before the start: no days are added then, so the
  // walk ends and the result is the difference of the times of day alone.
  const uint32_t k = DateKey(stopDate);
  while (DateKey(startDate) < k) {
    r.Hours += 24;
    NextDay(startDate);
  }
  return r;
}

Duration AddDurations(const Duration& a, const Duration& b) {
  Duration r;
  r.Hours = a.Hours + b.Hours;
  uint32_t minutes = uint32_t{a.Minutes} + b.Minutes;
  uint32_t seconds = uint32_t{a.Seconds} + b.Seconds;
  uint32_t hundredths = uint32_t{a.Hundredths} + b.Hundredths;
  while (hundredths >= 100) {
    hundredths -= 100;
    seconds++;
  }
  while (seconds >= 60) {
    seconds -= 60;
    minutes++;
  }
  while (minutes >= 60) {
    minutes -= 60;
    r.Hours++;
  }
  r.Minutes = static_cast<uint16_t>(minutes);
  r.Seconds = static_cast<uint16_t>(seconds);
  r.Hundredths = static_cast<uint16_t>(hundredths);
  return r;
}

namespace {

// At least two digits, a leading zero where there is one digit. Not
// snprintf: the record formats a duration for every task.
void AppendTwoDigits(std::string* text, unsigned n) {
  if (n >= 100) {
    text->append(std::to_string(n));
    return;
  }
  text->push_back(static_cast<char>('0' + n / 10));
  text->push_back(static_cast<char>('0' + n % 10));
}

}  // namespace

Duration DurationOfNs(int64_t ns) {
  int64_t hs = ns > 0 ? ns / 10000000 : 0;
  Duration d;
  d.Hundredths = static_cast<uint16_t>(hs % 100);
  d.Seconds = static_cast<uint16_t>(hs / 100 % 60);
  d.Minutes = static_cast<uint16_t>(hs / 6000 % 60);
  d.Hours = static_cast<uint32_t>(hs / 360000);
  return d;
}

std::string FormatDuration(const Duration& r) {
  std::string text;
  AppendTwoDigits(&text, static_cast<unsigned>(r.Hours));
  text.push_back(':');
  AppendTwoDigits(&text, r.Minutes);
  text.push_back(':');
  AppendTwoDigits(&text, r.Seconds);
  text.push_back('.');
  AppendTwoDigits(&text, r.Hundredths);
  return text;
}
