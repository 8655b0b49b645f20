// Runs in an 80x25 pseudo-terminal (TERM=xterm-256color): the bytes the
// program sends, and what strace counts of its own system calls.
#pragma once
#include <string>
#include <vector>

struct TerminalRun {
  long bytes = -1;            // read from the terminal's master side
  long syscalls = -1;         // the program's own (its tasks not counted)
  long sigactions = -1;       // rt_sigaction calls
  long sizeReads = -1;        // TIOCGWINSZ ioctls
  long writes = -1;           // writes to standard output
};

// The bytes only.
TerminalRun BytesInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& dir);
// The same run under strace: the bytes, and the calls counted (all -1 when
// strace is not there).
TerminalRun TracedInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const std::string& dir, const std::string& traceFile);

// The program's own processor time for one run in the terminal, seconds.
double CpuInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& dir);
// Traces one run in the terminal and writes the floor_terminal script of its
// writes to the terminal and its waits; false without strace.
bool FloorScript(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
                 const std::string& traceFile, const std::string& scriptFile);
