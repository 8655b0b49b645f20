// The screens of the configuration file's failures in whole runs: not found,
// cannot be opened (named and default), not trusted. Nothing is run and no
// stamp is touched on any of them.
#include <sys/socket.h>
#include <sys/un.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/display/screen.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "tests/support/config_files.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_platform.h"

namespace {

// The displayed paths come from the scripted current directory, so the
// screens are the same on every machine; the files are real, in a private
// temporary directory.
class ConfigScreens : public testing::Test {
 protected:
  void SetUp() override {
    run.platform.cwd = "/home/me";
  }
  ScriptedRun run;
  TempDir tmp;
};

TEST_F(ConfigScreens, DefaultFileNotFound) {
  run.platform.SetEnv("PATH", tmp.path + "/bin:" + tmp.path + "/usr/bin");
  EXPECT_EQ(RunTarnWick({}), 3);
  EXPECT_TRUE(run.platform.shellCalls.empty());
  ExpectGolden(TheScreen(), "config_not_found");
}

TEST_F(ConfigScreens, NamedFileCannotBeOpened) {
  EXPECT_EQ(RunTarnWick({"jobs/../Daily.cfg"}), 2);
  ExpectGolden(TheScreen(), "config_cannot_open_named");
}

// A socket is found (it is no directory) but cannot be opened.
TEST_F(ConfigScreens, DefaultFileFoundButCannotBeOpened) {
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string where = tmp.path + "/TARNWICK.CFG";
  ASSERT_LT(where.size(), sizeof addr.sun_path);
  where.copy(addr.sun_path, where.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  EXPECT_EQ(RunTarnWick({}), 2);
  close(sock);
  ExpectGolden(TheScreen(), "config_cannot_open_default");
}

TEST_F(ConfigScreens, FileWritableByOthersIsNotTrusted) {
  WriteFile("TARNWICK.CFG", "# Office\n\n\n\necho one\n", 0666);
  SetStamp("TARNWICK.CFG", DosDate{1990, 2, 10, 6}, DosTime{7, 30, 0, 0});
  uint32_t stamp = StampOf("TARNWICK.CFG");
  EXPECT_EQ(RunTarnWick({}), 2);
  EXPECT_TRUE(run.platform.shellCalls.empty());
  EXPECT_EQ(StampOf("TARNWICK.CFG"), stamp);
  ExpectGolden(TheScreen(), "config_not_trusted");
}

TEST_F(ConfigScreens, FileWithANulByteIsAFatalError) {
  WriteFile("TARNWICK.CFG", std::string("# Office\n\n\n\necho \0one\n", 21));
  EXPECT_EQ(RunTarnWick({}), 6);
  EXPECT_TRUE(run.platform.shellCalls.empty());
  ExpectGolden(TheScreen(), "config_fatal_nul");
}

}  // namespace
