// 300 tasks of ":": TarnWick (record off, and on), the shell running a
// script of 300 `/bin/sh -c :`, and the vfork floor; TarnWick with no task
// and the floor with a count of 0 give the fixed part, so the processor
// time per task is what each task adds to the parent.
#include <string>

#include "bench/sections.h"

namespace {

enum {
  kTw,
  kShellLoop,
  kFloor,
  kTwRecordOn,
  kTwNoTask,
  kFloorNoTask,
  kTwBoxed,
  kFloorMasked,
  kFloorBoth,
  kFloorAppend,
  kFloorCheckedAppend,
  kCount
};

std::vector<Command> TaskCommands(const Options& o, const Files& f) {
  std::vector<std::string> off = BenchEnvironment(o, true), on = BenchEnvironment(o, false);
  auto stamp = [](const std::string& p) { return [p] { StampYesterday(p); }; };
  std::vector<Command> c(kCount);
  c[kTw] = {"TarnWick", {o.tw, f.tasks, "/D"}, off, stamp(f.tasks)};
  c[kShellLoop] = {"shell loop", {"/bin/sh", f.loop}, off, nullptr};
  c[kFloor] = {"vfork floor", {o.floorTasks, "300"}, off, nullptr};
  c[kTwRecordOn] = {"TarnWick, record on", {o.tw, f.tasks, "/D"}, on, stamp(f.tasks)};
  c[kTwNoTask] = {"TarnWick, no task", {o.tw, f.noTasks, "/D"}, off, stamp(f.noTasks)};
  c[kFloorNoTask] = {"vfork floor, 0", {o.floorTasks, "0"}, off, nullptr};
  c[kTwBoxed] = {"TarnWick, box and clear", {o.tw, f.boxed, "/D"}, off, stamp(f.boxed)};
  c[kFloorMasked] = {"vfork floor, masked", {o.floorTasks, "300", "masked"}, off, nullptr};
  c[kFloorBoth] = {"vfork floor, masked and checked", {o.floorTasks, "300", "both"}, off, nullptr};
  c[kFloorAppend] = {"vfork floor, a 78-byte append a task", {o.floorTasks, "300", "append", o.dir + "/append.log"}, off,
                     nullptr};
  c[kFloorCheckedAppend] = {"vfork floor, an fstat and a 78-byte append a task",
                            {o.floorTasks, "300", "checked-append", o.dir + "/checked.log"}, off, nullptr};
  return c;
}

}  // namespace

void TaskSection(const Options& o, const Files& f) {
  int rounds = o.shortMode ? 3 : 120, warmup = o.shortMode ? 1 : 2;
  auto r = Rounds(TaskCommands(o, f), o.dir, rounds, warmup);
  auto wall = [&](int i) { return Column(r, static_cast<size_t>(i), &Sample::seconds); };
  auto cpu = [&](int i) { return Column(r, static_cast<size_t>(i), &Sample::ownCpu); };
  std::string n = " (" + std::to_string(rounds) + " rounds)";
  WallRatioRow("300 tasks of `:`, record off, wall" + n, wall(kTw), wall(kShellLoop), "shell loop", "%.4f",
               "<= 1.00, upper end <= 1.01");
  WallRatioRow("vfork floor, 300 tasks, wall", wall(kFloor), wall(kShellLoop), "shell loop", "%.4f", "reference");
  // What the floor gains from what TarnWick's task start does besides: the
  // signal block across the vfork, then also the per-line check's stat and
  // execute check.
  WallRatioRow("vfork floor with every signal blocked across the vfork, wall", wall(kFloorMasked), wall(kShellLoop),
               "shell loop", "%.4f", "reference");
  WallRatioRow("the same and the command processor looked for before each task, wall", wall(kFloorBoth),
               wall(kShellLoop), "shell loop", "%.4f", "reference");
  constexpr double kPerTaskUs = 1e6 / 300;
  std::vector<double> twTask = Minus(cpu(kTw), cpu(kTwNoTask), kPerTaskUs);
  std::vector<double> floorTask = Minus(cpu(kFloor), cpu(kFloorNoTask), kPerTaskUs);
  Row("parent's processor time per task (own, children excluded)", Number(Median(twTask), "%.2f us"),
      Number(Median(floorTask), "%.2f us") + " vfork floor",
      Interval(MedianWithInterval(Minus(twTask, floorTask, 1)), "%+.2f") + " us", "<= +3 us");
  // The same against the floor that makes the calls TarnWick's task start
  // must make (the signal block, the processor's stat and execute check):
  // what is left is the program's own work a task.
  std::vector<double> bothTask = Minus(cpu(kFloorBoth), cpu(kFloorNoTask), kPerTaskUs);
  Row("the same against the vfork floor masked and checked", Number(Median(twTask), "%.2f us"),
      Number(Median(bothTask), "%.2f us") + " masked and checked",
      Interval(MedianWithInterval(Minus(twTask, bothTask, 1)), "%+.2f") + " us", "report");
  // Without *ALLNOCLEAR*, as most files are: the box and the clear before
  // each task, written as text since the output is no terminal.
  std::vector<double> boxedTask = Minus(cpu(kTwBoxed), cpu(kTwNoTask), kPerTaskUs);
  Row("the same with the box and clear before each task (no *ALLNOCLEAR*)", Number(Median(boxedTask), "%.2f us"),
      Number(Median(floorTask), "%.2f us") + " vfork floor",
      Interval(MedianWithInterval(Minus(boxedTask, floorTask, 1)), "%+.2f") + " us", "report");
  WallRatioRow("300 tasks with the box and clear, wall", wall(kTwBoxed), wall(kShellLoop), "shell loop", "%.4f",
               "report");
  Row("run record, per task: on minus off, wall", Ms(wall(kTwRecordOn)), Ms(wall(kTw)) + " TARNWICK_LOG=",
      Interval(MedianWithInterval(Minus(wall(kTwRecordOn), wall(kTw), kPerTaskUs)), "%+.2f") + " us",
      "<= 5 us");
  WallRatioRow("300 tasks, record on against record off, wall", wall(kTwRecordOn), wall(kTw), "TARNWICK_LOG=",
               "%.4f", "<= 1.012");
  // The record on against the shell loop, beside what the record-off ratio
  // would be with the least a record can cost: one 78-byte O_APPEND write a
  // task, measured as the vfork floor with and without it.
  WallRatioRow("300 tasks, record on, wall", wall(kTwRecordOn), wall(kShellLoop), "shell loop", "%.4f",
               "<= record off + a bare append, upper end <= 1.01");
  // Per round, what the floor's appends add, over the shell loop.
  auto share = [&](int with) {
    std::vector<double> v;
    for (size_t i = 0; i < r.size(); ++i) v.push_back((wall(with)[i] - wall(kFloor)[i]) / wall(kShellLoop)[i]);
    return Median(v);
  };
  double off = MedianRatio(wall(kTw), wall(kShellLoop)).median, append = share(kFloorAppend);
  Row("record off ratio plus a bare 78-byte append a task", "", "",
      Number(off + append, "%.4f") + " (" + Number(off, "%.4f") + " " + Number(append, "%+.4f") + ")",
      "the bound of the row above");
  // The record looks at its file before each line (a turn-over or a removal
  // sends the line to the file under the name): the same with that fstat.
  double checked = share(kFloorCheckedAppend);
  Row("the same with the fstat before each append", "", "",
      Number(off + checked, "%.4f") + " (" + Number(off, "%.4f") + " " + Number(checked, "%+.4f") + ")", "report");
  Row("run record, per task: on minus off, parent's processor time", "", "",
      Interval(MedianWithInterval(Minus(cpu(kTwRecordOn), cpu(kTw), kPerTaskUs)), "%+.2f") + " us", "report");
}
