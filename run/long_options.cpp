/*
 * Tells which long option a start was given and builds the help and version texts. The tests
 * compare upper-cased copies, so letter case does not matter, and they keep no state. Two can be
 * true of one command line, so the order in which main asks them decides.
 */
#include "run/long_options.h"

#include "platform/text/upper_case.h"

bool IsHelpRequest(const std::vector<std::string>& params) {
  // With "--list --help" both this and IsListRequest are true; main asks this one first, so the
  // help is printed.
  for (const std::string& p : params)
    if (UpperCase(p) == "--HELP") return true;
  return false;
}

std::string HelpText() {
  // Adjacent pieces join into one literal, so each line needs its own \n and no comma.
  return "Usage: tarnwick [FILE] [/R] [/D] [/W]\n"
         "  or:  tarnwick --when-due [FILE] [/D] [/W]\n"
         "  or:  tarnwick --list [FILE]\n"
         "  or:  tarnwick /H | --version | --help\n"
         "Run the task lines of a configuration file through the shell on the first\n"
         "start of a calendar day, and mark the day in the file's modification time;\n"
         "later starts that day only say so.\n"
         "\n"
         "  /R, -R       run the tasks again today (the day's mark is left as it is)\n"
         "  /D, -D       no disk line (no disk access, no delay)\n"
         "  /W, -W       windows pop up instead of growing\n"
         "  /H, -H, -h   the brief help screen; must stand alone\n"
         "  --when-due   end at once and silent on a day already run, else run as\n"
         "               usual (the line for a shell's start-up file); not with /R\n"
         "  --list       show what the next run would do, and the last run, without\n"
         "               running, stamping or recording anything\n"
         "  --version    print the version and exit\n"
         "  --help       print this help and exit\n"
         "Switches follow FILE in any order and letter case, none twice.\n"
         "\n"
         "FILE is the configuration file named; without a name, TARNWICK.CFG or\n"
         "tarnwick.cfg in the current directory, then in each folder along PATH.\n"
         "It must be yours and writable by no one else.\n"
         "\n"
         "Runs are recorded in ~/.local/state/tarnwick/tarnwick.log (under\n"
         "$XDG_STATE_HOME when that is set); TARNWICK_LOG=PATH keeps the record in\n"
         "PATH, TARNWICK_LOG= keeps none. tarnwick --list shows the last run.\n"
         "\n"
         "Full documentation: man tarnwick\n";
}

bool IsVersionRequest(const std::vector<std::string>& params) {
  // The size test comes first, so params[0] is never read from an empty list. "--version X" gives
  // false and goes on as an ordinary start.
  return params.size() == 1 && UpperCase(params[0]) == "--VERSION";
}

std::string VersionLine() { return std::string("tarnwick ") + TARNWICK_VERSION + "\n"; }

// Later parameters are not looked at here; ListChecked refuses more than one after --list.
bool IsListRequest(const std::vector<std::string>& params) {
  return !params.empty() && UpperCase(params[0]) == "--LIST";
}

// main erases this parameter once it matches, so neither the look nor a run that follows is given
// it.
bool IsWhenDueRequest(const std::vector<std::string>& params) {
  return !params.empty() && UpperCase(params[0]) == "--WHEN-DUE";
}
