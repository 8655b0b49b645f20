// The line reader over the open configuration file: buffered reads, whole
// lines, LF, CR LF or a lone CR as the line end, Ctrl-Z as the end of file.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/files.h"
#include "run/config_file.h"
#include "run/config_io.h"
#include "run/run_sequence.h"
#include "run/run_state.h"

namespace {

constexpr size_t kFirstChunk = 4096;  // a usual file whole
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kLongestLine = 65536;
constexpr char kCtrlZ = 26;

// One read buffer for the line check and the line reader, never filled in
// advance: a page to begin with, larger once a read fills it, so a big file
// is read in fewer calls and a small one touches no more memory than it needs.
std::unique_ptr<char[]> g_buffer;
size_t g_size = 0;
bool g_filled = false;  // the last read filled it

// One read of the descriptor into the buffer, retried when a signal cuts it
// short; a failure ends the run with the fatal report.
size_t ReadChunk(int fd) {
  if (!g_buffer || (g_filled && g_size < kChunk)) {
    g_size = g_buffer ? std::min(g_size * 4, kChunk) : kFirstChunk;
    g_buffer = std::make_unique_for_overwrite<char[]>(g_size);
  }
  std::string reason;
  long got = ReadSome(fd, g_buffer.get(), g_size, &reason);
  if (got < 0) FatalError(reason);
  g_filled = static_cast<size_t>(got) == g_size;
  return static_cast<size_t>(got);
}

// Makes sure a byte is waiting unless the data has ended; false at the end.
bool Fill() {
  if (State.ConfigBufferPos < State.ConfigBufferEnd) return true;
  if (State.ConfigEof || State.ConfigFile < 0) return false;
  size_t got = ReadChunk(State.ConfigFile);
  State.ConfigBufferPos = 0;
  State.ConfigBufferEnd = got;
  if (got == 0) State.ConfigEof = true;
  return got > 0;
}

char NextByte() { return g_buffer[State.ConfigBufferPos]; }

// A Ctrl-Z ends the file: whatever follows it is never read.
void MeetCtrlZ() {
  State.ConfigEof = true;
  State.ConfigBufferPos = State.ConfigBufferEnd = 0;
}

}  // namespace

void ResetConfigReader() {
  State.ConfigBufferPos = State.ConfigBufferEnd = 0;
  State.ConfigEof = false;
}

bool ConfigAtEnd() {
  if (!Fill()) return true;
  if (NextByte() == kCtrlZ) {
    MeetCtrlZ();
    return true;
  }
  return false;
}

void ReadConfigLine() {
  std::string& line = State.ConfigLine;
  line.clear();
  while (Fill()) {
    std::string_view buf(g_buffer.get(), State.ConfigBufferEnd);
    size_t pos = State.ConfigBufferPos;
    size_t stop = buf.find_first_of(std::string_view("\r\n\x1a", 3), pos);
    if (stop == std::string_view::npos) {
      line.append(buf.substr(pos));
      State.ConfigBufferPos = buf.size();
      continue;
    }
    line.append(buf.substr(pos, stop - pos));
    char end = buf[stop];
    State.ConfigBufferPos = stop + 1;
    if (end == kCtrlZ) {
      MeetCtrlZ();
    } else if (end == '\r' && Fill() && NextByte() == '\n') {
      State.ConfigBufferPos++;  // CR LF is one line end
    }
    return;
  }
}

void CheckConfigLines(int fd) {
  // The reader holds nothing yet, so its buffer serves the check.
  ResetConfigReader();
  size_t lineNumber = 1;
  size_t lineLength = 0;
  bool afterCr = false;
  while (true) {
    size_t got = ReadChunk(fd);
    if (got == 0) break;
    const char* chunk = g_buffer.get();
    bool ctrlZ = false;
    for (size_t i = 0; i < got && !ctrlZ; i++) {
      char c = chunk[i];
      if (c == kCtrlZ) {
        ctrlZ = true;
      } else if (c == '\0') {
        FatalError("it holds a NUL byte");
      } else if (c == '\r' || (c == '\n' && !afterCr)) {
        lineNumber++;
        lineLength = 0;
      } else if (c != '\n') {
        if (++lineLength > kLongestLine)
          FatalError("line " + std::to_string(lineNumber) + " is longer than 65,536 bytes");
      }
      afterCr = c == '\r';
    }
    if (ctrlZ) break;
  }
  std::string reason;
  if (!RewindFile(fd, &reason)) FatalError(reason);
}
