// Search candidates, expansion and splitting of file specs,
// the environment and the working directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/dos_disk.h"
#include "platform/host/dos_env.h"
#include "platform/host/dos_paths.h"
#include "tests/support/temp_files.h"

namespace {

// A temporary tree, made the current directory for the test and removed at
// the end.
class SearchTree : public testing::Test {
 protected:
  void SetUp() override {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // Saved before the chdir below, since TearDown has to return there.
    oldCwd_ = old;
    root_ = testfiles::MakeTempDir(testfiles::UnderTmpdir("dos_paths_XXXXXX"));
    ASSERT_FALSE(root_.empty()) << std::strerror(errno);
    for (const char* d : {"cwd", "d1", "d2", "d3"}) Dir(d);
    ASSERT_EQ(chdir((root_ + "/cwd").c_str()), 0);
  }
  void TearDown() override {
    // Leaves the tree before it is deleted. If this fails, the ASSERT returns and nothing is
    // removed.
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    // Newest first, so that what lies in a directory goes before the directory itself.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      // unlink refuses a directory, which then falls to rmdir. A symbolic link is removed itself,
      // not its target.
      if (unlink(it->c_str()) != 0) rmdir(it->c_str());
    }
    rmdir(root_.c_str());
  }

  std::string At(const std::string& rel) { return root_ + "/" + rel; }
  void Dir(const std::string& rel) {
    ASSERT_EQ(mkdir(At(rel).c_str(), 0755), 0) << rel;
    made_.push_back(At(rel));
  }
  void File(const std::string& rel) {
    // O_EXCL makes a name that already exists fail instead of being listed in made_ twice.
    int fd = open(At(rel).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << rel;
    close(fd);
    made_.push_back(At(rel));
  }
  // The target is stored as given, and a relative one would count from the link's own directory;
  // pass an absolute path.
  void Link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(symlink(target.c_str(), At(rel).c_str()), 0) << rel;
    made_.push_back(At(rel));
  }

  std::string root_, oldCwd_;
  std::vector<std::string> made_;
};

TEST(SearchCandidate, JoinsEntryAndName) {
  struct Case {
    const char *entry, *name, *candidate;
  } cases[] = {
      {"/usr/bin", "sh", "/usr/bin/sh"},
      {"/usr/bin/", "sh", "/usr/bin/sh"},
      {"/", "sh", "/sh"},
      {"", "sh", "sh"},
      {"bin", "TARNWICK.CFG", "bin/TARNWICK.CFG"},
  };
  // An empty entry must give the bare name: with a slash in front, "sh" would become "/sh", a file
  // in the root.
  for (const Case& c : cases) EXPECT_EQ(SearchCandidate(c.entry, c.name), c.candidate) << c.entry;
}

TEST(ExpandFileSpec, ResolvesTheTextToAnAbsolutePath) {
  struct Case {
    const char *spec, *cwd, *full;
  } cases[] = {
      {"", "/home/me", "/home/me/"},
      {"", "/", "/"},
      {".", "/home/me", "/home/me"},
      {"..", "/home/me", "/home"},
      {"..", "/", "/"},
      {"a/../b", "/w", "/w/b"},
      {"/x/./y/", "/w", "/x/y/"},
      {"//x", "/w", "/x"},
      {"../../..", "/home/me", "/"},
      {"../../../x", "/home/me", "/x"},
      {"Work.CFG", "/home/me", "/home/me/Work.CFG"},
      {"sub/", "/home/me", "/home/me/sub/"},
      {"a//b///c", "/home/me", "/home/me/a/b/c"},
      {"/", "/home/me", "/"},
      {"./x/.", "/w", "/w/x"},
      {"..hidden/.x", "/w", "/w/..hidden/.x"},
      {"x", "/home/me/", "/home/me/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.spec + "\" in " + c.cwd);
    // A slash at the end is kept when the spec has one, and an empty spec gives the directory with
    // a slash, while "." gives it without. ".." at the root stays there: "../../../x" from
    // /home/me goes to /home, to /, again to /, then to /x.
    EXPECT_EQ(ExpandFileSpec(c.spec, c.cwd), c.full);
  }
}

TEST(ExpandFileSpec, WithNoCurrentDirectoryARelativeSpecStaysAsGiven) {
  // A removed current directory has no path: "/" in front would name
  // another file.
  EXPECT_EQ(ExpandFileSpec("x.cfg", ""), "x.cfg");
  // Without a directory to start from, even the ".." that could be folded within the text is left.
  EXPECT_EQ(ExpandFileSpec("sub/../x.cfg", ""), "sub/../x.cfg");
  EXPECT_EQ(ExpandFileSpec("/etc/./x.cfg", ""), "/etc/x.cfg");
}

TEST(WorkingDirectory, ARemovedDirectoryHasNoPath) {
  const std::string back = WorkingDirectory();
  char name[] = "/tmp/tarnwick-gone-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  ASSERT_EQ(chdir(name), 0);
  ASSERT_EQ(rmdir(name), 0);
  const std::string cwd = WorkingDirectory();
  // Both start at 0, so the -1 expected below has to come from DiskFigures. It also keeps
  // "unknown" apart from a full disk with 0 bytes free.
  int64_t freeBytes = 0, totalBytes = 0;
  DiskFigures(cwd, &freeBytes, &totalBytes);
  // Back to a directory that exists before anything is checked, as the tests that follow in this
  // process share it.
  ASSERT_EQ(chdir(back.c_str()), 0);
  EXPECT_EQ(cwd, "");
  EXPECT_EQ(freeBytes, -1);
  EXPECT_EQ(totalBytes, -1);
}

TEST_F(SearchTree, ExpandingFollowsNoSymbolicLink) {
  Dir("d1/inner");
  // Opened by the system, "jump/../x.cfg" would mean d1/x.cfg, the parent of the link's target.
  Link(At("d1/inner"), "cwd/jump");
  // The link leads into d1, but ".." after it is taken from the text.
  EXPECT_EQ(ExpandFileSpec("jump/../x.cfg", At("cwd")), At("cwd/x.cfg"));
}

// The extension starts at the first dot after the last slash, so "a.tar.gz" gives "a" and
// ".tar.gz", and ".profile" is all extension with an empty name. The dot in "/x.d/file" belongs to
// the directory.
TEST(SplitPath, CutsDirectoryNameAndExtension) {
  struct Case {
    const char *path, *dir, *name, *ext;
  } cases[] = {
      {"/home/me/TARNWICK.CFG", "/home/me/", "TARNWICK", ".CFG"},
      {"TARNWICK.CFG", "", "TARNWICK", ".CFG"},
      {"/bin/sh", "/bin/", "sh", ""},
      {"/data/longfilename.config", "/data/", "longfilename", ".config"},
      {"a.tar.gz", "", "a", ".tar.gz"},
      {"/x.d/file", "/x.d/", "file", ""},
      {"/home/me/.profile", "/home/me/", "", ".profile"},
      {"dir/", "dir/", "", ""},
      {"/", "/", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.dir, c.dir);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.ext, c.ext);
    // Nothing is cut: the parts join to the path again.
    EXPECT_EQ(parts.dir + parts.name + parts.ext, c.path);
  }
}

TEST(Environment, UnsetAndEmptyBothReadAsEmpty) {
  setenv("TARNWICK_TEST_SET", "/opt/shell", 1);
  setenv("TARNWICK_TEST_EMPTY", "", 1);
  unsetenv("TARNWICK_TEST_UNSET");
  EXPECT_EQ(EnvValue("TARNWICK_TEST_SET"), "/opt/shell");
  EXPECT_EQ(EnvValue("TARNWICK_TEST_EMPTY"), "");
  EXPECT_EQ(EnvValue("TARNWICK_TEST_UNSET"), "");
  // The environment is shared by the whole process, so the test takes its variables out again.
  unsetenv("TARNWICK_TEST_SET");
  unsetenv("TARNWICK_TEST_EMPTY");
}

TEST(Environment, CommandProcessorIsShWhenComspecIsEmpty) {
  EXPECT_EQ(CommandProcessorPath("", ""), "/bin/sh");
  EXPECT_EQ(CommandProcessorPath("/usr/bin/bash", ""), "/usr/bin/bash");
}

TEST_F(SearchTree, WorkingDirectoryIsTheAbsoluteCurrentDirectory) {
  EXPECT_EQ(WorkingDirectory(), At("cwd"));
  // Deeper than the first buffer the answer is read into (4096 bytes).
  const std::string name(200, 'n');
  // 24 levels of 201 characters, slash included, add 4824 to the path.
  const int depth = 24;
  std::string deep = At("cwd");
  int made = 0;
  for (; made < depth; ++made) {
    // Goes down one level at a time with a relative name, since a full path of this length would
    // be refused by the system.
    if (mkdir(name.c_str(), 0755) != 0 || chdir(name.c_str()) != 0) break;
    deep += "/" + name;
  }
  // EXPECT and not ASSERT, so that the loop below still removes the levels that were made.
  EXPECT_EQ(made, depth);
  EXPECT_GT(deep.size(), 4096u);
  EXPECT_EQ(WorkingDirectory(), deep);
  // These directories are not in made_, so TearDown would not remove them. Each round steps up and
  // deletes the level just left, ending in cwd again.
  for (; made > 0; --made) {
    ASSERT_EQ(chdir(".."), 0);
    rmdir(name.c_str());
  }
}

}  // namespace
