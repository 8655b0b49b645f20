// In an 80x25 pseudo-terminal: the bytes of an already-run start and of a
// typical due run (a description, three tasks), and the calls strace counts
// of the program itself.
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

}  // namespace

void TerminalSection(const Options& o, const Files& f) {
  std::vector<std::string> env = BenchEnvironment(o, true);
  TerminalRun start = BytesInTerminal({o.tw, f.stamped}, env, o.dir);
  TerminalRun startTraced = TracedInTerminal({o.tw, f.stamped}, env, o.dir, o.dir + "/start.trace");
  Row("terminal, already-run start: bytes", std::to_string(start.bytes), "", "", "<= 2,000");
  CallRows("terminal, already-run start", startTraced, "<= 2");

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
