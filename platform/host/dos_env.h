// The environment, and the command processor it names.
#pragma once
#include <string>

// Environment: an unset and an empty variable both read as empty.
std::string EnvValue(const std::string& name);
// COMSPEC, or /bin/sh when it is unset or empty.
std::string CommandProcessorPath(const std::string& comspecValue);
