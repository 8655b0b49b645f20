#include "platform/host/stamp_undo.h"

#include <signal.h>
#include <sys/stat.h>

namespace {

// Both times exactly as they were: the put-back must not move the access
// time, nor round the modification time to a stamp's two seconds.
struct timespec g_times[2] = {};
int g_fd = -1;
volatile sig_atomic_t g_armed = 0;

}  // namespace

void KeepStampForUndo(int fd) {
  g_armed = 0;
  struct stat st {};
  if (fstat(fd, &st) != 0) return;
  g_times[0] = st.st_atim;
  g_times[1] = st.st_mtim;
  g_fd = fd;
  g_armed = 1;
}

void DropStampForUndo() { g_armed = 0; }

bool PutStampBack() {
  if (!g_armed) return false;
  g_armed = 0;
  return futimens(g_fd, g_times) == 0;
}
