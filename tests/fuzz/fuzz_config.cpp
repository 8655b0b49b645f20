// Fuzzes the configuration file reader: the line check, the header scan and
// the body classification, on a real private file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/display/program_end.h"
#include "platform/text/upper_case.h"
#include "platform/display/screen.h"
#include "platform/display/toolkit.h"
#include "run/config_file.h"
#include "run/config_reader.h"
#include "run/description_window.h"
#include "run/run_state.h"
#include "run/task_runner.h"
#include "tests/support/scripted_platform.h"

// Turns each input into the whole content of one file, then opens it, scans its header and
// classifies the remaining lines in that order, with ProgramEnd as an accepted outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once per process, so later inputs reuse the same path and O_TRUNC drops the previous
  // bytes.
  static std::string path = [] {
    char tmpl[] = "/tmp/tarnwick-fuzz-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    return dir + "/TARNWICK.CFG";
  }();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  // An empty input skips the write and is still read, as an empty file; a short write abandons the
  // input.
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  close(fd);
  ScriptedRun run;
  State.ConfigPath = path;
  State.UserConfigGiven = true;
  // Only ProgramEnd is caught; another exception would escape and stop the fuzzer.
  try {
    OpenConfigFile();
    HeaderScan();
    int lines = 0;
    while (!ConfigAtEnd() && lines < 100000) {
      ReadConfigLine();
      ClassifyLine(UpperCase(State.ConfigLine));
      ++lines;
    }
    DescriptionWindow();
    CloseConfigFile();
  } catch (const ProgramEnd&) {
  }
  return 0;
}
