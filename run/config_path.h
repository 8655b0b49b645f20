// The configuration file's full path, as the reports and the record name it.
#pragma once
#include <string>

// The full path of ConfigPath, case kept.
std::string ConfigFullPath();
