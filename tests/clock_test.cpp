// Odd clocks on the real program, with the clock moved by libfaketime: a run
// that passes midnight before its stamp is set, a stamp in the future, the
// elapsed time across midnight and month and year ends, and a change of the
// local time zone between two starts. The day is always the local day of the
// start; nothing is run twice, and no day is lost.
#include <elf.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_session.h"

namespace {

using e2e::Dir;
using e2e::Outcome;
using e2e::Start;
using e2e::Utc;

const char kLeftRight[] = "\u25C4\u25BA";  // ◄►

// The preload library of libfaketime, when it is installed and works here.
const std::string& FakeTimeLibrary() {
  static const std::string lib = [] {
    const char* candidates[] = {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib64/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                                "/usr/local/lib/faketime/libfaketime.so.1"};
    for (const char* c : candidates) {
      if (!e2e::Exists(c)) continue;
      std::string probe = std::string("LD_PRELOAD=") + c + " FAKETIME='@2001-02-03 04:05:06' TZ=UTC date +%F 2>/dev/null";
      std::FILE* p = popen(probe.c_str(), "r");
      if (p == nullptr) continue;
      char buf[64] = {};
      size_t n = std::fread(buf, 1, sizeof buf - 1, p);
      pclose(p);
      if (std::string(buf, n) == "2001-02-03\n") return std::string(c);
    }
    return std::string();
  }();
  return lib;
}

// A preload library reaches only a dynamically linked program: true when
// the ELF file asks for a program interpreter.
bool IsDynamic(const std::string& path) {
  std::string elf = e2e::Read(path);
  if (elf.size() < sizeof(Elf64_Ehdr) || elf.compare(0, 4, ELFMAG) != 0 || elf[EI_CLASS] != ELFCLASS64) return false;
  Elf64_Ehdr eh;
  std::memcpy(&eh, elf.data(), sizeof eh);
  for (int i = 0; i < eh.e_phnum; ++i) {
    size_t at = eh.e_phoff + static_cast<size_t>(i) * eh.e_phentsize;
    if (at + sizeof(Elf64_Phdr) > elf.size()) return false;
    Elf64_Phdr ph;
    std::memcpy(&ph, elf.data() + at, sizeof ph);
    if (ph.p_type == PT_INTERP) return true;
  }
  return false;
}

// The program whose clock is moved: the dynamically linked twin of the
// program when the build makes one (the program itself may be static).
const std::string& Program() {
  static const std::string program = [] {
#ifdef TARNWICK_DYNAMIC_BINARY
    if (IsDynamic(TARNWICK_DYNAMIC_BINARY)) return std::string(TARNWICK_DYNAMIC_BINARY);
#endif
    return IsDynamic(TARNWICK_BINARY) ? std::string(TARNWICK_BINARY) : std::string();
  }();
  return program;
}

#define REQUIRE_FAKETIME()                                                                            \
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed (faketime package)"; \
  if (Program().empty()) GTEST_SKIP() << "the program is linked statically: libfaketime cannot reach its clock"

// "YYYY-MM-DD hh:mm:ss" of the instant t in a zone `offsetHours` east of UTC.
std::string WallClock(time_t t, int offsetHours) {
  time_t shifted = t + offsetHours * 3600;
  struct tm tm {};
  gmtime_r(&shifted, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The environment of a start at the instant t in the POSIX zone tz (whose
// offset east of UTC is offsetHours): the clock starts there and runs on.
std::vector<std::pair<std::string, std::string>> ClockAt(time_t t, const std::string& tz, int offsetHours) {
  return {{"LD_PRELOAD", FakeTimeLibrary()},
          {"FAKETIME", "@" + WallClock(t, offsetHours)},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
          {"NO_FAKE_STAT", "1"},  // file times are real: only the clock moves
          {"TZ", tz},
          {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

Outcome StartAt(const Dir& dir, const std::string& cfg, time_t t, const std::string& tz, int offsetHours,
                std::vector<std::string> extra = {}) {
  Start start;
  start.program = Program();
  start.args = {cfg, "/D", "/W"};
  for (auto& a : extra) start.args.push_back(a);
  start.cwd = dir.path;
  start.env = ClockAt(t, tz, offsetHours);
  return e2e::RunPlain(start, 20000);
}

bool Has(const Outcome& o, const std::string& text) { return o.out.find(text) != std::string::npos; }

const char kAlreadyRun[] = "\u25BA TarnWick has already been run today! \u25C4";

// The elapsed time of the summary box.
std::string ElapsedText(const std::string& screen) { return e2e::After(screen, " Elapsed time: ", 11); }

// "00:00:SS.hh" with SS from `least` to `most`.
bool SecondsBetween(const std::string& elapsed, int least, int most) {
  if (elapsed.size() != 11 || elapsed.compare(0, 6, "00:00:") != 0 || elapsed[8] != '.') return false;
  for (size_t i : {6u, 7u, 9u, 10u})
    if (elapsed[i] < '0' || elapsed[i] > '9') return false;
  int seconds = (elapsed[6] - '0') * 10 + (elapsed[7] - '0');
  return seconds >= least && seconds <= most;
}

TEST(Midnight, UpdateAfterMidnightStampsTheStartDateWithTheLaterTime) {
  REQUIRE_FAKETIME();
  Dir dir(true);
  const std::string cfg = dir / "M.cfg";
  testfiles::WriteFile(cfg, "*ALLNOCLEAR*\n\n\n\necho ran >> " + dir / "ran" + "\n");
  e2e::SetMtime(cfg, Utc(2026, 2, 28, 12, 0, 0));
  const time_t start = Utc(2026, 3, 1, 23, 59, 58);

  // In a terminal: the 1.8 s before the stamp carry the run past midnight.
  PtyOptions o;
  o.program = Program();
  o.args = {cfg, "/D", "/W"};
  o.cwd = dir.path;
  o.setEnv = ClockAt(start, "UTC", 0);
  PtySession s(o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitForText(std::string("Current Date is: Sun 03-01-2026 ") + kLeftRight +
                                " Datestamp on Configuration File: 02-28-2026.",
                            10000))
      << s.ScreenText();
  ExitStatus st = s.WaitForExit(15000);
  ASSERT_TRUE(st.ended);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");
  // The date of the start, the time of day of the update (just past midnight).
  const time_t stamp = e2e::Mtime(cfg).tv_sec;
  EXPECT_GE(stamp, Utc(2026, 3, 1, 0, 0, 0)) << WallClock(stamp, 0);
  EXPECT_LE(stamp, Utc(2026, 3, 1, 0, 0, 6)) << WallClock(stamp, 0);
  // The whole run, measured across midnight: a few seconds, not a day.
  const std::string elapsed = ElapsedText(s.ScreenText());
  EXPECT_TRUE(SecondsBetween(elapsed, 3, 9)) << "'" << elapsed << "'";

  // Later that same day (the 1st) the day counts as run ...
  Outcome same = StartAt(dir, cfg, Utc(2026, 3, 1, 23, 59, 59), "UTC", 0);
  ASSERT_TRUE(same.ended);
  EXPECT_EQ(same.code, 0);
  EXPECT_TRUE(Has(same, kAlreadyRun)) << same.out;
  EXPECT_EQ(e2e::Mtime(cfg).tv_sec, stamp);
  // ... and the 2nd is a day of its own.
  Outcome next = StartAt(dir, cfg, Utc(2026, 3, 2, 0, 0, 30), "UTC", 0);
  ASSERT_TRUE(next.ended);
  EXPECT_EQ(next.code, 0);
  EXPECT_TRUE(Has(next, std::string("Current Date is: Mon 03-02-2026 ") + kLeftRight +
                            " Datestamp on Configuration File: 03-01-2026."))
      << next.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\nran\n");
  EXPECT_GE(e2e::Mtime(cfg).tv_sec, Utc(2026, 3, 2, 0, 0, 30));
  EXPECT_LE(e2e::Mtime(cfg).tv_sec, Utc(2026, 3, 2, 0, 0, 32));
}

struct FutureCase {
  const char* name;
  time_t stamp;
  const char* stampText;
  bool rerun;
};

class FutureStamp : public ::testing::TestWithParam<FutureCase> {};

TEST_P(FutureStamp, CountsAsAlreadyRunAndIsNeverMovedBack) {
  REQUIRE_FAKETIME();
  const FutureCase& c = GetParam();
  Dir dir(true);
  const std::string cfg = dir / "F.cfg";
  testfiles::WriteFile(cfg, "*ALLNOCLEAR*\n\n\n\necho ran >> " + dir / "ran" + "\n");
  e2e::SetMtime(cfg, c.stamp);
  const timespec before = e2e::Mtime(cfg);
  Outcome o = StartAt(dir, cfg, Utc(2026, 6, 20, 10, 0, 0), "UTC", 0, c.rerun ? std::vector<std::string>{"/R"}
                                                                               : std::vector<std::string>{});
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Has(o, std::string("Current Date is: Sat 06-20-2026 ") + kLeftRight +
                         " Datestamp on Configuration File: " + c.stampText + "."))
      << o.out;
  if (c.rerun) {
    EXPECT_TRUE(Has(o, "** TarnWick has been requested to re-run its task(s)! **")) << o.out;
    EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");
  } else {
    EXPECT_TRUE(Has(o, kAlreadyRun)) << o.out;
    EXPECT_FALSE(e2e::Exists(dir / "ran"));
  }
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, FutureStamp,
    ::testing::Values(FutureCase{"LaterDay", Utc(2026, 6, 25, 8, 0, 0), "06-25-2026", false},
                      FutureCase{"LaterYearEarlierMonth", Utc(2027, 1, 15, 8, 0, 0), "01-15-2027", false},
                      FutureCase{"LaterTimeToday", Utc(2026, 6, 20, 18, 0, 0), "06-20-2026", false},
                      FutureCase{"LaterDayWithReRun", Utc(2026, 6, 25, 8, 0, 0), "06-25-2026", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A board without a real-time clock boots in 1970: the clock reads 1975 (or
// has run past 2107), and a file written then is dated 1970, outside the
// years a stamp can hold. Such a stamp reads as 0 and the tasks are due
// whatever today is; the day cannot be marked while the clock is out of
// range, and the run says why. A file dated later than today still counts
// as already run.
struct OddClockCase {
  const char* name;
  time_t clock;
  time_t fileTime;
  bool due;
};

class ClockOutOfRange : public ::testing::TestWithParam<OddClockCase> {};

TEST_P(ClockOutOfRange, ZeroStampIsDueAndTheUpdateSaysWhyItFailed) {
  // Never skipped: without faketime the case cannot be shown.
  ASSERT_FALSE(FakeTimeLibrary().empty()) << "libfaketime is not installed (faketime package)";
  ASSERT_FALSE(Program().empty()) << "no dynamically linked program for libfaketime to reach";
  const OddClockCase& c = GetParam();
  Dir dir(true);
  const std::string cfg = dir / "K.cfg";
  testfiles::WriteFile(cfg, "*ALLNOCLEAR*\n\n\n\necho ran >> " + dir / "ran" + "\n");
  e2e::SetMtime(cfg, c.fileTime);
  const timespec before = e2e::Mtime(cfg);
  for (int start = 1; start <= 2; ++start) {
    Outcome o = StartAt(dir, cfg, c.clock + start, "UTC", 0);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.code, 0) << o.out;
    if (!c.due) {
      EXPECT_TRUE(Has(o, kAlreadyRun)) << o.out;
      EXPECT_FALSE(e2e::Exists(dir / "ran"));
      continue;
    }
    EXPECT_TRUE(Has(o, " Datestamp on Configuration File: 00-00-1980.")) << o.out;
    EXPECT_TRUE(Has(o, "Updating Configuration File (" + cfg + ") datestamp . . . Failed!\n  the clock is outside 1980-2107\n"))
        << o.out;
    EXPECT_TRUE(Has(o, "Executing TarnWick Tasks (Datestamp not updated) ...")) << o.out;
    // Not marked, so every start runs the day again rather than none.
    EXPECT_EQ(e2e::Read(dir / "ran"), start == 1 ? "ran\n" : "ran\nran\n");
  }
  EXPECT_TRUE(e2e::SameTime(e2e::Mtime(cfg), before));
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ClockOutOfRange,
    ::testing::Values(OddClockCase{"In1975FileOf1970", Utc(1975, 6, 1, 10, 0, 0), Utc(1970, 1, 1, 12, 0, 0), true},
                      OddClockCase{"In2110FileOf1970", Utc(2110, 6, 1, 10, 0, 0), Utc(1970, 1, 1, 12, 0, 0), true},
                      OddClockCase{"In1975FileOf2020", Utc(1975, 6, 1, 10, 0, 0), Utc(2020, 3, 4, 12, 0, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

struct MidnightRun {
  const char* name;
  int year, month, day;        // the start, at 23:59:58
  const char* startText;       // its date as the date line shows it
};

class ElapsedAcrossMidnight : public ::testing::TestWithParam<MidnightRun> {};

TEST_P(ElapsedAcrossMidnight, IsTheRealDurationOfTheRun) {
  REQUIRE_FAKETIME();
  const MidnightRun& c = GetParam();
  Dir dir(true);
  const std::string cfg = dir / "E.cfg";
  testfiles::WriteFile(cfg, "*ALLNOCLEAR*\n\n\n\nsleep 3\n");
  const time_t start = Utc(c.year, c.month, c.day, 23, 59, 58);
  e2e::SetMtime(cfg, start - 24 * 3600);
  Outcome o = StartAt(dir, cfg, start, "UTC", 0);
  ASSERT_TRUE(o.ended);
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Has(o, std::string(c.startText) + " " + kLeftRight + " Datestamp on Configuration File: ")) << o.out;
  EXPECT_TRUE(Has(o, "1 TarnWick Task(s) Done.")) << o.out;
  const std::string elapsed = ElapsedText(o.out);
  EXPECT_TRUE(SecondsBetween(elapsed, 3, 4)) << "'" << elapsed << "'";
  // No waits in plain text: the stamp went on before midnight.
  EXPECT_GE(e2e::Mtime(cfg).tv_sec, start);
  EXPECT_LE(e2e::Mtime(cfg).tv_sec, start + 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, ElapsedAcrossMidnight,
                         ::testing::Values(MidnightRun{"YearEnd", 2026, 12, 31, "12-31-2026"},
                                           MidnightRun{"LeapYearFebruary", 2028, 2, 28, "02-28-2028"},
                                           MidnightRun{"CommonYearFebruary", 2027, 2, 28, "02-28-2027"},
                                           MidnightRun{"ThirtyDayMonth", 2026, 4, 30, "04-30-2026"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two starts with different local time zones compare the local dates of the
// zone in force: the stamp is the true instant of the update, read back as
// a local date and time in whatever zone the next start has.
class ZoneChange : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg = dir / "Z.cfg";
    testfiles::WriteFile(cfg, "*ALLNOCLEAR*\n\n\n\necho ran >> " + dir / "ran" + "\n");
    e2e::SetMtime(cfg, mark - 2 * 24 * 3600);
  }
  Dir dir{true};
  std::string cfg;
  const time_t mark = Utc(2026, 3, 1, 8, 0, 0);
};

TEST_F(ZoneChange, ToAZoneWhoseDateIsEarlierFindsTheDayRun) {
  REQUIRE_FAKETIME();
  // 08:00 UTC is 22:00 on the 1st fourteen hours east: the day is marked.
  Outcome east = StartAt(dir, cfg, mark, "UTC-14", 14);
  ASSERT_TRUE(east.ended);
  EXPECT_EQ(east.code, 0);
  EXPECT_TRUE(Has(east, "Current Date is: Sun 03-01-2026 ")) << east.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");
  const time_t stamp = e2e::Mtime(cfg).tv_sec;
  EXPECT_GE(stamp, mark) << WallClock(stamp, 0);  // the instant, not the wall clock taken as UTC
  EXPECT_LE(stamp, mark + 2) << WallClock(stamp, 0);

  // The same instant ten hours west of UTC is 22:00 on the 28th: the stamp
  // reads as the 28th there too, so the day counts as run.
  Outcome west = StartAt(dir, cfg, mark + 10, "UTC+10", -10);
  ASSERT_TRUE(west.ended);
  EXPECT_EQ(west.code, 0);
  EXPECT_TRUE(Has(west, std::string("Current Date is: Sat 02-28-2026 ") + kLeftRight +
                            " Datestamp on Configuration File: 02-28-2026."))
      << west.out;
  EXPECT_TRUE(Has(west, kAlreadyRun)) << west.out;
  // Still the 28th there at 23:30.
  Outcome later = StartAt(dir, cfg, mark + 90 * 60, "UTC+10", -10);
  ASSERT_TRUE(later.ended);
  EXPECT_TRUE(Has(later, kAlreadyRun)) << later.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");
  EXPECT_EQ(e2e::Mtime(cfg).tv_sec, stamp);
}

TEST_F(ZoneChange, ToAZoneWhereMidnightHasPassedMakesTheTasksDue) {
  REQUIRE_FAKETIME();
  // Marked at 22:00 on the 28th, ten hours west of UTC.
  Outcome first = StartAt(dir, cfg, mark, "UTC+10", -10);
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first.code, 0);
  EXPECT_TRUE(Has(first, "Current Date is: Sat 02-28-2026 ")) << first.out;
  const time_t stamp = e2e::Mtime(cfg).tv_sec;
  EXPECT_GE(stamp, mark);
  EXPECT_LE(stamp, mark + 2);

  // 90 minutes later it is 23:30 on the 28th in that zone: already run ...
  const time_t now = mark + 90 * 60;
  Outcome sameZone = StartAt(dir, cfg, now, "UTC+10", -10);
  ASSERT_TRUE(sameZone.ended);
  EXPECT_TRUE(Has(sameZone, kAlreadyRun)) << sameZone.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\n");

  // ... but one hour further east it is 00:30 on the 1st, and the stamp
  // reads as 23:00 on the 28th: a new day.
  Outcome east = StartAt(dir, cfg, now, "UTC+9", -9);
  ASSERT_TRUE(east.ended);
  EXPECT_EQ(east.code, 0);
  EXPECT_TRUE(Has(east, std::string("Current Date is: Sun 03-01-2026 ") + kLeftRight +
                            " Datestamp on Configuration File: 02-28-2026."))
      << east.out;
  EXPECT_EQ(e2e::Read(dir / "ran"), "ran\nran\n");
  EXPECT_GE(e2e::Mtime(cfg).tv_sec, now);
  EXPECT_LE(e2e::Mtime(cfg).tv_sec, now + 2);
}

}  // namespace
