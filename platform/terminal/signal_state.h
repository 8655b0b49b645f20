// The signal state machine behind terminal.h: handlers only note what came
// (and pass the ending ones on to a running task's group); the waits and writes
// act on it, so the run logic never sees a signal.
#pragma once

// One sigaction per handled signal; the old one goes back where the program
// was started to ignore the signal (or a sanitizer has a handler of its own).
void SignalsStart();
