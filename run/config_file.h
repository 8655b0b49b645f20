// The configuration file: finding, trusting, reading, the header.
#pragma once
#include <string>

void LocateConfigFile();
void OpenConfigFile();
void HeaderScan();
// The line reader over the open file.
bool ConfigAtEnd();
void ReadConfigLine();  // into State.ConfigLine; an empty line past the end
void CloseConfigFile();
