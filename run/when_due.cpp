#include "run/when_due.h"

#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "platform/host/lock.h"
#include "platform/platform.h"
#include "platform/text/upper_case.h"
#include "run/command_line.h"
#include "run/config_file.h"
#include "run/datestamp.h"
#include "run/run_state.h"
#include "stopwatch/stopwatch.h"

namespace {

WhenDueLook Look(const std::vector<std::string>& params) {
  CommandLine cl = ParseCommandLine(params);
  // A command line the run would refuse, or help: the run shows its screen.
  if (cl.result != CommandLineResult::Accepted) return WhenDueLook::Run;
  for (const std::string& slot : cl.slots)
    if (slot == "/R") return WhenDueLook::Refused;
  State.UserConfigGiven = cl.userConfigGiven;
  if (cl.userConfigGiven) State.ConfigPath = cl.configPath;
  try {
    LocateConfigFile();
    OpenConfigFile();
  } catch (const ProgramEnd&) {
    return WhenDueLook::Run;  // the run reports it, as it would without the switch
  }
  RunLock lock = OpenRunLock(State.ConfigFile);
  // Another start holds it: the run waits for it with its message.
  if (!TryRunLock(&lock)) {
    ReleaseRunLock(&lock);
    return WhenDueLook::Run;
  }
  ReadDatestamp();
  if (!TasksDue()) {
    ReleaseRunLock(&lock);
    return WhenDueLook::AlreadyRun;
  }
  // Kept, so that no other start can run the day between this look and the
  // run. Where no lock can be had at all, the run says so itself.
  if (lock.held)
    HandOverRunLock(lock, State.ConfigDev, State.ConfigIno);
  else
    ReleaseRunLock(&lock);
  return WhenDueLook::Run;
}

}  // namespace

WhenDue LookWhenDue(const std::vector<std::string>& params) {
  // No screen model: a look that finds the file draws nothing, and one that
  // fails draws into a model made then, which the run makes afresh.
  ResetToolkit();
  ResetRunState();
  State.QuietLook = true;
  StopwatchStartUp();
  State.Today = ThePlatform().Today();
  WhenDue result;
  result.look = Look(params);
  if (result.look == WhenDueLook::Refused)
    result.err = "tarnwick: --when-due runs only a day not yet run, and /R runs it again: give one or the other\n";
  ResetRunState();
  return result;
}
