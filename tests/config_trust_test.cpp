// The trust rule of the open: only a regular file of the user's own that
// neither group nor others can write is taken; anything else ends the run
// with code 2, the cannot-open report and a line saying why.
// Runs as root (through sudo -n when the tests are not): files of other owners and groups.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/console.h"
#include "platform/display/program_end.h"
#include "platform/display/screen.h"
#include "run/config_file.h"
#include "run/run_state.h"
#include "tests/support/config_files.h"
#include "tests/support/scripted_platform.h"

namespace {

struct OpenResult {
  int code = -1;  // -1: opened and trusted
  std::string report;  // the lines from the "■" on, trimmed, each ended by "\n"
};

// Locates (named or default) and opens, as the run does from (1, 9).
OpenResult Open(ScriptedRun& run, const char* named) {
  (void)run;
  State.UserConfigGiven = named != nullptr;
  if (named) State.ConfigPath = named;
  MoveCursor(1, 9);
  OpenResult r;
  try {
    LocateConfigFile();
    OpenConfigFile();
  } catch (const ProgramEnd& end) {
    r.code = end.code;
  }
  const Screen& s = TheScreen();
  int row = RowWith(s, "\u25A0");
  // A line longer than the screen wraps: a full row runs on into the next.
  for (int i = row; row && i <= s.rows && !Trimmed(RowText(s, i)).empty(); ++i)
    r.report += Trimmed(RowText(s, i)) + (s.At(kColumns, i).ch != ' ' ? "" : "\n");
  return r;
}

std::string CannotOpen(const std::string& full) { return "\u25A0 Missing Specified Configuration File:  " + full + "\n"; }

TEST(ConfigTrust, PrivateFileIsTakenAndRecorded) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("TARNWICK.CFG", "task\n", 0600);
  OpenResult r = Open(run, nullptr);
  ASSERT_EQ(r.code, -1) << r.report;
  struct stat st {};
  ASSERT_EQ(stat("TARNWICK.CFG", &st), 0);
  EXPECT_EQ(State.ConfigDev, static_cast<unsigned long long>(st.st_dev));
  EXPECT_EQ(State.ConfigIno, static_cast<unsigned long long>(st.st_ino));
  ASSERT_GE(State.ConfigFile, 0);
  // Read without O_NONBLOCK from here on.
  EXPECT_EQ(fcntl(State.ConfigFile, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(State.ConfigFile, F_GETFD) & FD_CLOEXEC, 0);
  CloseConfigFile();
}

struct ModeCase {
  mode_t mode;
  bool trusted;
};

class ModeTable : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeTable, WritableByGroupOrOthersIsRefused) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("TARNWICK.CFG", "task\n", GetParam().mode);
  // The user's private group may write (that case has a test of its own).
  if ((GetParam().mode & S_IWGRP) && !testfiles::GiveSharedGroup("TARNWICK.CFG"))
    GTEST_FAIL() << "needs root to give the file a group of others";
  uint32_t stampBefore = StampOf("TARNWICK.CFG");
  OpenResult r = Open(run, nullptr);
  if (GetParam().trusted) {
    EXPECT_EQ(r.code, -1) << r.report;
    CloseConfigFile();
    return;
  }
  std::string full = tmp.path + "/TARNWICK.CFG";
  // A default file that was found but is refused: code 2, not 3.
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.report, CannotOpen(full) + "  Not trusted: writable by group or others (chmod go-w " + full + ")\n");
  EXPECT_EQ(State.ConfigFile, -1);
  EXPECT_EQ(StampOf("TARNWICK.CFG"), stampBefore);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTable,
                         testing::Values(ModeCase{0600, true}, ModeCase{0400, true}, ModeCase{0644, true},
                                         ModeCase{0700, true}, ModeCase{0664, false}, ModeCase{0646, false},
                                         ModeCase{0620, false}, ModeCase{0602, false}, ModeCase{0666, false}),
                         [](const auto& info) {
                           char mode[8];
                           std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.param.mode));
                           return std::string("mode_") + mode;
                         });

TEST(ConfigTrust, FileOfAnotherOwnerIsRefused) {
  ScriptedRun run;
  TempDir tmp;
  std::string named;
  if (geteuid() == 0) {
    WriteFile("Other.cfg", "task\n", 0644);
    ASSERT_EQ(chown("Other.cfg", 65534, 65534), 0) << std::strerror(errno);
    named = "Other.cfg";
  } else {
    // Not root: a root-owned file is another user's; it is not taken either.
    named = "/etc/passwd";
  }
  OpenResult r = Open(run, named.c_str());
  EXPECT_EQ(r.code, 2);
  std::string full = named[0] == '/' ? named : tmp.path + "/" + named;
  EXPECT_EQ(r.report, CannotOpen(full) + "  Not trusted: owned by another user\n");
}

// The other side of the owner rule: a file root owns is not taken by a
// run of another user (the day could not be marked on it).
TEST(ConfigTrust, RootOwnedFileIsRefusedToAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to change user";
  TempDir tmp;
  WriteFile("Root.cfg", "task\n", 0644);
  chmod(tmp.path.c_str(), 0755);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int status = 99;
    if (setgid(65534) == 0 && setuid(65534) == 0) {
      ScriptedRun run;
      OpenResult r = Open(run, "Root.cfg");
      status = r.code == 2 && r.report.find("  Not trusted: owned by another user\n") != std::string::npos ? 0 : 1;
    }
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ConfigTrust, SymbolicLinkIsFollowedAndItsTargetChecked) {
  ScriptedRun run;
  TempDir tmp;
  WriteFile("real/good.cfg", "task\n", 0600);
  WriteFile("real/open.cfg", "task\n", 0666);
  ASSERT_EQ(symlink("real/good.cfg", "TARNWICK.CFG"), 0);
  ASSERT_EQ(symlink("real/open.cfg", "Loose.cfg"), 0);
  OpenResult r = Open(run, nullptr);
  ASSERT_EQ(r.code, -1) << r.report;
  struct stat st {};
  ASSERT_EQ(stat("real/good.cfg", &st), 0);
  EXPECT_EQ(State.ConfigIno, static_cast<unsigned long long>(st.st_ino));
  EXPECT_EQ(State.ConfigPath, "TARNWICK.CFG");
  CloseConfigFile();

  ScriptedRun again;
  OpenResult loose = Open(again, "Loose.cfg");
  EXPECT_EQ(loose.code, 2);
  EXPECT_NE(loose.report.find("  Not trusted: writable by group or others"), std::string::npos) << loose.report;
}

struct NotRegularCase {
  const char* name;
  const char* named;  // the name given as parameter 1
  int setup;          // 0 directory, 1 FIFO, 2 device
};

class NotRegularTable : public testing::TestWithParam<NotRegularCase> {};

TEST_P(NotRegularTable, IsRefusedWithoutBlocking) {
  const NotRegularCase& c = GetParam();
  ScriptedRun run;
  TempDir tmp;
  std::string spec = c.named;
  if (c.setup == 0) {
    ASSERT_EQ(mkdir(spec.c_str(), 0700), 0);
  } else if (c.setup == 1) {
    ASSERT_EQ(mkfifo(spec.c_str(), 0600), 0);
  }
  // A FIFO with no writer would hang a blocking open: the alarm ends the test.
  alarm(20);
  OpenResult r = Open(run, spec.c_str());
  alarm(0);
  EXPECT_EQ(r.code, 2);
  std::string full = spec[0] == '/' ? spec : tmp.path + "/" + spec;
  EXPECT_EQ(r.report, CannotOpen(full) + "  Not trusted: not a regular file\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotRegularTable,
                         testing::Values(NotRegularCase{"directory", "Jobs.d", 0},
                                         NotRegularCase{"fifo", "jobs.fifo", 1},
                                         NotRegularCase{"device", "/dev/null", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigTrust, FifoFoundAsTheDefaultFileIsRefusedWithoutBlocking) {
  ScriptedRun run;
  TempDir tmp;
  ASSERT_EQ(mkfifo("TARNWICK.CFG", 0600), 0);
  alarm(20);
  OpenResult r = Open(run, nullptr);
  alarm(0);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.report.find("  Not trusted: not a regular file"), std::string::npos) << r.report;
}

TEST(ConfigTrust, DirectoryOfTheDefaultNameIsNotFound) {
  ScriptedRun run;
  TempDir tmp;
  ASSERT_EQ(mkdir("TARNWICK.CFG", 0700), 0);
  OpenResult r = Open(run, nullptr);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.report, "\u25A0 Configuration File (TARNWICK.CFG) not found in current dir or PATH!\n");
}

TEST(ConfigTrust, MissingNamedFileHasNoTrustLine) {
  ScriptedRun run;
  TempDir tmp;
  OpenResult r = Open(run, "sub/../Missing.cfg");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.report, CannotOpen(tmp.path + "/Missing.cfg"));
}

// A name that cannot be opened for another reason than a missing file: the
// system's reason on a line of its own. A descriptor that is not open is no
// missing file.
TEST(ConfigTrust, NameThatCannotBeOpenedSaysWhy) {
  struct Case {
    std::string named;
    const char* reason;
  };
  ScriptedRun run;
  TempDir tmp;
  WriteFile("TARNWICK.CFG", "task\n", 0600);
  const Case cases[] = {
      {"/proc/self/fd/987", "No such file or directory"},
      {"/dev/fd/987", "No such file or directory"},
      {tmp.path + "/TARNWICK.CFG/inside", "Not a directory"},
  };
  for (const Case& c : cases) {
    ResetScreen(25);
    OpenResult r = Open(run, c.named.c_str());
    EXPECT_EQ(r.code, 2) << c.named;
    EXPECT_EQ(r.report, CannotOpen(c.named) + "  Cannot open: " + c.reason + "\n");
  }
}

// Standard input from a pipe, named as /dev/stdin or by its descriptor.
TEST(ConfigTrust, PipeNamedByItsDescriptorIsNotARegularFile) {
  ScriptedRun run;
  TempDir tmp;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  for (const std::string& named : {"/proc/self/fd/" + std::to_string(ends[0]), "/dev/fd/" + std::to_string(ends[0])}) {
    ResetScreen(25);
    OpenResult r = Open(run, named.c_str());
    EXPECT_EQ(r.code, 2) << named;
    EXPECT_EQ(r.report, CannotOpen(named) + "  Not trusted: not a regular file\n");
  }
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
