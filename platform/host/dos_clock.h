// platform/host/: what stands in for DOS: the clock (here), the disk (dos_disk.h), file stamps
// (dos_filetime.h), the environment (dos_env.h), paths (dos_paths.h), the configuration file's
// handle (files.h) and its trusted open (trusted_path.h), the run lock (lock.h), users
// (user_db.h), a task's start and wait (child_process.h).
// May include: the seam (platform/platform.h) and the system's headers; no other room.
//
// The host's clock and the system's version, as DOS gave them.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/platform.h"

// The system's name and the first two numbers of its release.
struct DosVersion {
  std::string system;  // "Linux"
  int major = 0;
  int minor = 0;
};
DosVersion VersionFrom(const std::string& sysname, const std::string& release);

DosDate LocalToday();
DosTime LocalTimeOfDay();
// Both from one reading of the clock.
void LocalNow(DosDate* date, DosTime* time);
// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicClockNs();
// localtime_r, remembering the last second converted (for the same TZ).
bool LocalTm(time_t seconds, struct tm* out);
