// The keyboard reader on a pipe: it takes only the bytes of the key it
// decodes, waits for the rest of a sequence, drops what is no key, and
// takes the release of a click before the mouse is let go.
#include "platform/terminal/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  int fds[2] = {-1, -1};
  void SetUp() override { ASSERT_EQ(pipe(fds), 0); }
  void TearDown() override {
    if (fds[0] >= 0) close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  // Written whole (a writer thread for more than the pipe holds).
  void Type(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<size_t>(n);
    }
  }
  void EndInput() {
    close(fds[1]);
    fds[1] = -1;
  }
  // What is still in the pipe, read without waiting.
  std::string LeftInThePipe() {
    int flags = fcntl(fds[0], F_GETFL);
    fcntl(fds[0], F_SETFL, flags | O_NONBLOCK);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    fcntl(fds[0], F_SETFL, flags);
    return out;
  }
};

TEST_F(KeyboardTest, TakesOnlyTheBytesOfTheKeyItDecodes) {
  Keyboard kb(fds[0]);
  Type("y" "hello\n");
  EXPECT_EQ(kb.ReadKey().key, 'y');
  EXPECT_EQ(LeftInThePipe(), "hello\n");

  Type("\x1b[15~" "world\r");
  EXPECT_EQ(kb.ReadKey().key, kKeyOther);
  EXPECT_EQ(LeftInThePipe(), "world\r");

  // A reply nobody asked for is read whole, then the key after it, no more.
  Type("\x1b]11;rgb:0000/0000/0000\x1b\\" "4" "after");
  EXPECT_TRUE(kb.KeyWaiting());
  EXPECT_EQ(kb.ReadKey().key, '4');
  EXPECT_EQ(LeftInThePipe(), "after");
}

TEST_F(KeyboardTest, RepliesAndUnaskedMouseReportsAreNoKeys) {
  Keyboard kb(fds[0]);
  const std::string longCsi = "\x1b[" + std::string(4998, '1') + "m";
  const std::string longOsc = "\x1b]52;c;" + std::string(5000, 'Q') + "\x07";
  std::thread writer([&] {
    Type("\x1b[12;40R" "\x1b]11;rgb:ffff/ffff/ffff\x1b\\" "\x1bP>|XTerm(388)\x1b\\" "\x1b[?64;1;2c");
    Type(longCsi + longOsc);
    Type(std::string("\x1b[<0;10;5M") + "\x1b[32;30;19M" + "\x1b[M " + char(32 + 30) + char(32 + 19));
    Type("2\r");
  });
  EXPECT_EQ(kb.ReadKey().key, '2');
  EXPECT_EQ(kb.ReadKey().key, kKeyEnter);
  writer.join();
  EXPECT_FALSE(kb.KeyWaiting());
}

TEST_F(KeyboardTest, MouseReportsInTheirThreeFormsWhileAskedFor) {
  Keyboard kb(fds[0]);
  kb.SetMouseWanted(true);
  Type(std::string("\x1b[<0;10;5M") + "\x1b[32;30;19M" + "\x1b[M " + char(32 + 26) + char(32 + 22));
  for (auto [col, row] : {std::pair{10, 5}, {30, 19}, {26, 22}}) {
    KeyEvent k = kb.ReadKey();
    EXPECT_EQ(k.key, kMouseLeft);
    EXPECT_EQ(k.col, col);
    EXPECT_EQ(k.row, row);
  }
}

TEST_F(KeyboardTest, TheReleaseOfTheDecidingClickIsTakenAndNothingAfterIt) {
  Keyboard kb(fds[0]);
  kb.SetMouseWanted(true);
  Type(std::string("\x1b[M ") + char(32 + 30) + char(32 + 20));
  EXPECT_EQ(kb.ReadKey().key, kMouseLeft);
  Type(std::string("\x1b[M#") + char(32 + 30) + char(32 + 20) + "typed\n");
  kb.TakeMouseRelease(5000);
  kb.SetMouseWanted(false);
  EXPECT_EQ(LeftInThePipe(), "typed\n");
}

TEST_F(KeyboardTest, AKeyBeforeTheReleaseStaysForTheNextRead) {
  Keyboard kb(fds[0]);
  kb.SetMouseWanted(true);
  Type("\x1b[<0;10;5M");
  EXPECT_EQ(kb.ReadKey().key, kMouseLeft);
  Type("k");
  kb.TakeMouseRelease(5000);
  kb.SetMouseWanted(false);
  EXPECT_EQ(kb.ReadKey().key, 'k');
  // Without a press held there is nothing to wait for.
  Type("m");
  kb.TakeMouseRelease(5000);
  EXPECT_EQ(LeftInThePipe(), "m");
}

TEST_F(KeyboardTest, ALoneEscapeIsEscapeAndAnOpeningPairAnAltKey) {
  Keyboard kb(fds[0]);
  EXPECT_FALSE(kb.KeyWaiting());
  Type("\x1b");
  EXPECT_EQ(kb.ReadKey().key, kKeyEscape);
  // What opens a string, with nothing after it in time.
  for (const char* pair : {"\x1b]", "\x1bP", "\x1b_"}) {
    Type(pair);
    EXPECT_EQ(kb.ReadKey().key, kKeyOther) << testing::PrintToString(std::string(pair));
    Type("5");
    EXPECT_EQ(kb.ReadKey().key, '5');
  }
  // Alt+[ and Alt+O wait for the next byte: a control byte shows they were
  // keys, and is a key itself.
  for (const char* pair : {"\x1b[", "\x1bO"}) {
    Type(pair);
    EXPECT_FALSE(kb.KeyWaiting()) << testing::PrintToString(std::string(pair));
    Type("\r");
    EXPECT_EQ(kb.ReadKey().key, kKeyOther) << testing::PrintToString(std::string(pair));
    EXPECT_EQ(kb.ReadKey().key, kKeyEnter);
  }
}

// A slow link may hold back the rest of a sequence for any time: a read
// that gives up keeps what it has, and the next goes on with it.
TEST_F(KeyboardTest, ASequenceWhoseRestComesLateIsStillOneKey) {
  Keyboard kb(fds[0]);
  kb.SetMouseWanted(true);
  for (const char* head : {"\x1b[", "\x1b[1", "\x1b[<0;4", "\x9b" "12;4", "\xc2\x9b" "1;"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(head)));
    Type(head);
    EXPECT_FALSE(kb.KeyWaiting());
    EXPECT_FALSE(kb.KeyWaiting());
    Type(std::string(head).find('<') != std::string::npos ? "0;12M" : "0R");
    Type("5");
    KeyEvent k = kb.ReadKey();
    if (k.key == kMouseLeft) k = kb.ReadKey();
    EXPECT_EQ(k.key, '5');
  }
}

TEST_F(KeyboardTest, AStringThatStopsComingWaitsAndAControlEndsIt) {
  Keyboard kb(fds[0]);
  Type("\x1b]11;rgb:ff");
  EXPECT_FALSE(kb.KeyWaiting()) << "the cut string gives no key";
  Type("6");
  EXPECT_FALSE(kb.KeyWaiting()) << "still the string's";
  Type("\r7");
  EXPECT_EQ(kb.ReadKey().key, kKeyEnter) << "the Enter that ended it is a key";
  EXPECT_EQ(kb.ReadKey().key, '7');
}

TEST_F(KeyboardTest, ASequenceSplitAcrossWritesIsOneKey) {
  Keyboard kb(fds[0]);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Type("5~");
  });
  Type("\x1b[1");  // past the opening pair: the rest is waited for
  KeyEvent k = kb.ReadKey();
  late.join();
  EXPECT_EQ(k.key, kKeyOther) << "F5, not Escape followed by [, 1, 5 and ~";
  EXPECT_FALSE(kb.KeyWaiting());
}

TEST_F(KeyboardTest, TerminfoF1IsF1) {
  Keyboard kb(fds[0]);
  kb.SetKf1("\x1b[Z1");  // a made-up F1 string
  Type("\x1b[Z1x");
  EXPECT_EQ(kb.ReadKey().key, kKeyF1);
  EXPECT_EQ(kb.ReadKey().key, 'x');
}

TEST_F(KeyboardTest, TheEndOfInputEndsEveryWait) {
  Keyboard kb(fds[0]);
  Type("z");
  EndInput();
  EXPECT_TRUE(kb.KeyWaiting());
  EXPECT_EQ(kb.ReadKey().key, 'z');
  EXPECT_TRUE(kb.KeyWaiting()) << "a wait for a key ends at the end of input";
  EXPECT_EQ(kb.ReadKey().key, kKeyEndOfInput);
  EXPECT_EQ(kb.ReadKey().key, kKeyEndOfInput);
}

TEST_F(KeyboardTest, AnEscapeCutByTheEndOfInputIsEscape) {
  Keyboard kb(fds[0]);
  Type("\x1b");
  EndInput();
  EXPECT_EQ(kb.ReadKey().key, kKeyEscape);
  EXPECT_EQ(kb.ReadKey().key, kKeyEndOfInput);
}

TEST_F(KeyboardTest, AStringCutByTheEndOfInputIsNoKey) {
  Keyboard kb(fds[0]);
  Type("\x1b]11;rgb:0000/00");
  EndInput();
  EXPECT_EQ(kb.ReadKey().key, kKeyEndOfInput);
}

// The answers to a query are events only while awaited; the attributes
// reply that ends them settles the debt even when it comes unawaited, and
// the keys around them stay keys.
TEST_F(KeyboardTest, RepliesAreEventsOnlyWhileAwaited) {
  Keyboard kb(fds[0]);
  kb.SetRepliesOwed(true);
  kb.SetRepliesWanted(true);
  Type("1" "\x1b]11;rgb:ffff/ffff/ffff\x07" "\x1b[?64;1c" "2");
  for (int want : {int{'1'}, kReplyLightBackground, kReplyAttributes, int{'2'}}) EXPECT_EQ(kb.ReadKey().key, want);
  EXPECT_FALSE(kb.RepliesOwed());

  kb.SetRepliesWanted(false);
  kb.SetRepliesOwed(true);
  Type("\x1b]11;rgb:0000/0000/0000\x1b\\" "\x9b?1;2c" "3");
  EXPECT_EQ(kb.ReadKey().key, '3');
  EXPECT_FALSE(kb.RepliesOwed()) << "a late reply, read among the keys";
}

// Keys kept while the program waited for something else come first, in
// their order.
TEST_F(KeyboardTest, KeptKeysComeBeforeTheInput) {
  Keyboard kb(fds[0]);
  Type("c");
  kb.Keep(KeyEvent{'a', 0, 0});
  kb.Keep(KeyEvent{'b', 0, 0});
  EXPECT_TRUE(kb.KeyWaiting());
  for (int want : {'a', 'b', 'c'}) EXPECT_EQ(kb.ReadKey().key, want);
  EXPECT_EQ(LeftInThePipe(), "");
}

}  // namespace

namespace {

// The bytes typed later, from another thread, while the reader waits.
std::thread TypeLater(int fd, int ms, std::string bytes) {
  return std::thread([fd, ms, bytes] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ssize_t n = write(fd, bytes.data(), bytes.size());
    (void)n;
  });
}

}  // namespace

// While the terminal owes an answer, its opener waits for the rest however
// late it comes, even past the end of the wait for the answers; otherwise
// an ESC ] with nothing after it in time is Alt+].
TEST_F(KeyboardTest, AnOpenerWaitsForTheRestOnlyWhileAReplyIsOwed) {
  const std::string rest = "11;rgb:ffff/ffff/ffff\x07\x1b[?1;2c" "4";
  {
    Keyboard kb(fds[0]);
    kb.SetRepliesOwed(true);
    Type("\x1b]");
    KeyEvent k;
    EXPECT_FALSE(kb.ReadInputWithin(30, &k)) << "the answer is not in yet";
    kb.SetRepliesOwed(false);  // the wait for it is over
    std::thread late = TypeLater(fds[1], 80, rest);
    EXPECT_EQ(kb.ReadKey().key, '4') << "the late answer is dropped whole";
    late.join();
  }
  {
    Keyboard kb(fds[0]);
    Type("\x1b]");
    std::thread late = TypeLater(fds[1], 80, "4");
    EXPECT_EQ(kb.ReadKey().key, kKeyOther) << "Alt+]";
    EXPECT_EQ(kb.ReadKey().key, '4');
    late.join();
  }
}

// Mouse reports that came before the menu chose nothing the user saw: each
// is dropped wherever it stands among the keys, and one cut by the menu's
// start too; nothing is read ahead for that, so the keys after the first
// stay in the pipe (for a task).
TEST_F(KeyboardTest, EveryMouseReportFromBeforeTheMenuIsDropped) {
  Keyboard kb(fds[0]);
  Type("1" "\x1b[<0;30;22M" "2" "\x1b[M #6" "\x1b[<0;30;2");
  kb.DropEarlyMouse();
  kb.SetMouseWanted(true);
  EXPECT_EQ(kb.ReadKey().key, '1');
  EXPECT_EQ(kb.ReadKey().key, '2');
  Type("2M" "\x1b[<0;31;21M");  // the rest of the cut one, then a click at the menu
  KeyEvent k = kb.ReadKey();
  EXPECT_EQ(k.key, kMouseLeft);
  EXPECT_EQ(k.col, 31);
}

TEST_F(KeyboardTest, DroppingEarlyMouseReadsNothingAhead) {
  Keyboard kb(fds[0]);
  Type("1" "hello\r");
  kb.DropEarlyMouse();
  kb.SetMouseWanted(true);
  EXPECT_EQ(kb.ReadKey().key, '1');
  EXPECT_EQ(LeftInThePipe(), "hello\r");
}

// A polling wait (the lock wait, a help window) tells Escape from Alt and a
// key by when the bytes came, as the menu does: an ESC and a key 80 ms
// later are two keys, though both are in when the wait looks.
TEST_F(KeyboardTest, AKeyWithinAWaitIsEscapeWhenTheNextByteCameLate) {
  Keyboard kb(fds[0]);
  std::thread typing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Type("x");
  });
  EXPECT_TRUE(kb.KeyWithin(100));
  EXPECT_EQ(kb.ReadKey().key, kKeyEscape);
  typing.join();
  EXPECT_TRUE(kb.KeyWithin(100));
  EXPECT_EQ(kb.ReadKey().key, 'x');
  EXPECT_FALSE(kb.KeyWithin(30)) << "nothing more";
}
