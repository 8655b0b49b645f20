// The record's file on real files: where it goes, the folders and file it
// makes and their modes, what it refuses to write into, a cut last line, the
// turn-over past 1 MiB and the starts still writing when another turns the
// file over, the time stamp and the escapes that keep every line a line.
// Runs as root (through sudo -n when the tests are not): files given to another user.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/own_folder.h"
#include "platform/host/record_file.h"
#include "run/record_text.h"
#include "tests/support/civil_time.h"
#include "tests/support/temp_files.h"

namespace {

using testfiles::ReadWhole;
using testfiles::WriteFile;

constexpr uid_t kNobody = 65534;

// A line as the record writes it: a file that starts so is taken.
const std::string kOld = "2026-12-24T10:18:46+00:00\t/tmp/me/TARNWICK.CFG\tstart\tdue\n";

struct Scratch : testfiles::ScratchDir {
  Scratch() : ScratchDir(testfiles::UnderTmpdir("tarnwick_record_XXXXXX")) {}
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Opens the record at a place of the test's own and appends one line.
bool Appended(const RecordPlace& place, const std::string& line) {
  RecordFile record;
  if (!OpenRecord(place, &record)) return false;
  AppendRecord(&record, line);
  CloseRecord(&record);
  return true;
}

RecordPlace Own(const std::string& folder) { return RecordPlace{folder, "tarnwick.log", true}; }
RecordPlace Named(const std::string& folder, const std::string& name) { return RecordPlace{folder, name, false}; }

struct PlaceCase {
  const char* name;
  bool logSet;
  const char* log;
  const char* stateHome;
  const char* home;
  const char* folder;  // "" for no record
  const char* file;
  bool ownFolder;
};

class PlaceRules : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceRules, TheVariablesDecideWhereTheRecordGoes) {
  const PlaceCase& c = GetParam();
  RecordPlace place = RecordPlaceFrom(c.logSet, c.log, c.stateHome, c.home);
  EXPECT_EQ(place.folder, c.folder);
  if (*c.folder) {
    EXPECT_EQ(place.name, c.file);
    EXPECT_EQ(place.ownFolder, c.ownFolder);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceRules,
    testing::Values(PlaceCase{"StateHome", false, "", "/s", "/h", "/s/tarnwick", "tarnwick.log", true},
                    PlaceCase{"StateHomeWithSlash", false, "", "/s/", "/h", "/s/tarnwick", "tarnwick.log", true},
                    PlaceCase{"Home", false, "", "", "/h", "/h/.local/state/tarnwick", "tarnwick.log", true},
                    PlaceCase{"RelativeStateHomeIgnored", false, "", "state", "/h", "/h/.local/state/tarnwick",
                              "tarnwick.log", true},
                    PlaceCase{"LogNamed", true, "/var/tmp/runs.log", "/s", "/h", "/var/tmp", "runs.log", false},
                    PlaceCase{"LogEmptyKeepsNone", true, "", "/s", "/h", "", "", false},
                    PlaceCase{"RelativeLogIgnored", true, "runs.log", "/s", "/h", "/s/tarnwick", "tarnwick.log", true},
                    PlaceCase{"NoHomeKeepsNone", false, "", "", "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Missing folders are made 0700 and the file 0600, exactly, whatever the
// umask says.
TEST(RecordFile, MakesItsFoldersAndFilePrivate) {
  Scratch dir;
  for (mode_t umaskValue : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(umaskValue);
    std::string state = dir / ("state" + std::to_string(umaskValue));
    mode_t old = umask(umaskValue);
    bool appended = Appended(Own(state + "/deep/tarnwick"), "one\n");
    umask(old);
    ASSERT_TRUE(appended);
    EXPECT_EQ(ModeOf(state), 0700u);
    EXPECT_EQ(ModeOf(state + "/deep"), 0700u);
    EXPECT_EQ(ModeOf(state + "/deep/tarnwick"), 0700u);
    EXPECT_EQ(ModeOf(state + "/deep/tarnwick/tarnwick.log"), 0600u);
    EXPECT_EQ(ReadWhole(state + "/deep/tarnwick/tarnwick.log"), "one\n");
  }
}

TEST(RecordFile, AppendsToWhatIsThere) {
  Scratch dir;
  WriteFile(dir / "runs.log", kOld);
  ASSERT_TRUE(Appended(Named(dir.path, "runs.log"), "new\n"));
  EXPECT_EQ(ReadWhole(dir / "runs.log"), kOld + "new\n");
  RecordFile record;
  ASSERT_TRUE(OpenRecord(Named(dir.path, "runs.log"), &record));
  // No task inherits either.
  EXPECT_NE(fcntl(record.fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_NE(fcntl(record.dir, F_GETFD) & FD_CLOEXEC, 0);
  CloseRecord(&record);
}

// A line left cut by a start that was killed (or a program that hit a full
// disk) is ended before the first line of the next run.
TEST(RecordFile, ACutLastLineIsEndedFirst) {
  Scratch dir;
  const std::string cut = "2026-12-24T10:18:47+00:00\t/tmp/me/TARNWICK.CFG\tstar";
  WriteFile(dir / "runs.log", kOld + cut);
  ASSERT_TRUE(Appended(Named(dir.path, "runs.log"), "next\n"));
  ASSERT_TRUE(Appended(Named(dir.path, "runs.log"), "last\n"));
  EXPECT_EQ(ReadWhole(dir / "runs.log"), kOld + cut + "\nnext\nlast\n");
}

// Each of these may belong to someone else, or lead elsewhere: nothing is
// written, and the open never waits.
struct RefusedCase {
  const char* name;
  void (*make)(const Scratch& dir);  // puts something at dir/runs.log
};

class RefusedLogs : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLogs, AreNotWritten) {
  Scratch dir;
  WriteFile(dir / "target", "target\n");
  GetParam().make(dir);
  struct stat st {};
  bool regular = lstat((dir / "runs.log").c_str(), &st) == 0 && S_ISREG(st.st_mode);
  std::string before = regular ? ReadWhole(dir / "runs.log") : "";
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Appended(Named(dir.path, "runs.log"), "line\n"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(ReadWhole(dir / "target"), "target\n");
  if (regular) {
    EXPECT_EQ(ReadWhole(dir / "runs.log"), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLogs,
    testing::Values(
        RefusedCase{"SymbolicLink", [](const Scratch& d) { ASSERT_EQ(symlink("target", (d / "runs.log").c_str()), 0); }},
        RefusedCase{"Fifo", [](const Scratch& d) { ASSERT_EQ(mkfifo((d / "runs.log").c_str(), 0600), 0); }},
        RefusedCase{"Folder", [](const Scratch& d) { ASSERT_EQ(mkdir((d / "runs.log").c_str(), 0700), 0); }},
        RefusedCase{"SecondName", [](const Scratch& d) { ASSERT_EQ(link((d / "target").c_str(), (d / "runs.log").c_str()), 0); }},
        RefusedCase{"WritableByGroup", [](const Scratch& d) { WriteFile(d / "runs.log", kOld, 0620); }},
        RefusedCase{"ReadOnly", [](const Scratch& d) { WriteFile(d / "runs.log", kOld, 0400); }},
        // Files of the user's own that are not a record: a start-up file, a
        // configuration file, an empty file.
        RefusedCase{"StartUpFile", [](const Scratch& d) { WriteFile(d / "runs.log", "export PATH=$HOME/bin:$PATH\n"); }},
        RefusedCase{"ConfigurationFile", [](const Scratch& d) { WriteFile(d / "runs.log", "# Daily\n;\n;\n;\ndf -h\n"); }},
        RefusedCase{"Empty", [](const Scratch& d) { WriteFile(d / "runs.log", ""); }},
        RefusedCase{"RecordLikeButNoPath", [](const Scratch& d) {
                      WriteFile(d / "runs.log", "2026-12-24T10:18:46+00:00\tstart\tdue\n");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFile, AFifoWithAReaderGetsNothing) {
  Scratch dir;
  std::string fifo = dir / "runs.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(Appended(Named(dir.path, "runs.log"), "line\n"));
  char c;
  EXPECT_LE(read(reader, &c, 1), 0);
  close(reader);
}

// Root ignores permission bits: the owner checks are what keep a start as
// root with someone else's HOME from writing or making anything there.
TEST(RecordFile, NothingOfAnotherUsersIsWrittenOrMadeIn) {
  if (geteuid() != 0) GTEST_FAIL() << "needs root to give files to another user";
  Scratch dir;
  WriteFile(dir / "theirs.log", "theirs\n");
  ASSERT_EQ(chown((dir / "theirs.log").c_str(), kNobody, kNobody), 0);
  EXPECT_FALSE(Appended(Named(dir.path, "theirs.log"), "line\n"));
  EXPECT_EQ(ReadWhole(dir / "theirs.log"), "theirs\n");

  ASSERT_EQ(mkdir((dir / "home").c_str(), 0755), 0);
  ASSERT_EQ(chown((dir / "home").c_str(), kNobody, kNobody), 0);
  EXPECT_FALSE(Appended(Own(dir / "home/.local/state/tarnwick"), "line\n"));
  EXPECT_EQ(access((dir / "home/.local").c_str(), F_OK), -1);

  ASSERT_EQ(mkdir((dir / "their-tarnwick").c_str(), 0700), 0);
  ASSERT_EQ(chown((dir / "their-tarnwick").c_str(), kNobody, kNobody), 0);
  EXPECT_FALSE(Appended(Own(dir / "their-tarnwick"), "line\n"));
  EXPECT_EQ(access((dir / "their-tarnwick/tarnwick.log").c_str(), F_OK), -1);
}

TEST(RecordFile, AFolderOthersCanWriteOrALinkedFolderIsNotTaken) {
  Scratch dir;
  ASSERT_EQ(mkdir((dir / "open").c_str(), 0700), 0);
  ASSERT_EQ(chmod((dir / "open").c_str(), 0777), 0);
  EXPECT_FALSE(Appended(Own(dir / "open"), "line\n"));
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0700), 0);
  ASSERT_EQ(symlink("real", (dir / "linked").c_str()), 0);
  EXPECT_FALSE(Appended(Own(dir / "linked"), "line\n"));
  EXPECT_EQ(access((dir / "real/tarnwick.log").c_str(), F_OK), -1);
}

// A record of exactly this size, in whole lines.
std::string RecordOf(size_t size) {
  std::string text = kOld;
  text += std::string(size - text.size() - 1, 'x');
  return text + "\n";
}

// Past 1 MiB the file becomes NAME.1 (one older file kept, made read-only)
// before the next line; at 1 MiB exactly it stays.
TEST(RecordFile, TurnsOverPastOneMebibyte) {
  Scratch dir;
  std::string full = RecordOf(static_cast<size_t>(kRecordTurnOverBytes));
  WriteFile(dir / "runs.log", full);
  ASSERT_TRUE(Appended(Named(dir.path, "runs.log"), "last of the old\n"));
  EXPECT_EQ(access((dir / "runs.log.1").c_str(), F_OK), -1);

  WriteFile(dir / "runs.log.1", "oldest\n");
  ASSERT_TRUE(Appended(Named(dir.path, "runs.log"), "first of the new\n"));
  EXPECT_EQ(ReadWhole(dir / "runs.log.1"), full + "last of the old\n");
  EXPECT_EQ(ModeOf(dir / "runs.log.1"), 0400u);
  EXPECT_EQ(ReadWhole(dir / "runs.log"), "first of the new\n");
  EXPECT_EQ(ModeOf(dir / "runs.log"), 0600u);
}

// Runs that opened the file before it grew past 1 MiB: the first to write
// turns it over, and every line after that, of either run, goes into the
// new file, so the older one stays at its 1 MiB.
TEST(RecordFile, RunsStillWritingAfterATurnOverGoOnInTheNewFile) {
  Scratch dir;
  std::string nearlyFull = RecordOf(static_cast<size_t>(kRecordTurnOverBytes) - 10);
  WriteFile(dir / "runs.log", nearlyFull);
  auto line = [](const std::string& what) { return "2026-12-24T10:18:46+00:00\t/tmp/me/TARNWICK.CFG\t" + what + "\n"; };
  RecordFile first, second;
  ASSERT_TRUE(OpenRecord(Named(dir.path, "runs.log"), &first));
  ASSERT_TRUE(OpenRecord(Named(dir.path, "runs.log"), &second));
  AppendRecord(&first, line("first 1"));
  AppendRecord(&second, line("second 1"));
  AppendRecord(&second, line("second 2"));
  AppendRecord(&first, line("first 2"));
  AppendRecord(&second, line("second 3"));
  CloseRecord(&first);
  CloseRecord(&second);
  EXPECT_EQ(ReadWhole(dir / "runs.log.1"), nearlyFull + line("first 1"));
  EXPECT_EQ(ReadWhole(dir / "runs.log"), line("second 1") + line("second 2") + line("first 2") + line("second 3"));
}

// The file a run writes into is turned over or removed by another start in
// between two of its lines: the next line goes to the file under the name,
// never into the removed one.
struct GoneCase {
  const char* name;
  void (*take)(const Scratch& dir);
  const char* older;  // what runs.log.1 holds then ("" for none)
};

class FileTakenAway : public testing::TestWithParam<GoneCase> {};

TEST_P(FileTakenAway, TheNextLineGoesToTheFileUnderTheName) {
  Scratch dir;
  WriteFile(dir / "runs.log", kOld);
  RecordFile record;
  ASSERT_TRUE(OpenRecord(Named(dir.path, "runs.log"), &record));
  AppendRecord(&record, "before\n");
  GetParam().take(dir);
  AppendRecord(&record, "after\n");
  AppendRecord(&record, "later\n");
  CloseRecord(&record);
  EXPECT_EQ(ReadWhole(dir / "runs.log"), "after\nlater\n");
  EXPECT_EQ(ModeOf(dir / "runs.log"), 0600u);
  if (*GetParam().older) {
    EXPECT_EQ(ReadWhole(dir / "runs.log.1"), GetParam().older);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileTakenAway,
    testing::Values(GoneCase{"TurnedOver",
                             [](const Scratch& d) {
                               ASSERT_EQ(rename((d / "runs.log").c_str(), (d / "runs.log.1").c_str()), 0);
                               ASSERT_EQ(chmod((d / "runs.log.1").c_str(), 0400), 0);
                             },
                             "2026-12-24T10:18:46+00:00\t/tmp/me/TARNWICK.CFG\tstart\tdue\nbefore\n"},
                    GoneCase{"Removed", [](const Scratch& d) { ASSERT_EQ(unlink((d / "runs.log").c_str()), 0); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormCase {
  const char* name;
  std::string text;
  bool record;
};

class RecordForm : public testing::TestWithParam<FormCase> {};

TEST_P(RecordForm, IsTheTimeAndThePathField) { EXPECT_EQ(HasRecordForm(GetParam().text), GetParam().record); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordForm,
    testing::Values(FormCase{"Path", "2026-12-24T10:18:46+00:00\t/tmp/T.CFG\tstart\tdue\n", true},
                    FormCase{"NoPath", "2026-12-24T10:18:46-05:30\t-\terror\texit 1\n", true},
                    FormCase{"RelativePath", "2026-12-24T10:18:46+00:00\tT.CFG\tstart\n", false},
                    FormCase{"DashNotAlone", "2026-12-24T10:18:46+00:00\t-x\tstart\n", false},
                    FormCase{"NoOffset", "2026-12-24T10:18:46\t/tmp/T.CFG\tstart\n", false},
                    FormCase{"SpaceForTab", "2026-12-24T10:18:46+00:00 /tmp/T.CFG\tstart\n", false},
                    FormCase{"Cut", "2026-12-24T10:18:46+00:00\t", false},
                    FormCase{"ShellLine", "[ -f ~/.bash_aliases ] && . ~/.bash_aliases\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordFile, TheTimeIsLocalWithItsOffset) {
  struct Zone {
    const char* tz;
    const char* offset;
  };
  civil::KeptZone zone;
  for (Zone z : {Zone{"UTC0", "+00:00"}, Zone{"XYZ-01:30", "+01:30"}, Zone{"ABC+05", "-05:00"}}) {
    zone.Set(z.tz);
    std::string now;
    AppendLocalTimeIso8601(&now);
    EXPECT_TRUE(std::regex_match(now, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}")))
        << now;
    EXPECT_EQ(now.substr(now.size() - 6), z.offset) << z.tz;
  }
}

struct EscapeCase {
  const char* name;
  std::string in;
  std::string out;
};

class Escapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, KeepEveryLineALineAndTheTerminalAlone) { EXPECT_EQ(RecordEscaped(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Escapes,
    testing::Values(EscapeCase{"Plain", "rsync -a ~/Documents/ /backup/", "rsync -a ~/Documents/ /backup/"},
                    EscapeCase{"Tab", "a\tb", "a\\tb"}, EscapeCase{"Newline", "a\nb", "a\\nb"},
                    EscapeCase{"Return", "a\rb", "a\\rb"}, EscapeCase{"Escape", "\x1b[2J", "\\e[2J"},
                    EscapeCase{"Backslash", "a\\tb", "a\\\\tb"},
                    EscapeCase{"OtherControls", std::string("\x01\x7f\0", 3), "\\x01\\x7F\\x00"},
                    EscapeCase{"Utf8Kept", "B\xc3\xa4r \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0", "B\xc3\xa4r \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
                    EscapeCase{"C1Control", "\xc2\x9b" "2J", "\\xC2\\x9B2J"},
                    EscapeCase{"LoneByte", "\x9b" "2J", "\\x9B2J"},
                    EscapeCase{"CutSequence", "\xe2\x82", "\\xE2\\x82"},
                    EscapeCase{"Overlong", "\xc0\xaf", "\\xC0\\xAF"},
                    EscapeCase{"Surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
