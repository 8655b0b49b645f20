#include "run/record_text.h"

#include <cstdio>

#include "platform/text/cp437.h"

namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at the
// front of s, 0 when there is none or when it encodes a C1 control
// (U+0080-U+009F), which a terminal may act on.
size_t Utf8Length(std::string_view s) {
  char32_t cp = 0;
  size_t len = DecodeUtf8(s, &cp);
  return cp >= 0x80 && cp <= 0x9F ? 0 : len;
}

}  // namespace

std::string RecordEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendRecordEscaped(text, &out);
  return out;
}

void AppendRecordEscaped(std::string_view text, std::string* to) {
  std::string& out = *to;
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
}
