// The two access-list formats read from their bytes: who besides the owner
// may write, and what is not a list at all.
#include "platform/host/access_list.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// Bytes from hexadecimal digits; blanks are for reading only.
std::string Hex(const std::string& digits) {
  // A pair is kept across blanks, so the digits may be grouped in any way: "0400 06" gives the
  // bytes 04, 00, 06. A single digit left over at the end is dropped without a word.
  std::string bytes, pair;
  for (char c : digits) {
    if (c == ' ') continue;
    pair += c;
    if (pair.size() == 2) {
      bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
      pair.clear();
    }
  }
  return bytes;
}

// One row of a table: the bytes and the answer expected. othersWrite covers named users, named
// groups and everyone else; groupWrite is for the owning group alone.
struct Case {
  const char* what;
  std::string bytes;
  bool malformed, othersWrite, groupWrite;
};

void Check(const Case& c, ListWrites w) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(w.malformed, c.malformed);
  // For a malformed list the two write answers are not compared, so their values in such a row
  // mean nothing.
  if (c.malformed) return;
  EXPECT_EQ(w.othersWrite, c.othersWrite);
  EXPECT_EQ(w.groupWrite, c.groupWrite);
}

// Header, then tag perm id per entry: user:: group:: mask:: other:: around
// the entries under test.
const char kHead[] = "02000000 0100 0600 ffffffff";
// Its other:: entry grants read only, so these closing entries add no write of their own to a
// row's answer.
const char kTail[] = "1000 0600 ffffffff 2000 0400 ffffffff";

// Puts the entries under test between user:: and group::. The default group may only read, so a
// write that is found comes from the row's own entry. Numbers are little-endian: in "0200 0400
// f7100000" the tag is 2, the permission 4 and the id 0x10f7, which is 4343.
std::string Posix(const std::string& middle, const char* group = "0400 0400 ffffffff") {
  return Hex(std::string(kHead) + middle + group + kTail);
}

// The row for other with write is put together without kTail, which would bring a second other::
// entry. The cut entry has six bytes after the whole one's place in the header is filled, where an
// entry needs eight.
TEST(PosixAccessList, NamedWriteAndTheOwningGroupsWriteAreFound) {
  const Case cases[] = {
      // As setfacl -m u:4343:rw left it on a file of 0600.
      {"named user with write",
       Hex("0200000001000600ffffffff02000600f710000004000400ffffffff10000600ffffffff20000400ffffffff"), false, true,
       false},
      // As setfacl -m g:4444:rwx left it on a folder of 0755.
      {"named group with write",
       Hex("0200000001000700ffffffff04000500ffffffff080007005c11000010000700ffffffff20000500ffffffff"), false, true,
       false},
      {"named user, read only", Posix("0200 0400 f7100000"), false, false, false},
      {"named group, read and search", Posix("0800 0500 5c110000"), false, false, false},
      {"the owning group with write, whatever the mask", Posix("", "0400 0600 ffffffff"), false, false, true},
      {"other with write", Hex(std::string(kHead) + "0400 0400 ffffffff 2000 0200 ffffffff"), false, true, false},
      {"the owner and the mask alone", Hex(std::string(kHead) + "1000 0700 ffffffff"), false, false, false},
      {"version 1", Hex("01000000 0100 0600 ffffffff"), true, false, false},
      {"version 2 big-endian", Hex("00000002 0100 0600 ffffffff"), true, false, false},
      {"a cut entry", Hex("02000000 0100 0600 ffff"), true, false, false},
      {"no header", "", true, false, false},
      {"an unknown tag", Posix("4000 0000 00000000"), true, false, false},
  };
  for (const Case& c : cases) Check(c, ParsePosixAccessList(c.bytes));
}

// Big-endian, the opposite of the POSIX lists above: Word(2) gives 00 00 00 02.
std::string Word(uint32_t v) {
  std::string b;
  for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
  return b;
}

// One NFSv4 entry: type, flags, access mask, the principal padded to 4.
std::string Ace(uint32_t type, uint32_t flags, uint32_t mask, const std::string& who) {
  // The outer % 4 keeps a name whose length is already a multiple of 4 from getting four more
  // zeros. "OWNER@" has 6 bytes and gets 2, while the length word still says 6.
  std::string padded = who + std::string((4 - who.size() % 4) % 4, '\0');
  return Word(type) + Word(flags) + Word(mask) + Word(static_cast<uint32_t>(who.size())) + padded;
}

// The count always matches the entries here, so rows that need a wrong count write it themselves
// with Word.
std::string Nfs4(const std::vector<std::string>& aces) {
  std::string b = Word(static_cast<uint32_t>(aces.size()));
  for (const std::string& a : aces) b += a;
  return b;
}

// Entry types first, then bits of the access mask. Write and append are separate bits, and either
// one alone counts as being able to write.
constexpr uint32_t kAllow = 0, kDeny = 1, kRead = 0x01, kWrite = 0x02, kAppend = 0x04;
// Entry flags: the first limits an entry to what is created inside a folder, the second marks the
// principal as a group.
constexpr uint32_t kInheritOnly = 0x08, kGroupId = 0x40;

// The owner's entry grants write in many rows and must not show in either answer. The principal
// cut short keeps 4 + 16 + 3 bytes: the count, the four words and three of the six letters. The
// length 0xfffffffe would wrap to 0 if rounded up to a multiple of 4 in 32 bits, so that row
// catches a bounds check made after such rounding.
TEST(Nfs4AccessList, AnyoneButTheOwnerWhoMayWriteOrAppendIsFound) {
  const std::string owner = Ace(kAllow, 0, kRead | kWrite | kAppend, "OWNER@");
  const Case cases[] = {
      {"the owner alone", Nfs4({owner}), false, false, false},
      {"everyone may read", Nfs4({owner, Ace(kAllow, 0, kRead, "EVERYONE@")}), false, false, false},
      {"everyone may append", Nfs4({owner, Ace(kAllow, 0, kAppend, "EVERYONE@")}), false, true, false},
      {"a named user may write", Nfs4({owner, Ace(kAllow, 0, kWrite, "bob@example.org")}), false, true, false},
      {"a named group may write", Nfs4({Ace(kAllow, kGroupId, kWrite, "staff@example.org"), owner}), false, true,
       false},
      {"the owning group may write", Nfs4({owner, Ace(kAllow, 0, kWrite, "GROUP@")}), false, false, true},
      {"write denied to everyone", Nfs4({owner, Ace(kDeny, 0, kWrite, "EVERYONE@")}), false, false, false},
      {"write for what is made inside only", Nfs4({owner, Ace(kAllow, kInheritOnly, kWrite, "EVERYONE@")}), false,
       false, false},
      {"no entries", Nfs4({}), false, false, false},
      {"more entries counted than given", Word(2) + owner, true, false, false},
      {"a principal cut short", Nfs4({owner}).substr(0, 4 + 16 + 3), true, false, false},
      {"bytes after the last entry", Nfs4({owner}) + Word(0), true, false, false},
      {"an unknown type", Nfs4({Ace(7, 0, kRead, "OWNER@")}), true, false, false},
      {"no count", Hex("0000"), true, false, false},
      {"a huge principal length", Word(1) + Word(kAllow) + Word(0) + Word(kWrite) + Word(0xfffffffe), true, false,
       false},
  };
  for (const Case& c : cases) Check(c, ParseNfs4AccessList(c.bytes));
}

}  // namespace
