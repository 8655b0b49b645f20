// The texts of numbers as the program writes them.
#pragma once
#include <string>

// A number below 10 with a leading "0", as the dates are shown.
std::string TwoDigits(int n);
