// Starts at once on the same file run the day's tasks once, whatever their
// environments (a login shell's, or next to nothing, as cron or env -i
// leave it) and whatever another user has put in /tmp: the lock is the
// file's own.
// Runs as root (through sudo -n when the tests are not): another user's files in /tmp.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/e2e_run.h"
#include "tests/support/pty_checks.h"
#include "tests/support/pty_session.h"
#include "tests/support/user_world.h"

namespace {

const char kDone[] = "1 TarnWick Task(s) Done.";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A login shell's environment, or next to nothing, as cron or env -i leave it.
enum class Env { Login, Bare };

// A due file that appends to a log.
struct Place {
  explicit Place(const std::string& header = "*ALLNOCLEAR*\n\n\n\n") {
    e2e::WriteDue(cfg, header + "echo ran >> " + (dir / "log") + "\n");
  }
  void Apply(Env env, std::vector<std::string>* unset) const {
    if (env == Env::Bare)
      for (const char* name : {"HOME", "XDG_STATE_HOME", "USER", "LOGNAME", "LANG", "LC_ALL", "PATH", "SHELL"})
        unset->push_back(name);
  }
  PtyOptions Terminal(Env env) const {
    PtyOptions o;
    o.args = {cfg, "/D", "/W"};
    o.cwd = dir.path;
    Apply(env, &o.unsetEnv);
    return o;
  }
  int Runs() const { return Count(e2e::Read(dir / "log"), "ran"); }
  // Nothing made for the lock beside the file.
  void ExpectNothingMade() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename());
    for (const auto& name : names)
      EXPECT_TRUE(name == "TARNWICK.CFG" || name == "log" || name.rfind("out", 0) == 0) << name << " was made";
  }

  e2e::Dir dir;
  std::string cfg = dir / "TARNWICK.CFG";
};

// Waits for every session to end, reading what each writes.
std::vector<ExitStatus> WaitForAll(std::vector<std::unique_ptr<PtySession>>& sessions, int maxMs) {
  std::vector<ExitStatus> status(sessions.size());
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  for (bool running = true; running && std::chrono::steady_clock::now() < until;) {
    running = false;
    for (size_t i = 0; i < sessions.size(); ++i) {
      if (status[i].ended) continue;
      sessions[i]->Pump(2);
      if (!sessions[i]->Running()) status[i] = sessions[i]->WaitForExit(2000);
      running = running || !status[i].ended;
    }
  }
  return status;
}

// The first start holds the day at the ask menu: the second, in another
// environment, waits for it, says so, and then finds the day run.
TEST(TwoEnvironments, SecondWaitsThenFindsTheDayRun) {
  Place place("# Two starts\n*ASK*\n*ALLNOCLEAR*\n\n");
  PtySession first(place.Terminal(Env::Login));
  ASSERT_TRUE(first.WaitForText("What do you want to do?")) << first.ScreenText();
  PtySession second(place.Terminal(Env::Bare));
  ASSERT_TRUE(second.WaitForText(kWaitingForRun)) << second.ScreenText();
  EXPECT_EQ(second.Look(1, second.CursorRow()).fg, 11);
  EXPECT_TRUE(second.Running());
  ASSERT_NO_FATAL_FAILURE(ExpectSecondFindsTheDayRun(first, second));
  EXPECT_FALSE(second.Term().Contains(kWaitingForRun)) << "the waiting message was not wiped";
  EXPECT_TRUE(first.Term().Contains(kDone)) << first.ScreenText();
  EXPECT_EQ(place.Runs(), 1);
  place.ExpectNothingMade();
}

constexpr int kStarts = 8;
constexpr int kRounds = 20;
const Env kEnvs[] = {Env::Login, Env::Bare};

// Terminals opened together at login: eight starts at once, in every
// environment, twenty rounds. Rounds run a few at a time, each on a file of
// its own, so the test takes seconds and the machine is loaded the more.
TEST(EightAtOnce, InTerminalsOneRunEveryRound) {
  constexpr int kTogether = 5;
  for (int batch = 0; batch < kRounds / kTogether; ++batch) {
    std::vector<std::unique_ptr<Place>> places;
    std::vector<std::unique_ptr<PtySession>> sessions;
    for (int r = 0; r < kTogether; ++r) places.push_back(std::make_unique<Place>());
    for (int i = 0; i < kStarts; ++i)
      for (int r = 0; r < kTogether; ++r)
        sessions.push_back(std::make_unique<PtySession>(places[r]->Terminal(kEnvs[i % 2])));
    std::vector<ExitStatus> status = WaitForAll(sessions, 60000);
    for (int r = 0; r < kTogether; ++r) {
      int done = 0, alreadyRun = 0;
      for (int i = 0; i < kStarts; ++i) {
        size_t at = static_cast<size_t>(i * kTogether + r);
        ASSERT_TRUE(status[at].ended) << sessions[at]->ScreenText();
        EXPECT_EQ(status[at].code, 0);
        done += sessions[at]->Term().Contains(kDone) ? 1 : 0;
        alreadyRun += sessions[at]->Term().Contains(kAlreadyRunToday) ? 1 : 0;
      }
      int round = batch * kTogether + r + 1;
      EXPECT_EQ(places[r]->Runs(), 1) << "round " << round;
      EXPECT_EQ(done, 1) << "round " << round;
      EXPECT_EQ(alreadyRun, kStarts - 1) << "round " << round;
      places[r]->ExpectNothingMade();
    }
  }
}

// The same from cron or a script: output to files, no terminal.
TEST(EightAtOnce, WithOutputToFilesOneRunEveryRound) {
  for (int round = 1; round <= kRounds; ++round) {
    Place place;
    std::vector<std::unique_ptr<e2e::PlainRun>> runs;
    for (int i = 0; i < kStarts; ++i) {
      e2e::Start start;
      start.args = {place.cfg, "/D", "/W"};
      start.cwd = place.dir.path;
      start.outDir = place.dir / ("out" + std::to_string(i));
      mkdir(start.outDir.c_str(), 0700);
      place.Apply(kEnvs[i % 2], &start.unset);
      runs.push_back(std::make_unique<e2e::PlainRun>(start));
    }
    int done = 0, alreadyRun = 0;
    for (auto& run : runs) {
      e2e::Outcome o = run->Wait(20000);
      ASSERT_TRUE(o.ended) << o.out;
      EXPECT_EQ(o.code, 0) << o.out;
      done += Count(o.out, kDone);
      alreadyRun += Count(o.out, kAlreadyRunToday);
    }
    EXPECT_EQ(place.Runs(), 1) << "round " << round;
    EXPECT_EQ(done, 1) << "round " << round;
    EXPECT_EQ(alreadyRun, kStarts - 1) << "round " << round;
    place.ExpectNothingMade();
  }
}

struct SquatCase {
  const char* name;
  bool symbolicLink;
};

class TmpSquatted : public testing::TestWithParam<SquatCase> {};

// Another user made /tmp/tarnwick-UID first (a folder, or a link to one of
// theirs): in a private /tmp of the test's own, two starts of the victim
// still meet one lock, and nothing is made in /tmp.
TEST_P(TmpSquatted, ChangesNothing) {
  using namespace userworld;
  World w;
  ASSERT_EQ(w.Why(), "") << "this case must run as a user of its own";
  const std::string squat = "/tmp/tarnwick-" + std::to_string(kUser);
  if (GetParam().symbolicLink) {
    w.Folder("/tmp/theirs", kOther, 0700);
    w.Link("/tmp/theirs", squat, kOther);
  } else {
    w.Folder(squat, kOther, 0700);
  }
  const std::string cfg = w.home + "/TARNWICK.CFG";
  w.Write(cfg, "# Squatted\n*ASK*\n*ALLNOCLEAR*\n\necho ran >> " + w.home + "/log\n", kUser, 0600);
  e2e::SetMtime(cfg, time(nullptr) - 2 * 24 * 3600);
  ASSERT_EQ(w.Why(), "");
  std::set<std::string> before;
  for (const auto& e : std::filesystem::directory_iterator("/tmp")) before.insert(e.path());

  auto terminal = [&] {
    std::vector<std::string> command = w.AsUser({TARNWICK_BINARY, cfg, "/D", "/W"});
    PtyOptions o;
    o.program = command[0];
    o.args.assign(command.begin() + 1, command.end());
    o.cwd = w.home;
    return o;
  };
  PtySession first(terminal());
  ASSERT_TRUE(first.WaitForText("What do you want to do?")) << first.ScreenText();
  PtySession second(terminal());
  ASSERT_TRUE(second.WaitForText(kWaitingForRun)) << second.ScreenText();
  ASSERT_NO_FATAL_FAILURE(ExpectSecondFindsTheDayRun(first, second));
  EXPECT_EQ(Count(e2e::Read(w.home + "/log"), "ran"), 1);
  std::set<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator("/tmp")) after.insert(e.path());
  EXPECT_EQ(after, before);
  if (!GetParam().symbolicLink) {
    EXPECT_TRUE(std::filesystem::is_empty(squat));
  }
}

INSTANTIATE_TEST_SUITE_P(Squats, TmpSquatted,
                         testing::Values(SquatCase{"Folder", false}, SquatCase{"SymbolicLink", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
