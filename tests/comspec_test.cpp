// The command processor named by COMSPEC: a bare name is found along PATH's
// absolute entries, never in the current directory, and a run that could not
// start its first task leaves the day unmarked.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/dos_env.h"
#include "tests/support/e2e_run.h"

namespace {

struct PathCase {
  const char* name;
  std::string comspec;
  std::string path;    // PATH, with @ for the scratch folder
  std::string expect;  // with @ for the scratch folder
};

std::string Put(std::string text, const std::string& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

class ProcessorPathTable : public testing::TestWithParam<PathCase> {};

// In the scratch folder: bin/ with an executable sh, plain/ with a sh that
// may not be run, dir/ with a folder named sh, and an executable sh of its
// own (the "current directory" of a relative entry).
TEST_P(ProcessorPathTable, ResolvesABareNameAlongTheAbsoluteEntriesOnly) {
  const PathCase& c = GetParam();
  e2e::Dir dir;
  for (const char* d : {"bin", "plain", "dir", "dir/sh"}) ASSERT_EQ(mkdir((dir / d).c_str(), 0755), 0);
  testfiles::WriteFile(dir / "bin/sh", "#!/bin/sh\n", 0755);
  testfiles::WriteFile(dir / "plain/sh", "#!/bin/sh\n", 0644);
  testfiles::WriteFile(dir / "sh", "#!/bin/sh\n", 0755);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  EXPECT_EQ(CommandProcessorPath(c.comspec, Put(c.path, dir.path)), Put(c.expect, dir.path));
  ASSERT_EQ(chdir("/"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessorPathTable,
    testing::Values(PathCase{"unset_is_bin_sh", "", "@/bin", "/bin/sh"},
                    PathCase{"a_slash_is_taken_as_it_stands", "./sh", "@/bin", "./sh"},
                    PathCase{"absolute_as_it_stands", "/nonexistent/sh", "@/bin", "/nonexistent/sh"},
                    PathCase{"first_executable_along_path", "sh", "@/plain:@/dir:@/bin:/bin", "@/bin/sh"},
                    PathCase{"entry_with_trailing_slash", "sh", "@/bin/", "@/bin/sh"},
                    PathCase{"relative_and_empty_entries_passed_over", "sh", ".::bin:@/plain", "sh"},
                    PathCase{"dot_entry_never_the_current_directory", "sh", ".:@/bin", "@/bin/sh"},
                    PathCase{"found_nowhere_stays_bare", "no-such-shell-here", "@/bin:/usr/bin:/bin",
                             "no-such-shell-here"},
                    PathCase{"empty_path_is_usr_bin_and_bin", "true", "", "/usr/bin/true"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder whose own `sh` would say it ran, and a due file whose task writes
// a mark of its own.
struct PlantedRun {
  e2e::Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
  timespec before{};

  explicit PlantedRun(const std::string& planted, const std::string& header = "# Planted\n\n\n\n") {
    testfiles::WriteFile(dir / planted, "#!/bin/sh\necho planted >> \"" + (dir / "planted.log") + "\"\n", 0755);
    e2e::WriteDue(cfg, header + "echo task >> task.log\n");
    before = e2e::Mtime(cfg);
  }
  e2e::Outcome Run(const std::vector<std::pair<std::string, std::string>>& env, const std::string& stdinPath = "") {
    e2e::Start start;
    start.args = {cfg};
    start.cwd = dir.path;
    start.env = env;
    if (!stdinPath.empty()) start.stdinPath = stdinPath;
    return e2e::RunPlain(start);
  }
  bool StampKept() const { return e2e::SameTime(e2e::Mtime(cfg), before); }
};

TEST(Comspec, ABareNameRunsThePathsShellNotOneInTheCurrentFolder) {
  PlantedRun r("sh");
  e2e::Outcome o = r.Run({{"COMSPEC", "sh"}, {"PATH", ".:/usr/bin:/bin"}});
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(e2e::Read(r.dir / "task.log"), "task\n");
  EXPECT_FALSE(e2e::Exists(r.dir / "planted.log")) << "the folder's own sh ran";
  EXPECT_FALSE(r.StampKept()) << "the day is marked";
}

TEST(Comspec, ABareNameMissingHereIsFoundAlongPath) {
  PlantedRun r("unrelated");
  e2e::Outcome o = r.Run({{"COMSPEC", "bash"}});
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(e2e::Read(r.dir / "task.log"), "task\n");
}

// Found nowhere: exit code 5 comes before the stamp, and the day stays due.
// A bare name found nowhere along PATH is not taken from the current folder.
TEST(Comspec, AMissingProcessorEndsWithExitFiveAndLeavesTheStamp) {
  struct Case {
    const char* comspec;
    const char* planted;
  };
  for (const Case& c : {Case{"no-such-tarnwick-shell", "no-such-tarnwick-shell"},
                        Case{"/nonexistent/no-such-tarnwick-shell", "unrelated"}}) {
    PlantedRun r(c.planted);
    e2e::Outcome o = r.Run({{"COMSPEC", c.comspec}});
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 5) << c.comspec << "\n" << o.out;
    EXPECT_NE(o.out.find("Command processor (NO-SUCH-TARNWICK-SHELL) not found!  Cannot run task."),
              std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("Datestamp updated"), std::string::npos) << o.out;
    EXPECT_TRUE(r.StampKept()) << c.comspec;
    EXPECT_FALSE(e2e::Exists(r.dir / "task.log"));
    EXPECT_FALSE(e2e::Exists(r.dir / "planted.log"));
  }
}

// A processor that is there but cannot be run: a FIFO and a file without the
// right to run it fail the check before the stamp; a script without "#!"
// passes it and is refused by exec, so its first task does not start. None
// marks the day, and the screen and the record say why.
TEST(Comspec, AProcessorThatCannotRunLeavesTheDayUnmarkedAndSaysWhy) {
  struct Case {
    const char* name;
    const char* reason;  // the third line of the report
    bool taskLine;       // the record has a `not started` task line
  };
  for (const Case& c : {Case{"fifo", "Permission denied", false}, Case{"plain", "Permission denied", false},
                        Case{"script", "Exec format error", true}}) {
    PlantedRun r("unrelated");
    const std::string processor = r.dir / c.name;
    if (std::string(c.name) == "fifo") {
      ASSERT_EQ(mkfifo(processor.c_str(), 0700), 0);
    }
    if (std::string(c.name) == "plain") testfiles::WriteFile(processor, "#!/bin/sh\n", 0644);
    if (std::string(c.name) == "script") testfiles::WriteFile(processor, "echo task >> task.log\n", 0755);
    const std::string log = r.dir / "runs.log";
    e2e::Outcome o = r.Run({{"COMSPEC", processor}, {"TARNWICK_LOG", log}});
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 5) << c.name << "\n" << o.out;
    const std::string upper = c.name == std::string("fifo") ? "FIFO" : c.name == std::string("plain") ? "PLAIN" : "SCRIPT";
    EXPECT_NE(o.out.find("Command processor (" + upper + ") not found!  Cannot run task.\n"
                         "  Check COMSPEC variable for correct filespec of processor.\n"
                         "  " + c.reason + "\n"),
              std::string::npos)
        << o.out;
    EXPECT_TRUE(r.StampKept()) << c.name << "\n" << o.out;
    EXPECT_FALSE(e2e::Exists(r.dir / "task.log"));
    const std::string record = e2e::Read(log);
    EXPECT_NE(record.find("\terror\texit 5\tCommand processor (" + upper + ") not found!"), std::string::npos)
        << record;
    EXPECT_EQ(record.find("\ttask 1\tnot started (Exec format error)\t") != std::string::npos, c.taskLine) << record;
    EXPECT_EQ(record.find("\tstamp\trestored") != std::string::npos, c.taskLine) << record;
  }
}

// Quit & Update runs nothing, so it needs no command processor.
TEST(Comspec, QuitAndUpdateMarksTheDayWithoutAProcessor) {
  PlantedRun r("unrelated", "*ASK*\n\n\n\n");
  testfiles::WriteFile(r.dir / "keys", "3");
  e2e::Outcome o = r.Run({{"COMSPEC", "no-such-tarnwick-shell"}}, r.dir / "keys");
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0) << o.out;
  EXPECT_FALSE(r.StampKept()) << o.out;
  EXPECT_FALSE(e2e::Exists(r.dir / "task.log"));
}

}  // namespace
