// Upper-casing as the program classifies and compares: only a to z change,
// so a UTF-8 or code page 437 letter is left as it is.
#pragma once
#include <string>
#include <string_view>

std::string UpperCase(std::string_view text);
