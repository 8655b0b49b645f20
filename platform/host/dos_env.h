// The environment, and the command processor it names.
#pragma once
#include <string>

// Environment: an unset and an empty variable both read as empty.
std::string EnvValue(const std::string& name);
// The command processor's path: /bin/sh when COMSPEC is unset or empty, a
// COMSPEC with a "/" as it stands, a bare name the first executable regular
// file of that name along PATH's absolute entries (PATH empty:
// /usr/bin:/bin), never in the current directory. A bare name found nowhere
// stays bare: no such file is ever run.
std::string CommandProcessorPath(const std::string& comspecValue, const std::string& pathValue);
