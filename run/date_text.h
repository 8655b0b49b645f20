// Dates and times as the screens, the record and --list write them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

// A number below 10 with a leading "0", as the dates are shown.
std::string TwoDigits(int n);

// "2026-12-24".
std::string IsoDateText(const DosDate& date);
// "2026-12-24 10:18:48": a packed stamp's date and time.
std::string StampDateTimeText(uint32_t packed);
