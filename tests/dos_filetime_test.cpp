// File time stamps: the packed FAT date-time and the stamp set through a
// read-only descriptor.
// Runs as root (through sudo -n when the tests are not): a file of another user.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/dos_filetime.h"
#include "tests/support/child_process.h"
#include "tests/support/civil_time.h"
#include "tests/support/temp_files.h"

namespace {

// A packed value of 0 marks a date that FAT cannot hold; the round-trip test leaves those rows
// out.
struct FatCase {
  int year, month, day, hour, minute, second;
  uint32_t packed;
};

// Expected values worked out by hand from the bit layout.
const FatCase kPackCases[] = {
    {1980, 1, 1, 0, 0, 0, 0x00210000u},
    {1980, 1, 1, 0, 0, 1, 0x00210000u},       // odd second: the even one below
    {2107, 12, 31, 23, 59, 58, 0xFF9FBF7Du},
    {2107, 12, 31, 23, 59, 59, 0xFF9FBF7Du},  // odd second: the even one below
    {1990, 2, 11, 13, 45, 7, 0x144B6DA3u},
    {2024, 2, 29, 0, 0, 1, 0x585D0000u},
    {2024, 3, 5, 14, 33, 20, 0x5865742Au},
    {1979, 12, 31, 23, 59, 59, 0u},           // before the first FAT year
    {2108, 1, 1, 0, 0, 0, 0u},                // after the last FAT year
};

// Sets only year, month and day. The 32 bits of a stamp are used up by 7 for the year, 4 month, 5
// day, 5 hour, 6 minute and 5 second, so no weekday is stored.
DosDate Date(int y, int m, int d) {
  DosDate date;
  date.Year = static_cast<uint16_t>(y);
  date.Month = static_cast<uint16_t>(m);
  date.Day = static_cast<uint16_t>(d);
  return date;
}

DosTime Time(int h, int m, int s) {
  DosTime time;
  time.Hour = static_cast<uint16_t>(h);
  time.Minute = static_cast<uint16_t>(m);
  time.Second = static_cast<uint16_t>(s);
  return time;
}

time_t LocalTime(int y, int mo, int d, int h, int mi, int s) { return civil::Local(y, mo, d, h, mi, s); }

TEST(FatPacking, PacksTheTable) {
  for (const FatCase& c : kPackCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
                                    << c.minute << ":" << c.second);
    EXPECT_EQ(PackFat(Date(c.year, c.month, c.day), Time(c.hour, c.minute, c.second)), c.packed);
  }
}

// The weekday is worked out from the date, with Sunday as 0: 1980-01-01 was a Tuesday, hence 2.
TEST(FatPacking, UnpacksWithEvenSecondsAndTheDayOfWeek) {
  struct Case {
    uint32_t packed;
    DosDate date;
    DosTime time;
  } cases[] = {
      {0x00210000u, {1980, 1, 1, 2}, {0, 0, 0, 0}},
      {0xFF9FBF7Du, {2107, 12, 31, 6}, {23, 59, 58, 0}},
      {0x144B6DA3u, {1990, 2, 11, 0}, {13, 45, 6, 0}},
      {0x585D0000u, {2024, 2, 29, 4}, {0, 0, 0, 0}},
      // A failed read: year 1980, month 0, day 0, no day of the week.
      {0u, {1980, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.packed);
    DosDate date;
    DosTime time;
    // A stamp holds no hundredths, so UnpackFat has to write the 0 itself; the 55 would show a
    // field left as it was.
    time.Hundredths = 55;
    UnpackFat(c.packed, &date, &time);
    EXPECT_EQ(date.Year, c.date.Year);
    EXPECT_EQ(date.Month, c.date.Month);
    EXPECT_EQ(date.Day, c.date.Day);
    EXPECT_EQ(date.DayOfWeek, c.date.DayOfWeek);
    EXPECT_EQ(time.Hour, c.time.Hour);
    EXPECT_EQ(time.Minute, c.time.Minute);
    EXPECT_EQ(time.Second, c.time.Second);
    EXPECT_EQ(time.Hundredths, 0);
  }
}

TEST(FatPacking, RoundTripsThroughUnixTime) {
  for (const FatCase& c : kPackCases) {
    if (c.packed == 0) continue;
    SCOPED_TRACE(testing::Message() << std::hex << c.packed);
    // The last FAT years lie beyond a signed 32-bit time_t, which ends in 2038.
    time_t t = UnixFromFat(c.packed);
    // Clearing the lowest bit gives the even second: 59 becomes 58, 7 becomes 6.
    EXPECT_EQ(t, LocalTime(c.year, c.month, c.day, c.hour, c.minute, c.second & ~1));
    EXPECT_EQ(FatFromUnix(t), c.packed);
    // One second later lands in the same two-second step.
    EXPECT_EQ(FatFromUnix(t + 1), c.packed);
  }
}

// The bit fields are wider than the calendar: 4 bits hold a month up to 15, 5 bits a day or an
// hour up to 31. Such values must not roll over into a neighbouring date, as mktime would turn
// February 30 of 1990 into March 2. The -1 is unambiguous, since as a time it lies in 1969, before
// the first FAT year.
TEST(FatPacking, StampsThatNameNoRealTimeGiveMinusOne) {
  uint32_t month13 = (10u << 25) | (13u << 21) | (1u << 16);
  uint32_t feb30 = (10u << 25) | (2u << 21) | (30u << 16);
  uint32_t feb29NoLeap = (11u << 25) | (2u << 21) | (29u << 16);  // 1991
  uint32_t hour24 = (10u << 25) | (1u << 21) | (1u << 16) | (24u << 11);
  for (uint32_t packed : {0u, month13, feb30, feb29NoLeap, hour24}) {
    SCOPED_TRACE(testing::Message() << std::hex << packed);
    EXPECT_EQ(UnixFromFat(packed), static_cast<time_t>(-1));
  }
}

// Sets TZ for one test and puts the old value back.
class ZoneFixture : public testing::Test {
 protected:
  void SetZone(const char* zone) { zone_.Set(zone); }

 private:
  civil::KeptZone zone_;
};

TEST_F(ZoneFixture, UsesTheZonesRulesForTheStampsOwnDate) {
  // The rules are spelled out in the string, so no zone database is needed.
  SetZone("CET-1CEST,M3.5.0,M10.5.0/3");
  // Summer: two hours ahead of UTC; winter: one.
  EXPECT_EQ(UnixFromFat(PackFat(Date(2024, 7, 1), Time(12, 0, 0))), 1719828000);
  // 12:00 local is 11:00 UTC here and 10:00 UTC in July. One fixed offset for both would put one
  // of them an hour off.
  EXPECT_EQ(UnixFromFat(PackFat(Date(2024, 1, 15), Time(12, 0, 0))), 1705316400);
  EXPECT_EQ(FatFromUnix(1719828000), PackFat(Date(2024, 7, 1), Time(12, 0, 0)));
  EXPECT_EQ(FatFromUnix(1705316400), PackFat(Date(2024, 1, 15), Time(12, 0, 0)));
}

TEST_F(ZoneFixture, TheFatYearsAreLocalYears) {
  // The sign in a TZ string counts the hours to add to reach UTC, so -5 lies east of it.
  SetZone("XXX-5");  // five hours ahead of UTC
  // 1980-01-01 03:00 local is still 1979 in UTC.
  EXPECT_EQ(FatFromUnix(LocalTime(1980, 1, 1, 3, 0, 0)), PackFat(Date(1980, 1, 1), Time(3, 0, 0)));
  EXPECT_EQ(FatFromUnix(LocalTime(1979, 12, 31, 23, 59, 59)), 0u);
}

// A temporary directory with one file, removed at the end.
class StampFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testfiles::MakeTempDir(testfiles::UnderTmpdir("dos_filetime_XXXXXX"));
    ASSERT_FALSE(dir_.empty()) << std::strerror(errno);
    path_ = dir_ + "/TARNWICK.CFG";
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    contents_ = "# Daily tasks\r\n\r\n\r\n\r\necho one\r\necho two\r\n";
    // The tail runs 0, 7, 14 up to 252 and then wraps to 3, so the file holds a zero byte and
    // bytes above 127 as well as text.
    for (int i = 0; i < 200; ++i) contents_ += static_cast<char>(i * 7);
    ASSERT_EQ(write(fd, contents_.data(), contents_.size()), static_cast<ssize_t>(contents_.size()));
    close(fd);
  }
  void TearDown() override {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }

  // A failed ASSERT leaves only this helper; the test that called it goes on.
  void SetTimes(time_t atime, time_t mtime) {
    struct timespec times[2] = {{atime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), times, 0), 0) << std::strerror(errno);
  }

  // A fresh descriptor shows what the file itself holds, apart from the descriptor that wrote the
  // stamp.
  uint32_t StampThroughNewDescriptor() {
    int fd = open(path_.c_str(), O_RDONLY);
    uint32_t packed = ReadFileStamp(fd);
    close(fd);
    return packed;
  }

  struct stat Stat() {
    struct stat st {};
    // EXPECT, since ASSERT cannot be used in a function that returns a value; on failure the
    // caller gets the zeroed struct.
    EXPECT_EQ(stat(path_.c_str(), &st), 0);
    return st;
  }

  std::string Contents() { return testfiles::ReadWhole(path_); }

  static uint32_t Checksum(const std::string& s) {
    uint32_t sum = 2166136261u;  // FNV-1a
    // The bytes are taken as unsigned: a negative char would be sign-extended and flip the upper
    // 24 bits too. The product wraps modulo 2^32.
    for (unsigned char c : s) sum = (sum ^ c) * 16777619u;
    return sum;
  }

  std::string dir_, path_, contents_;
};

TEST_F(StampFile, ModificationTimesOutsideTheFatYearsReadAsZero) {
  struct Case {
    int y, mo, d, h, mi, s;
    uint32_t packed;
  } cases[] = {
      {1979, 6, 15, 12, 0, 0, 0u},
      {1979, 12, 31, 23, 59, 59, 0u},
      {1980, 1, 1, 0, 0, 0, 0x00210000u},
      {2107, 12, 31, 23, 59, 59, 0xFF9FBF7Du},
      {2108, 1, 1, 0, 0, 0, 0u},
      {2108, 6, 15, 12, 0, 0, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":"
                                    << c.s);
    // The access time stays inside the FAT years, so reading it by mistake would give 0x28210000
    // and not the expected value.
    SetTimes(LocalTime(2000, 1, 1, 0, 0, 0), LocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s));
    EXPECT_EQ(StampThroughNewDescriptor(), c.packed);
  }
}

TEST_F(StampFile, AFailedReadGivesZero) {
  EXPECT_EQ(ReadFileStamp(-1), 0u);
  // Nothing is opened between close and the read, so the number still names no open file.
  int fd = open(path_.c_str(), O_RDONLY);
  close(fd);
  EXPECT_EQ(ReadFileStamp(fd), 0u);
}

// Both times: a FUSE view that ignores a change of the modification time
// alone (bindfs) takes the pair.
TEST_F(StampFile, StampsAReadOnlyDescriptorWithBothTimesAndLeavesTheContentsAlone) {
  uint32_t sumBefore = Checksum(Contents());
  off_t sizeBefore = Stat().st_size;
  // Set after the read above, which may itself move the access time.
  time_t oldAtime = LocalTime(2001, 1, 1, 8, 0, 0);
  SetTimes(oldAtime, LocalTime(2002, 2, 2, 9, 0, 0));

  int fd = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  struct stat before {};
  ASSERT_EQ(fstat(fd, &before), 0);
  // An odd second is stored as the even one below.
  uint32_t packed = PackFat(Date(2024, 3, 5), Time(14, 33, 21));
  std::string reason = "untouched";
  EXPECT_TRUE(WriteFileStamp(fd, packed, &reason));
  struct stat after {};
  ASSERT_EQ(fstat(fd, &after), 0);
  EXPECT_EQ(ReadFileStamp(fd), packed);
  close(fd);

  // The target time must not be there already, or the checks after the write would prove nothing.
  EXPECT_NE(before.st_atim.tv_sec, LocalTime(2024, 3, 5, 14, 33, 20));
  EXPECT_EQ(before.st_atim.tv_sec, oldAtime);
  EXPECT_EQ(after.st_atim.tv_sec, LocalTime(2024, 3, 5, 14, 33, 20));
  EXPECT_EQ(after.st_atim.tv_nsec, 0);
  EXPECT_EQ(after.st_mtim.tv_sec, LocalTime(2024, 3, 5, 14, 33, 20));
  EXPECT_EQ(after.st_mtim.tv_nsec, 0);

  struct tm local {};
  // Breaks the time down with the C library alone, so an error shared by PackFat and LocalTime
  // would still show. tm_year counts from 1900 and tm_mon from 0.
  localtime_r(&after.st_mtim.tv_sec, &local);
  EXPECT_EQ(local.tm_year + 1900, 2024);
  EXPECT_EQ(local.tm_mon + 1, 3);
  EXPECT_EQ(local.tm_mday, 5);
  EXPECT_EQ(local.tm_hour, 14);
  EXPECT_EQ(local.tm_min, 33);
  EXPECT_EQ(local.tm_sec, 20);

  EXPECT_EQ(StampThroughNewDescriptor(), packed);
  EXPECT_EQ(Stat().st_size, sizeBefore);
  // The contents are read last, because reading may move the access time.
  EXPECT_EQ(Checksum(Contents()), sumBefore);
}

TEST_F(StampFile, AnInvalidDescriptorFailsWithTheSystemsReason) {
  int fd = open(path_.c_str(), O_RDONLY);
  close(fd);
  std::string reason;
  EXPECT_FALSE(WriteFileStamp(fd, PackFat(Date(2024, 3, 5), Time(1, 2, 4)), &reason));
  EXPECT_EQ(reason, std::strerror(EBADF));
  // Emptied so that the second check cannot pass on the text left by the first call.
  reason.clear();
  EXPECT_FALSE(WriteFileStamp(-1, PackFat(Date(2024, 3, 5), Time(1, 2, 4)), &reason));
  EXPECT_EQ(reason, std::strerror(EBADF));
}

TEST_F(StampFile, AStampThatNamesNoRealTimeIsRefusedAndNothingChanges) {
  time_t mtime = LocalTime(2002, 2, 2, 9, 0, 0);
  SetTimes(LocalTime(2001, 1, 1, 8, 0, 0), mtime);
  int fd = open(path_.c_str(), O_RDONLY);
  std::string reason;
  // Year 1980 + 44 = 2024, a leap year, yet February still ends at 29.
  uint32_t feb30 = (44u << 25) | (2u << 21) | (30u << 16);
  EXPECT_FALSE(WriteFileStamp(fd, feb30, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(WriteFileStamp(fd, 0u, &reason));
  close(fd);
  EXPECT_EQ(Stat().st_mtim.tv_sec, mtime);
}

TEST_F(StampFile, AFileOfAnotherUserCannotBeStamped) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  time_t mtime = LocalTime(2002, 2, 2, 9, 0, 0);
  SetTimes(LocalTime(2001, 1, 1, 8, 0, 0), mtime);
  // Opened as root and inherited over fork. The open descriptor does not carry the right to set
  // times: that is judged by the user of the calling process.
  int fd = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    // The group goes first: once the user is changed, the process may no longer change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    std::string reason;
    bool ok = WriteFileStamp(fd, PackFat(Date(2024, 3, 5), Time(1, 2, 4)), &reason);
    ssize_t written = write(pipeFds[1], reason.data(), reason.size());
    // _exit skips the exit handlers and buffered output copied from the parent. Code 0 means
    // refused with the reason sent, 1 stamped, 2 the pipe write failed.
    _exit(ok ? 1 : written >= 0 ? 0 : 2);
  }
  // While the parent holds its own write end open, reading the pipe would never reach the end.
  close(pipeFds[1]);
  std::string reason = testproc::ReadToEnd(pipeFds[0]);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(fd);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the stamp was set; 3: could not change user";
  // Setting explicit times without owning the file gives EPERM; EACCES belongs to setting the
  // current time.
  EXPECT_EQ(reason, std::strerror(EPERM));
  EXPECT_EQ(Stat().st_mtim.tv_sec, mtime);
}

}  // namespace

namespace {

// In a spring-forward gap the wall time asked for does not exist: the time
// set is the one the zone's rules make of it (an hour on), and that is a
// stamp set, not one the file system kept.
class GapStamp : public StampFile {
 protected:
  void SetZone(const char* zone) { zone_.Set(zone); }
  civil::KeptZone zone_;
};

TEST_F(GapStamp, AStampInTheSpringGapIsSetAndReadBackAsTheZoneMadeIt) {
  SetZone("EST5EDT,M3.2.0,M11.1.0");
  int fd = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string reason;
  // 2024-03-10 02:30 does not exist in New York: the clocks go from 02:00 to 03:00.
  EXPECT_TRUE(WriteFileStamp(fd, PackFat(Date(2024, 3, 10), Time(2, 30, 0)), &reason)) << reason;
  EXPECT_EQ(ReadFileStamp(fd), PackFat(Date(2024, 3, 10), Time(3, 30, 0)));
  close(fd);
}

}  // namespace
