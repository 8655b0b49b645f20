// Disk figures and the mount point of the file system holding a directory.
// Runs as root (through sudo -n when the tests are not): a private mount namespace.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/dos_disk.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_files.h"

namespace {

bool Holds(const std::string& mount, const std::string& path) {
  if (mount == "/") return true;
  return path.compare(0, mount.size(), mount) == 0 && (path.size() == mount.size() || path[mount.size()] == '/');
}

std::string TempDir() { return testfiles::MakeTempDir(testfiles::UnderTmpdir("dos_disk_XXXXXX")); }

TEST(DiskFigures, EqualStatvfsOfTheCurrentDirectory) {
  // Others may write to this file system meanwhile: compare on a reading
  // taken while the figures stood still.
  for (int attempt = 0; attempt < 20; ++attempt) {
    struct statvfs before {}, after {};
    ASSERT_EQ(statvfs(".", &before), 0);
    int64_t freeBytes = 0, totalBytes = 0;
    DiskFigures(".", &freeBytes, &totalBytes);
    ASSERT_EQ(statvfs(".", &after), 0);
    if (before.f_bavail != after.f_bavail || before.f_blocks != after.f_blocks) continue;
    EXPECT_EQ(freeBytes, static_cast<int64_t>(static_cast<uint64_t>(before.f_bavail) * before.f_frsize));
    EXPECT_EQ(totalBytes, static_cast<int64_t>(static_cast<uint64_t>(before.f_blocks) * before.f_frsize));
    EXPECT_GT(totalBytes, 0);
    EXPECT_LE(freeBytes, totalBytes);
    return;
  }
  FAIL() << "the file system never stood still";
}

TEST(DiskFigures, ANonexistentDirectoryGivesMinusOneForBoth) {
  int64_t freeBytes = 7, totalBytes = 7;
  DiskFigures("/nonexistent/tarnwick/dir", &freeBytes, &totalBytes);
  EXPECT_EQ(freeBytes, -1);
  EXPECT_EQ(totalBytes, -1);
  freeBytes = totalBytes = 7;
  DiskFigures("", &freeBytes, &totalBytes);
  EXPECT_EQ(freeBytes, -1);
  EXPECT_EQ(totalBytes, -1);
}

TEST(MountPointOf, KnownMountPoints) {
  EXPECT_EQ(MountPointOf("/"), "/");
  EXPECT_EQ(MountPointOf("/proc"), "/proc");
  // A symbolic link into /proc is taken where it leads.
  EXPECT_EQ(MountPointOf("/proc/self"), "/proc");
  EXPECT_EQ(MountPointOf("/proc/self/fd"), "/proc");
  EXPECT_EQ(MountPointOf("/nonexistent/tarnwick/dir"), "/");
  EXPECT_EQ(MountPointOf(""), "/");
}

TEST(MountPointOf, ATmpfsAndTheTempDirectoryAreHeldByTheirMount) {
  struct stat st {};
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string mount = MountPointOf("/dev/shm");
    EXPECT_TRUE(Holds(mount, "/dev/shm")) << mount;
    EXPECT_NE(mount, "/");
  }
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string mount = MountPointOf(dir);
  EXPECT_TRUE(Holds(mount, dir)) << mount << " for " << dir;
  // The same file system answers for the directory and for a relative name.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(MountPointOf("."), mount);
  ASSERT_EQ(chdir(old), 0);
  rmdir(dir.c_str());
}

// In a mount namespace of its own (so nothing leaks to the host), a child
// mounts a tmpfs on a directory whose name the kernel escapes, and binds a
// directory of the same device elsewhere; it sends back what MountPointOf
// and DiskFigures say, one line each.
TEST(MountPointOf, EscapedNamesAndTheLongestMountOfTheDevice) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string spaced = dir + "/with space\tand\\slash";
  std::string source = dir + "/source", bound = dir + "/bound";
  for (const std::string& d : {spaced, source, source + "/inner", bound}) ASSERT_EQ(mkdir(d.c_str(), 0755), 0);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    if (unshare(CLONE_NEWNS) != 0) _exit(77);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (mount("tmpfs", spaced.c_str(), "tmpfs", 0, "size=1m") != 0) _exit(77);
    if (mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(77);
    if (mkdir((spaced + "/sub").c_str(), 0755) != 0) _exit(78);
    int64_t freeBytes = 0, totalBytes = 0;
    DiskFigures(spaced, &freeBytes, &totalBytes);
    std::string out = MountPointOf(spaced + "/sub") + "\n" + MountPointOf(bound + "/inner") + "\n" +
                      MountPointOf(source + "/inner") + "\n" + std::to_string(totalBytes) + "\n";
    _exit(write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 79);
  }
  close(pipeFds[1]);
  std::string out = testproc::ReadToEnd(pipeFds[0]);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (const std::string& d : {spaced, source + "/inner", source, bound}) rmdir(d.c_str());
  rmdir(dir.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to mount here";
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> lines;
  size_t start = 0, end;
  while ((end = out.find('\n', start)) != std::string::npos) {
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << out;
  EXPECT_EQ(lines[0], spaced);
  EXPECT_EQ(lines[1], bound);
  EXPECT_EQ(lines[2], MountPointOf(dir));
  EXPECT_EQ(lines[3], std::to_string(1 << 20));
}

// The kernel's call that gives a mount's facts by its unique id, and statx.
constexpr int kStatmountCall = 457;

// Refuses one system call with an error from here on (this process only).
bool Refuse(int nr, int error) {
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog prog{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

struct Refusal {
  int nr;     // -1: nothing refused
  int error;
};

// In a child with its own mount namespace (when it may have one: a tmpfs
// mounted over a directory of the temporary one, a directory bound
// elsewhere), with the call refused: whether it mounted, then MountPointOf
// of each directory, one a line.
std::string MountPointsInChild(const std::vector<std::string>& dirs, const std::string& over,
                               const std::string& source, const std::string& bound, Refusal refusal) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string out = "no namespace\n";
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
      if (mount("tmpfs", over.c_str(), "tmpfs", 0, "size=1m") != 0) _exit(78);
      if (mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(78);
      out = "mounted\n";
    }
    if (refusal.nr >= 0) {
      if (!Refuse(refusal.nr, refusal.error)) _exit(77);
      // The refusal is in force: the fallback is what answers below.
      errno = 0;
      if (syscall(refusal.nr, nullptr, nullptr, 0, 0, nullptr) != -1 || errno != refusal.error) _exit(79);
    }
    for (const std::string& d : dirs) out += MountPointOf(d) + "\n";
    _exit(write(pipeFds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 80);
  }
  close(pipeFds[1]);
  std::string out = testproc::ReadToEnd(pipeFds[0]);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "child ended by a signal";
  if (WEXITSTATUS(status) == 77) return "no filter";
  if (WEXITSTATUS(status) != 0) return "child failed: " + std::to_string(WEXITSTATUS(status));
  return out;
}

// Where the kernel's mount call is refused (an older kernel, a filter that
// does not know it) or statx itself is, mountinfo answers, and names the
// same mount: a mount over a directory, a bound directory, /proc, the root.
TEST(MountPointOf, EveryFallbackNamesTheSameMount) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string over = dir + "/over", source = dir + "/source", bound = dir + "/bound";
  for (const std::string& d : {over, source, source + "/inner", bound}) ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  std::vector<std::string> dirs = {"/", "/proc", "/proc/self/fd", dir, over, bound + "/inner", source + "/inner",
                                   "/nonexistent/tarnwick/dir"};
  struct stat st {};
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) dirs.push_back("/dev/shm");

  std::string direct = MountPointsInChild(dirs, over, source, bound, {-1, 0});
  std::vector<Refusal> refusals = {{kStatmountCall, EPERM}, {kStatmountCall, ENOSYS}, {kStatmountCall, EINVAL},
                                   {SYS_statx, ENOSYS}, {SYS_statx, EPERM}};
  std::vector<std::string> fallbacks;
  for (Refusal r : refusals) fallbacks.push_back(MountPointsInChild(dirs, over, source, bound, r));
  for (const std::string& d : {source + "/inner", over, source, bound}) rmdir(d.c_str());
  rmdir(dir.c_str());

  if (fallbacks[0] == "no filter") GTEST_FAIL() << "no system call filter here";
  ASSERT_EQ(std::count(direct.begin(), direct.end(), '\n'), static_cast<long>(dirs.size()) + 1) << direct;
  if (direct.rfind("mounted\n", 0) == 0) {
    // The mounts were there to be found: each directory names its own.
    std::string expectMounted = "mounted\n/\n/proc\n/proc\n";
    EXPECT_EQ(direct.substr(0, expectMounted.size()), expectMounted);
    EXPECT_NE(direct.find("\n" + over + "\n" + bound + "\n"), std::string::npos) << direct;
  }
  for (size_t i = 0; i < refusals.size(); ++i)
    EXPECT_EQ(fallbacks[i], direct) << "call " << refusals[i].nr << " refused with " << std::strerror(refusals[i].error);
}

}  // namespace
