// Placeholder until built.
#include "run/datestamp.h"

#include "platform/platform.h"
#include "run/run_state.h"

void TakeRunLock() {}
void ReleaseRunLock() {}
void ReadDatestamp() {}
bool TasksDue() { return true; }
void DateLines() {}
void AlreadyRunBanner() { EndProgram(0); }
void ReRunNotice() {}
void UpdateDatestamp(int) {}
