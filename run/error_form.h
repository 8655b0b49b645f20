// The error form: the report an error exit leaves at the cursor.
#pragma once
#include <string>

// A yellow blank line; with the date head, the date and " Cannot read
// configuration file!", then white; the mark, line1, line2 when not empty,
// line3 in white when not empty, a blank line, and the user's colours back.
void ErrorForm(bool dateHead, const std::string& line1, const std::string& line2, const std::string& line3 = "");
