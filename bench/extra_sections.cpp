// The full run's extras: instruction counts (callgrind) of the starts, and
// big inputs, to show the time grows linearly with the file.
#include <cstdio>
#include <string>

#include "bench/sections.h"

namespace {

// Runs argv in dir under callgrind and returns the instruction total as text, cut by sed from the
// line holding "Collected :". When no number can be had the text begins with "n/a", so callers
// print the result as a table cell without testing it.
std::string Callgrind(const std::vector<std::string>& argv, const std::string& dir) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) return "n/a (no valgrind)";
  std::string cmd = "cd '" + dir + "' && TARNWICK_LOG= valgrind --tool=callgrind --callgrind-out-file=/dev/null";
  for (const auto& a : argv) cmd += " '" + a + "'";
  // The order of the redirections matters: 2>&1 sends standard error, where valgrind reports, into
  // the pipe, and only then does >/dev/null drop the program's own output. Turned round, both
  // would be dropped and sed would read nothing.
  cmd += " </dev/null 2>&1 >/dev/null | sed -n 's/.*Collected : *\\([0-9]*\\).*/\\1/p'";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return "n/a";
  char buf[64] = {0};
  if (!std::fgets(buf, sizeof buf, f)) buf[0] = 0;
  pclose(f);
  std::string s(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "n/a" : s;
}

void WriteComments(const std::string& path, int lines) {
  std::string s = "*ALLNOCLEAR*\n;\n;\n;\n";
  for (int i = 0; i < lines; ++i) s += "; a comment line of the benchmark\n";
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
  }
}

}  // namespace

void InstructionSection(const Options& o, const Files& f) {
  std::string sh = Callgrind({"/bin/sh", "-c", ":"}, o.dir);
  Row("already-run start /D, instructions (callgrind)", Callgrind({o.tw, f.stamped, "/D"}, o.dir),
      sh + " `/bin/sh -c :`", "", "report");
  Row("already-run start with the disk line, instructions", Callgrind({o.tw, f.stamped}, o.dir), "", "", "report");
  Row("static floor, instructions", Callgrind({o.floorStart, f.stamped}, o.dir), "", "", "report");
}

void BigInputSection(const Options& o) {
  std::string small = o.dir + "/C10K.CFG", big = o.dir + "/C100K.CFG", many = o.dir + "/T999.CFG";
  WriteComments(small, 10000);
  WriteComments(big, 100000);
  std::string t999 = "*ALLNOCLEAR*\n;\n;\n;\n";
  for (int i = 0; i < 999; ++i) t999 += ":\n";
  if (FILE* fp = std::fopen(many.c_str(), "w")) {
    std::fwrite(t999.data(), 1, t999.size(), fp);
    std::fclose(fp);
  }
  std::vector<std::string> env = BenchEnvironment(o, true);
  // A file just written counts as already run today, so this hook sets its time back before each
  // start, untimed. The path is captured by value because the hook runs later, inside Rounds.
  auto stamp = [](const std::string& p) { return [p] { StampYesterday(p); }; };
  std::vector<Command> c = {{"10K", {o.tw, small, "/D"}, env, stamp(small)},
                            {"100K", {o.tw, big, "/D"}, env, stamp(big)},
                            {"999", {o.tw, many, "/D"}, env, stamp(many)}};
  auto r = Rounds(c, o.dir, 10, 1);
  auto wall = [&](size_t i) { return Column(r, i, &Sample::seconds); };
  // Ten times the comment lines should take about ten times as long; the fixed cost of a start,
  // present in both, pulls the ratio below 10.
  WallRatioRow("100,000 against 10,000 comment lines, wall (10 rounds)", wall(1), wall(0), "", "%.2f", "~10 (linear)");
  Row("999 tasks of `:`, wall", Ms(wall(2)), "", "", "report");
}
