// The datestamp: the day's mark in the configuration file's own time stamp.
#pragma once

void TakeRunLock();     // before the stamp is read; may wait, Escape aborts
void ReleaseRunLock();  // the run has written the stamp or decided not to
void ReadDatestamp();
bool TasksDue();
void DateLines();
[[noreturn]] void AlreadyRunBanner();
void ReRunNotice();
void UpdateDatestamp(int doneColour);
