// Measures what TarnWick adds to each shell start and to each task, beside
// the shell and beside two floors (a static program that only opens and
// fstats a file; a C loop that vforks and execs the shell), in interleaved
// rounds whose order is shuffled, and prints the table of bench/README.md.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/sections.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  chmod(path.c_str(), 0600);
}

Files MakeFiles(const std::string& dir) {
  Files f;
  f.stamped = dir + "/TARNWICK.CFG";
  WriteFile(f.stamped, "# Benchmark\n;\n;\n;\ntrue\n");  // written now: already run today
  std::string body = "*ALLNOCLEAR*\n;\n;\n;\n", boxed = "# Benchmark\n;\n;\n;\n", script;
  for (int i = 0; i < 300; ++i) {
    body += ":\n";
    boxed += ":\n";
    script += "/bin/sh -c :\n";
  }
  f.boxed = dir + "/BOXED.CFG";
  WriteFile(f.boxed, boxed);
  f.tasks = dir + "/TASKS.CFG";
  WriteFile(f.tasks, body);
  f.noTasks = dir + "/NOTASKS.CFG";
  WriteFile(f.noTasks, "*ALLNOCLEAR*\n;\n;\n;\n");
  f.loop = dir + "/loop.sh";
  WriteFile(f.loop, script);
  f.typical = dir + "/typical";
  mkdir(f.typical.c_str(), 0700);
  WriteFile(f.typical + "/TARNWICK.CFG", "# Typical run\n\n\n\ntrue\ntrue\ntrue\n");
  mkdir((dir + "/state").c_str(), 0700);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: bench TARNWICK FLOOR_START FLOOR_TASKS WORKDIR [--short] [--cpu N] [--only SECTION]\n");
    return 2;
  }
  Options o;
  o.tw = argv[1];
  o.floorStart = argv[2];
  o.floorTasks = argv[3];
  o.dir = argv[4];
  o.floorWalk = o.floorStart.substr(0, o.floorStart.rfind('/') + 1) + "floor_walk";
  for (int i = 5; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--short") o.shortMode = true;
    if (a == "--cpu" && i + 1 < argc) o.cpu = std::atoi(argv[++i]);
    if (a == "--only" && i + 1 < argc) o.only = argv[++i];
  }
  if (!PinTo(o.cpu)) {
    std::fprintf(stderr, "bench: processor %d cannot be had; not pinned\n", o.cpu);
    o.cpu = -1;
  }
  Files files = MakeFiles(o.dir);
  std::printf("| measure | TarnWick | reference | ratio or difference [95%% interval] | target |\n");
  std::printf("|---|---|---|---|---|\n");
  auto wanted = [&o](const char* name) { return o.only.empty() || o.only == name; };
  if (wanted("start")) StartSection(o, files);
  if (wanted("tasks")) TaskSection(o, files);
  if (wanted("terminal")) TerminalSection(o, files);
  if (wanted("keys")) KeyboardSection(o);
  if (wanted("bigfile")) BigFileSection(o, files);
  if (!o.shortMode && o.only.empty()) {
    InstructionSection(o, files);
    BigInputSection(o);
  }
  return 0;
}
