#include "run/last_run.h"

#include <unistd.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/host/files.h"
#include "platform/host/record_reader.h"
#include "run/record_text.h"

namespace {

constexpr size_t kChunk = 32 * 1024;
// Longer than any line a run writes (a task line of 65,536 bytes escaped,
// and the path); a longer one is no record line and is passed over whole.
constexpr size_t kLongestRecordLine = 512 * 1024;

// The lines of one record file, read a chunk at a time. Both files share
// one chunk: they are read in turn, and each turn starts afresh (from the
// start, or from SeekTo).
struct RecordLines {
  int fd = -1;
  char* chunk = nullptr;
  size_t pos = 0, end = 0;
  long long offset = 0;  // of the next byte in the file
  bool done = false;
};

bool Refill(RecordLines& r) {
  if (r.done) return false;
  std::string reason;
  long got = ReadSome(r.fd, r.chunk, kChunk, &reason);
  r.pos = 0;
  r.end = got > 0 ? static_cast<size_t>(got) : 0;
  r.done = got <= 0;
  return !r.done;
}

// The next whole line (its line break dropped) and where it starts in the
// file; false at the end. A last line without its break is still a line
// (a run may be writing it), and an overlong one is skipped.
bool NextLine(RecordLines& r, std::string* line, long long* start) {
  line->clear();
  *start = r.offset;
  bool overlong = false, any = false;
  while (r.pos < r.end || Refill(r)) {
    any = true;
    std::string_view rest(r.chunk + r.pos, r.end - r.pos);
    size_t nl = rest.find('\n');
    std::string_view part = rest.substr(0, nl);
    if (!overlong && line->size() + part.size() <= kLongestRecordLine)
      line->append(part);
    else
      overlong = true;
    size_t used = nl == std::string_view::npos ? rest.size() : nl + 1;
    r.pos += used;
    r.offset += static_cast<long long>(used);
    if (nl == std::string_view::npos) continue;
    if (!overlong) return true;
    // Passed over: the next line starts after it.
    line->clear();
    *start = r.offset;
    overlong = false;
    any = false;
  }
  return any && !overlong;
}

bool SeekTo(RecordLines& r, long long offset) {
  r.pos = r.end = 0;
  r.done = false;
  r.offset = offset;
  return lseek(r.fd, offset, SEEK_SET) == offset;
}

// The tab-separated fields: time, path, event, details.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool IsEvent(const std::vector<std::string_view>& f, const std::string& pathField, std::string_view event) {
  return f.size() >= 3 && f[1] == pathField && f[2] == event;
}

// The record's escapes read back, so that a field is shown escaped once
// whatever it holds: a raw control byte put into the file by another hand
// cannot reach the terminal.
std::string Unescaped(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    char next = i + 1 < field.size() ? field[i + 1] : '\0';
    if (c != '\\' || next == '\0') {
      out += c;
    } else if (next == '\\' || next == 't' || next == 'n' || next == 'r' || next == 'e') {
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == 'e' ? '\x1B' : '\\';
      ++i;
    } else if (next == 'x' && i + 3 < field.size() && hex(field[i + 2]) >= 0 && hex(field[i + 3]) >= 0) {
      out += static_cast<char>(hex(field[i + 2]) * 16 + hex(field[i + 3]));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Shown(std::string_view field) { return RecordEscaped(Unescaped(field)); }

// The fields from the fourth on, each shown, joined.
std::string Details(const std::vector<std::string_view>& f, const char* between) {
  std::string text;
  for (size_t i = 3; i < f.size(); ++i) text += (i > 3 ? between : "") + Shown(f[i]);
  return text;
}

// What followed the start: read to the end of the file, or to the end line.
bool TellRun(RecordLines& r, const std::string& pathField, const LastRunField& put, bool* failedShown) {
  std::string line;
  long long start = 0;
  while (NextLine(r, &line, &start)) {
    std::vector<std::string_view> f = Fields(line);
    if (f.size() < 4 || f[1] != pathField) continue;
    std::string_view event = f[2];
    if (event.starts_with("task ") && f[3] != "exit 0") {
      std::string text = Shown(event) + ": " + Shown(f[3]);
      size_t own = text.size() + 2;
      if (f.size() > 5) text += ": " + Shown(f[5]);
      put(*failedShown ? "" : "Failed:", text, {TextSpan{own, text.size()}});
      *failedShown = true;
    } else if (event == "menu") {
      // Left because no key could come any more: said as the screen said it.
      bool ended = f.size() > 4 && f[4] == "input ended";
      put("Menu:", ended ? Shown(f[3]) + ": the input ended at the menu, nothing was run" : Details(f, ", "), {});
    } else if (event == "skipped") {
      put("Skipped:", Shown(f[3]) + " task lines not run", {});
    } else if (event == "error") {
      // The report's lines each on a line of their own, as the screen had them.
      put("Error:", Shown(f[3]), {});
      for (size_t i = 4; i < f.size(); ++i) put("", Shown(f[i]), PathSpans(Shown(f[i]), Shown(pathField)));
    } else if (event == "end") {
      put("Ended:", Shown(f[0]) + ", " + Details(f, ", "), {});
      return true;
    }
  }
  return false;
}

}  // namespace

void LookAtLastRun(const std::string& pathField, const LastRunField& put) {
  RecordPlace place = RecordPlaceHere();
  // Oldest first: the turned-over file, then the one now written.
  RecordLines files[2];
  files[0].fd = OpenRecordToRead(place, true);
  files[1].fd = OpenRecordToRead(place, false);
  if (files[0].fd < 0 && files[1].fd < 0) return;
  std::unique_ptr<char[]> chunk = std::make_unique_for_overwrite<char[]>(kChunk);
  files[0].chunk = files[1].chunk = chunk.get();

  int startFile = -1;
  long long startAt = 0;
  std::string line;
  long long at = 0;
  for (int i = 0; i < 2; ++i) {
    if (files[i].fd < 0) continue;
    for (bool first = true; NextLine(files[i], &line, &at); first = false) {
      std::vector<std::string_view> f = Fields(line);
      // A file whose first line has not the form the run writes is no
      // record, whatever its name.
      if (first && !HasRecordForm(line)) {
        close(files[i].fd);
        files[i].fd = -1;
        break;
      }
      if (IsEvent(f, pathField, "start")) {
        startFile = i;
        startAt = at;
      }
    }
  }
  if (startFile < 0 && files[0].fd < 0 && files[1].fd < 0) {
    // No record after all: nothing to say.
  } else if (startFile < 0) {
    put("Last run:", "none in the record", {});
  } else if (SeekTo(files[startFile], startAt) && NextLine(files[startFile], &line, &at)) {
    std::vector<std::string_view> f = Fields(line);
    put("Last run:", Shown(f[0]) + ", start " + Details(f, " "), {});
    bool failedShown = false;
    bool ended = TellRun(files[startFile], pathField, put, &failedShown);
    // A run that went on past a turn-over writes on into the new file.
    if (!ended && startFile == 0 && files[1].fd >= 0 && SeekTo(files[1], 0))
      ended = TellRun(files[1], pathField, put, &failedShown);
    if (!ended) put("Ended:", "no end line", {});
  }
  for (RecordLines& r : files)
    if (r.fd >= 0) close(r.fd);
}
