// "--when-due": the start for a shell's start-up file. On a day already run
// it ends at once, silent, leaving the terminal as it was; any other start
// (a due day, a start that has to wait, a file that is refused) goes the
// normal way with its screens.
#pragma once
#include <string>
#include <vector>

enum class WhenDueLook {
  AlreadyRun,  // nothing to do today: exit 0, nothing written
  Refused,     // with /R, which asks for the opposite: exit 1
  Run,         // the normal run; the run lock handed over when it was had
};
struct WhenDue {
  WhenDueLook look = WhenDueLook::Run;
  std::string err;  // why it was refused, for standard error
};
// A run's locate, open, trust and line checks, then the run lock tried once
// and the stamp read under it, all without the terminal. params: those
// after --when-due. A due day keeps the lock for the run that follows.
WhenDue LookWhenDue(const std::vector<std::string>& params);
