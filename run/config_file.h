// The configuration file: finding, trusting, reading, the header.
#pragma once
#include <string>

void LocateConfigFile();
void OpenConfigFile();
// Why the file is not to be run: the code and the message lines of its error
// exit (code page 437); code 0 when it may be.
struct ConfigRefusal {
  int code = 0;
  std::string line1, line2;
};
// The answers behind LocateConfigFile and OpenConfigFile, with nothing shown:
// the file named or the default one found (ConfigPath and its parts), then
// opened and trusted (ConfigFile).
ConfigRefusal FindConfigFile();
ConfigRefusal OpenTrustedConfigFile();
// The open file's line check (a fatal report when it fails).
void CheckConfigFile();
void HeaderScan();
// The scan found a header (a description or a run-wide directive): the
// body starts at line 5.
bool HeaderFound();
void CloseConfigFile();
