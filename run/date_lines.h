// The date line: today's date beside the configuration file's stamp.
#pragma once
#include <string>

// "Current Date is: Sun 02-11-1990 " + 17 + 16 (34 characters).
std::string DateHead();
// A fresh line in yellow, where the date line and what follows it go.
void StartDateLines();
void DateLines();
// The re-run path's date line: the cursor hidden until the notice is shown.
void ReRunDateLines();
