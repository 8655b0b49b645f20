// The datestamp: the day's mark in the configuration file's own time stamp.
#pragma once

void ReadDatestamp();
bool TasksDue();
// The already-run end: the banner, the file closed, exit 0.
[[noreturn]] void AlreadyRunBanner();
// The progress line stands this long before the stamp is set.
constexpr int kStampUpdateWaitMs = 1800;
void UpdateDatestamp(int doneColour);
