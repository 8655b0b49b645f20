/*
 * Puts one zero before a number below 10: 7 gives "07".
 */
#include "run/text.h"

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
