// The decoder's inner parts, shared by its two files.
#pragma once
#include <string_view>

#include "platform/key_types.h"

namespace keydecode {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;

inline DecodeResult Key(int key, size_t consumed) { return {KeyEvent{key, 0, 0}, consumed, false}; }
inline DecodeResult Dropped(size_t consumed) { return {KeyEvent{}, consumed, false}; }
inline DecodeResult Incomplete(Wait wait) { return {KeyEvent{}, 0, true, wait}; }
inline DecodeResult Skipping(size_t consumed, Skip skip) { return {KeyEvent{}, consumed, false, Wait::Escape, skip}; }

// The bytes of the character at the front of bytes, whose first byte is 128
// or more: a valid UTF-8 character; or a lead byte and the continuation
// bytes it claims of a sequence that is no valid character (a 0x80-0x9F
// among them is no 8-bit control); 1 for any other byte; -1 when a valid
// character is cut short, or, with more, what it claims may still come.
int HighCharLength(std::string_view bytes, bool more);

// The key of a final letter shared by CSI and SS3 forms, or kKeyNone.
int LetterKey(char final);

// Skips on through a paste's content: what is kept unconsumed is the start
// of what may be its end mark.
SkipResult SkipPaste(std::string_view bytes, bool more);

// ESC [ ..., with bytes[0..1] = ESC [ and at least one byte after them.
DecodeResult Csi(std::string_view bytes, bool more);

}  // namespace keydecode
