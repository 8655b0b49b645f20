// Readable names for the cases of a parameterised test, in ctest's list and
// in a failure report: a case's own words made into a test name.
#pragma once
#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace testnames {

// Letters and digits kept, every other run of characters one "_".
inline std::string CaseName(const std::string& words) {
  std::string name;
  for (unsigned char c : words) {
    if (std::isalnum(c)) {
      name += static_cast<char>(c);
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "case" : name;
}

// The name of a case whose record says what it is in `what`.
struct ByWhat {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace testnames
