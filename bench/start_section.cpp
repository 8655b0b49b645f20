// The already-run start, the case of every shell start after the first of
// the day: TarnWick with /D and with the disk line, --when-due, the shell,
// the static floor, the walking floor (what such a start must do: the
// folders and their access lists, the lock, the file read and checked, the
// dates compared), and TarnWick with its record turned off.
#include <string>

#include "bench/sections.h"

namespace {

enum { kTwD, kTwDisk, kShell, kFloor, kTwDRecordOff, kWalk, kWhenDue, kCount };

std::vector<Command> StartCommands(const Options& o, const Files& f) {
  std::vector<std::string> env = BenchEnvironment(o, false);
  std::vector<Command> c(kCount);
  c[kTwD] = {"TarnWick /D", {o.tw, f.stamped, "/D"}, env, nullptr};
  c[kTwDisk] = {"TarnWick", {o.tw, f.stamped}, env, nullptr};
  c[kShell] = {"sh", {"/bin/sh", "-c", ":"}, env, nullptr};
  c[kFloor] = {"floor", {o.floorStart, f.stamped}, env, nullptr};
  c[kTwDRecordOff] = {"TarnWick /D, no record", {o.tw, f.stamped, "/D"}, BenchEnvironment(o, true), nullptr};
  c[kWalk] = {"walking floor", {o.floorWalk, f.stamped}, env, nullptr};
  c[kWhenDue] = {"TarnWick --when-due", {o.tw, "--when-due", f.stamped, "/D"}, env, nullptr};
  return c;
}

}  // namespace

void StartSection(const Options& o, const Files& f) {
  int rounds = o.shortMode ? 40 : 1000, warmup = o.shortMode ? 5 : 50;
  auto r = Rounds(StartCommands(o, f), o.dir, rounds, warmup);
  auto wall = [&](int i) { return Column(r, static_cast<size_t>(i), &Sample::seconds); };
  std::string n = " (" + std::to_string(rounds) + " rounds)";
  WallRatioRow("already-run start /D, wall" + n, wall(kTwD), wall(kShell), "`/bin/sh -c :`", "%.3f", "<= 0.82");
  WallRatioRow("already-run start /D against the static floor", wall(kTwD), wall(kFloor), "static floor", "%.3f",
               "<= 1.25");
  WallRatioRow("already-run start /D against the walking floor", wall(kTwD), wall(kWalk), "walking floor", "%.3f",
               "<= 1.04");
  WallRatioRow("--when-due, already run, against the walking floor", wall(kWhenDue), wall(kWalk), "walking floor",
               "%.3f", "<= 1.01");
  WallRatioRow("walking floor against the static floor", wall(kWalk), wall(kFloor), "static floor", "%.3f",
               "reference");
  WallRatioRow("already-run start with the disk line, wall", wall(kTwDisk), wall(kShell), "`/bin/sh -c :`", "%.3f",
               "<= 0.95");
  WallRatioRow("static floor (open and fstat one file)", wall(kFloor), wall(kShell), "`/bin/sh -c :`", "%.3f",
               "reference");
  std::vector<double> rssTw = RssColumn(r, kTwD), rssSh = RssColumn(r, kShell);
  Row("peak resident memory, already-run start", Number(Median(rssTw)) + " KiB",
      Number(Median(rssSh)) + " KiB `/bin/sh -c :`", Interval(MedianRatio(rssTw, rssSh), "%.3f"), "<= 0.80");
  Row("page faults, already-run start /D", Number(Median(FaultColumn(r, kTwD))),
      Number(Median(FaultColumn(r, kShell))) + " `/bin/sh -c :`, " + Number(Median(FaultColumn(r, kFloor))) +
          " static floor",
      "", "report");
  Row("run record, already-run start /D: on minus off", Ms(wall(kTwD)), Ms(wall(kTwDRecordOff)) + " TARNWICK_LOG=",
      Interval(MedianWithInterval(Minus(wall(kTwD), wall(kTwDRecordOff), 1e6)), "%+.1f") + " us",
      "nothing measurable");
}
