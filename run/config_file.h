// The configuration file: finding, trusting, reading, the header.
#pragma once
#include <string>

// The search message stands this long before the search (or the open) goes on.
constexpr int kSearchMessageWaitMs = 1000;

void LocateConfigFile();
void OpenConfigFile();
void HeaderScan();
void DescriptionWindow();
// "Current Date is: Sun 02-11-1990 " + 17 + 16 (34 characters).
std::string DateHead();
// The line reader over the open file.
bool ConfigAtEnd();
void ReadConfigLine();  // into State.ConfigLine; an empty line past the end
void CloseConfigFile();
