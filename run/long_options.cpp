#include "run/long_options.h"

#include "platform/text/upper_case.h"

bool IsVersionRequest(const std::vector<std::string>& params) {
  return params.size() == 1 && UpperCase(params[0]) == "--VERSION";
}

std::string VersionLine() { return std::string("tarnwick ") + TARNWICK_VERSION + "\n"; }

bool IsListRequest(const std::vector<std::string>& params) {
  return !params.empty() && UpperCase(params[0]) == "--LIST";
}

bool IsWhenDueRequest(const std::vector<std::string>& params) {
  return !params.empty() && UpperCase(params[0]) == "--WHEN-DUE";
}
