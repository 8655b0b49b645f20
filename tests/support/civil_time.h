// Seconds since the epoch of a calendar date and time, read in UTC or in the
// test's own time zone.
#pragma once
#include <time.h>

namespace civil {

inline struct tm Fields(int y, int mo, int d, int h, int mi, int s) {
  struct tm tm {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return tm;
}

inline time_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  struct tm tm = Fields(y, mo, d, h, mi, s);
  return timegm(&tm);
}

// Local time, summer time or not as the zone has it on that day.
inline time_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  struct tm tm = Fields(y, mo, d, h, mi, s);
  tm.tm_isdst = -1;
  return mktime(&tm);
}

}  // namespace civil
