// Started with a standard stream closed (a daemon, a careless script): the
// first file the program opens must not stand in for it.
#include "tests/support/e2e_run.h"

namespace {

// Each flag closes one of descriptors 0, 1 and 2 in the child between fork and execve. The name
// becomes the test's suffix, so it must be unique and hold only characters gtest accepts there.
struct Closed {
  const char* name;
  bool stdinClosed, stdoutClosed, stderrClosed;
};

class ClosedStreams : public ::testing::TestWithParam<Closed> {};

TEST_P(ClosedStreams, TheMenuIsLeftAsWithEscapeAndNothingRuns) {
  const Closed& c = GetParam();
  e2e::Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  e2e::WriteDue(cfg, "# Daily\n*ASK*\n;\n;\ntouch " + (dir / "ran") + "\n");
  timespec before = e2e::Mtime(cfg);
  std::string out = dir / "out.txt";
  std::vector<std::string> env = testproc::ChildEnvironment({}, {});
  std::vector<char*> envp = testproc::NullEnded(env);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
    if (c.stdinClosed) close(0);
    if (c.stdoutClosed) close(1);
    if (c.stderrClosed) close(2);
    char* const argv[] = {const_cast<char*>(TARNWICK_BINARY), cfg.data(), const_cast<char*>("/D"), nullptr};
    execve(TARNWICK_BINARY, argv, envp.data());
    _exit(127);
  }
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program waited for a key that could never come";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(e2e::Exists(dir / "ran"));
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
  std::string text = e2e::Read(out);
  if (!c.stdoutClosed) {
    EXPECT_NE(text.find("TarnWick tasks not executed by request."), std::string::npos) << text;
  }
  // Standard input opened on /dev/null: at its end at once, and said so.
  if (c.stdinClosed && !c.stdoutClosed) {
    EXPECT_NE(text.find("\n  the input ended at the menu: nothing was run\n"), std::string::npos) << text;
  }
  // Nothing of the screens went into the configuration file.
  EXPECT_EQ(e2e::Read(cfg), "# Daily\n*ASK*\n;\n;\ntouch " + (dir / "ran") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStreams,
                         ::testing::Values(Closed{"Stdin", true, false, false}, Closed{"Stderr", false, false, true},
                                           Closed{"All", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
