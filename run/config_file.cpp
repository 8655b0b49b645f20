// Placeholder until built.
#include "run/config_file.h"

#include "platform/platform.h"
#include "run/run_state.h"

void LocateConfigFile() {}
void OpenConfigFile() {}
void HeaderScan() {}
void DescriptionWindow() {}
std::string DateHead() { return ""; }
bool ConfigAtEnd() { return true; }
void ReadConfigLine() {}
void CloseConfigFile() {}
