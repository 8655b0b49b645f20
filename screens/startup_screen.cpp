// Placeholder until built.
#include "screens/startup_screen.h"

#include "platform/platform.h"
#include "run/run_state.h"

void StartupScreen() {}
void DiskLineOrStamp() {}
std::string GroupThousands(const std::string& d) { return d; }
std::string AdapterName(int) { return "Unknown"; }
