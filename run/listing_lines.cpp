#include "run/listing_lines.h"

namespace {

// Columns on a terminal: a UTF-8 continuation byte takes none.
size_t Columns(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool Inside(size_t at, const std::vector<TextSpan>& own) {
  for (const TextSpan& s : own)
    if (at > s.from && at < s.to) return true;
  return false;
}

// Where the line that starts at start ends: at the last blank outside the
// user's text within width columns, or, when there is none, at the first.
// npos: the rest fits.
size_t LineEnd(std::string_view text, size_t start, size_t width, const std::vector<TextSpan>& own) {
  if (Columns(text.substr(start)) <= width) return std::string_view::npos;
  size_t best = std::string_view::npos;
  for (size_t i = start + 1; i < text.size(); ++i) {
    if (text[i] != ' ' || text[i - 1] == ' ' || Inside(i, own)) continue;
    if (Columns(text.substr(start, i - start)) <= width || best == std::string_view::npos) best = i;
    if (Columns(text.substr(start, i - start)) > width) break;
  }
  return best;
}

}  // namespace

std::string ListingField(std::string_view label, std::string_view text, const std::vector<TextSpan>& own) {
  std::string out(label);
  if (out.size() < kListingLabelWidth) out.append(kListingLabelWidth - out.size(), ' ');
  const size_t width = kListingWidth - kListingLabelWidth;
  size_t start = 0;
  while (true) {
    size_t end = LineEnd(text, start, width, own);
    out.append(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    out += '\n';
    if (end == std::string_view::npos) return out;
    start = text.find_first_not_of(' ', end);
    if (start == std::string_view::npos) return out;
    out.append(kListingLabelWidth, ' ');
  }
}

std::vector<TextSpan> PathSpans(std::string_view text, std::string_view path) {
  std::vector<TextSpan> spans;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/' || (i > 0 && text[i - 1] != ' ' && text[i - 1] != '(')) continue;
    size_t n = 0;
    while (i + n < text.size() && n < path.size() && text[i + n] == path[n]) ++n;
    size_t end = text.find(' ', i + n);
    if (end == std::string_view::npos) end = text.size();
    spans.push_back({i, end});
    i = end;
  }
  return spans;
}
