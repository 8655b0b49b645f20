// Paths: search candidates, file specs expanded and split, the current directory.
#pragma once
#include <string>

// True when path exists and is not a directory.
bool IsFoundFile(const std::string& path);
// Why exec could not run path: "" when it is a regular file the user may
// execute; the system's reason otherwise (a missing file: ENOENT's).
std::string WhyNotRunnable(const std::string& path);
// entry + "/" + name, no "/" added when the entry ends in one; an empty entry
// is the current directory (the bare name).
std::string SearchCandidate(const std::string& entry, const std::string& name);
// An absolute path: relative specs after cwd, "." and ".." resolved by the
// text, case kept; "" gives cwd with a trailing "/". With cwd "" (not known)
// a relative spec is given back as it is.
std::string ExpandFileSpec(const std::string& spec, const std::string& cwd);

struct PathParts {
  std::string dir;   // up to and including the last "/"
  std::string name;  // up to the first "." after the directory
  std::string ext;   // from that "." on
};
PathParts SplitPath(const std::string& path);

// The current directory, absolute; "" when it has no path (removed).
std::string WorkingDirectory();
