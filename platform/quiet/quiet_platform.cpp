/*
 * Answers clock, environment, directory and stamp reads through host/'s free functions; of their
 * answers only the working directory is kept.
 */
#include "platform/quiet/quiet_platform.h"

#include "platform/host/dos_clock.h"
#include "platform/host/dos_env.h"
#include "platform/host/dos_filetime.h"
#include "platform/host/dos_paths.h"

DosDate QuietPlatform::Today() { return LocalToday(); }
DosTime QuietPlatform::TimeOfDay() { return LocalTimeOfDay(); }
int64_t QuietPlatform::MonotonicNs() { return MonotonicClockNs(); }
std::string QuietPlatform::GetEnv(const std::string& name) { return EnvValue(name); }

std::string QuietPlatform::CurrentDir() {
  // An empty answer is not remembered, so the next call asks again.
  if (cwd_.empty()) cwd_ = WorkingDirectory();
  return cwd_;
}

uint32_t QuietPlatform::GetFileStamp(int fd) { return ReadFileStamp(fd); }

// Fails whatever the descriptor; reason must point to a string.
bool QuietPlatform::SetFileStamp(int, uint32_t, std::string* reason) {
  *reason = "a look sets no stamp";
  return false;
}
