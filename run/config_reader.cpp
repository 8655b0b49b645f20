// The line reader over the open configuration file: buffered reads, whole
// lines, LF, CR LF or a lone CR as the line end, Ctrl-Z as the end of file.
// Line ends, NUL bytes and Ctrl-Z are found with memchr and memrchr, so a big
// file is read and checked at about the speed of memory.
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/dos_filetime.h"
#include "platform/host/files.h"
#include "run/config_reader.h"
#include "run/error_exit.h"
#include "run/run_state.h"

namespace {

constexpr size_t kFirstChunk = 4096;  // a usual file whole
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kLongestLine = 65536;
constexpr char kCtrlZ = 26;
constexpr size_t kUnknown = std::string_view::npos;
const char kChanged[] = "it was changed during the run";

// The reader's whole state: one read buffer for the line check and the line
// reader, never filled in advance (a page to begin with, larger once a read
// fills it, so a big file is read in fewer calls and a small one touches no
// more memory than it needs), the unread part [pos, end) of what it holds,
// and where the next LF, CR and Ctrl-Z of that part stand (end when none).
// Only bytes the line check passed may ever run: a file the check read in
// one piece is kept in the buffer and never read again; a bigger one is read
// again, and each read must find the file as the check saw it.
struct LineReader {
  std::unique_ptr<char[]> buffer;
  size_t size = 0;
  bool filled = false;  // the last read filled the buffer
  size_t pos = 0, end = 0;
  bool eof = false;  // no more data, or a Ctrl-Z met
  size_t nextLf = kUnknown, nextCr = kUnknown, nextCtrlZ = kUnknown;
  bool kept = false;     // the whole checked file is [0, keptEnd) of the buffer
  size_t keptEnd = 0;
  bool checked = false;  // the file is read again: each read is compared with `version`
  FileVersion version;   // as the check saw it; the time the run set, once stamped
};

LineReader g_reader;

// One read of the descriptor into the buffer, retried when a signal cuts it
// short; a failure ends the run with the fatal report.
size_t ReadChunk(int fd) {
  LineReader& r = g_reader;
  if (!r.buffer || (r.filled && r.size < kChunk)) {
    r.size = r.buffer ? std::min(r.size * 4, kChunk) : kFirstChunk;
    r.buffer = std::make_unique_for_overwrite<char[]>(r.size);
  }
  std::string reason;
  long got = ReadSome(fd, r.buffer.get(), r.size, &reason);
  if (got < 0) FatalError(reason);
  r.filled = static_cast<size_t>(got) == r.size;
  return static_cast<size_t>(got);
}

// Where byte c next stands in the buffer from `from` on, or the end.
size_t Find(char c, size_t from) {
  const LineReader& r = g_reader;
  const void* at = memchr(r.buffer.get() + from, c, r.end - from);
  return at ? static_cast<const char*>(at) - r.buffer.get() : r.end;
}

FileVersion VersionNow(int fd) {
  FileVersion version;
  std::string reason;
  if (!VersionOf(fd, &version, &reason)) FatalError(reason);
  return version;
}

// After a read of a checked file: what it gave is what the check passed only
// while the file is as the check saw it. A file rewritten in place, cut, or
// grown at its end ends the run before another line of it runs.
void ConfirmUnchanged(int fd) {
  if (!(VersionNow(fd) == g_reader.version)) FatalError(kChanged);
}

// Makes sure a byte is waiting unless the data has ended; false at the end.
bool Fill() {
  LineReader& r = g_reader;
  if (r.pos < r.end) return true;
  if (r.eof || State.ConfigFile < 0) return false;
  size_t got = ReadChunk(State.ConfigFile);
  if (r.checked) ConfirmUnchanged(State.ConfigFile);
  r.pos = 0;
  r.nextLf = r.nextCr = r.nextCtrlZ = kUnknown;
  r.end = got;
  if (got == 0) r.eof = true;
  return got > 0;
}

// The next line end (LF, CR or Ctrl-Z) in the buffer, or its end: each of the
// three is looked for again only once the reader has passed it.
size_t NextStop() {
  LineReader& r = g_reader;
  if (r.nextLf == kUnknown || r.nextLf < r.pos) r.nextLf = Find('\n', r.pos);
  if (r.nextCr == kUnknown || r.nextCr < r.pos) r.nextCr = Find('\r', r.pos);
  if (r.nextCtrlZ == kUnknown || r.nextCtrlZ < r.pos) r.nextCtrlZ = Find(kCtrlZ, r.pos);
  return std::min({r.nextLf, r.nextCr, r.nextCtrlZ});
}

// A Ctrl-Z ends the file: whatever follows it is never read.
void MeetCtrlZ() {
  g_reader.eof = true;
  g_reader.pos = g_reader.end = 0;
}

// The first fault of the file in the order of its bytes, found a byte at a
// time: used only once the fast check has found that there is one, so the
// report names the same line as ever.
[[noreturn]] void ReportFirstFault(int fd) {
  std::string reason;
  if (!RewindFile(fd, &reason)) FatalError(reason);
  size_t lineNumber = 1;
  size_t lineLength = 0;
  bool afterCr = false;
  bool ctrlZ = false;
  while (size_t got = ctrlZ ? 0 : ReadChunk(fd)) {
    const char* chunk = g_reader.buffer.get();
    for (size_t i = 0; i < got && !ctrlZ; i++) {
      char c = chunk[i];
      ctrlZ = c == kCtrlZ;
      if (ctrlZ) break;
      if (c == '\0') FatalError("it holds a NUL byte");
      if (c == '\r' || (c == '\n' && !afterCr)) {
        lineNumber++;
        lineLength = 0;
      } else if (c != '\n' && ++lineLength > kLongestLine) {
        FatalError("line " + std::to_string(lineNumber) + " is longer than 65,536 bytes");
      }
      afterCr = c == '\r';
    }
  }
  // The file changed under the check: what it found is still a fault.
  FatalError("it was replaced while being read");
}

// The last LF or CR in [from, to), or npos.
size_t LastLineEnd(const char* chunk, size_t from, size_t to) {
  const void* lf = memrchr(chunk + from, '\n', to - from);
  const void* cr = memrchr(chunk + from, '\r', to - from);
  const char* last = std::max(static_cast<const char*>(lf), static_cast<const char*>(cr));
  return last ? static_cast<size_t>(last - chunk) : std::string_view::npos;
}

// Whether [0, stop) of the chunk keeps every line within the longest line,
// with `*lineLength` bytes of the current line before it (carried on). Each
// step looks at no more than the bytes one more line may hold, and jumps past
// the last line end in them.
bool LinesFit(const char* chunk, size_t stop, size_t* lineLength) {
  size_t pos = 0;
  while (pos < stop) {
    size_t window = std::min(stop, pos + (kLongestLine - *lineLength) + 1);
    size_t last = LastLineEnd(chunk, pos, window);
    if (last != std::string_view::npos) {
      *lineLength = 0;
      pos = last + 1;
    } else if (window - pos > kLongestLine - *lineLength) {
      return false;
    } else {
      *lineLength += window - pos;
      pos = window;
    }
  }
  return true;
}

}  // namespace

void ResetConfigReader() {
  LineReader& r = g_reader;
  r.pos = r.end = 0;
  r.eof = false;
  r.kept = r.checked = false;
  r.nextLf = r.nextCr = r.nextCtrlZ = kUnknown;
}

void RestartConfigReader() {
  LineReader& r = g_reader;
  r.pos = 0;
  r.end = r.kept ? r.keptEnd : 0;
  r.eof = r.kept;
  r.nextLf = r.nextCr = r.nextCtrlZ = kUnknown;
}

void ConfigStampWritten(bool set, uint32_t packed) {
  LineReader& r = g_reader;
  if (!r.checked) return;
  if (!set) {
    // Whatever time the file kept is its time now; its size must still match.
    FileVersion now = VersionNow(State.ConfigFile);
    r.version.mtimeSec = now.mtimeSec;
    r.version.mtimeNsec = now.mtimeNsec;
    return;
  }
  r.version.mtimeSec = static_cast<long long>(UnixFromFat(packed));
  r.version.mtimeNsec = 0;
}

bool ConfigAtEnd() {
  if (!Fill()) return true;
  if (g_reader.buffer[g_reader.pos] == kCtrlZ) {
    MeetCtrlZ();
    return true;
  }
  return false;
}

void ReadConfigLine() {
  LineReader& r = g_reader;
  std::string& line = State.ConfigLine;
  line.clear();
  while (Fill()) {
    size_t stop = NextStop();
    line.append(r.buffer.get() + r.pos, stop - r.pos);
    r.pos = stop;
    if (stop == r.end) continue;
    char end = r.buffer[stop];
    r.pos = stop + 1;
    if (end == kCtrlZ) {
      MeetCtrlZ();
    } else if (end == '\r' && Fill() && r.buffer[r.pos] == '\n') {
      r.pos++;  // CR LF is one line end
    }
    return;
  }
}

namespace {

// Past the line end at the reader's position, if one is there: true when it was.
bool PassLineEnd() {
  LineReader& r = g_reader;
  if (!Fill()) return true;  // the data has ended, and the line with it
  char end = r.buffer[r.pos];
  if (end != '\n' && end != '\r' && end != kCtrlZ) return false;
  r.pos++;
  if (end == kCtrlZ) {
    MeetCtrlZ();
  } else if (end == '\r' && Fill() && r.buffer[r.pos] == '\n') {
    r.pos++;  // CR LF is one line end
  }
  return true;
}

}  // namespace

bool ReadConfigLinePart(size_t most) {
  LineReader& r = g_reader;
  std::string& line = State.ConfigLine;
  line.clear();
  while (line.size() < most && Fill()) {
    size_t stop = NextStop();
    size_t take = std::min(stop - r.pos, most - line.size());
    line.append(r.buffer.get() + r.pos, take);
    r.pos += take;
    if (r.pos == stop && stop < r.end) return PassLineEnd();
  }
  return PassLineEnd();
}

namespace {

// One pass of the check; false when the file was written to while it read.
bool CheckOnce(int fd) {
  // The reader holds nothing yet, so its buffer serves the check.
  ResetConfigReader();
  LineReader& r = g_reader;
  const FileVersion before = VersionNow(fd);
  size_t lineLength = 0, total = 0, reads = 0;
  bool ctrlZSeen = false;
  const char* first = nullptr;
  while (size_t got = ReadChunk(fd)) {
    const char* chunk = r.buffer.get();
    if (reads++ == 0) first = chunk;
    const void* ctrlZ = memchr(chunk, kCtrlZ, got);
    size_t stop = ctrlZ ? static_cast<const char*>(ctrlZ) - chunk : got;
    const void* nul = memchr(chunk, '\0', stop);
    size_t clean = nul ? static_cast<const char*>(nul) - chunk : stop;
    if (!LinesFit(chunk, clean, &lineLength) || nul) ReportFirstFault(fd);
    total += got;
    ctrlZSeen = ctrlZ != nullptr;
    if (ctrlZSeen) break;
  }
  // Written to while the check read it: what it passed is not the file.
  const FileVersion after = VersionNow(fd);
  if (!(after == before) || (!ctrlZSeen && static_cast<long long>(total) != after.size)) return false;
  r.version = before;
  if (reads == 0 || (reads == 1 && r.buffer.get() == first)) {
    // The whole file came in one read and is still in the buffer.
    r.kept = true;
    r.keptEnd = total;
    RestartConfigReader();
    return true;
  }
  r.checked = true;
  std::string reason;
  if (!RewindFile(fd, &reason)) FatalError(reason);
  return true;
}

void Rewind(int fd) {
  std::string reason;
  if (!RewindFile(fd, &reason)) FatalError(reason);
}

}  // namespace

void CheckConfigLines(int fd) {
  // Another start's stamp may move the time while this one checks: the
  // check is made again on what the file is then.
  for (int attempt = 0; attempt < 3; attempt++) {
    if (attempt > 0) Rewind(fd);
    if (CheckOnce(fd)) return;
  }
  FatalError(kChanged);
}

void RecheckConfigIfChanged(int fd) {
  if (VersionNow(fd) == g_reader.version) return;
  Rewind(fd);
  CheckConfigLines(fd);
}
