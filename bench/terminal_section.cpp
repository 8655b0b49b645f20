// In an 80x25 pseudo-terminal: the bytes of an already-run start and of a
// typical due run (a description, three tasks), the calls strace counts of
// the program itself, and the processor time of an already-run start beside
// a floor that makes the same writes and waits and renders nothing.
#include <algorithm>
#include <random>
#include <string>

#include "bench/pty_probe.h"
#include "bench/sections.h"

namespace {

std::string Count(long n) { return n < 0 ? "n/a (no strace)" : std::to_string(n); }

void CallRows(const std::string& what, const TerminalRun& t, const std::string& sizeTarget) {
  Row(what + ": TIOCGWINSZ calls", Count(t.sizeReads), "", "", sizeTarget);
  Row(what + ": rt_sigaction calls", Count(t.sigactions), "", "", "report");
  Row(what + ": writes to the terminal, all system calls", Count(t.writes) + ", " + Count(t.syscalls), "", "",
      "report");
}

// The already-run start's own processor time in the terminal, against the
// floor replaying its writes and waits, and against its start to /dev/null.
void CpuRows(const Options& o, const Files& f, const std::vector<std::string>& env) {
  const std::string floor = o.floorTasks.substr(0, o.floorTasks.rfind('/') + 1) + "floor_terminal";
  const std::string script = o.dir + "/start.script";
  if (!FloorScript({o.tw, f.stamped}, env, o.dir, o.dir + "/start.writes", script)) {
    Row("terminal, already-run start: own processor time", "n/a (no strace)", "", "", "<= 1.08x the floor");
    return;
  }
  enum { kTw, kFloor, kNull, kCount };
  std::vector<double> cpu[kCount];
  std::vector<int> order = {kTw, kFloor, kNull};
  std::mt19937 shuffle(20261225);
  Command null = {"TarnWick /dev/null", {o.tw, f.stamped}, env, nullptr};
  int rounds = o.shortMode ? 3 : 60;
  for (int r = 0; r < rounds; ++r) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (int which : order) {
      if (which == kTw) cpu[kTw].push_back(CpuInTerminal({o.tw, f.stamped}, env, o.dir));
      if (which == kFloor) cpu[kFloor].push_back(CpuInTerminal({floor, script}, env, o.dir));
      if (which == kNull) cpu[kNull].push_back(RunOnce(null, o.dir).ownCpu);
    }
  }
  auto ms = [](const std::vector<double>& v) { return Number(Median(v) * 1000, "%.2f ms"); };
  std::string n = " (" + std::to_string(rounds) + " rounds)";
  Row("terminal, already-run start: own processor time" + n, ms(cpu[kTw]), ms(cpu[kFloor]) + " floor",
      Interval(MedianRatio(cpu[kTw], cpu[kFloor]), "%.2f"), "<= 1.08");
  Row("the same against its start to /dev/null", ms(cpu[kTw]), ms(cpu[kNull]) + " to /dev/null",
      Interval(MedianRatio(cpu[kTw], cpu[kNull]), "%.2f") + "; floor " +
          Number(MedianRatio(cpu[kFloor], cpu[kNull]).median, "%.2f"),
      "report");
}

}  // namespace

void TerminalSection(const Options& o, const Files& f) {
  std::vector<std::string> env = BenchEnvironment(o, true);
  TerminalRun start = BytesInTerminal({o.tw, f.stamped}, env, o.dir);
  TerminalRun startTraced = TracedInTerminal({o.tw, f.stamped}, env, o.dir, o.dir + "/start.trace");
  Row("terminal, already-run start: bytes", std::to_string(start.bytes), "", "", "<= 2,594");
  CallRows("terminal, already-run start", startTraced, "<= 2");
  CpuRows(o, f, env);

  std::string cfg = f.typical + "/TARNWICK.CFG";
  StampYesterday(cfg);
  TerminalRun due = BytesInTerminal({o.tw}, env, f.typical);
  std::string withW = "skipped";
  if (!o.shortMode) {
    StampYesterday(cfg);
    withW = std::to_string(BytesInTerminal({o.tw, "/W"}, env, f.typical).bytes) + " with /W";
  }
  Row("terminal, typical due run (three tasks): bytes", std::to_string(due.bytes), withW, "", "<= 10,500");
  if (o.shortMode) return;
  StampYesterday(cfg);
  TerminalRun dueTraced = TracedInTerminal({o.tw}, env, f.typical, o.dir + "/due.trace");
  CallRows("terminal, typical due run", dueTraced, "report");
}
