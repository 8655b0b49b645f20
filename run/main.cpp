// The program's entry: the real platform, the terminal taken and given back.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/program_end.h"
#include "platform/platform.h"
#include "platform/quiet/quiet_platform.h"
#include "platform/real/real_platform.h"
#include "platform/display/screen.h"
#include "platform/host/child_process.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/write_fully.h"
#include "run/datestamp.h"
#include "run/listing.h"
#include "run/long_options.h"
#include "run/run_record.h"
#include "run/run_sequence.h"
#include "run/when_due.h"

namespace {

// The one way out of the process: the plain-text screen written, the
// terminal given back, the exit code. A signal that came and was not yet
// acted on (a run that never waited) ends the program by that signal.
[[noreturn]] void ExitProcess(int code) {
  TerminalCheckSignals();
  try {
    if (RealPlatform* real = TheRealPlatform()) real->AtExit(TheScreen());
  } catch (...) {
  }
  TerminalGiveBack();
  std::exit(code);
}

// A signal ends the run: the record's last lines before the terminal goes back.
// A stamp set for tasks none of which has started is put back first.
void RecordTheSignal(int sig) {
  PutBackUnstartedStamp();
  RecordSignalEnd(sig, LastTaskStatus());
}

// The program's end of a run (platform/display/program_end.h tells both).
[[noreturn]] void EndHere(int code) {
  FinishRun(code);
  ExitProcess(code);
}

// A standard stream started closed would be taken by the first file the
// program opens (the configuration file read as keys, or screens written
// into it): each one closed is opened on /dev/null first.
void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// A look at the next run: nothing drawn, the listing on standard output,
// why not on standard error.
int ListMain(const std::vector<std::string>& params) {
  QuietPlatform quiet;
  SetPlatform(&quiet);
  ListOutput output{[](std::string_view text) { WriteWhole(1, std::string(text)); },
                    [](std::string_view text) { WriteWhole(2, std::string(text)); }};
  return ListTasks(std::vector<std::string>(params.begin() + 1, params.end()), output);
}

// The look of --when-due, on the quiet platform: the terminal untouched.
WhenDue WhenDueMain(const std::vector<std::string>& params) {
  QuietPlatform quiet;
  SetPlatform(&quiet);
  WhenDue w = LookWhenDue(params);
  SetPlatform(nullptr);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  std::vector<std::string> params(argv + 1, argv + argc);
  // The long options before anything is drawn or the terminal is touched;
  // --help first, since it wins over every other parameter.
  if (IsHelpRequest(params)) return WriteWhole(1, HelpText()) ? 0 : 1;
  if (IsVersionRequest(params)) return WriteWhole(1, VersionLine()) ? 0 : 1;
  if (IsListRequest(params)) return ListMain(params);
  if (IsWhenDueRequest(params)) {
    params.erase(params.begin());
    WhenDue w = WhenDueMain(params);
    if (w.look == WhenDueLook::Refused) {
      WriteWhole(2, w.err);
      return 1;
    }
    if (w.look == WhenDueLook::AlreadyRun) return 0;
  }
  RealPlatform platform(0, 1);
  SetPlatform(&platform);
  SetEndHandler(EndHere);
  SetSignalEndHook(RecordTheSignal);
  TerminalStart(0, 1, ModesKnown{platform.PlainText(), platform.KeysFromTerminal()});
  // A run that came back without an end (none does) ends the same way.
  ExitProcess(RunTarnWick(params));
}
