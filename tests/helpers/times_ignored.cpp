// Runs a program on which every change of a file's times reports success
// and changes nothing, as some FUSE file systems do:
//   times_ignored PROGRAM ARGS...
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

#define IGNORED(nr)                                     \
  BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (nr), 0, 1),      \
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0)

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: times_ignored PROGRAM [ARGS...]\n");
    return 125;
  }
  // An errno of 0: the call is not made and returns 0.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      IGNORED(SYS_utimensat),
#ifdef SYS_utimes
      IGNORED(SYS_utimes),
#endif
#ifdef SYS_utime
      IGNORED(SYS_utime),
#endif
#ifdef SYS_futimesat
      IGNORED(SYS_futimesat),
#endif
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("times_ignored: seccomp");
    return 125;
  }
  execv(argv[1], argv + 1);
  std::perror("times_ignored: exec");
  return 127;
}
