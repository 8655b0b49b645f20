// Code page 437: the screen's character set, and its Unicode glyphs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The glyph shown for a code (0-31 and 127 as their PC glyphs, 0 as a blank).
char32_t Cp437ToUnicode(uint8_t code);
// Decodes one well-formed UTF-8 sequence of two or more bytes at the front
// of s: its length, or 0 when the front is no such sequence (a lone byte, a
// cut sequence, an overlong form, a surrogate or a value past U+10FFFF).
size_t DecodeUtf8(std::string_view s, char32_t* cp);
// UTF-8 encoding of one code point.
void AppendUtf8(std::string* out, char32_t cp);
// Every byte as its glyph, in UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// Text from outside (a file, a path, the environment) as screen codes: valid
// UTF-8 sequences become the code page 437 letter, or "?" where it has none;
// any other byte is taken as a code page 437 code.
std::string Cp437FromOutside(std::string_view bytes);
// The code page 437 code of a code point, or -1 when it has none.
int Cp437FromUnicode(char32_t cp);
