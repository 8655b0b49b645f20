// The run lock's lines: the wait for another run, and a run without a lock.
#pragma once
#include <string>

void LockWaitingLine();
void WipeLockWaitingLine();
// One white line on the free row above the date line.
void NoRunLockLine(const std::string& missing);
