// File stamps: the packed FAT date and time, and the open file's own.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/platform.h"

// Packed FAT date-time: date in the high 16 bits (year - 1980 in 15-9,
// month 8-5, day 4-0), time in the low 16 (hour 15-11, minute 10-5,
// seconds / 2 in 4-0).
uint32_t PackFat(const DosDate& date, const DosTime& time);
void UnpackFat(uint32_t packed, DosDate* date, DosTime* time);
// A local time as a packed stamp; 0 outside the years 1980-2107.
uint32_t FatFromUnix(time_t t);
// A packed stamp as a time, in the local zone's rules for that date.
time_t UnixFromFat(uint32_t packed);
// The open file's modification time, packed; 0 on failure.
uint32_t ReadFileStamp(int fd);
// Sets the open file's access and modification times to the stamp and reads
// it back; works on a descriptor opened read-only. False with the reason on
// failure, a file system that kept the old time included.
bool WriteFileStamp(int fd, uint32_t packed, std::string* reason);
