// The trust rule over the whole path, as an unprivileged user meets it (root
// passes every owner check): a file reached through a folder someone else
// could change is refused with exit code 2 and the folder named, before a
// line of it runs or its stamp is touched; the folders a careful user really
// has (a 0775 home with a private group, sticky /tmp) are accepted.
// Runs as root (through sudo -n when the tests are not): the test user world.
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/user_world.h"

namespace {

using userworld::kOther;
using userworld::kShared;
using userworld::kUser;
using userworld::World;

// Runs the real program as the user tw inside a World built for the case, then judges the exit
// code, the report and two traces on disk: the file kRan, which the task line creates, and the
// configuration file's modification time. The PathCase rows give the setup, the name on the
// command line, the working folder and the expected refusal, and one parameterised test takes each
// row through the same steps. A second test covers files the system itself will not open. Why()
// has to be empty after the setup, or the outcome of the run says nothing about the rule under
// test.
const std::string kHome = "/tmp/home/tw";
const std::string kRan = kHome + "/ran";
// The task appends, so a single run leaves exactly "ran\n" and a second one would show as a second
// line. The constants build on each other and must stay in this order.
const std::string kTask = "*ALLNOCLEAR*\n\n\n\necho ran >> " + kRan + "\n";

// A due configuration file of tw's own.
void WriteDue(World& w, const std::string& path, mode_t mode = 0600, gid_t group = kUser) {
  // The group defaults to kUser, tw's private group, so a case that loosens the mode alone still
  // shares the file with nobody.
  w.Write(path, kTask, kUser, mode, group);
  // Has to follow the write, which sets the time to now. Two days back (172800 seconds) lies
  // before today at any hour, so the file is due.
  e2e::SetMtime(path, time(nullptr) - 2 * 24 * 3600);
}

// setfacl's -m on path, as root.
void SetFacl(const std::string& entries, const std::string& path) {
  std::string command = "setfacl -m " + entries + " " + path;
  // ADD_FAILURE does not stop the test: the case fails here and still goes on to run the program.
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << command << " failed: the test file system needs access lists";
}

// wrapper: a helper the program runs under (XATTR_REFUSED: every read of an
// access list fails with EIO; NO_GETXATTRAT: a kernel without getxattrat).
e2e::Outcome RunAsUser(World& w, const std::string& cfg, const std::string& cwd, const char* wrapper = nullptr) {
  std::vector<std::string> program{TARNWICK_BINARY, cfg, "/D", "/W"};
  // The wrapper goes in front before AsUser adds its own words, so the user switch comes first and
  // the wrapper starts the program as tw.
  if (wrapper != nullptr) program.insert(program.begin(), wrapper);
  std::vector<std::string> command = w.AsUser(program);
  e2e::Start start;
  start.program = command[0];
  start.args.assign(command.begin() + 1, command.end());
  start.cwd = cwd;
  // The folder must exist before the run; both tests make it, owned by root.
  start.outDir = "/tmp/out";
  return e2e::RunPlain(start, 15000);
}

// One row of the table. The char pointers are not copies: they point at literals or into kHome,
// which lives unchanged for the whole program.
struct PathCase {
  const char* name;
  std::function<void(World&)> setUp;
  // A name without a leading slash is taken from cwd: "T.CFG" with cwd "/tmp/open" means
  // /tmp/open/T.CFG.
  const char* cfg;      // as named on the command line
  const char* cwd;
  const char* refusal;  // the Not-trusted line; "" where the file is taken
  // Rows that leave this out run the program directly.
  const char* wrapper = nullptr;
};

class TrustedPath : public testing::TestWithParam<PathCase> {};

TEST_P(TrustedPath, FoldersOnTheWayDecide) {
  const PathCase& c = GetParam();
  World w;
  ASSERT_EQ(w.Why(), "") << "the owner cases must run as a user of their own";
  w.Folder("/tmp/out", 0, 0755);
  c.setUp(w);
  // Asked again after the case's own setup, so that a file or link that could not be made is not
  // mistaken for a refusal.
  ASSERT_EQ(w.Why(), "");
  struct stat target {};
  // stat follows links, so for the link cases this is the stamp of the file at the end, the one a
  // run would mark. The joined name is a temporary that lives until the call is over.
  ASSERT_EQ(stat(c.cfg[0] == '/' ? c.cfg : (std::string(c.cwd) + "/" + c.cfg).c_str(), &target), 0);

  e2e::Outcome o = RunAsUser(w, c.cfg, c.cwd, c.wrapper);
  ASSERT_TRUE(o.ended) << o.out;
  ASSERT_TRUE(o.exited) << o.err;
  struct stat after {};
  ASSERT_EQ(stat(c.cfg[0] == '/' ? c.cfg : (std::string(c.cwd) + "/" + c.cfg).c_str(), &after), 0);
  // An accepted file has to show the whole effect: exit code 0, one run of the task and a newer
  // stamp. Whole seconds are enough for the stamp, as it started two days back.
  if (std::string(c.refusal).empty()) {
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_EQ(e2e::Read(kRan), "ran\n") << o.out;
    EXPECT_GT(after.st_mtim.tv_sec, target.st_mtim.tv_sec) << "the day was not marked";
    return;
  }
  // The report gives the name as asked for, made absolute but not resolved: a link in tw's home is
  // reported under its own path even when the refusal names the folder it leads to.
  std::string full = c.cfg[0] == '/' ? c.cfg : std::string(c.cwd) + "/" + c.cfg;
  EXPECT_EQ(o.code, 2);
  // A report line longer than the screen runs on into the next row.
  std::string rows = o.out;
  // With the line breaks gone, a message split over two rows can be found as one string.
  std::erase(rows, '\n');
  EXPECT_NE(rows.find("\u25A0 Missing Specified Configuration File:  " + full + "  Not trusted: " + c.refusal),
            std::string::npos)
      << o.out;
  EXPECT_FALSE(e2e::Exists(kRan));
  // Compared with the stamp read just before the run, so even a rewrite that changed nothing else
  // would show.
  EXPECT_TRUE(e2e::SameTime(after.st_mtim, target.st_mtim)) << "the refused file's stamp was touched";
  EXPECT_EQ(o.out.find("Datestamp on Configuration File"), std::string::npos) << "the stamp was looked at";
}

// An existing file that cannot be opened says why, where a missing one has
// the cannot-open line alone.
TEST(CannotOpen, TheSystemsReasonUnderTheCannotOpenLine) {
  // The owner bits alone decide here, since tw owns both file and folder: 0200 lets him write but
  // not read, and 0600 on a folder lacks the search bit needed to reach a name inside it.
  struct Case {
    const char* what;
    std::string cfg;
    mode_t fileMode, folderMode;
    const char* line;  // "" for none
  };
  const Case cases[] = {
      {"a file no one may read", "/tmp/shut/T.CFG", 0200, 0700, "  Cannot open: Permission denied"},
      {"a folder that cannot be searched", "/tmp/shut/T.CFG", 0600, 0600, "  Cannot open: Permission denied"},
      {"a missing file", "/tmp/shut/GONE.CFG", 0600, 0700, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new World for each case, so modes and files do not carry over.
    World w;
    ASSERT_EQ(w.Why(), "") << "the owner cases must run as a user of their own";
    w.Folder("/tmp/out", 0, 0755);
    w.Folder("/tmp/shut", kUser, 0700);
    WriteDue(w, "/tmp/shut/T.CFG", c.fileMode);
    // The folder gets its final mode after the file is in place. In the missing-file case T.CFG is
    // written all the same, and the run asks for GONE.CFG.
    w.Folder("/tmp/shut", kUser, c.folderMode);
    ASSERT_EQ(w.Why(), "");
    e2e::Outcome o = RunAsUser(w, c.cfg, kHome);
    ASSERT_TRUE(o.ended) << o.out;
    EXPECT_EQ(o.code, 2);
    // The line break directly after the name matters: a trust refusal goes on with "Not trusted:"
    // on the same line and would not match.
    std::string report = "\u25A0 Missing Specified Configuration File:  " + c.cfg + "\n";
    size_t at = o.out.find(report);
    // Must stop the test on failure, because the offset below is computed from the position found.
    ASSERT_NE(at, std::string::npos) << o.out;
    std::string next = o.out.substr(at + report.size());
    // For the missing file the expected text is empty, so the row after the report must be blank.
    EXPECT_EQ(next.substr(0, next.find('\n')), c.line) << o.out;
    EXPECT_FALSE(e2e::Exists(kRan));
  }
}

// 0777 without the sticky bit: anyone may remove or replace an entry here, whoever owns it.
void OpenFolder(World& w) { w.Folder("/tmp/open", kUser, 0777); }

// An empty refusal means the file is accepted. The first member becomes the test's name, so it
// must be unique and hold just letters, digits and underscores. In the row with XATTR_REFUSED the
// refusal names /, because a list that cannot be read counts as one that lets others write.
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
                   // The file itself would pass; the folder holding the link decides.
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
                   // 0755 gives nobody else write access, but the owner can still swap the file,
                   // so ownership alone is enough to refuse.
                   w.Folder("/tmp/home/other", kOther, 0755);
                   WriteDue(w, "/tmp/home/other/T.CFG");
                 },
                 "/tmp/home/other/T.CFG", kHome.c_str(), "folder /tmp/home/other is owned by another user"},
        PathCase{"ResolvedIntoAFolderOfAnotherUser",
                 [](World& w) {
                   w.Folder("/tmp/home/other", kOther, 0755);
                   WriteDue(w, "/tmp/home/other/T.CFG");
                   // The link and its folder are tw's own, so the refusal shows that the way to
                   // the link's target is checked too.
                   w.Link("/tmp/home/other/T.CFG", kHome + "/T.CFG", kUser);
                 },
                 "T.CFG", kHome.c_str(), "folder /tmp/home/other is owned by another user"},
        PathCase{"HomeWritableByASharedGroup",
                 [](World& w) {
                   // Same mode as the accepted private-group home below; only the group differs.
                   w.Folder(kHome, kUser, 0775, kShared);
                   WriteDue(w, kHome + "/T.CFG");
                 },
                 "T.CFG", kHome.c_str(), "folder /tmp/home/tw is writable by others (chmod g-w /tmp/home/tw)"},
        PathCase{"AnotherUsersLinkInStickyTmp",
                 [](World& w) {
                   WriteDue(w, kHome + "/notes.cfg");
                   // The sticky bit protects an entry from everyone but its owner and the
                   // folder's, so here the owner of the link decides, not the owner of the notes.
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
                 "/tmp/T.CFG", kHome.c_str(), ""},
        // ls shows -rw-rw----+: the group bits are the list's mask, the group tw's private one.
        PathCase{"AccessListOnTheFile",
                 [](World& w) {
                   WriteDue(w, kHome + "/T.CFG");
                   // The new mask turns the mode from 0600 into 0660, which with the private group
                   // would pass on its bits alone; the refusal has to come from the list.
                   SetFacl("u:4343:rw", kHome + "/T.CFG");
                 },
                 "T.CFG", kHome.c_str(), "writable by others through an access list (setfacl -b /tmp/home/tw/T.CFG)"},
        PathCase{"AccessListForAGroupOnTheFile",
                 [](World& w) {
                   WriteDue(w, kHome + "/T.CFG", 0640);
                   // The mask m::r holds the entry down to reading and the mode stays 0640, yet
                   // the refusal is expected: an entry that names write counts whatever the mask.
                   SetFacl("g:4444:rw,m::r", kHome + "/T.CFG");
                 },
                 "T.CFG", kHome.c_str(), "writable by others through an access list (setfacl -b /tmp/home/tw/T.CFG)"},
        PathCase{"AccessListReadOnlyForAnother",
                 [](World& w) {
                   WriteDue(w, kHome + "/T.CFG");
                   SetFacl("u:4343:r", kHome + "/T.CFG");
                 },
                 "T.CFG", kHome.c_str(), ""},
        // The other user made T.CFG there a link to tw's private notes.
        PathCase{"AccessListOnAFolderWithALinkToTheUsersNotes",
                 [](World& w) {
                   w.Folder("/tmp/shared", kUser, 0750);
                   SetFacl("u:4343:rwx", "/tmp/shared");
                   WriteDue(w, kHome + "/notes.cfg");
                   w.Link(kHome + "/notes.cfg", "/tmp/shared/T.CFG", kOther);
                 },
                 "/tmp/shared/T.CFG", kHome.c_str(),
                 "folder /tmp/shared is writable by others through an access list (setfacl -b /tmp/shared)"},
        PathCase{"AccessListForAGroupOnAFolder",
                 [](World& w) {
                   w.Folder("/tmp/team", kUser, 0700);
                   WriteDue(w, "/tmp/team/T.CFG");
                   SetFacl("g:4444:rwx", "/tmp/team");
                 },
                 "/tmp/team/T.CFG", kHome.c_str(),
                 "folder /tmp/team is writable by others through an access list (setfacl -b /tmp/team)"},
        PathCase{"AccessListsThatCannotBeRead", [](World& w) { WriteDue(w, kHome + "/T.CFG"); }, "T.CFG",
                 kHome.c_str(), "folder / is writable by others through an access list (setfacl -b /)",
                 XATTR_REFUSED},
        // A folder's list read through /proc where the kernel has no getxattrat.
        PathCase{"AccessListOnAFolderWithoutGetxattrat",
                 [](World& w) {
                   w.Folder("/tmp/team", kUser, 0700);
                   WriteDue(w, "/tmp/team/T.CFG");
                   SetFacl("g:4444:rwx", "/tmp/team");
                 },
                 "/tmp/team/T.CFG", kHome.c_str(),
                 "folder /tmp/team is writable by others through an access list (setfacl -b /tmp/team)", NO_GETXATTRAT},
        PathCase{"ReadOnlyAccessListOnAFolderWithoutGetxattrat",
                 [](World& w) {
                   w.Folder("/tmp/team", kUser, 0700);
                   WriteDue(w, "/tmp/team/T.CFG");
                   // Reading and searching change nothing, so the file is taken. This also shows
                   // that the fallback really reads the list instead of refusing any folder that
                   // has one.
                   SetFacl("g:4444:rx", "/tmp/team");
                 },
                 "/tmp/team/T.CFG", kHome.c_str(), "", NO_GETXATTRAT},
        // Not in /etc/group, but a member all the same through its primary group.
        PathCase{"PrivateGroupThatIsAnotherAccountsPrimaryGroup",
                 [](World& w) {
                   // The account's fourth field, 4242, is tw's group.
                   w.AddAccount("lodger:x:4545:4242:lodger:/tmp/home/lodger:/bin/sh");
                   WriteDue(w, kHome + "/T.CFG", 0660);
                 },
                 "T.CFG", kHome.c_str(), "writable by group or others (chmod go-w /tmp/home/tw/T.CFG)"},
        PathCase{"PrivateGroupFileWhereGroupsComeFromLdap",
                 [](World& w) {
                   // The same file is accepted where the accounts come from the files alone; with
                   // ldap the group could have members the files do not show.
                   w.NameService("passwd: files ldap\ngroup: files ldap\n");
                   WriteDue(w, kHome + "/T.CFG", 0664);
                 },
                 "T.CFG", kHome.c_str(), "writable by group or others (chmod go-w /tmp/home/tw/T.CFG)"},
        PathCase{"PrivateGroupHomeWhereUsersComeFromSss",
                 [](World& w) {
                   w.NameService("passwd: files sss\ngroup: files\n");
                   // The group line names files alone, but an account from sss could still have
                   // tw's group as its primary one, so the passwd line is enough to refuse.
                   w.Folder(kHome, kUser, 0775);
                   WriteDue(w, kHome + "/T.CFG");
                 },
                 "T.CFG", kHome.c_str(), "folder /tmp/home/tw is writable by others (chmod g-w /tmp/home/tw)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
