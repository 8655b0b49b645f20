// Dates and times as the record and --list write them (ISO 8601 order).
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

// "2026-12-24".
std::string IsoDateText(const DosDate& date);
// "2026-12-24 10:18:48": a packed stamp's date and time.
std::string StampDateTimeText(uint32_t packed);
