// The free and total bytes of a file system, and where it is mounted.
#pragma once
#include <cstdint>
#include <string>

// Free and total bytes of the file system holding dir; -1 for both on failure
// (dir "" included: a directory that cannot be named).
void DiskFigures(const std::string& dir, int64_t* freeBytes, int64_t* totalBytes);
// The mount point of the file system holding dir (by statmount, else from
// /proc/self/mountinfo, the same mount either way),
// "/" when it cannot be told.
std::string MountPointOf(const std::string& dir);
