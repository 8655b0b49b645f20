// The configuration file: finding, trusting, reading, the header.
#pragma once
#include <string>

// The search message stands this long before the search (or the open) goes on.
constexpr int kSearchMessageWaitMs = 1000;

void LocateConfigFile();
void OpenConfigFile();
void HeaderScan();
// The line reader over the open file.
bool ConfigAtEnd();
void ReadConfigLine();  // into State.ConfigLine; an empty line past the end
void CloseConfigFile();
