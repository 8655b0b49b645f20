// The header block: lines 1 to 4 may hold the description and the three
// run-wide directives; without any of them the file is read again from line 1.
#include <string>

#include "platform/text/upper_case.h"
#include "platform/text/cp437.h"
#include "platform/host/files.h"
#include "run/config_file.h"
#include "run/config_path.h"
#include "run/config_reader.h"
#include "run/directives.h"
#include "run/error_exit.h"
#include "run/run_state.h"

namespace {

constexpr size_t kDescriptionLength = 76;

// The text after "#": leading blanks dropped, the first 76 characters (in
// code page 437, so a UTF-8 letter counts once), trailing blanks dropped.
std::string DescriptionFrom(const std::string& line) {
  size_t start = line.find_first_not_of(' ', 1);
  std::string text = start == std::string::npos ? "" : Cp437FromOutside(line.substr(start));
  if (text.size() > kDescriptionLength) text.resize(kDescriptionLength);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Lines 1 to 4 are read again as body lines: the file is opened anew under
// its name, and it must still be the file that was trusted.
void Rewind() {
  // O_NONBLOCK as at the first open: whatever now stands under the name must
  // not block the program before it can be told apart.
  std::string reason;
  int fd = OpenForReading(ConfigOpenPath(), &reason);
  if (fd < 0) FatalError(reason);
  FileFacts facts;
  if (!FactsOf(fd, &facts, &reason)) {
    std::string ignored;
    CloseFile(fd, &ignored);
    FatalError(reason);
  }
  if (facts.dev != State.ConfigDev || facts.ino != State.ConfigIno) {
    CloseFile(fd, &reason);
    FatalError("it was replaced while being read");
  }
  if (!MakeBlocking(fd, &reason)) {
    std::string ignored;
    CloseFile(fd, &ignored);
    FatalError(reason);
  }
  // The new descriptor is the file's from here on; the run lock is held on a
  // file of its own, so closing the old one cannot drop it.
  int old = State.ConfigFile;
  State.ConfigFile = fd;
  RestartConfigReader();
  if (!CloseFile(old, &reason)) FatalError(reason);
}

}  // namespace

void HeaderScan() {
  State.DescriptionFound = false;
  State.AskFlag = false;
  State.AllPauseFlag = false;
  State.AllNoClearFlag = false;
  for (int i = 0; i < 4; i++) {
    ReadConfigLine();
    if (IsDescriptionLine(State.ConfigLine)) {
      State.DescriptionFound = true;
      State.Description = DescriptionFrom(State.ConfigLine);
    }
    HeaderDirective directive = HeaderDirectiveOf(UpperCase(State.ConfigLine));
    if (directive == HeaderDirective::Ask) State.AskFlag = true;
    if (directive == HeaderDirective::AllPause) State.AllPauseFlag = true;
    if (directive == HeaderDirective::AllNoClear) State.AllNoClearFlag = true;
  }
  if (!State.DescriptionFound && !State.AskFlag && !State.AllPauseFlag && !State.AllNoClearFlag) Rewind();
}
