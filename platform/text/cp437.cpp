/*
 * Converts text between code page 437 bytes and UTF-8, with a Unicode code point as the step
 * between. Outward, each byte is looked up in the glyph table and encoded; inward, each sequence
 * is decoded and searched for in a reversed, sorted copy of that table. Bytes that do not decode
 * pass through unchanged, so plain ASCII needs no case of its own.
 */
#include "platform/text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/text/cp437_glyphs.h"

namespace {

// The glyphs of codes 1-31 and 127-255, sorted by code point, for the
// reverse look-up (32-126 are ASCII and need no table).
struct Reverse {
  std::array<std::pair<char32_t, uint8_t>, 31 + 129> entries{};
  constexpr Reverse() {
    size_t n = 0;
    for (int c = 1; c < 256; ++c) {
      if (c >= 32 && c < 127) continue;
      entries[n++] = {kCp437Glyphs[c], static_cast<uint8_t>(c)};
    }
    std::sort(entries.begin(), entries.end());
  }
};

// Built and sorted once, at the first call that needs it; later calls share the same table.
const Reverse& ReverseTable() {
  static const Reverse table;
  return table;
}

}  // namespace

size_t DecodeUtf8(std::string_view s, char32_t* cp) {
  if (s.empty()) return 0;
  auto b0 = static_cast<unsigned char>(s[0]);
  size_t len;
  char32_t value;
  // Only the second byte's range ever narrows, as the cases below do; later bytes take the full
  // 0x80 to 0xBF.
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    unsigned char min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return 0;
    // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  *cp = value;
  return len;
}

char32_t Cp437ToUnicode(uint8_t code) { return kCp437Glyphs[code]; }

void AppendUtf8(std::string* out, char32_t cp) {
  // What UTF-8 cannot encode becomes U+FFFD, written as EF BF BD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) AppendUtf8(&out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

int Cp437FromUnicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  const auto& e = ReverseTable().entries;
  // Table codes start at 1, so a probe with code 0 sorts before any entry of the same code point
  // and the search lands on the first.
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, uint8_t>{cp, 0});
  if (it != e.end() && it->first == cp) return it->second;
  return -1;
}

std::string Cp437FromOutside(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(bytes.substr(i), &cp);
    if (len == 0) {
      // ASCII, control codes and bytes of no valid sequence: the code itself.
      out.push_back(bytes[i]);
      ++i;
      continue;
    }
    int code = Cp437FromUnicode(cp);
    // One byte out per sequence, even for "?": IsSwitch in the command line counts characters by
    // this size.
    out.push_back(code >= 0 ? static_cast<char>(code) : '?');
    i += len;
  }
  return out;
}
