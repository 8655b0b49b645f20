// The start-up screen: title box, system line, disk line.
#pragma once
#include <string>

void StartupScreen();     // phase 2
void DiskLineOrStamp();   // phase 4
std::string GroupThousands(const std::string& digits);
std::string AdapterName(int adapterClass);
