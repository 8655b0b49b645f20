// "--version" and "--list [FILE]": a line about the program, and a look at
// what the next run would do without doing it. Neither draws a screen.
#pragma once
#include <string>
#include <vector>

// The only parameter is --version (any case).
bool IsVersionRequest(const std::vector<std::string>& params);
// "tarnwick 3.14" and a newline.
std::string VersionLine();

// The first parameter is --list (any case).
bool IsListRequest(const std::vector<std::string>& params);

struct Listing {
  int code = 0;     // 0, or the run's own 1, 2, 3 or 6
  std::string out;  // the listing, plain text
  std::string err;  // why not, when code is not 0
};
// The file found and trusted exactly as a run finds and trusts it, then its
// stamp, header and task lines as the task runner would meet them. Nothing
// is run, stamped, locked or drawn. params: those after --list.
Listing ListTasks(const std::vector<std::string>& params);
