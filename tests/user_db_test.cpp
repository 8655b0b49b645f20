// The user and group look-ups, on small passwd and group files of the test's own.
#include "platform/host/user_db.h"

#include <gtest/gtest.h>

#include "tests/support/temp_files.h"

namespace {

using namespace testfiles;

class UserDbTest : public ::testing::Test {
 protected:
  // Declared before the two paths, which are built from it: members are initialised in the order
  // of their declaration.
  ScratchDir dir{UnderTmpdir("userdb-XXXXXX")};
  std::string passwd = dir.path + "/passwd";
  std::string group = dir.path + "/group";

  void SetUp() override {
    // The comment and the entry without a user number stand before "me", so a look-up has to get
    // past both. "me2" repeats number 1000, and "lodger" has solo's group as its primary one,
    // which the group file does not show.
    WriteFile(passwd,
              "root:x:0:0:root:/root:/bin/bash\n"
              "# a comment line\n"
              "broken:x::100:no id:/nowhere:/bin/sh\n"
              "me:x:1000:1000:Me,,,:/home/me:/bin/bash\n"
              "shared:x:1001:100::/home/shared:/bin/sh\n"
              "odd:x:1002:1002::/home/odd:/bin/sh\n"
              "solo:x:1003:1003::/home/solo:/bin/sh\n"
              "lodger:x:1004:1003:primary group solo's, listed nowhere else:/home/lodger:/bin/sh\n"
              "me2:x:1000:1000:me again, the same account:/home/me:/bin/sh");  // no line end at the end
    // The fourth field lists added members only. An account whose primary group it is need not
    // appear there, so the private group check has to read the passwd file too.
    WriteFile(group,
              "root:x:0:\n"
              "users:x:100:shared,me\n"
              "me:x:1000:\n"
              "odd:x:1002:someone\n"
              "solo:x:1003:\n");
  }
};

TEST_F(UserDbTest, FindsTheUserByNumberWithHomeAndPrimaryGroup) {
  UserEntry user;
  ASSERT_TRUE(LookUpUser(1000, &user, passwd.c_str()));
  // Two entries have the number 1000; the first in the file is the one returned.
  EXPECT_EQ(user.name, "me");
  EXPECT_EQ(user.gid, 1000u);
  EXPECT_EQ(user.home, "/home/me");
  ASSERT_TRUE(LookUpUser(1002, &user, passwd.c_str())) << "the last line without a line end";
  EXPECT_EQ(user.home, "/home/odd");
  EXPECT_FALSE(LookUpUser(4242, &user, passwd.c_str()));
  // A file that isn't there gives the same answer as a number not found, even for user 0.
  EXPECT_FALSE(LookUpUser(0, &user, (dir.path + "/missing").c_str()));
}

TEST_F(UserDbTest, FindsTheGroupWithItsMembers) {
  GroupEntry g;
  ASSERT_TRUE(LookUpGroup(100, &g, group.c_str()));
  EXPECT_EQ(g.name, "users");
  // Members come in the order of the file.
  EXPECT_EQ(g.members, (std::vector<std::string>{"shared", "me"}));
  // The same entry is used again on purpose: the two members from the look-up before must be gone,
  // not added to.
  ASSERT_TRUE(LookUpGroup(1000, &g, group.c_str()));
  EXPECT_TRUE(g.members.empty());
}

TEST_F(UserDbTest, APrivateGroupIsTheUsersOwnWithNoOtherMember) {
  // A group is private when it has the user's name, is the user's primary group, lists no other
  // member and is no other account's primary group. Group 1000 passes although "me2" has it too,
  // as that is the same user number; group 1003 fails because of "lodger", number 1004.
  struct Case {
    uid_t uid;
    gid_t gid;
    bool isPrivate;
    const char* why;
  } cases[] = {
      {1000, 1000, true, "named as the user, primary, no members"},
      {1000, 100, false, "a shared group"},
      {1001, 100, false, "primary but named otherwise"},
      {1002, 1002, false, "another member"},
      {4242, 4242, false, "no such user"},
      {1003, 1003, false, "another account's primary group too"},
  };
  // The sources are given as a file of the test's own, so the answer does not depend on how the
  // machine running it is set up.
  const std::string files = dir.path + "/nsswitch.conf";
  WriteFile(files, "passwd: files systemd\ngroup: files\n");
  for (const Case& c : cases)
    EXPECT_EQ(IsPrivateGroup(c.uid, c.gid, passwd.c_str(), group.c_str(), files.c_str()), c.isPrivate) << c.why;
  // The same group, where the name service could add members elsewhere.
  const std::string ldap = dir.path + "/ldap.conf";
  WriteFile(ldap, "passwd: files ldap\ngroup: files ldap\n");
  // The same user and group passed above. With another source named, the files can no longer prove
  // that nobody else is a member, so the answer turns to false.
  EXPECT_FALSE(IsPrivateGroup(1000, 1000, passwd.c_str(), group.c_str(), ldap.c_str()));
}

TEST_F(UserDbTest, OnlyTheFilesAndSystemdAsSourcesKeepTheUsersToTheFiles) {
  // Both the passwd and the group line count, and one foreign source in either is enough for
  // false. Other databases such as hosts are ignored, an action in brackets is no source, and a
  // database without a line counts as read from the files.
  struct Case {
    const char* text;
    bool filesOnly;
  } cases[] = {
      {"passwd:         files systemd\ngroup:          files systemd\nhosts: files dns mdns4\n", true},
      {"passwd: files\ngroup: files [SUCCESS=merge] systemd\n", true},
      {"# passwd: ldap\npasswd: files # sss later\n", true},
      {"hosts: files ldap\n", true},
      {"", true},
      {"passwd: files sss\ngroup: files sss\n", false},
      {"passwd: files\ngroup: files ldap\n", false},
      {"passwd: compat\ngroup: compat\n", false},
      {"passwd: files [NOTFOUND=return] winbind\n", false},
      {"group:\tfiles\textrausers\n", false},
  };
  const std::string conf = dir.path + "/nsswitch.conf";
  for (const Case& c : cases) {
    WriteFile(conf, c.text);
    // The scratch folder stands in as the root for systemd's record folders. It has none, so
    // "systemd" as a source passes here.
    EXPECT_EQ(UsersFromFilesOnly(conf.c_str(), dir.path), c.filesOnly) << c.text;
  }
  EXPECT_TRUE(UsersFromFilesOnly((dir.path + "/missing").c_str(), dir.path)) << "the C library then reads the files";
  // Not readable (a folder stands for a file no one may read, even as root).
  EXPECT_FALSE(UsersFromFilesOnly(dir.path.c_str(), dir.path));
}

// The spellings the C library takes: the database name, optional blanks,
// then ':'; a '#' starts a comment; an action may touch the names around it.
TEST_F(UserDbTest, NsswitchIsReadAsTheCLibraryReadsIt) {
  // The name has to match whole and be followed by a colon, so "groups:" and "group ldap" say
  // nothing about groups. Brackets and '#' end a name without a blank:
  // "files[NOTFOUND=return]ldap" still names ldap, and "files#ldap" names just files. A carriage
  // return at the line's end is not part of the name.
  struct Case {
    const char* text;
    bool filesOnly;
  } cases[] = {
      {"passwd:ldap\n", false},
      {"group:ldap\n", false},
      {"passwd:files ldap\n", false},
      {"group :files ldap\n", false},
      {"group : ldap\n", false},
      {"group\t:\tldap\n", false},
      {"  group:\tfiles\tldap\n", false},
      {"group: files[NOTFOUND=return]ldap\n", false},
      {"group: files [ NOTFOUND = return ] ldap\n", false},
      {"passwd:files\ngroup :files\n", true},
      {"group:files#ldap\n", true},
      {"#group: ldap\n", true},
      {"groups: ldap\n", true},
      {"group ldap\n", true},
      {"group:files\r\n", true},
  };
  const std::string conf = dir.path + "/nsswitch.conf";
  for (const Case& c : cases) {
    WriteFile(conf, c.text);
    EXPECT_EQ(UsersFromFilesOnly(conf.c_str(), dir.path), c.filesOnly) << c.text;
  }
}

// systemd's user records may add members /etc/group does not show: systemd
// stands for the files only while none of its record folders holds one.
TEST_F(UserDbTest, SystemdCountsAsTheFilesOnlyWithoutUserRecords) {
  const std::string conf = dir.path + "/nsswitch.conf";
  WriteFile(conf, "passwd: files systemd\ngroup: files systemd\n");
  const std::string root = dir.path + "/root";
  // The root folder does not exist yet, and missing record folders count as empty ones.
  EXPECT_TRUE(UsersFromFilesOnly(conf.c_str(), root));
  // What decides is the kind of record: a group or a membership can add members, so it gives false
  // in each of the folders tried, while a user record alone does not.
  struct Case {
    const char* file;
    bool filesOnly;
  } cases[] = {
      {"/etc/userdb/me.user", true},
      {"/usr/lib/userdb/staff.group", false},
      {"/run/userdb/me:staff.membership", false},
      {"/run/host/userdb/other.group", false},
      {"/usr/local/lib/userdb/me:wheel.membership", false},
      {"/etc/userdb/staff.group", false},
  };
  for (const Case& c : cases) {
    // The tree is removed first, so the answer for a case comes from its own record and not from
    // one left by the case before.
    std::filesystem::remove_all(root);
    WriteFile(root + c.file, "{}");
    EXPECT_EQ(UsersFromFilesOnly(conf.c_str(), root), c.filesOnly) << c.file;
  }
  // Without systemd as a source, its records do not matter.
  WriteFile(conf, "passwd: files\ngroup: files\n");
  // The group record of the last case is still in place, so only the changed source line can turn
  // the answer back to true.
  EXPECT_TRUE(UsersFromFilesOnly(conf.c_str(), root));
}

}  // namespace
