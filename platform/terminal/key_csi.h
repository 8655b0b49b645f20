// The decoder's inner parts, shared by its two files.
#pragma once
#include <string_view>

#include "platform/terminal/keys.h"

namespace keydecode {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;

inline DecodeResult Key(int key, size_t consumed) { return {KeyEvent{key, 0, 0}, consumed, false}; }
inline DecodeResult Dropped(size_t consumed) { return {KeyEvent{}, consumed, false}; }
inline DecodeResult Incomplete() { return {KeyEvent{}, 0, true}; }
inline DecodeResult Skipping(size_t consumed, Skip skip) { return {KeyEvent{}, consumed, false, skip}; }

// The key of a final letter shared by CSI and SS3 forms, or kKeyNone.
int LetterKey(char final);

// ESC [ ..., with bytes[0..1] = ESC [ and at least one byte after them.
DecodeResult Csi(std::string_view bytes, bool more);

}  // namespace keydecode
