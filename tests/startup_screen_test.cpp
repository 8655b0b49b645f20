// The start-up screen: the title box, the system line and the disk line.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/console.h"
#include "platform/text/cp437.h"
#include "platform/display/screen.h"
#include "run/command_line.h"
#include "run/run_sequence.h"
#include "run/run_state.h"
#include "screens/startup_screen.h"
#include "tests/support/golden.h"
#include "tests/support/scripted_platform.h"

namespace {

// Reads the cells from one column to another, both ends included and counted from 1, so 12 to 69
// is 58 cells. Cells hold code page 437 bytes; turning each into UTF-8 lets the tests compare them
// with plain string literals, box characters included.
std::string Utf8Cells(int row, int from, int to) {
  std::string out;
  for (int col = from; col <= to; ++col) AppendUtf8(&out, Cp437ToUnicode(TheScreen().At(col, row).ch));
  return out;
}

// A scripted platform that counts the questions about the disk.
class CountingPlatform : public ScriptedPlatform {
 public:
  // One sum over the three questions below; the tests only ask whether it is zero.
  int diskCalls = 0;
  // The comma operator counts the call first and then returns the scripted answer unchanged, so
  // counting does not alter what is drawn.
  int64_t FreeBytes() override { return ++diskCalls, ScriptedPlatform::FreeBytes(); }
  int64_t TotalBytes() override { return ++diskCalls, ScriptedPlatform::TotalBytes(); }
  std::string MountPoint() override { return ++diskCalls, ScriptedPlatform::MountPoint(); }
};

// Phases 2 to 4 as a run draws them, with the system facts already read.
void DrawStartup(const std::vector<std::string>& params) {
  // StartupScreen gets the system facts as an argument, so the tests that skip RunTarnWick have to
  // fill them in here.
  State.DosName = "Linux";
  State.DosMajor = 6;
  State.DosMinor = 1;
  StartupScreen({State.DosName, State.DosMajor, State.DosMinor});
  // The parameters must be read before HasSwitch is asked, because the answer picks between the
  // disk line and the bare clock stamp. A "/d" given in lower case has to be found as "/D".
  ReadCommandLine(params);
  DiskLineOrClockStamp(HasSwitch("/D"));
}

// The counting platform dies before the run object does, so the run's own platform is put back at
// the end; otherwise the global pointer would outlive its target.
TEST(StartupScreen, WithTheDiskLine) {
  ScriptedRun run;
  CountingPlatform counting;
  SetPlatform(&counting);
  DrawStartup({});
  EXPECT_GT(counting.diskCalls, 0);
  ExpectGolden(TheScreen(), "startup_disk_line");
  EXPECT_EQ(Utf8Cells(1, 12, 69), " Running under Linux 6.1 on a VGA Monitor in Video Mode 3 ");
  EXPECT_EQ(RowText(TheScreen(), 7),
            "╚════╡ Free bytes (/home) = 1,457,664 ♦ Total bytes (/home) = 33,431,552 ╞═════╝");
  // With a disk line the stamp sits on row 8, set in the shaded row under the box; without one it
  // moves up to the border on row 7.
  EXPECT_EQ(Utf8Cells(8, 36, 46), "▒ 9:05 am ▒");
  EXPECT_EQ(TheScreen().cursorCol, 1);
  EXPECT_EQ(TheScreen().cursorRow, 9);
  EXPECT_TRUE(TheScreen().cursorVisible);
  EXPECT_EQ(TheScreen().console, Attr{});
  SetPlatform(&run.platform);
}

// Keeps, at the first question about the disk, what the terminal was last given.
class OrderPlatform : public ScriptedPlatform {
 public:
  bool asked = false;
  // Stays 0 if the disk is asked before anything was flushed, in which case the kept screen would
  // be a default one and prove nothing.
  int flushesBefore = 0;
  Screen flushed, atFirstQuestion;
  void Flush(Screen& screen) override {
    ScriptedPlatform::Flush(screen);
    // A copy, not a reference: the program goes on drawing into its screen, and text drawn but not
    // yet flushed must not count as having reached the terminal.
    flushed = screen;
  }
  int64_t FreeBytes() override { return Note(), ScriptedPlatform::FreeBytes(); }
  int64_t TotalBytes() override { return Note(), ScriptedPlatform::TotalBytes(); }
  std::string MountPoint() override { return Note(), ScriptedPlatform::MountPoint(); }

 private:
  // Runs before each of the three disk answers, but only the first call records anything. Later
  // calls would replace the picture with one that may already show figures.
  void Note() {
    if (asked) return;
    asked = true;
    flushesBefore = flushes;
    atFirstQuestion = flushed;
  }
};

TEST(StartupScreen, TheTitleBoxAndStampReachTheTerminalBeforeTheDiskIsAsked) {
  ScriptedRun run;
  OrderPlatform order;
  SetPlatform(&order);
  DrawStartup({});
  // Put back before the checks, since a failing ASSERT returns from the test at once and would
  // leave the platform pointing at a dead local.
  SetPlatform(&run.platform);
  ASSERT_TRUE(order.asked);
  ASSERT_GT(order.flushesBefore, 0);
  EXPECT_EQ(RowText(order.atFirstQuestion, 3), "║                TarnWick v3.14 - Daily Task Execution Control                 ║");
  EXPECT_NE(RowText(order.atFirstQuestion, 8).find("▒ 9:05 am ▒"), std::string::npos);
  EXPECT_EQ(RowText(order.atFirstQuestion, 7).find("Free bytes"), std::string::npos);
}

// With the switch the disk is not asked at all, not merely left off the screen: a single call of
// the three questions fails the test.
TEST(StartupScreen, WithDNoDiskFigureIsAskedFor) {
  ScriptedRun run;
  CountingPlatform counting;
  SetPlatform(&counting);
  DrawStartup({"/d"});
  EXPECT_EQ(counting.diskCalls, 0);
  ExpectGolden(TheScreen(), "startup_no_disk_line");
  // The stamp takes the same eleven columns as with the disk line, but between pieces of the box's
  // bottom border.
  EXPECT_EQ(Utf8Cells(7, 36, 46), "═ 9:05 am ═");
  EXPECT_EQ(TheScreen().At(37, 7).attr.bg, 2);
  EXPECT_EQ(TheScreen().At(37, 7).attr.fg, 11);
  // The shade character takes three bytes in UTF-8, so the row is built by appending the string 80
  // times rather than by repeating one char.
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "▒";
  EXPECT_EQ(RowText(TheScreen(), 8), shade);
  EXPECT_EQ(TheScreen().cursorCol, 1);
  EXPECT_EQ(TheScreen().cursorRow, 9);
  EXPECT_TRUE(TheScreen().cursorVisible);
  SetPlatform(&run.platform);
}

// Draws only the first phase. Once the disk line or stamp is done, the tests above expect a
// visible cursor and default console colours instead.
TEST(StartupScreen, CursorHiddenUntilTheCommandLineIsRead) {
  ScriptedRun run;
  State.DosName = "Linux";
  StartupScreen({State.DosName, State.DosMajor, State.DosMinor});
  EXPECT_FALSE(TheScreen().cursorVisible);
  EXPECT_EQ(TheScreen().console, TheScreen().startup);
}

TEST(GroupThousands, EveryDigitCount) {
  // Covers one to ten digits, then the step from 999 to 1000 where the first comma appears. The
  // minus sign of a failed figure must not count as a digit, and empty text stays empty.
  const std::pair<const char*, const char*> cases[] = {
      {"7", "7"},
      {"42", "42"},
      {"512", "512"},
      {"1024", "1,024"},
      {"65536", "65,536"},
      {"123456", "123,456"},
      {"1234567", "1,234,567"},
      {"12345678", "12,345,678"},
      {"123456789", "123,456,789"},
      {"1234567890", "1,234,567,890"},
      {"999", "999"},
      {"1000", "1,000"},
      {"-1", "-1"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(GroupThousands(in), out) << in;
}

// The expected columns follow (81 - length) / 2, rounded down: 70 characters start at column 5, 72
// at column 4 and 52 at column 14.
TEST(DiskLine, CentredByItsOwnLength) {
  struct Case {
    int64_t freeBytes, totalBytes;
    const char* mount;
    const char* text;
    int startCol;
  } cases[] = {
      // Two 13-character figures with a one-letter name: 70 long, from column 5.
      {2147123200, 2147123200, "C:", "╡ Free bytes (C:) = 2,147,123,200 ♦ Total bytes (C:) = 2,147,123,200 ╞", 5},
      {999, 1000, "/", "╡ Free bytes (/) = 999 ♦ Total bytes (/) = 1,000 ╞", 15},
      // Figures past 32 bits.
      {123456789012LL, 987654321098LL, "/", "╡ Free bytes (/) = 123,456,789,012 ♦ Total bytes (/) = 987,654,321,098 ╞", 4},
      {-1, -1, "/mnt", "╡ Free bytes (/mnt) = -1 ♦ Total bytes (/mnt) = -1 ╞", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedRun run;
    run.platform.freeBytes = c.freeBytes;
    run.platform.totalBytes = c.totalBytes;
    run.platform.mountPoint = c.mount;
    DrawStartup({});
    std::string expected = c.text;
    int len = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top two bits and are
    // skipped, so a three-byte box character adds one.
    for (unsigned char ch : expected) len += (ch & 0xC0) != 0x80;
    EXPECT_EQ(Utf8Cells(7, c.startCol, c.startCol + len - 1), expected);
    EXPECT_EQ(TheScreen().At(c.startCol, 7).attr.fg, 15);
    EXPECT_EQ(TheScreen().At(c.startCol, 7).attr.bg, 1);
    EXPECT_EQ(TheScreen().At(c.startCol - 1, 7).ch, 205);  // the border goes on either side
    EXPECT_EQ(TheScreen().At(c.startCol + len, 7).ch, 205);
  }
}

// The whole path, 14 characters longer and shown twice, would need 103 columns. The trailing slash
// must not make the last name empty.
TEST(DiskLine, TooLongGivesTheMountPointsLastName) {
  ScriptedRun run;
  run.platform.mountPoint = "/srv/storage/projects/";
  DrawStartup({});
  // 75 characters, from column 3.
  EXPECT_EQ(RowText(TheScreen(), 7),
            "╚═╡ Free bytes (projects) = 1,457,664 ♦ Total bytes (projects) = 33,431,552 ╞══╝");
  EXPECT_EQ(TheScreen().At(1, 7).ch, 200);  // the corners stay
  EXPECT_EQ(TheScreen().At(80, 7).ch, 188);
}

// Two names of 60 characters pass 80 columns even without their path, so shortening is not enough
// and the text has to be cut before the corners.
TEST(DiskLine, StillTooLongIsClippedInsideTheBox) {
  ScriptedRun run;
  run.platform.mountPoint = "/media/" + std::string(60, 'n');
  DrawStartup({});
  std::string row = RowText(TheScreen(), 7);
  EXPECT_NE(row.find("╡ Free bytes (nnnn"), std::string::npos) << row;
  EXPECT_EQ(row.find("/media"), std::string::npos) << row;
  EXPECT_EQ(TheScreen().At(1, 7).ch, 200);
  EXPECT_EQ(TheScreen().At(80, 7).ch, 188);
}

// The two bytes of é become one cell, and the escape byte becomes the arrow that code page 437 has
// at that position instead of a control character.
TEST(DiskLine, MountPointFromOutsideIsShownAsScreenCharacters) {
  ScriptedRun run;
  run.platform.mountPoint = "/m\xc3\xa9\x1b";  // é in UTF-8, then an escape
  DrawStartup({});
  std::string row = RowText(TheScreen(), 7);
  EXPECT_NE(row.find("(/mé←) = 1,457,664"), std::string::npos) << row;
}

// The base mode is 7 for mono and 3 for colour, and the cases with more than 25 rows add 256: 3 +
// 256 = 259, 7 + 256 = 263.
TEST(SystemLine, AdapterByColourCount) {
  struct Case {
    int colours, rows;
    const char* text;
  } cases[] = {
      {0, 25, " Running under Linux 6.1 on a MONO Monitor in Video Mode 7 "},
      {2, 25, " Running under Linux 6.1 on a MONO Monitor in Video Mode 7 "},
      {8, 25, " Running under Linux 6.1 on a CGA Monitor in Video Mode 3 "},
      {16, 25, " Running under Linux 6.1 on an EGA Monitor in Video Mode 3 "},
      {256, 25, " Running under Linux 6.1 on a VGA Monitor in Video Mode 3 "},
      {256, 50, " Running under Linux 6.1 on a VGA Monitor in Video Mode 259 "},
      {0, 43, " Running under Linux 6.1 on a MONO Monitor in Video Mode 263 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedRun run;
    run.platform.colours = c.colours;
    run.platform.rows = c.rows;
    run.platform.keys.clear();
    // A full run, unlike DrawStartup, so that colours, rows and version come from the platform.
    EXPECT_EQ(RunTarnWick({"/H"}), 0);  // the start-up screen stays under the help
    std::string expected = c.text;
    // The text is plain ASCII, so its byte count is also its number of cells.
    EXPECT_EQ(Utf8Cells(1, 12, 11 + static_cast<int>(expected.size())), expected);
    EXPECT_EQ(TheScreen().At(12, 1).attr.fg, 15);
    EXPECT_EQ(TheScreen().At(12, 1).attr.bg, 2);  // background 10 taken as 2
    EXPECT_EQ(TheScreen().rows, c.rows);
  }
}

// The names carry their article because "an EGA" differs from the rest. Numbers outside 0 to 4,
// negative ones included, give the fallback.
TEST(SystemLine, AdapterNames) {
  EXPECT_EQ(AdapterName(0), "a MONO");
  EXPECT_EQ(AdapterName(1), "a CGA");
  EXPECT_EQ(AdapterName(2), "an EGA");
  EXPECT_EQ(AdapterName(3), "a MCGA");
  EXPECT_EQ(AdapterName(4), "a VGA");
  EXPECT_EQ(AdapterName(5), "Unknown");
  EXPECT_EQ(AdapterName(-1), "Unknown");
}

// The minor version is the number 10, not the digit 1, and the third part of the release is
// dropped.
TEST(SystemLine, VersionNumbersUnpadded) {
  ScriptedRun run;
  run.platform.sysRelease = "5.10.0";
  RunTarnWick({"/H"});
  EXPECT_EQ(Utf8Cells(1, 12, 37), " Running under Linux 5.10 ");
}

// The text starts at column 12, and the words before the version already reach column 76 with this
// name. The rest has to be cut at column 79, neither covering the corner nor wrapping onto row 2.
TEST(SystemLine, ALongSystemNameStaysOnTheTopRow) {
  ScriptedRun run;
  run.platform.sysName = std::string(50, 'S');
  RunTarnWick({"/H"});
  EXPECT_EQ(TheScreen().At(80, 1).ch, 187);  // the corner stays
  EXPECT_EQ(Utf8Cells(2, 1, 2), "║ ");
  EXPECT_EQ(TheScreen().At(79, 1).attr.bg, 2);
}

}  // namespace
