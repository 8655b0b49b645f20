// Placeholder until built.
#include "platform/cp437.h"

#include "platform/platform.h"
#include "run/run_state.h"

// The code's own number is returned as the code point, so 65 gives U+0041, the letter A.
char32_t Cp437ToUnicode(uint8_t code) { return code; }
void AppendUtf8(std::string* out, char32_t cp) { out->push_back(static_cast<char>(cp)); }
std::string Cp437ToUtf8(std::string_view s) { return std::string(s); }
std::string Cp437FromOutside(std::string_view s) { return std::string(s); }
int Cp437FromUnicode(char32_t) { return -1; }
