// Running a task: the command processor started with "-c" and the line, in
// the foreground, with the terminal handed over before and taken back after.
#pragma once
#include <string>

// Runs path -c line and waits for it; its wait status, -1 when it could not
// be waited for (a program that cannot start ends with 127).
int RunCommand(const std::string& path, const std::string& line);
