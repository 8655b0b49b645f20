/*
 * Passes clock, environment and stamp reads to the host's functions and refuses to set a stamp;
 * WriteWhole stands apart, using none of the class's state.
 */
#include "platform/quiet_platform.h"

#include <unistd.h>

#include <cerrno>

#include "platform/host/dos_clock.h"
#include "platform/host/dos_env.h"
#include "platform/host/dos_filetime.h"
#include "platform/host/dos_paths.h"

DosDate QuietPlatform::Today() { return LocalToday(); }
DosTime QuietPlatform::TimeOfDay() { return LocalTimeOfDay(); }
int64_t QuietPlatform::MonotonicNs() { return MonotonicClockNs(); }
std::string QuietPlatform::GetEnv(const std::string& name) { return EnvValue(name); }

std::string QuietPlatform::CurrentDir() {
  if (cwd_.empty()) cwd_ = WorkingDirectory();
  return cwd_;
}

uint32_t QuietPlatform::GetFileStamp(int fd) { return ReadFileStamp(fd); }

bool QuietPlatform::SetFileStamp(int, uint32_t, std::string* reason) {
  *reason = "a look sets no stamp";
  return false;
}

// write may take only part: of 10 bytes with 4 taken, the next round offers the remaining 6. Empty
// text succeeds without a write.
bool WriteWhole(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, data, left);
    // Interrupted before any byte was taken, so the same bytes are offered again.
    if (n < 0 && errno == EINTR) continue;
    // Zero also ends the loop, which would otherwise make no progress; bytes written earlier stay
    // written.
    if (n <= 0) return false;
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}
