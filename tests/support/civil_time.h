// Seconds since the epoch of a calendar date and time, read in UTC or in the
// test's own time zone; and that zone set for one test.
#pragma once
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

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

// TZ as it was when this was made, put back (or taken away again) and read
// anew when it goes, so that a test's zone does not outlive the test.
class KeptZone {
 public:
  KeptZone() {
    if (const char* tz = getenv("TZ")) saved_ = tz;
  }
  ~KeptZone() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  KeptZone(const KeptZone&) = delete;
  KeptZone& operator=(const KeptZone&) = delete;
  // The zone the C library reads from now on.
  void Set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

}  // namespace civil
