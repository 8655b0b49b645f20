// The command line. A parameter is a switch when it begins with "-", or when
// it is "/" and one character other than "/"; anything else, an absolute path
// included, is a file spec. Switches are kept in their DOS spelling ("/R"),
// so every rule about repeats and counts works on one spelling.
#include "run/command_line.h"

#include "platform/display/toolkit.h"
#include "platform/text/cp437.h"
#include "platform/text/upper_case.h"
#include "run/run_record.h"
#include "run/run_state.h"
#include "screens/help_screen.h"

namespace {

// "/" and one character: a UTF-8 letter is one character however many
// bytes it takes, as it is one on the screen.
bool IsSwitch(const std::string& p) {
  if (!p.empty() && p[0] == '-') return true;
  return p.size() >= 2 && p[0] == '/' && p[1] != '/' && Cp437FromOutside(std::string_view(p).substr(1)).size() == 1;
}

// The slot of one parameter: upper-cased, POSIX switch spellings in DOS form.
std::string SlotOf(const std::string& p) {
  std::string up = UpperCase(p);
  if (up == "-R" || up == "-D" || up == "-W" || up == "-H") return "/" + up.substr(1);
  return up;
}

bool InSwitchSet(const std::string& s) { return s == "/R" || s == "/D" || s == "/W"; }
bool EmptyOrSwitch(const std::string& s) { return s.empty() || InSwitchSet(s); }

bool SwitchModeHolds(const std::string* slot, int n) {
  return InSwitchSet(slot[0]) && EmptyOrSwitch(slot[1]) && EmptyOrSwitch(slot[2]) &&
         slot[0] != slot[1] && slot[0] != slot[2] && (n <= 1 || slot[1] != slot[2]) && n <= 3;
}

bool FileModeHolds(const std::string* slot, int n) {
  if (n == 1) return true;
  return InSwitchSet(slot[1]) && EmptyOrSwitch(slot[2]) && EmptyOrSwitch(slot[3]) &&
         slot[1] != slot[2] && slot[1] != slot[3] && (n <= 2 || slot[2] != slot[3]) && n <= 4;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& params) {
  CommandLine cl;
  int n = static_cast<int>(params.size());
  cl.paramCount = n;
  if (n == 0) return cl;
  for (int i = 0; i < 4 && i < n; ++i) cl.slots[i] = SlotOf(params[i]);
  for (const std::string& s : cl.slots)
    if (s == "/W") cl.explodingWindows = false;

  // The shell can hand over an empty parameter; it names nothing.
  for (const std::string& p : params) {
    if (p.empty()) {
      cl.result = CommandLineResult::Refused;
      return cl;
    }
  }
  if (n == 1 && cl.slots[0] == "/H") {
    cl.result = CommandLineResult::Help;
    return cl;
  }
  bool ok;
  if (IsSwitch(params[0])) {
    ok = SwitchModeHolds(cl.slots, n);
  } else {
    cl.configPath = params[0];  // opened in the case it was typed
    cl.userConfigGiven = true;
    ok = FileModeHolds(cl.slots, n);
  }
  cl.result = ok ? CommandLineResult::Accepted : CommandLineResult::Refused;
  return cl;
}

void ReadCommandLine(const std::vector<std::string>& params) {
  CommandLine cl = ParseCommandLine(params);
  for (int i = 0; i < 4; ++i) State.ArgSlots[i] = cl.slots[i];
  State.ParamCount = cl.paramCount;
  State.UserConfigGiven = cl.userConfigGiven;
  if (cl.userConfigGiven) State.ConfigPath = cl.configPath;
  SetExplodingWindows(cl.explodingWindows);
  if (cl.result == CommandLineResult::Help) HelpScreen();
  if (cl.result == CommandLineResult::Refused) {
    RecordErrorExit(1, " Invalid command line parameter(s)!  Type tarnwick /H for brief help", "");
    RefusalScreen();
  }
}

bool HasSwitch(const std::string& sw) {
  for (const std::string& s : State.ArgSlots)
    if (s == sw) return true;
  return false;
}
