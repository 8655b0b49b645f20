/*
 * Builds date and time text from calendar parts or a packed stamp; month, day and time parts are
 * padded to two digits, the year is not.
 */
#include "run/date_text.h"

#include "platform/host/dos_filetime.h"

std::string IsoDateText(const DosDate& date) {
  return std::to_string(date.Year) + "-" + TwoDigits(date.Month) + "-" + TwoDigits(date.Day);
}

std::string StampDateTimeText(uint32_t packed) {
  DosDate d;
  DosTime t;
  UnpackFat(packed, &d, &t);
  return IsoDateText(d) + " " + TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute) + ":" + TwoDigits(t.Second);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
