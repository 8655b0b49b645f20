// The run lock's lines: the wait for another run, and a run without a lock.
#pragma once
#include <string>

void LockWaitingLine();
void WipeLockWaitingLine();
// One white line on the free row above the date line: a short form of the
// reason where the whole one would not fit on the row (the record keeps it).
void NoRunLockLine(const std::string& missing);
constexpr size_t kNoRunLockRoom = 79;  // the row, its last column left free
std::string NoRunLockText(const std::string& missing);
