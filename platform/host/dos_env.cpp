// Environment lookups.
#include <cstdlib>

#include "platform/host/dos_env.h"

std::string EnvValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

// Every POSIX system has /bin/sh, as every DOS system had COMSPEC set.
std::string CommandProcessorPath(const std::string& comspecValue) {
  return comspecValue.empty() ? std::string("/bin/sh") : comspecValue;
}
