// The trust rule over the whole path, as an unprivileged user meets it (root
// passes every owner check): a file reached through a folder someone else
// could change is refused with exit code 2 and the folder named, before a
// line of it runs or its stamp is touched; the folders a careful user really
// has (a 0775 home with a private group, sticky /tmp) are accepted.
// Runs as root (through sudo -n when the tests are not): the test user world.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/e2e_run.h"
#include "tests/support/user_world.h"

namespace {

using userworld::kOther;
using userworld::kShared;
using userworld::kUser;
using userworld::World;

const std::string kHome = "/tmp/home/tw";
const std::string kRan = kHome + "/ran";
const std::string kTask = "*ALLNOCLEAR*\n\n\n\necho ran >> " + kRan + "\n";

// A due configuration file of tw's own.
void WriteDue(World& w, const std::string& path, mode_t mode = 0600, gid_t group = kUser) {
  w.Write(path, kTask, kUser, mode, group);
  e2e::SetMtime(path, time(nullptr) - 2 * 24 * 3600);
}

e2e::Outcome RunAsUser(World& w, const std::string& cfg, const std::string& cwd) {
  std::vector<std::string> command = w.AsUser({TARNWICK_BINARY, cfg, "/D", "/W"});
  e2e::Start start;
  start.program = command[0];
  start.args.assign(command.begin() + 1, command.end());
  start.cwd = cwd;
  start.outDir = "/tmp/out";
  return e2e::RunPlain(start, 15000);
}

struct PathCase {
  const char* name;
  std::function<void(World&)> setUp;
  const char* cfg;      // as named on the command line
  const char* cwd;
  const char* refusal;  // the Not-trusted line; "" where the file is taken
};

class TrustedPath : public testing::TestWithParam<PathCase> {};

TEST_P(TrustedPath, FoldersOnTheWayDecide) {
  const PathCase& c = GetParam();
  World w;
  ASSERT_EQ(w.Why(), "") << "the owner cases must run as a user of their own";
  w.Folder("/tmp/out", 0, 0755);
  c.setUp(w);
  ASSERT_EQ(w.Why(), "");
  struct stat target {};
  ASSERT_EQ(stat(c.cfg[0] == '/' ? c.cfg : (std::string(c.cwd) + "/" + c.cfg).c_str(), &target), 0);

  e2e::Outcome o = RunAsUser(w, c.cfg, c.cwd);
  ASSERT_TRUE(o.ended) << o.out;
  ASSERT_TRUE(o.exited) << o.err;
  struct stat after {};
  ASSERT_EQ(stat(c.cfg[0] == '/' ? c.cfg : (std::string(c.cwd) + "/" + c.cfg).c_str(), &after), 0);
  if (std::string(c.refusal).empty()) {
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_EQ(e2e::Read(kRan), "ran\n") << o.out;
    EXPECT_GT(after.st_mtim.tv_sec, target.st_mtim.tv_sec) << "the day was not marked";
    return;
  }
  std::string full = c.cfg[0] == '/' ? c.cfg : std::string(c.cwd) + "/" + c.cfg;
  EXPECT_EQ(o.code, 2);
  // A report line longer than the screen runs on into the next row.
  std::string rows = o.out;
  std::erase(rows, '\n');
  EXPECT_NE(rows.find("\u25A0 Missing Specified Configuration File:  " + full + "  Not trusted: " + c.refusal),
            std::string::npos)
      << o.out;
  EXPECT_FALSE(e2e::Exists(kRan));
  EXPECT_TRUE(e2e::SameTime(after.st_mtim, target.st_mtim)) << "the refused file's stamp was touched";
  EXPECT_EQ(o.out.find("Datestamp on Configuration File"), std::string::npos) << "the stamp was looked at";
}

void OpenFolder(World& w) { w.Folder("/tmp/open", kUser, 0777); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustedPath,
    testing::Values(
        PathCase{"InAFolderOthersCanWrite",
                 [](World& w) {
                   OpenFolder(w);
                   WriteDue(w, "/tmp/open/T.CFG");
                 },
                 "/tmp/open/T.CFG", kHome.c_str(), "folder /tmp/open is writable by others (chmod o-w /tmp/open)"},
        PathCase{"LinkThereToTheUsersOwnFile",
                 [](World& w) {
                   OpenFolder(w);
                   WriteDue(w, kHome + "/notes.cfg");
                   w.Link(kHome + "/notes.cfg", "/tmp/open/T.CFG", kOther);
                 },
                 "/tmp/open/T.CFG", kHome.c_str(), "folder /tmp/open is writable by others (chmod o-w /tmp/open)"},
        PathCase{"RelativeNameInAFolderOthersCanWrite",
                 [](World& w) {
                   OpenFolder(w);
                   WriteDue(w, "/tmp/open/T.CFG");
                 },
                 "T.CFG", "/tmp/open", "folder /tmp/open is writable by others (chmod o-w /tmp/open)"},
        PathCase{"FolderOfAnotherUser",
                 [](World& w) {
                   w.Folder("/tmp/home/other", kOther, 0755);
                   WriteDue(w, "/tmp/home/other/T.CFG");
                 },
                 "/tmp/home/other/T.CFG", kHome.c_str(), "folder /tmp/home/other is owned by another user"},
        PathCase{"ResolvedIntoAFolderOfAnotherUser",
                 [](World& w) {
                   w.Folder("/tmp/home/other", kOther, 0755);
                   WriteDue(w, "/tmp/home/other/T.CFG");
                   w.Link("/tmp/home/other/T.CFG", kHome + "/T.CFG", kUser);
                 },
                 "T.CFG", kHome.c_str(), "folder /tmp/home/other is owned by another user"},
        PathCase{"HomeWritableByASharedGroup",
                 [](World& w) {
                   w.Folder(kHome, kUser, 0775, kShared);
                   WriteDue(w, kHome + "/T.CFG");
                 },
                 "T.CFG", kHome.c_str(), "folder /tmp/home/tw is writable by others (chmod g-w /tmp/home/tw)"},
        PathCase{"AnotherUsersLinkInStickyTmp",
                 [](World& w) {
                   WriteDue(w, kHome + "/notes.cfg");
                   w.Link(kHome + "/notes.cfg", "/tmp/T.CFG", kOther);
                 },
                 "/tmp/T.CFG", kHome.c_str(), "folder /tmp is writable by others, and T.CFG in it is another user's"},
        PathCase{"FileWritableByASharedGroup", [](World& w) { WriteDue(w, kHome + "/T.CFG", 0664, kShared); },
                 "T.CFG", kHome.c_str(), "writable by group or others (chmod go-w /tmp/home/tw/T.CFG)"},
        PathCase{"HomeOf0775WithAPrivateGroup",
                 [](World& w) {
                   w.Folder(kHome, kUser, 0775);
                   WriteDue(w, kHome + "/T.CFG");
                 },
                 "T.CFG", kHome.c_str(), ""},
        PathCase{"FileOf0664WithAPrivateGroup", [](World& w) { WriteDue(w, kHome + "/T.CFG", 0664); }, "T.CFG",
                 kHome.c_str(), ""},
        PathCase{"UsersOwnFileInStickyTmp", [](World& w) { WriteDue(w, "/tmp/T.CFG"); }, "/tmp/T.CFG",
                 kHome.c_str(), ""},
        PathCase{"UsersOwnLinkInStickyTmp",
                 [](World& w) {
                   WriteDue(w, kHome + "/notes.cfg");
                   w.Link(kHome + "/notes.cfg", "/tmp/T.CFG", kUser);
                 },
                 "/tmp/T.CFG", kHome.c_str(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
