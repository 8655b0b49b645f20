// Terminals opened together at login start TarnWick together: the day's
// tasks must run once, whatever the order the starts come in.
#include <memory>

#include "tests/fixtures/e2e_run.h"
#include "tests/support/pty_session.h"

namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// In terminals, where the start waits before it marks the day: without the
// lock every start would read yesterday's stamp during that wait.
TEST(ConcurrentStarts, FourTerminalsAtOnceRunTheTasksOnce) {
  e2e::Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Login jobs\n*ALLNOCLEAR*\n;\n;\necho ran >> " + (dir / "marker") + "\n");
  std::vector<std::unique_ptr<PtySession>> sessions;
  for (int i = 0; i < 4; ++i) {
    PtyOptions options;
    options.args = {cfg, "/D", "/W"};
    options.cwd = dir.path;
    sessions.push_back(std::make_unique<PtySession>(options));
  }
  std::vector<ExitStatus> status(sessions.size());
  for (int round = 0; round < 600; ++round) {
    bool running = false;
    for (size_t i = 0; i < sessions.size(); ++i) {
      if (status[i].ended) continue;
      sessions[i]->Pump(10);
      if (!sessions[i]->Running()) status[i] = sessions[i]->WaitForExit(2000);
      running = running || !status[i].ended;
    }
    if (!running) break;
  }
  int ran = 0, alreadyRun = 0;
  for (size_t i = 0; i < sessions.size(); ++i) {
    ASSERT_TRUE(status[i].ended) << sessions[i]->ScreenText();
    EXPECT_EQ(status[i].code, 0);
    if (sessions[i]->Term().Contains("1 TarnWick Task(s) Done.")) ++ran;
    if (sessions[i]->Term().Contains("TarnWick has already been run today!")) ++alreadyRun;
  }
  EXPECT_EQ(Count(e2e::Read(dir / "marker"), "ran"), 1);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(alreadyRun, 3);
}

}  // namespace
