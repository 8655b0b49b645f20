// Code page 437: the glyph of every code and back, the frames and shades
// the screens draw, UTF-8 of every length, text from outside taken as its
// own letters, and no screen byte reaching the terminal as a control code.
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the conversions between code page 437, Unicode and UTF-8 in both directions. Single codes
// are turned into UTF-8 and compared with the glyphs as literals, while text from outside goes to
// codes and, in one test, back again to what the terminal would get. Together the tests hold the
// rule that control codes may be stored in a text but leave it only as visible glyphs. They share
// no state and can run in any order.
std::string Glyph(uint8_t code) {
  std::string s;
  AppendUtf8(&s, Cp437ToUnicode(code));
  return s;
}

struct GlyphCase {
  int code;
  const char* utf8;
};

TEST(Cp437, FrameAndShadeGlyphsTheProgramDraws) {
  const GlyphCase cases[] = {
      {205, "═"}, {186, "║"}, {201, "╔"}, {187, "╗"}, {200, "╚"}, {188, "╝"},
      {196, "─"}, {179, "│"}, {218, "┌"}, {191, "┐"}, {192, "└"}, {217, "┘"},
      {214, "╓"}, {183, "╖"}, {211, "╙"}, {189, "╜"}, {213, "╒"}, {184, "╕"},
      {212, "╘"}, {190, "╛"}, {181, "╡"}, {198, "╞"}, {177, "▒"}, {176, "░"},
      {219, "█"}, {223, "▀"}, {254, "■"}, {16, "►"},  {17, "◄"},  {4, "♦"},
      {174, "«"}, {175, "»"},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Glyph(static_cast<uint8_t>(c.code)), c.utf8);
  }
}

// Code 0 has no picture of its own and shows as a blank, the same as code 32.
TEST(Cp437, ControlCodesShowAsPcGlyphs) {
  const char* const kLow[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙",
                                "♂", "♀", "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
                                "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
  for (int c = 0; c < 32; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Glyph(static_cast<uint8_t>(c)), kLow[c]);
  }
  EXPECT_EQ(Glyph(127), "⌂");
}

TEST(Cp437, UpperHalf) {
  // The whole upper half, row by row as the code page lays it out.
  const char* kHigh =
      "ÇüéâäàåçêëèïîìÄÅ"
      "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
      "áíóúñÑªº¿⌐¬½¼¡«»"
      "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
      "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
      "αßΓπΣσµτΦΘΩδ∞φε∩"
      "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
  // All 128 glyphs are joined first, so one comparison covers the table and also catches codes
  // that changed places.
  std::string all;
  for (int c = 128; c < 256; ++c) all += Glyph(static_cast<uint8_t>(c));
  EXPECT_EQ(all, kHigh);
}

TEST(Cp437, AsciiIsItself) {
  // Stops at 126, because 127 shows as a glyph and not as its ASCII control.
  for (int c = 32; c < 127; ++c) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(c)), static_cast<char32_t>(c));
    EXPECT_EQ(Cp437FromUnicode(static_cast<char32_t>(c)), c);
  }
}

TEST(Cp437, EveryCodeRoundTrips) {
  // Starts at 1: code 0 shows as a space, and a space converts back to 32, so 0 cannot round trip.
  for (int c = 1; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Cp437FromUnicode(Cp437ToUnicode(static_cast<uint8_t>(c))), c);
  }
}

// The result -1 marks a character the code page lacks; Cp437FromOutside puts a question mark in
// its place.
TEST(Cp437, CodePointsWithoutACode) {
  EXPECT_EQ(Cp437FromUnicode(U'€'), -1);
  EXPECT_EQ(Cp437FromUnicode(U'Ł'), -1);
  EXPECT_EQ(Cp437FromUnicode(U'中'), -1);
  EXPECT_EQ(Cp437FromUnicode(0x1F600), -1);
}

// The four characters take 1, 2, 3 and 4 bytes. They go into one string, which also shows that
// each call appends and keeps what was there.
TEST(Cp437, Utf8EncodingOfEveryLength) {
  std::string s;
  AppendUtf8(&s, U'A');
  AppendUtf8(&s, U'é');
  AppendUtf8(&s, U'═');
  AppendUtf8(&s, 0x1F600);
  EXPECT_EQ(s, "Aé═\xF0\x9F\x98\x80");
}

TEST(Cp437, ToUtf8OfAText) {
  EXPECT_EQ(Cp437ToUtf8(std::string("\xc9\xcd\xbb a\x1b\x07", 7)), "╔═╗ a←•");
}

// Both texts are std::string, not C strings, so that a case can hold a NUL byte in the middle.
struct OutsideCase {
  const char* name;
  std::string in;
  std::string out;  // code page 437 codes
};

// Well-formed UTF-8 is decoded, and a character without a code becomes one question mark however
// many bytes it had. Bytes that are not valid UTF-8 are kept as codes: C0 AF stays two bytes,
// whereas C2 9B is valid, decodes to U+009B and gives a question mark.
TEST(Cp437, TextFromOutside) {
  const OutsideCase cases[] = {
      {"ascii", "Daily tasks", "Daily tasks"},
      {"utf8 letters", "äéüñ£", "\x84\x82\x81\xa4\x9c"},
      {"utf8 capital and sharp s", "Äß", "\x8e\xe1"},
      {"utf8 box drawing", "═║", "\xcd\xba"},
      {"letter cp437 lacks", "Łódź", "?\xa2" "d?"},
      {"euro and emoji", "€ \xF0\x9F\x98\x80", "? ?"},
      {"invalid bytes taken as cp437", "\x82t\x82", "\x82t\x82"},
      {"lone lead byte at the end", "ab\xc3", "ab\xc3"},
      {"lead byte before ascii", "\xc3x", "\xc3x"},
      {"overlong form", "\xc0\xaf", "\xc0\xaf"},
      {"surrogate", "\xed\xa0\x80", "\xed\xa0\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\xf4\x90\x80\x80"},
      {"c1 control in utf8", "\xc2\x9b", "?"},
      {"escape and bell kept as codes", "a\x1b[2Jb\x07", "a\x1b[2Jb\x07"},
      {"nul kept", std::string("x\0y", 3), std::string("x\0y", 3)},
      {"glyph of a low code", "☺", "\x01"},
  };
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp437FromOutside(c.in), c.out);
  }
}

TEST(Cp437, OutsideTextShowsAsItsOwnLetters) {
  // What a UTF-8 description looks like on the screen after the round trip.
  EXPECT_EQ(Cp437ToUtf8(Cp437FromOutside("Tägliche Aufgaben für Señor Müller: £5")),
            "Tägliche Aufgaben für Señor Müller: £5");
  // An escape sequence from a file reaches the terminal as glyphs only.
  std::string shown = Cp437ToUtf8(Cp437FromOutside("\x1b]0;owned\x07"));
  // Reading the text keeps the escape as code 27; it is the way out through Cp437ToUtf8 that makes
  // it an arrow.
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(shown.find('\x07'), std::string::npos);
  EXPECT_EQ(shown, "←]0;owned•");
}

TEST(Cp437, NoByteOfTheScreenReachesTheTerminalAsAControlCode) {
  for (int c = 0; c < 256; ++c) {
    std::string s = Glyph(static_cast<uint8_t>(c));
    // The byte has to be unsigned: where char is signed, the bytes of a multi-byte glyph would be
    // negative and count as below 32.
    for (unsigned char b : s) {
      EXPECT_FALSE(b < 32 || b == 127) << "code " << c;
    }
    // And no C1 control (U+0080-U+009F) either.
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(c));
    // The byte check cannot see these: in UTF-8 they are two bytes, both above 127.
    EXPECT_FALSE(cp >= 0x80 && cp <= 0x9F) << "code " << c;
  }
}

}  // namespace
