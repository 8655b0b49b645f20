// The signals the tests send from outside, and their short names for case
// names and reports.
#pragma once
#include <signal.h>
#include <string.h>

#include <string>
#include <vector>

namespace testsignals {

// Every catchable signal whose default ends a process (the faults a
// sanitizer takes for itself, SIGSEGV, SIGBUS and SIGFPE, aside). Not a
// constant: SIGRTMIN and SIGRTMAX are known only at run time.
inline std::vector<int> EveryEndingSignal() {
  return {SIGTERM, SIGHUP,  SIGQUIT, SIGINT, SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,
          SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT, SIGSYS, SIGTRAP, SIGILL,  SIGABRT,   SIGRTMIN, SIGRTMAX};
}

// "TERM", "HUP", "RTMIN", ...
inline std::string SignalName(int sig) {
  if (sig == SIGRTMIN) return "RTMIN";
  if (sig == SIGRTMAX) return "RTMAX";
  const char* name = sigabbrev_np(sig);
  return name != nullptr ? name : "SIG" + std::to_string(sig);
}

}  // namespace testsignals
