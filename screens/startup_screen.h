// The start-up screen: title box, system line, disk line.
#pragma once
#include <string>

#include "platform/host/dos_clock.h"

void StartupScreen(const DosVersion& system);  // the title box and the system line
// With noDiskLine ("/D" given) only the clock stamp, in the title
// box's bottom border; otherwise the disk line there and the stamp below it.
void DiskLineOrClockStamp(bool noDiskLine);
std::string GroupThousands(const std::string& digits);
std::string AdapterName(int adapterClass);
