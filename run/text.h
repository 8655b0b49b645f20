// The texts of numbers, dates and times as the program writes them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

// A number below 10 with a leading "0", as the dates are shown.
std::string TwoDigits(int n);
// "2026-12-24", as the record and --list write a date.
std::string IsoDateText(const DosDate& date);
// A packed stamp as "2026-12-24 10:18:48".
std::string StampTimeText(uint32_t packed);
