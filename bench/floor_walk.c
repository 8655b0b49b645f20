/* The floor of an already-run start that does what one must: every folder
   from the root down to the file's, each opened from the one above and
   looked at with its access list; the file opened from its folder, looked
   at with its list, locked, read whole and checked (no NUL byte, no line
   over 65,536 bytes); its date and today's compared in local time. A
   static program, as TarnWick's release build is; nothing is written. */
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

static char g_buf[65536];

/* The folder or file's stat and access list: 1 when it may be trusted. */
static int LookAt(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  ssize_t n = fgetxattr(fd, "system.posix_acl_access", g_buf, sizeof g_buf);
  (void)n; /* none, or one to read: the read is what is measured */
  return (st.st_mode & 002) == 0 || (st.st_mode & S_ISVTX);
}

static int CheckLines(int fd) {
  size_t line = 0;
  ssize_t got;
  while ((got = read(fd, g_buf, sizeof g_buf)) > 0) {
    if (memchr(g_buf, 0, (size_t)got)) return 0;
    const char* p = g_buf;
    const char* end = g_buf + got;
    for (const char* nl; (nl = memchr(p, '\n', (size_t)(end - p))) != NULL; p = nl + 1, line = 0)
      if (line + (size_t)(nl - p) > 65536) return 0;
    line += (size_t)(end - p);
    if (line > 65536) return 0;
  }
  return got == 0;
}

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] != '/') return 2;
  char path[4096];
  strncpy(path, argv[1], sizeof path - 1);
  path[sizeof path - 1] = 0;
  int dir = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || !LookAt(dir)) return 1;
  char* name = path + 1;
  for (char* slash; (slash = strchr(name, '/')) != NULL; name = slash + 1) {
    *slash = 0;
    int next = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    if (next < 0 || !LookAt(next)) return 1;
    dir = next;
  }
  int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  close(dir);
  struct stat st;
  if (fd < 0 || !LookAt(fd) || fstat(fd, &st) != 0) return 1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !CheckLines(fd)) return 1;
  time_t now = time(NULL);
  struct tm today, stamp;
  localtime_r(&now, &today);
  localtime_r(&st.st_mtime, &stamp);
  int due = today.tm_year != stamp.tm_year || today.tm_yday != stamp.tm_yday;
  close(fd);
  return due ? 3 : 0;
}
