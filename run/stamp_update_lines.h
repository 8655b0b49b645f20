// The datestamp update's lines: what is being updated, then whether it was.
#pragma once
#include <string>

void StampUpdatingLine(const std::string& fullPath);
void StampDoneLine(int doneColour);
// A stamp that could not be set, and why; the console left yellow.
void StampFailedLines(int doneColour, const std::string& reason);
