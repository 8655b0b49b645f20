// The lines --list composes: at most 80 columns, longer only by the user's
// own text they hold, which is never broken or cut.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/listing_lines.h"

namespace {

size_t Columns(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the last line has no line break";
  return lines;
}

const std::string kFolder = "/home/me/My Documents/daily";
const std::string kPath = kFolder + "/TARNWICK.CFG";
const std::string kLongFolder = "/tmp/a-rather-long-folder-name-for-the-daily-jobs-of-this-machine";
const std::string kTask = "rsync -a ~/Documents/ /backup/documents/ --exclude '*.tmp' --delete-after --verbose";

struct FieldCase {
  const char* name;
  std::string label, text;
  std::vector<std::string> own;  // the user's texts in it, each found at its first place
  std::vector<std::string> lines;
};

std::vector<TextSpan> SpansOf(const FieldCase& c) {
  std::vector<TextSpan> spans;
  for (const std::string& own : c.own) {
    size_t at = c.text.find(own);
    EXPECT_NE(at, std::string::npos) << own;
    spans.push_back({at, at + own.size()});
  }
  return spans;
}

const std::string kIndent(13, ' ');

std::string Repeated(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}
// 67 columns, 133 bytes, a blank among them.
const std::string kUmlauts67 = Repeated("\xc3\xa4", 30) + " " + Repeated("\xc3\xa4", 36);

const FieldCase kCases[] = {
    {"ShortTextOnOneLine", "Header:", "lines 1-4", {}, {"Header:      lines 1-4"}},
    {"SixtySevenColumnsFitExactly", "Today:", std::string(67, 'x'), {}, {"Today:       " + std::string(67, 'x')}},
    {"ProgramTextBrokenAtTheLastBlankThatFits",
     "Shell:",
     "/bin/sh not found: a run ends with exit code 5, and so does every later start of the day",
     {"/bin/sh"},
     {"Shell:       /bin/sh not found: a run ends with exit code 5, and so does every",
      kIndent + "later start of the day"}},
    {"DoubleBlanksInsideALineKept", "", " Too many tasks!  Limit is 999.  Try splitting", {},
     {kIndent + " Too many tasks!  Limit is 999.  Try splitting"}},
    {"APathLongerThanTheLineStaysWhole", "File:", kLongFolder + "/TARNWICK.CFG", {kLongFolder + "/TARNWICK.CFG"},
     {"File:        " + kLongFolder + "/TARNWICK.CFG"}},
    {"ATaskLineThatDoesNotFitGoesWholeOnALineOfItsOwn", "Failed:", "task 12: exit 127: " + kTask, {kTask},
     {"Failed:      task 12: exit 127:", kIndent + kTask}},
    {"ATaskLineThatFitsStaysBesideItsStatus", "Failed:", "task 2: exit 1: df -h .", {"df -h ."},
     {"Failed:      task 2: exit 1: df -h ."}},
    {"AFolderWithABlankNeverBrokenInside",
     "",
     "Not trusted: folder " + kFolder + " is writable by others through an access list (setfacl -b " + kFolder + ")",
     {},
     {kIndent + "Not trusted: folder " + kFolder + " is writable by",
      kIndent + "others through an access list (setfacl -b", kIndent + kFolder + ")"}},
    {"TwoLongFoldersEachWhole",
     "",
     "Not trusted: folder " + kLongFolder + " is writable by others through an access list (setfacl -b " +
         kLongFolder + ")",
     {},
     {kIndent + "Not trusted: folder", kIndent + kLongFolder,
      kIndent + "is writable by others through an access list (setfacl -b", kIndent + kLongFolder + ")"}},
    // A letter of several bytes takes one column.
    {"ColumnsNotBytes", "Description:", kUmlauts67, {}, {"Description: " + kUmlauts67}},
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class ListingFieldLines : public testing::TestWithParam<FieldCase> {};

TEST_P(ListingFieldLines, FitEightyColumnsAndKeepTheUsersTextWhole) {
  const FieldCase& c = GetParam();
  std::vector<TextSpan> own = SpansOf(c);
  // The folders of the access-list case are found as the listing finds them.
  if (c.own.empty()) own = PathSpans(c.text, c.text.find(kLongFolder) != std::string::npos ? kLongFolder + "/T.CFG" : kPath);
  std::vector<std::string> lines = Lines(ListingField(c.label, c.text, own));
  EXPECT_EQ(lines, c.lines);
  for (const std::string& line : lines) {
    size_t longest = 0;
    for (const TextSpan& s : own) {
      std::string user = c.text.substr(s.from, s.to - s.from);
      if (line.find(user) != std::string::npos) longest = std::max(longest, Columns(user));
    }
    EXPECT_LE(Columns(line), std::max<size_t>(80, 13 + longest)) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingFieldLines, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathSpans, TakeEachWordThatStartsTheFilesPathAsFarAsThePathGoes) {
  std::string text = "Not trusted: folder " + kFolder + " is writable (setfacl -b " + kFolder + ")";
  std::vector<TextSpan> spans = PathSpans(text, kPath);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(text.substr(spans[0].from, spans[0].to - spans[0].from), kFolder);
  EXPECT_EQ(text.substr(spans[1].from, spans[1].to - spans[1].from), kFolder + ")");
  // A word of another path is one word.
  spans = PathSpans("Cannot open: /etc/other file", kPath);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].from, 13u);
  EXPECT_EQ(spans[0].to, 23u);
}

}  // namespace
