// File time stamps in the packed FAT date-time, always in local time.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstring>

#include "platform/host/dos_filetime.h"

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;
const char kTimeKept[] = "the file system kept the old time";

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

// 0 = Sunday, for a valid date of the proleptic Gregorian calendar.
uint16_t DayOfWeekOf(int year, int month, int day) {
  static const int kOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return static_cast<uint16_t>((year + year / 4 - year / 100 + year / 400 + kOffset[month - 1] + day) % 7);
}

// A packed stamp names a real date and time of day.
bool ValidFat(uint32_t packed) {
  int year = kFirstYear + static_cast<int>(packed >> 25);
  int month = (packed >> 21) & 0x0F;
  int day = (packed >> 16) & 0x1F;
  int hour = (packed >> 11) & 0x1F;
  int minute = (packed >> 5) & 0x3F;
  int halfSeconds = packed & 0x1F;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  return hour <= 23 && minute <= 59 && halfSeconds <= 29;
}

}  // namespace

uint32_t PackFat(const DosDate& date, const DosTime& time) {
  if (date.Year < kFirstYear || date.Year > kLastYear) return 0;
  uint32_t d = (static_cast<uint32_t>(date.Year - kFirstYear) << 9) | ((date.Month & 0x0Fu) << 5) |
               (date.Day & 0x1Fu);
  // Two-second steps: an odd second goes to the even one below.
  uint32_t t = ((time.Hour & 0x1Fu) << 11) | ((time.Minute & 0x3Fu) << 5) | ((time.Second / 2u) & 0x1Fu);
  return (d << 16) | t;
}

void UnpackFat(uint32_t packed, DosDate* date, DosTime* time) {
  if (date) {
    date->Year = static_cast<uint16_t>(kFirstYear + (packed >> 25));
    date->Month = static_cast<uint16_t>((packed >> 21) & 0x0F);
    date->Day = static_cast<uint16_t>((packed >> 16) & 0x1F);
    bool real = date->Month >= 1 && date->Month <= 12 && date->Day >= 1 &&
                date->Day <= DaysInMonth(date->Year, date->Month);
    date->DayOfWeek = real ? DayOfWeekOf(date->Year, date->Month, date->Day) : 0;
  }
  if (time) {
    time->Hour = static_cast<uint16_t>((packed >> 11) & 0x1F);
    time->Minute = static_cast<uint16_t>((packed >> 5) & 0x3F);
    time->Second = static_cast<uint16_t>((packed & 0x1F) * 2);
    time->Hundredths = 0;
  }
}

uint32_t FatFromUnix(time_t t) {
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return 0;
  int year = tm.tm_year + 1900;
  if (year < kFirstYear || year > kLastYear) return 0;
  DosDate date;
  date.Year = static_cast<uint16_t>(year);
  date.Month = static_cast<uint16_t>(tm.tm_mon + 1);
  date.Day = static_cast<uint16_t>(tm.tm_mday);
  DosTime time;
  time.Hour = static_cast<uint16_t>(tm.tm_hour);
  time.Minute = static_cast<uint16_t>(tm.tm_min);
  time.Second = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  return PackFat(date, time);
}

// Summer time or not is decided by the zone's rules for that date. A stamp
// that names no real date gives -1.
time_t UnixFromFat(uint32_t packed) {
  if (!ValidFat(packed)) return static_cast<time_t>(-1);
  DosDate date;
  DosTime time;
  UnpackFat(packed, &date, &time);
  struct tm tm {};
  tm.tm_year = date.Year - 1900;
  tm.tm_mon = date.Month - 1;
  tm.tm_mday = date.Day;
  tm.tm_hour = time.Hour;
  tm.tm_min = time.Minute;
  tm.tm_sec = time.Second;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

uint32_t ReadFileStamp(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return 0;
  return FatFromUnix(st.st_mtim.tv_sec);
}

// futimens on the descriptor itself: it needs only ownership of the file,
// not write access, so the read-only configuration file can be stamped.
// Both times are set: some FUSE file systems (bindfs, FAT and exFAT views)
// ignore a change of the modification time alone and still report success,
// so the time is read back, and a file system that kept its old time has not
// marked the day.
bool WriteFileStamp(int fd, uint32_t packed, std::string* reason) {
  time_t t = UnixFromFat(packed);
  if (!ValidFat(packed) || t == static_cast<time_t>(-1)) {
    if (reason) *reason = std::strerror(EINVAL);
    return false;
  }
  struct timespec times[2] = {};
  times[0].tv_sec = t;
  times[1].tv_sec = t;
  if (futimens(fd, times) != 0) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  // Compared with the time as mktime made it: in a spring-forward gap the
  // wall time asked for does not exist, and the time set is an hour on.
  if (ReadFileStamp(fd) != FatFromUnix(t)) {
    if (reason) *reason = kTimeKept;
    return false;
  }
  return true;
}
