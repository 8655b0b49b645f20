/*
 * Runs a program on a pseudo-terminal and measures what it sends there, the system calls it makes
 * or its processor time. The public functions all go through RunInTerminal, which drains the
 * terminal until the child has ended, after WithTerm has settled the terminal variables. The two
 * that trace put strace in front of the command and read its output file once the run is over: one
 * counts lines, the other turns writes and waits into a binary script for replay.
 */
#include "bench/pty_probe.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "bench/measure.h"

namespace {

constexpr const char* kStrace = "/usr/bin/strace";

// Runs argv in a new pseudo-terminal and reads everything it writes until it
// has ended and the terminal is drained; *ownCpu (when given): the
// program's own processor time, read before it is reaped.
long RunInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
                   double* ownCpu = nullptr) {
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int master = -1;
  winsize ws{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  long total = 0;
  bool ended = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // Output can still be queued when the child ends, so the loop stops only after a quiet poll
    // that follows the end. Until then it waits up to 200 ms at a time and, on silence, asks
    // whether the child has ended; after that, 50 ms without output finishes it.
    if (poll(&p, 1, ended ? 50 : 200) > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      // On Linux, reading the master fails with EIO once the last holder of the other side has
      // closed it, so this is a normal end and not only an error.
      if (n <= 0) break;
      total += n;
      continue;
    }
    if (ended) break;
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 while the child still runs, leaving si_pid at 0, hence
    // the second test. WNOWAIT keeps the zombie for OwnCpuSeconds and the waitpid below.
    ended = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  }
  if (ownCpu) *ownCpu = OwnCpuSeconds(pid);
  int status;
  waitpid(pid, &status, 0);
  close(master);
  return total;
}

// Drops the caller's TERM, COLORTERM and NO_COLOR, so the terminal the benchmark is started from
// does not change the colours a program chooses to send.
std::vector<std::string> WithTerm(std::vector<std::string> env) {
  std::vector<std::string> out;
  for (auto& e : env)
    if (e.rfind("TERM=", 0) != 0 && e.rfind("COLORTERM=", 0) != 0 && e.rfind("NO_COLOR=", 0) != 0) out.push_back(e);
  out.push_back("TERM=xterm-256color");
  return out;
}

// One system call a line (no -f: the program alone), signals and the exit
// on lines of their own.
void CountCalls(const std::string& traceFile, TerminalRun* run) {
  std::ifstream in(traceFile);
  std::string line;
  run->syscalls = run->sigactions = run->sizeReads = run->writes = 0;
  while (std::getline(in, line)) {
    // Strace starts signal lines with "---" and the exit line with "+++"; neither is a call.
    if (line.empty() || line[0] == '-' || line[0] == '+') continue;
    run->syscalls++;
    if (line.rfind("rt_sigaction(", 0) == 0) run->sigactions++;
    if (line.rfind("ioctl(", 0) == 0 && line.find("TIOCGWINSZ") != std::string::npos) run->sizeReads++;
    if (line.rfind("write(1,", 0) == 0) run->writes++;
  }
}

}  // namespace

TerminalRun BytesInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            const std::string& dir) {
  TerminalRun run;
  run.bytes = RunInTerminal(argv, WithTerm(env), dir);
  return run;
}

TerminalRun TracedInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             const std::string& dir, const std::string& traceFile) {
  TerminalRun run;
  if (access(kStrace, X_OK) != 0) return run;
  std::vector<std::string> traced = {kStrace, "-o", traceFile};
  // With -o the trace goes to its file and not to the terminal, so the bytes counted stay those of
  // the program.
  traced.insert(traced.end(), argv.begin(), argv.end());
  run.bytes = RunInTerminal(traced, WithTerm(env), dir);
  CountCalls(traceFile, &run);
  return run;
}

double CpuInTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& dir) {
  double cpu = -1;
  RunInTerminal(argv, WithTerm(env), dir, &cpu);
  return cpu;
}

namespace {

// The bytes of one strace -xx string: "\x1b\x5b..." up to its closing quote.
std::string Unhexed(const std::string& line, size_t open) {
  // Each byte takes four characters, so "\x1b\x5b" after the opening quote gives the two bytes
  // 0x1b and 0x5b; the closing quote is no backslash and ends the loop.
  std::string bytes;
  for (size_t i = open + 1; i + 3 < line.size() && line[i] == '\\' && line[i + 1] == 'x'; i += 4)
    bytes += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
  return bytes;
}

void Put(std::string* script, char kind, uint32_t n, const std::string& bytes = "") {
  *script += kind;
  // The count is copied in the machine's own byte order, as floor_terminal reads it back with
  // memcpy; the two must change together.
  script->append(reinterpret_cast<const char*>(&n), 4);
  *script += bytes;
}

}  // namespace

bool FloorScript(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
                 const std::string& traceFile, const std::string& scriptFile) {
  if (access(kStrace, X_OK) != 0) return false;
  // Strace shortens strings to 32 bytes by default; -s raises that so whole screens are kept, and
  // -xx writes every byte in hex, so no quote or escape inside the text can confuse the parsing.
  std::vector<std::string> traced = {kStrace, "-o", traceFile, "-xx", "-s", "1000000", "-e",
                                     "trace=write,poll,ppoll,nanosleep,clock_nanosleep"};
  traced.insert(traced.end(), argv.begin(), argv.end());
  RunInTerminal(traced, WithTerm(env), dir);
  std::ifstream in(traceFile);
  std::string line, script;
  while (std::getline(in, line)) {
    if (line.rfind("write(1, \"", 0) == 0) {
      std::string bytes = Unhexed(line, line.find('"'));
      Put(&script, 'w', static_cast<uint32_t>(bytes.size()), bytes);
    } else if (line.rfind("poll(", 0) == 0) {
      // poll([...], n, TIMEOUT): the last number before the closing bracket.
      size_t close = line.find(") ");
      // In "poll([{fd=0, events=POLLIN}], 1, 500) = 0" the first ") " follows 500 and the last
      // comma before it precedes 500, which gives a wait of 500 ms.
      size_t comma = line.rfind(',', close);
      if (close != std::string::npos && comma != std::string::npos)
        Put(&script, 's', static_cast<uint32_t>(std::stoi(line.substr(comma + 1, close - comma - 1))));
    } else if (line.find("nanosleep(") != std::string::npos || line.rfind("ppoll(", 0) == 0) {
      // Seconds and nanoseconds become whole milliseconds: tv_sec=1, tv_nsec=500000000 gives 1000
      // + 500 = 1500, and a part under a millisecond is cut off. A ppoll with a NULL timeout has
      // neither field and adds no record.
      size_t sec = line.find("tv_sec="), nsec = line.find("tv_nsec=");
      if (sec != std::string::npos && nsec != std::string::npos)
        Put(&script, 's', static_cast<uint32_t>(std::stol(line.substr(sec + 7)) * 1000 +
                                                std::stol(line.substr(nsec + 8)) / 1000000));
    }
  }
  std::ofstream(scriptFile, std::ios::binary) << script;
  return !script.empty();
}
