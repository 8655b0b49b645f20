// platform/host/: what stands in for DOS: clock, disk, file stamps, paths, search, environment
// (here), the configuration file's handle (files.h) and its trusted open (trusted_path.h), the
// run lock (lock.h), users (user_db.h), a task's start and wait (child_process.h), the stamp kept
// for a put-back (stamp_undo.h).
// May include: the seam (platform/platform.h) and the system's headers; no other room.
//
// DOS services on POSIX: the host's clock, disks, file stamps and paths.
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

// Free and total bytes of the file system holding dir; -1 for both on failure
// (dir "" included: a directory that cannot be named).
void DiskFigures(const std::string& dir, int64_t* freeBytes, int64_t* totalBytes);
// The mount point of the file system holding dir (by statmount, else from
// /proc/self/mountinfo, the same mount either way),
// "/" when it cannot be told.
std::string MountPointOf(const std::string& dir);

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

// Environment: an unset and an empty variable both read as empty.
std::string EnvValue(const std::string& name);
// COMSPEC, or /bin/sh when it is unset or empty.
std::string CommandProcessorPath(const std::string& comspecValue);

// True when path exists and is not a directory.
bool IsFoundFile(const std::string& path);
// entry + "/" + name, no "/" added when the entry ends in one; an empty entry
// is the current directory (the bare name).
std::string SearchCandidate(const std::string& entry, const std::string& name);
// name in the current directory first (the bare name), then along the
// ":"-separated list; "" when found nowhere.
std::string SearchFile(const std::string& name, const std::string& dirList);
// An absolute path: relative specs after cwd, "." and ".." resolved by the
// text, case kept; "" gives cwd with a trailing "/". With cwd "" (not known)
// a relative spec is given back as it is.
std::string ExpandFileSpec(const std::string& spec, const std::string& cwd);

struct PathParts {
  std::string dir;   // up to and including the last "/"
  std::string name;  // up to the first "." after the directory
  std::string ext;   // from that "." on
};
PathParts SplitPath(const std::string& path);

// The current directory, absolute; "" when it has no path (removed).
std::string WorkingDirectory();
