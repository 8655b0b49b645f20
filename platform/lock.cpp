// Placeholder until built.
#include "platform/lock.h"

#include "platform/platform.h"
#include "run/run_state.h"

// Taking the lock succeeds at once for every caller, and nothing is held or released.
RunLock OpenRunLock(unsigned long long, unsigned long long) { return {}; }
bool TryRunLock(const RunLock&) { return true; }
void ReleaseRunLock(RunLock*) {}
std::string RunLockDir() { return ""; }
