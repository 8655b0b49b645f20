#include "platform/terminal/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::string bytes;
  int key;
  size_t consumed;
};

// Complete sequences, each alone in the buffer, with no further byte coming.
const std::vector<Case> kCases = {
    {"letter", "a", 'a', 1},
    {"digit", "7", '7', 1},
    {"space", " ", ' ', 1},
    {"carriage return", "\r", kKeyEnter, 1},
    {"line feed", "\n", kKeyEnter, 1},
    {"delete", "\x7f", 127, 1},
    {"ctrl-c is an ordinary key", "\x03", 3, 1},
    {"tab", "\t", 9, 1},
    {"lone escape", "\x1b", kKeyEscape, 1},
    {"F1 ss3", "\x1bOP", kKeyF1, 3},
    {"F1 vt220", "\x1b[11~", kKeyF1, 5},
    {"F1 linux console", "\x1b[[A", kKeyF1, 4},
    {"up csi", "\x1b[A", kKeyUp, 3},
    {"down csi", "\x1b[B", kKeyDown, 3},
    {"right csi", "\x1b[C", kKeyRight, 3},
    {"left csi", "\x1b[D", kKeyLeft, 3},
    {"up ss3", "\x1bOA", kKeyUp, 3},
    {"down ss3", "\x1bOB", kKeyDown, 3},
    {"right ss3", "\x1bOC", kKeyRight, 3},
    {"left ss3", "\x1bOD", kKeyLeft, 3},
    {"home csi H", "\x1b[H", kKeyHome, 3},
    {"home ss3 H", "\x1bOH", kKeyHome, 3},
    {"home 1~", "\x1b[1~", kKeyHome, 4},
    {"home 7~", "\x1b[7~", kKeyHome, 4},
    {"end csi F", "\x1b[F", kKeyEnd, 3},
    {"end ss3 F", "\x1bOF", kKeyEnd, 3},
    {"end 4~", "\x1b[4~", kKeyEnd, 4},
    {"end 8~", "\x1b[8~", kKeyEnd, 4},
    // Modified keys count as the plain key.
    {"ctrl-up", "\x1b[1;5A", kKeyUp, 6},
    {"shift-end", "\x1b[1;2F", kKeyEnd, 6},
    {"ctrl-home tilde", "\x1b[1;5~", kKeyHome, 6},
    {"shift-F1 xterm", "\x1b[1;2P", kKeyF1, 6},
    {"ctrl-F1 vt220", "\x1b[11;5~", kKeyF1, 7},
    // Unknown sequences and replies are taken whole and dropped.
    {"insert", "\x1b[2~", kKeyNone, 4},
    {"delete key", "\x1b[3~", kKeyNone, 4},
    {"page down", "\x1b[6~", kKeyNone, 4},
    {"F5", "\x1b[15~", kKeyNone, 5},
    {"F2 ss3", "\x1bOQ", kKeyNone, 3},
    {"F2 linux console", "\x1b[[B", kKeyNone, 4},
    {"keypad enter ss3", "\x1bOM", kKeyNone, 3},
    {"cursor report", "\x1b[12;40R", kKeyNone, 8},
    {"cursor report row 1", "\x1b[1;5R", kKeyNone, 6},
    {"paste start", "\x1b[200~", kKeyNone, 6},
    {"paste end", "\x1b[201~", kKeyNone, 6},
    {"device attributes reply", "\x1b[?1;2c", kKeyNone, 7},
    {"csi with intermediate", "\x1b[1 q", kKeyNone, 5},
    {"count on a cursor letter", "\x1b[5A", kKeyNone, 4},
    // Mouse reports (SGR).
    {"mouse left release", "\x1b[<0;10;5m", kKeyNone, 10},
    {"mouse motion", "\x1b[<32;10;5M", kKeyNone, 11},
    {"mouse middle", "\x1b[<1;10;5M", kKeyNone, 10},
    {"mouse malformed", "\x1b[<0;10M", kKeyNone, 8},
    // Keyboard UTF-8: one key or none, never several.
    {"utf8 e acute", "\xc3\xa9", 130, 2},
    {"utf8 pound", "\xc2\xa3", 156, 2},
    {"utf8 euro has no code", "\xe2\x82\xac", kKeyNone, 3},
    {"utf8 smiley would be a control code", "\xe2\x98\xba", kKeyNone, 3},
    {"stray high byte", "\x82", 130, 1},
    {"nul", std::string(1, '\0'), kKeyNone, 1},
};

TEST(DecodeKey, TableOfSequences) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeResult r = DecodeKey(c.bytes, false);
    EXPECT_EQ(r.event.key, c.key);
    EXPECT_EQ(r.consumed, c.consumed);
    EXPECT_FALSE(r.incomplete);
    // With more bytes possible, a complete sequence decodes the same.
    DecodeResult m = DecodeKey(c.bytes, true);
    EXPECT_EQ(m.event.key, c.key == kKeyEscape && c.bytes == "\x1b" ? kKeyNone : c.key);
  }
}

TEST(DecodeKey, EachSequenceIsOneKeyAmongOthers) {
  // Every case followed by "x": the case's key, then 'x', nothing between.
  for (const Case& c : kCases) {
    if (c.bytes == "\x1b") continue;
    SCOPED_TRACE(c.name);
    std::string buf = c.bytes + "x";
    DecodeResult r = DecodeKey(buf, true);
    EXPECT_EQ(r.event.key, c.key);
    ASSERT_EQ(r.consumed, c.consumed);
    DecodeResult next = DecodeKey(std::string_view(buf).substr(r.consumed), true);
    EXPECT_EQ(next.event.key, 'x');
    EXPECT_EQ(next.consumed, 1u);
  }
}

TEST(DecodeKey, LoneEscapeWaitsWhileMoreMayCome) {
  DecodeResult r = DecodeKey("\x1b", true);
  EXPECT_TRUE(r.incomplete);
  EXPECT_EQ(r.consumed, 0u);
  EXPECT_EQ(r.event.key, kKeyNone);

  r = DecodeKey("\x1b", false);
  EXPECT_FALSE(r.incomplete);
  EXPECT_EQ(r.event.key, kKeyEscape);
  EXPECT_EQ(r.consumed, 1u);
}

TEST(DecodeKey, EscapeFollowedByEscapeOrOrdinaryKey) {
  DecodeResult r = DecodeKey("\x1b\x1b", true);
  EXPECT_EQ(r.event.key, kKeyEscape);
  EXPECT_EQ(r.consumed, 1u);
  r = DecodeKey("\x1b\r", true);
  EXPECT_EQ(r.event.key, kKeyEscape);
  EXPECT_EQ(r.consumed, 1u);
}

TEST(DecodeKey, AltWithAKeyIsDroppedWholeNotSeenAsEscape) {
  for (const char* alt : {"\x1bx", "\x1b" "1", "\x1b ", "\x1b~"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(alt)));
    for (bool more : {true, false}) {
      DecodeResult r = DecodeKey(alt, more);
      EXPECT_FALSE(r.incomplete);
      EXPECT_EQ(r.event.key, kKeyNone);
      EXPECT_EQ(r.consumed, 2u);
    }
  }
  // The key after it is read as usual.
  std::string_view bytes = "\x1bx4";
  DecodeResult r = DecodeKey(bytes, true);
  bytes.remove_prefix(r.consumed);
  r = DecodeKey(bytes, false);
  EXPECT_EQ(r.event.key, '4');
  EXPECT_EQ(r.consumed, 1u);
}

TEST(DecodeKey, PrefixesOfSequencesAreIncompleteWhileMoreMayCome) {
  const std::vector<std::string> whole = {"\x1bOP",     "\x1b[11~",     "\x1b[[A",
                                          "\x1b[1;5A",  "\x1b[<0;12;7M", "\x1b[200~",
                                          "\xe2\x82\xac"};
  for (const std::string& w : whole) {
    for (size_t n = 1; n < w.size(); ++n) {
      SCOPED_TRACE(testing::PrintToString(w.substr(0, n)));
      DecodeResult r = DecodeKey(w.substr(0, n), true);
      EXPECT_TRUE(r.incomplete);
      EXPECT_EQ(r.consumed, 0u);
    }
  }
}

TEST(DecodeKey, SequenceSplitAcrossTwoReads) {
  std::string buffer = "\x1b[1";
  DecodeResult r = DecodeKey(buffer, true);
  ASSERT_TRUE(r.incomplete);
  buffer += "1~a";  // the rest arrives with the next read
  r = DecodeKey(buffer, true);
  EXPECT_FALSE(r.incomplete);
  EXPECT_EQ(r.event.key, kKeyF1);
  EXPECT_EQ(r.consumed, 5u);
  r = DecodeKey(std::string_view(buffer).substr(5), true);
  EXPECT_EQ(r.event.key, 'a');
}

TEST(DecodeKey, CutSequenceIsDroppedWhenNothingMoreComes) {
  for (std::string cut : {"\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[[", "\x1b[<0;3"}) {
    SCOPED_TRACE(testing::PrintToString(cut));
    DecodeResult r = DecodeKey(cut, false);
    EXPECT_FALSE(r.incomplete);
    EXPECT_EQ(r.event.key, kKeyNone);
    EXPECT_EQ(r.consumed, cut.size());
  }
}

TEST(DecodeKey, UnknownSequenceIsIgnoredWholeAndTheNextKeyDecoded) {
  // F12 (ESC [ 2 4 ~) then Up: never Escape, '[', '2', '4', '~'.
  std::string buffer = "\x1b[24~\x1b[A";
  std::vector<int> keys;
  size_t at = 0;
  while (at < buffer.size()) {
    DecodeResult r = DecodeKey(std::string_view(buffer).substr(at), false);
    ASSERT_GT(r.consumed, 0u);
    at += r.consumed;
    if (r.event.key != kKeyNone) keys.push_back(r.event.key);
  }
  EXPECT_EQ(keys, std::vector<int>{kKeyUp});
}

TEST(DecodeKey, SequenceBrokenByAnotherEscapeDropsOnlyItsOwnPart) {
  // A cut CSI followed by a real key: the cut part goes, the key stays.
  std::string buffer = "\x1b[1\x1bOP";
  DecodeResult r = DecodeKey(buffer, true);
  EXPECT_EQ(r.event.key, kKeyNone);
  EXPECT_EQ(r.consumed, 3u);
  r = DecodeKey(std::string_view(buffer).substr(3), true);
  EXPECT_EQ(r.event.key, kKeyF1);
}

TEST(DecodeKey, OverlongGarbageSequenceIsDropped) {
  std::string buffer = "\x1b[" + std::string(200, '1');
  DecodeResult r = DecodeKey(buffer, true);
  EXPECT_FALSE(r.incomplete);
  EXPECT_GT(r.consumed, 0u);
  EXPECT_EQ(r.event.key, kKeyNone);
}

struct MouseCase {
  const char* bytes;
  int key, col, row;
};

TEST(DecodeKey, MousePresses) {
  const MouseCase cases[] = {
      {"\x1b[<0;12;7M", kMouseLeft, 12, 7},
      {"\x1b[<2;80;25M", kMouseRight, 80, 25},
      {"\x1b[<64;3;4M", kMouseWheelUp, 3, 4},
      {"\x1b[<65;3;4M", kMouseWheelDown, 3, 4},
      {"\x1b[<16;1;1M", kMouseLeft, 1, 1},  // with Ctrl held
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    DecodeResult r = DecodeKey(c.bytes, true);
    EXPECT_EQ(r.event.key, c.key);
    EXPECT_EQ(r.event.col, c.col);
    EXPECT_EQ(r.event.row, c.row);
    EXPECT_EQ(r.consumed, std::string(c.bytes).size());
  }
}

TEST(DecodeKey, TerminfoF1) {
  // A terminal whose F1 is none of the usual forms.
  std::string kf1 = "\x1b[M";
  DecodeResult r = DecodeKey("\x1b[Mz", true, kf1);
  EXPECT_EQ(r.event.key, kKeyF1);
  EXPECT_EQ(r.consumed, 3u);
  EXPECT_TRUE(DecodeKey("\x1b[", true, kf1).incomplete);
  // Without kf1 the same bytes are an unknown sequence.
  EXPECT_EQ(DecodeKey("\x1b[Mz", true).event.key, kKeyNone);

  // The usual forms given through terminfo.
  EXPECT_EQ(DecodeKey("\x1bOP", false, "\x1bOP").event.key, kKeyF1);
  EXPECT_EQ(DecodeKey("\x1b[11~", false, "\x1b[11~").event.key, kKeyF1);
  // A lone ESC is still Escape when nothing more comes.
  EXPECT_EQ(DecodeKey("\x1b", false, kf1).event.key, kKeyEscape);
  // A kf1 that is no escape sequence never takes a letter away.
  EXPECT_EQ(DecodeKey("k", false, "k").event.key, 'k');
}

TEST(DecodeKey, Utf8CutAtTheEndOfARead) {
  EXPECT_TRUE(DecodeKey("\xc3", true).incomplete);
  DecodeResult r = DecodeKey("\xc3\xa9", true);
  EXPECT_EQ(r.event.key, 130);
  EXPECT_EQ(r.consumed, 2u);
}

TEST(DecodeKey, EmptyBufferDecodesNothing) {
  DecodeResult r = DecodeKey("", true);
  EXPECT_EQ(r.event.key, kKeyNone);
  EXPECT_EQ(r.consumed, 0u);
  EXPECT_FALSE(r.incomplete);
}

}  // namespace
