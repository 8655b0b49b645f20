// The keyboard reader on a pipe: the lone-Escape wait, sequences split
// across reads, replies nobody asked for, and the end of input.
#include "platform/terminal/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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
  void Type(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void EndInput() {
    close(fds[1]);
    fds[1] = -1;
  }
};

TEST_F(KeyboardTest, ALoneEscapeIsEscapeAfterAShortWait) {
  Keyboard kb(fds[0]);
  EXPECT_FALSE(kb.KeyWaiting());
  Type("\x1b");
  auto start = std::chrono::steady_clock::now();
  KeyEvent k = kb.ReadKey();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(k.key, kKeyEscape);
  EXPECT_GE(took, std::chrono::milliseconds(kEscapeWaitMs - 5));
  EXPECT_LT(took, std::chrono::milliseconds(1000));
}

TEST_F(KeyboardTest, ASequenceSplitAcrossReadsIsOneKey) {
  Keyboard kb(fds[0]);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Type("[A");
  });
  Type("\x1b");
  KeyEvent k = kb.ReadKey();
  late.join();
  EXPECT_EQ(k.key, kKeyUp) << "not Escape followed by [ and A";
  EXPECT_FALSE(kb.KeyWaiting());
}

TEST_F(KeyboardTest, KeysInOrderUnknownSequencesAndUnaskedRepliesDropped) {
  Keyboard kb(fds[0]);
  // A cursor report, an unknown key, a mouse report while the menu has not
  // asked for one, then ordinary keys.
  Type("\x1b[12;40R" "\x1b[25~" "\x1b[<0;10;5M" "a\r" "\x1bOP");
  EXPECT_TRUE(kb.KeyWaiting());
  EXPECT_EQ(kb.ReadKey().key, 'a');
  EXPECT_EQ(kb.ReadKey().key, kKeyEnter);
  EXPECT_EQ(kb.ReadKey().key, kKeyF1);
  EXPECT_FALSE(kb.KeyWaiting());
}

TEST_F(KeyboardTest, MouseReportsAreKeysWhileAskedFor) {
  Keyboard kb(fds[0]);
  kb.SetMouseWanted(true);
  Type("\x1b[<0;10;5M");
  KeyEvent k = kb.ReadKey();
  EXPECT_EQ(k.key, kMouseLeft);
  EXPECT_EQ(k.col, 10);
  EXPECT_EQ(k.row, 5);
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

}  // namespace
