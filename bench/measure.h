// Starting the programs measured and taking their figures: the wall time
// from fork to reaping, the peak resident memory, and the processor time of
// the process itself (its children excluded).
#pragma once
#include <functional>
#include <string>
#include <vector>

struct Command {
  std::string label;
  std::vector<std::string> argv;
  std::vector<std::string> env;  // the whole environment, NAME=VALUE
  std::function<void()> before;  // run before each start (not timed)
};

struct Sample {
  double seconds = 0;    // wall, fork to reaping
  double ownCpu = 0;     // seconds on a processor, the process alone
  long maxRssKb = 0;     // peak resident memory
  long pageFaults = 0;   // minor and major: each page first touched
  int status = 0;
};

// The process's own time on a processor, user and system, read while it is
// a zombie (waited for without being reaped): the scheduler's total for the
// task alone, where rusage would add the children reaped. -1 when unread.
double OwnCpuSeconds(int pid);

// Runs the command once, stdin and stdout on /dev/null (no terminal: none of
// the designed waits), in dir.
Sample RunOnce(const Command& cmd, const std::string& dir);

// rounds x commands samples: every round runs each command once, in an order
// shuffled anew each round (a fixed seed), so no command always runs first
// or after the same neighbour; warm-up rounds are run first and dropped.
std::vector<std::vector<Sample>> Rounds(const std::vector<Command>& cmds, const std::string& dir, int rounds,
                                        int warmup);

// The environment of this process with these names set (or, with an empty
// value after "-", removed: "-NAME").
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);

// Pins this process and what it starts to one processor (-1: no pinning).
// False when the processor cannot be had.
bool PinTo(int cpu);
