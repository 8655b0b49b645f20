/*
 * Starts commands one at a time and turns each run into a Sample. Rounds calls RunOnce for each
 * command in a shuffled order; RunOnce forks, waits, reads the processor time from /proc and only
 * then reaps the child. The child takes its environment from the Command, which EnvironmentWith
 * can build from this process's own. Pinning has to come before the runs, since children inherit
 * it at fork.
 */
#include "bench/measure.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

extern char** environ;

namespace {

// The result only borrows the strings' memory: the vector passed in must outlive it and stay
// unchanged until the exec.
std::vector<char*> NullEnded(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

double OwnCpuSeconds(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  unsigned long long ns = 0;
  int got = std::fscanf(f, "%llu", &ns);
  std::fclose(f);
  return got == 1 ? static_cast<double>(ns) / 1e9 : -1;
}

Sample RunOnce(const Command& cmd, const std::string& dir) {
  if (cmd.before) cmd.before();
  std::vector<char*> args = NullEnded(cmd.argv);
  std::vector<char*> env = NullEnded(cmd.env);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  Sample s;
  siginfo_t info{};
  // WNOWAIT leaves the ended child a zombie, so its /proc entry can still be read below. Calling
  // wait4 first would remove that entry and lose the schedstat figure.
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  auto end = std::chrono::steady_clock::now();
  s.ownCpu = OwnCpuSeconds(pid);
  rusage ru{};
  wait4(pid, &s.status, 0, &ru);
  s.seconds = std::chrono::duration<double>(end - start).count();
  s.maxRssKb = ru.ru_maxrss;
  s.pageFaults = ru.ru_minflt + ru.ru_majflt;
  return s;
}

std::vector<std::vector<Sample>> Rounds(const std::vector<Command>& cmds, const std::string& dir, int rounds,
                                        int warmup) {
  std::vector<std::vector<Sample>> out;
  size_t n = cmds.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 shuffle(20261225);  // fixed: a run can be made again
  // Negative rounds are the warm-up: with warmup 2 and rounds 20, r runs from -2 to 19 and the 20
  // from 0 on are kept.
  for (int r = -warmup; r < rounds; ++r) {
    std::vector<Sample> round(n);
    std::shuffle(order.begin(), order.end(), shuffle);
    // Stored under the command's own index, not its place in the shuffle, so index i means the
    // same command in every round.
    for (size_t i : order) round[i] = RunOnce(cmds[i], dir);
    if (r >= 0) out.push_back(round);
  }
  return out;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool changed = false;
    // Compares whole names with the removal mark stripped, so "-TARNWICK_LOG" and "TARNWICK_LOG="
    // both drop the inherited entry; only the second is added again below, with an empty value.
    for (const auto& c : changes) changed = changed || nameOf(c[0] == '-' ? c.substr(1) : c) == nameOf(entry);
    if (!changed) env.push_back(entry);
  }
  for (const auto& c : changes)
    if (c[0] != '-') env.push_back(c);
  return env;
}

bool PinTo(int cpu) {
  if (cpu < 0) return true;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}
