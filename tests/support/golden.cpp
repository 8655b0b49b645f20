/*
 * Writes a screen out as text and compares it with a file under TARNWICK_GOLDEN_DIR. GoldenText
 * builds the text from the cells, with RowText doing the characters and FgChar and BgChar the
 * colours. MatchesGolden either stores that text or checks it against the stored one, and
 * ExpectGolden turns the answer into a test failure. Changing the layout in GoldenText invalidates
 * the files already stored.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/text/cp437.h"
#include "platform/display/screen.h"

namespace {

// The default is tested first, since the mask would turn it into an ordinary digit.
char FgChar(uint8_t fg) { return fg == kDefaultColour ? '.' : "0123456789ABCDEF"[fg & 15]; }
char BgChar(uint8_t bg) { return bg == kDefaultColour ? '.' : static_cast<char>('0' + (bg & 7)); }

// The newline that ends the text adds no empty last entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

std::string RowText(const Screen& s, int row) {
  std::string out;
  // At takes the column first, both counted from 1. One cell may become several UTF-8 bytes.
  for (int col = 1; col <= kColumns; ++col) AppendUtf8(&out, Cp437ToUnicode(s.At(col, row).ch));
  return out;
}

std::string GoldenText(const Screen& s) {
  std::string out = "== text ==\n";
  for (int row = 1; row <= s.rows; ++row) out += "|" + RowText(s, row) + "|\n";
  out += "== foreground ==\n";
  for (int row = 1; row <= s.rows; ++row) {
    out += "|";
    for (int col = 1; col <= kColumns; ++col) out += FgChar(s.At(col, row).attr.fg);
    out += "|\n";
  }
  out += "== background ==\n";
  for (int row = 1; row <= s.rows; ++row) {
    out += "|";
    for (int col = 1; col <= kColumns; ++col) out += BgChar(s.At(col, row).attr.bg);
    out += "|\n";
  }
  out += "== blink ==\n";
  for (int row = 1; row <= s.rows; ++row) {
    out += "|";
    for (int col = 1; col <= kColumns; ++col) out += s.At(col, row).attr.blink ? '*' : '.';
    out += "|\n";
  }
  out += "== cursor ==\n";
  out += std::to_string(s.cursorCol) + " " + std::to_string(s.cursorRow) +
         (s.cursorVisible ? " visible" : " hidden") + "\n";
  return out;
}

bool MatchesGolden(const Screen& screen, const std::string& name, std::string* report) {
  std::string path = std::string(TARNWICK_GOLDEN_DIR) + "/" + name + ".txt";
  std::string actual = GoldenText(screen);
  const char* update = std::getenv("TARNWICK_UPDATE_GOLDEN");
  // Nothing is compared here, and only the exact value "1" counts.
  if (update && std::string(update) == "1") {
    std::ofstream(path) << actual;
    return true;
  }
  std::ifstream in(path);
  if (!in) {
    *report = "no golden file " + path + " (run with TARNWICK_UPDATE_GOLDEN=1 to make it)\n" + actual;
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string expected = buf.str();
  // The whole text decides; the split into lines serves only the report.
  if (expected == actual) return true;
  std::vector<std::string> e = Lines(expected), a = Lines(actual);
  std::ostringstream r;
  r << "screen differs from " << path << " (expected | actual, '>' marks a difference)\n";
  // Runs to the longer of the two, with an empty string for a row one side lacks.
  for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    std::string el = i < e.size() ? e[i] : "", al = i < a.size() ? a[i] : "";
    r << (el == al ? "  " : "> ") << el << "   " << al << "\n";
  }
  *report = r.str();
  return false;
}

void ExpectGolden(const Screen& screen, const std::string& name) {
  std::string report;
  EXPECT_TRUE(MatchesGolden(screen, name, &report)) << report;
}
