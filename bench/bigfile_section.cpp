// Big files: an already-run start of a 4 MB file of comment lines against
// that of the 5-line file and of the shell, and the peak memory of --list on
// a 60 MB file of 999 long task lines, which it writes out as it reads.
#include <cstdio>
#include <string>

#include "bench/sections.h"

namespace {

// Writes the file in pieces, so the benchmark itself never holds 60 MB.
void WriteRepeated(const std::string& path, const std::string& head, const std::string& line, long count) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return;
  std::fwrite(head.data(), 1, head.size(), f);
  for (long i = 0; i < count; ++i) std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

enum { kSmall, kBig, kShell, kCount };

}  // namespace

void BigFileSection(const Options& o, const Files& f) {
  const std::string comments = o.dir + "/COMMENTS.CFG", wide = o.dir + "/WIDE.CFG";
  const std::string comment = "; a comment line of the benchmark, as a file that has grown notes has\n";
  WriteRepeated(comments, "# Comments\n;\n;\n;\n", comment, 4000000 / static_cast<long>(comment.size()));
  WriteRepeated(wide, "# Wide\n;\n;\n;\n", ": " + std::string(59997, 'x') + "\n", 999);

  std::vector<std::string> env = BenchEnvironment(o, false);
  std::vector<Command> c(kCount);
  c[kSmall] = {"TarnWick /D, 5 lines", {o.tw, f.stamped, "/D"}, env, nullptr};
  c[kBig] = {"TarnWick /D, 4 MB", {o.tw, comments, "/D"}, env, nullptr};
  c[kShell] = {"sh", {"/bin/sh", "-c", ":"}, env, nullptr};
  int rounds = o.shortMode ? 20 : 300, warmup = o.shortMode ? 2 : 20;
  auto r = Rounds(c, o.dir, rounds, warmup);
  auto wall = [&](int i) { return Column(r, static_cast<size_t>(i), &Sample::seconds); };
  std::string n = " (" + std::to_string(rounds) + " rounds)";
  WallRatioRow("already-run start /D of a 4 MB file against the 5-line file, wall" + n, wall(kBig), wall(kSmall),
               "5-line file", "%.3f", "<= 3");
  WallRatioRow("already-run start /D of the 5-line file, wall (same rounds)", wall(kSmall), wall(kShell),
               "`/bin/sh -c :`", "%.3f", "<= 0.85");

  std::vector<Command> list = {{"--list, 60 MB", {o.tw, "--list", wide}, env, nullptr}};
  auto l = Rounds(list, o.dir, o.shortMode ? 2 : 5, 1);
  // Against the shell's peak of the rounds above (the same machine, minutes apart).
  double listRss = Median(RssColumn(l, 0)), shRss = Median(RssColumn(r, kShell));
  Row("--list of a 60 MB file (999 task lines of 60,000 characters): peak resident memory", Number(listRss) + " KiB",
      Number(shRss) + " KiB `/bin/sh -c :`", Number(listRss / shRss, "%.3f"), "<= 0.95");
  Row("the same, wall", Ms(Column(l, 0, &Sample::seconds)), "", "", "report");
}
