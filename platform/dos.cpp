// Placeholder until built.
#include "platform/dos.h"

#include "platform/platform.h"
#include "run/run_state.h"

// The first argument becomes the system name unchanged; both version numbers stay 0.
DosVersion VersionFrom(const std::string& s, const std::string&) { return {s, 0, 0}; }
DosDate LocalToday() { return {}; }
DosTime LocalTimeOfDay() { return {}; }
// Writes nothing, so whatever the caller had in both structures stands.
void LocalNow(DosDate*, DosTime*) {}
// Both pointers are written unconditionally and so must not be null; -1 stands for unknown
// figures.
void DiskFigures(const std::string&, int64_t* f, int64_t* t) { *f = *t = -1; }
std::string MountPointOf(const std::string&) { return "/"; }
uint32_t PackFat(const DosDate&, const DosTime&) { return 0; }
void UnpackFat(uint32_t, DosDate*, DosTime*) {}
uint32_t FatFromUnix(time_t) { return 0; }
time_t UnixFromFat(uint32_t) { return 0; }
uint32_t ReadFileStamp(int) { return 0; }
// Reports failure but leaves the reason string as the caller passed it.
bool WriteFileStamp(int, uint32_t, std::string*) { return false; }
std::string EnvValue(const std::string&) { return ""; }
// Only an empty value falls back to the shell; anything else is returned unchecked.
std::string CommandProcessorPath(const std::string& v) { return v.empty() ? "/bin/sh" : v; }
bool IsFoundFile(const std::string&) { return false; }
std::string SearchCandidate(const std::string& e, const std::string& n) { return e + "/" + n; }
std::string SearchFile(const std::string&, const std::string&) { return ""; }
std::string ExpandFileSpec(const std::string& s, const std::string&) { return s; }
PathParts SplitPath(const std::string&) { return {}; }
std::string WorkingDirectory() { return "/"; }
