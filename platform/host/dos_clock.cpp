// The system's version and the local clock.
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "platform/host/dos_clock.h"

namespace {

// Reads a run of decimal digits at *pos; false when there is none or it is
// too long to be a version number.
bool ReadNumber(const std::string& text, size_t* pos, int* value) {
  size_t start = *pos;
  int n = 0;
  while (*pos < text.size() && std::isdigit(static_cast<unsigned char>(text[*pos]))) {
    if (*pos - start >= 9) return false;
    n = n * 10 + (text[*pos] - '0');
    ++*pos;
  }
  if (*pos == start) return false;
  *value = n;
  return true;
}

void FromTm(const struct tm& tm, long nanoseconds, DosDate* date, DosTime* time) {
  if (date) {
    date->Year = static_cast<uint16_t>(tm.tm_year + 1900);
    date->Month = static_cast<uint16_t>(tm.tm_mon + 1);
    date->Day = static_cast<uint16_t>(tm.tm_mday);
    date->DayOfWeek = static_cast<uint16_t>(tm.tm_wday);
  }
  if (time) {
    time->Hour = static_cast<uint16_t>(tm.tm_hour);
    time->Minute = static_cast<uint16_t>(tm.tm_min);
    // A leap second reads as the last second of the minute.
    time->Second = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    time->Hundredths = static_cast<uint16_t>(nanoseconds / 10000000L);
  }
}

}  // namespace

DosVersion VersionFrom(const std::string& sysname, const std::string& release) {
  DosVersion v;
  v.system = sysname;
  size_t pos = 0;
  int major = 0, minor = 0;
  if (!ReadNumber(release, &pos, &major)) return v;
  // "6" alone is version 6.0; "6.x" or "6.1junk" keeps what can be read.
  if (pos < release.size() && release[pos] == '.') {
    ++pos;
    if (!ReadNumber(release, &pos, &minor)) minor = 0;
  }
  v.major = major;
  v.minor = minor;
  return v;
}

namespace {

// Where TZ stands in the environment. A reading within the same second
// needs no new conversion, but the zone may have been changed in between
// (setenv and tzset); searching the whole environment each time would touch
// every one of its strings, so the key is checked where it stands: the same
// array, the same last entry and end, the TZ entry in its place unchanged
// (or still none).
struct ZoneKey {
  char** env = nullptr;
  size_t count = 0;
  char* last = nullptr;
  char** slot = nullptr;
  char zone[64] = "";
  bool fits = true;  // a longer TZ is never remembered
};

ZoneKey ZoneKeyNow() {
  ZoneKey k;
  k.env = environ;
  for (char** e = environ; e && *e; ++e, ++k.count)
    if (!k.slot && (*e)[0] == 'T' && (*e)[1] == 'Z' && (*e)[2] == '=') k.slot = e;
  if (k.count > 0) k.last = environ[k.count - 1];
  if (k.slot) {
    k.fits = std::strlen(*k.slot) < sizeof k.zone;
    if (k.fits) std::strcpy(k.zone, *k.slot);
  }
  return k;
}

bool ZoneKeyHolds(const ZoneKey& k) {
  if (!k.fits || environ != k.env || k.env == nullptr) return false;
  if (k.env[k.count] != nullptr || (k.count > 0 && k.env[k.count - 1] != k.last)) return false;
  return k.slot == nullptr || std::strcmp(*k.slot, k.zone) == 0;
}

}  // namespace

bool LocalTm(time_t seconds, struct tm* out) {
  // A task's start, its end and its record line mostly fall in the same
  // second: one conversion serves them all.
  static ZoneKey key;
  static time_t lastSeconds;
  static struct tm lastTm;
  static bool have = false;
  if (have && seconds == lastSeconds && ZoneKeyHolds(key)) {
    *out = lastTm;
    return true;
  }
  have = false;
  if (!localtime_r(&seconds, out)) return false;
  key = ZoneKeyNow();
  lastSeconds = seconds;
  lastTm = *out;
  have = key.fits;
  return true;
}

int64_t MonotonicClockNs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void LocalNow(DosDate* date, DosTime* time) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm tm {};
  if (!LocalTm(now.tv_sec, &tm)) {
    if (date) *date = DosDate{};
    if (time) *time = DosTime{};
    return;
  }
  FromTm(tm, now.tv_nsec, date, time);
}

DosDate LocalToday() {
  DosDate date;
  LocalNow(&date, nullptr);
  return date;
}

DosTime LocalTimeOfDay() {
  DosTime time;
  LocalNow(nullptr, &time);
  return time;
}
