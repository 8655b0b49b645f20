// The command line: four upper-cased slots, the two forms and their rules.
#pragma once
#include <string>
#include <vector>

enum class CommandLineResult { Accepted, Help, Refused };

struct CommandLine {
  CommandLineResult result = CommandLineResult::Accepted;
  std::string slots[4];        // DOS spelling, upper-cased
  std::string configPath;      // parameter 1 as typed, in FileMode
  bool userConfigGiven = false;
  bool explodingWindows = true;
  int paramCount = 0;          // every parameter, the fifth and later too
};

// Pure: decides the command line from the parameters.
CommandLine ParseCommandLine(const std::vector<std::string>& params);
// Reads the parameters into the run state; shows the help screen
// (exit 0) or the refusal screen (exit 1).
void ReadCommandLine(const std::vector<std::string>& params);
bool HasSwitch(const std::string& sw);
