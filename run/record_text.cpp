#include "run/record_text.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at the
// front of s, 0 when there is none (a lone byte, a cut or overlong form, a
// surrogate, past U+10FFFF) or when it encodes a C1 control (U+0080-U+009F),
// which a terminal may act on.
size_t Utf8Length(std::string_view s) {
  auto b0 = static_cast<unsigned char>(s[0]);
  size_t len = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
  if (len == 0 || s.size() < len) return 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
  if (b0 == 0xC2) lo = 0xA0;  // C1 controls
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  auto b1 = static_cast<unsigned char>(s[1]);
  if (b1 < lo || b1 > hi) return 0;
  for (size_t i = 2; i < len; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  return len;
}

}  // namespace

std::string RecordEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      size_t len = Utf8Length(text.substr(i));
      if (len > 0) {
        out.append(text.substr(i, len));
        i += len;
        continue;
      }
    }
    ++i;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}
