// The signal state machine behind terminal.h: handlers only note what came
// (and pass SIGTERM and SIGHUP on to a running task); the waits and writes
// act on it, so the run logic never sees a signal.
#pragma once

// One sigaction per handled signal; the old one goes back where the program
// was started to ignore the signal (or a sanitizer has a handler of its own).
void SignalsStart();
