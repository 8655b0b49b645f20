// The header block: lines 1 to 4 may hold the description and the three
// run-wide directives; without any of them the file is read again from line 1.
#include <string>

#include "platform/host/files.h"
#include "run/config_file.h"
#include "run/config_path.h"
#include "run/config_reader.h"
#include "run/directives.h"
#include "run/error_exit.h"
#include "run/run_state.h"
#include "run/summary_notes.h"

namespace {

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
  HeaderItems items;
  State.HeaderTaskLines = 0;
  for (int i = 0; i < 4; i++) {
    ReadConfigLine();
    TakeHeaderLine(State.ConfigLine, &items);
    NoteHeaderLine(i + 1, State.ConfigLine);
    if (IsDescriptionLine(State.ConfigLine)) State.Description = DescriptionOf(State.ConfigLine);
  }
  State.DescriptionFound = items.DescriptionFound;
  State.AskFlag = items.Ask;
  State.AllPauseFlag = items.AllPause;
  State.AllNoClearFlag = items.AllNoClear;
  if (!HeaderFound(items)) {
    State.HeaderTaskLines = 0;  // lines 1 to 4 run after all
    Rewind();
  }
}

bool HeaderFound() {
  return HeaderFound(HeaderItems{State.DescriptionFound, State.AskFlag, State.AllPauseFlag, State.AllNoClearFlag});
}
