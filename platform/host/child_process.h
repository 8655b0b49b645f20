// Running a task: the command processor started with "-c" and the line, in
// a process group of its own (so a signal passed on reaches a subshell or a
// pipeline of the task too), that group the terminal's foreground when the
// program's own was; the terminal handed over before and taken back after
// by whoever owns it.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <string>

#include "platform/platform.h"

// What the terminal's owner does around a task; the real platform passes
// the terminal's. Every one of them is called, none may be left empty.
struct TaskHandOver {
  void (*before)();             // the terminal handed over, signals for a task
  void (*started)(pid_t child);  // the child is known (every signal blocked)
  void (*interrupted)();        // the wait for the child was cut short by a signal
  void (*stopped)(pid_t child);  // the task's group was stopped (Ctrl-Z): as a shell does
  void (*after)();              // the terminal taken back; may end the program
  // The terminal whose foreground the task's group is to have, -1 for none
  // (the program's own group is not that terminal's foreground: cron, &).
  int (*terminalForTask)();
  // The signals the program ignores now, or null when it cannot say: the
  // task resets those (a caught one is reset by the exec itself), or every
  // signal when the answer is null.
  const sigset_t* (*ignoredSignals)() = nullptr;
};

// Runs path -c line and waits for it: its wait status, -1 when it could not
// be waited for, and the errno of an exec (or fork) that failed, so a task
// that never started is told from a shell that ran and exited 127.
TaskResult RunCommand(const std::string& path, const std::string& line, const TaskHandOver& handOver);
// The start error of the task being started (0 once it has exec'd): valid
// from the `started` call on.
int LastStartError();
// The wait status of the task that ended last (-1 before any): what the
// record says of a task after which a signal ended the program.
int LastTaskStatus();
