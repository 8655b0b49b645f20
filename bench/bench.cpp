// Measures what TarnWick adds to each shell start and to each task, pair by
// pair against the shell itself, and reports medians and their ratios.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Sample {
  double seconds = 0;
  long maxRssKb = 0;
};

// Runs argv with stdin from /dev/null and stdout/stderr to /dev/null (no
// terminal: no designed waits), in dir, and measures it.
Sample RunOnce(const std::vector<std::string>& argv, const std::string& dir) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), ru.ru_maxrss};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Pair {
  std::vector<double> a, b;
};

// A B A B ...: both sides see the same machine state.
Pair Alternate(int reps, const std::vector<std::string>& a, const std::vector<std::string>& b,
               const std::string& dir, bool rss, const std::function<void()>& before = nullptr) {
  Pair p;
  for (int i = 0; i < reps; ++i) {
    if (before) before();
    Sample sa = RunOnce(a, dir);
    Sample sb = RunOnce(b, dir);
    p.a.push_back(rss ? sa.maxRssKb : sa.seconds);
    p.b.push_back(rss ? sb.maxRssKb : sb.seconds);
  }
  return p;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  chmod(path.c_str(), 0600);
}

void StampYesterday(const std::string& path) {
  timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time(nullptr) - 86400 * 2;
  times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string Callgrind(const std::vector<std::string>& argv, const std::string& dir) {
  if (system("command -v valgrind >/dev/null 2>&1") != 0) return "n/a (no valgrind)";
  std::string cmd = "cd '" + dir + "' && valgrind --tool=callgrind --callgrind-out-file=/dev/null";
  for (const auto& a : argv) cmd += " '" + a + "'";
  cmd += " </dev/null 2>&1 >/dev/null | sed -n 's/.*Collected : *\\([0-9]*\\).*/\\1/p'";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return "n/a";
  char buf[64] = {0};
  if (!fgets(buf, sizeof buf, f)) buf[0] = 0;
  pclose(f);
  std::string s(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "n/a" : s;
}

// Bytes the program sends to a terminal over a whole run.
long PtyBytes(const std::vector<std::string>& argv, const std::string& dir, const std::string& keys) {
  int master = -1;
  winsize ws{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  long total = 0;
  bool sent = keys.empty();
  for (;;) {
    pollfd p{master, POLLIN, 0};
    int r = poll(&p, 1, 200);
    if (r > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      total += n;
    } else if (!sent) {
      if (write(master, keys.data(), keys.size()) < 0) break;
      sent = true;
    }
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // Drain what is left.
      while (poll(&p, 1, 50) > 0) {
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        total += n;
      }
      break;
    }
  }
  close(master);
  return total;
}

// Seconds from a paste of keys at the ask menu until the program has ended:
// the keys are written as the terminal takes them while its output is read.
double PasteAtMenu(const std::string& tw, const std::string& dir, const std::string& keys) {
  int master = -1;
  winsize ws{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execl(tw.c_str(), tw.c_str(), "/W", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  size_t sent = 0;
  bool menuUp = false;
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    bool writing = menuUp && sent < keys.size();
    pollfd p{master, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLIN) {
      char buf[65536];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      if (!menuUp) {
        seen.append(buf, static_cast<size_t>(n));
        menuUp = seen.find("What do you want to do?") != std::string::npos;
        if (menuUp) start = std::chrono::steady_clock::now();
      }
    }
    if (writing && (p.revents & POLLOUT)) {
      // 510: whole arrow keys a write, so no key is split across a wait.
      ssize_t n = write(master, keys.data() + sent, std::min<size_t>(keys.size() - sent, 510));
      if (n > 0) sent += static_cast<size_t>(n);
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(master);
  waitpid(pid, &status, 0);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench TARNWICK WORKDIR [--short]\n");
    return 2;
  }
  std::string tw = argv[1];
  std::string dir = argv[2];
  bool shortMode = argc > 3 && std::string(argv[3]) == "--short";
  int reps = shortMode ? 5 : 41;
  int taskReps = shortMode ? 3 : 15;

  // 1. The already-run start.
  std::string cfg = dir + "/TARNWICK.CFG";
  WriteFile(cfg, "# Benchmark\n;\n;\n;\ntrue\n");  // stamped now: already run today
  std::vector<std::string> twRun = {tw, cfg};
  std::vector<std::string> sh = {"/bin/sh", "-c", ":"};
  Pair start = Alternate(reps, twRun, sh, dir, false);
  Pair rss = Alternate(reps, twRun, sh, dir, true);
  std::string insTw = shortMode ? "skipped" : Callgrind(twRun, dir);
  std::string insSh = shortMode ? "skipped" : Callgrind(sh, dir);

  // 2. 300 tasks of ":" against a shell script running 300 `/bin/sh -c :`.
  std::string tasks = dir + "/TASKS.CFG";
  std::string body = "*ALLNOCLEAR*\n;\n;\n;\n";
  std::string script = "";
  for (int i = 0; i < 300; ++i) {
    body += ":\n";
    script += "/bin/sh -c :\n";
  }
  WriteFile(tasks, body);
  WriteFile(dir + "/loop.sh", script);
  std::vector<std::string> twTasks = {tw, tasks, "/D"};
  std::vector<std::string> shLoop = {"/bin/sh", dir + "/loop.sh"};
  Pair loop = Alternate(taskReps, twTasks, shLoop, dir, false, [&] { StampYesterday(tasks); });

  // Big inputs: a file of comments and a 999-task file, to show the time
  // grows linearly with the size.
  auto comments = [&](int n) {
    std::string s = "*ALLNOCLEAR*\n;\n;\n;\n";
    for (int i = 0; i < n; ++i) s += "; a comment line of the benchmark\n";
    return s;
  };
  WriteFile(dir + "/C10K.CFG", comments(10000));
  WriteFile(dir + "/C100K.CFG", comments(100000));
  Pair big = Alternate(taskReps, {tw, dir + "/C10K.CFG", "/D"}, {tw, dir + "/C100K.CFG", "/D"}, dir, false, [&] {
    StampYesterday(dir + "/C10K.CFG");
    StampYesterday(dir + "/C100K.CFG");
  });
  std::string t999 = "*ALLNOCLEAR*\n;\n;\n;\n";
  for (int i = 0; i < 999; ++i) t999 += ":\n";
  WriteFile(dir + "/T999.CFG", t999);
  std::vector<double> t999s;
  for (int i = 0; i < (shortMode ? 1 : 5); ++i) {
    StampYesterday(dir + "/T999.CFG");
    t999s.push_back(RunOnce({tw, dir + "/T999.CFG", "/D"}, dir).seconds);
  }

  // 4. Bytes sent to a terminal by the typical run: a description, three tasks.
  std::string typical = dir + "/typical";
  mkdir(typical.c_str(), 0700);
  WriteFile(typical + "/TARNWICK.CFG", "# Typical run\n\n\n\ntrue\ntrue\ntrue\n");
  StampYesterday(typical + "/TARNWICK.CFG");
  long bytesTypical = PtyBytes({tw}, typical, "");
  StampYesterday(typical + "/TARNWICK.CFG");
  long bytesTypicalW = PtyBytes({tw, "/W"}, typical, "");

  // 5. A paste of 10,000 keys at the menu (Down and Up in turn, each one a
  // redraw), then Abort; against Abort alone.
  std::string menu = dir + "/menu";
  mkdir(menu.c_str(), 0700);
  WriteFile(menu + "/TARNWICK.CFG", "# Menu\n*ASK*\n\n\ntrue\n");
  StampYesterday(menu + "/TARNWICK.CFG");  // due; Abort leaves the stamp
  std::string paste;
  for (int i = 0; i < 9999; ++i) paste += i % 2 ? "\x1b[A" : "\x1b[B";
  std::vector<double> pasted, alone;
  for (int i = 0; i < (shortMode ? 1 : 5); ++i) {
    pasted.push_back(PasteAtMenu(tw, menu, paste + "4"));
    alone.push_back(PasteAtMenu(tw, menu, "4"));
  }

  double ms = 1000.0;
  printf("| measure | TarnWick | reference | ratio | goal |\n|---|---|---|---|---|\n");
  printf("| already-run start, wall (median of %d pairs) | %.2f ms | %.2f ms (`/bin/sh -c :`) | %.2f | <= 1.5 |\n", reps,
         Median(start.a) * ms, Median(start.b) * ms, Median(start.a) / Median(start.b));
  printf("| already-run start, instructions (callgrind) | %s | %s (`/bin/sh -c :`) | | |\n", insTw.c_str(), insSh.c_str());
  printf("| 300 tasks of `:`, wall (median of %d pairs) | %.1f ms | %.1f ms (shell loop) | %.2f | <= 1.0 |\n", taskReps,
         Median(loop.a) * ms, Median(loop.b) * ms, Median(loop.a) / Median(loop.b));
  printf("| peak resident memory, already-run start | %.0f KiB | %.0f KiB (`/bin/sh -c :`) | %.2f | <= 1.0 |\n",
         Median(rss.a), Median(rss.b), Median(rss.a) / Median(rss.b));
  printf("| 10,000 vs 100,000 comment lines, wall | %.1f ms | %.1f ms | %.1f | ~10 (linear) |\n", Median(big.a) * ms,
         Median(big.b) * ms, Median(big.b) / Median(big.a));
  printf("| 999 tasks of `:`, wall | %.1f ms | | | |\n", Median(t999s) * ms);
  printf("| bytes to the terminal, typical run (3 tasks) | %ld | %ld (with /W) | | report |\n", bytesTypical, bytesTypicalW);
  printf("| bytes of the exploding animations alone (typical run minus /W) | %ld | | | report |\n",
         bytesTypical - bytesTypicalW);
  printf("| 10,000 keys pasted at the menu, then Abort, wall | %.1f ms | %.1f ms (Abort alone) | | report |\n",
         Median(pasted) * ms, Median(alone) * ms);
  return 0;
}
