// The configuration file's full path, as the reports and the record name it.
#pragma once
#include <string>

// The full path of ConfigPath, case kept.
std::string ConfigFullPath();
// The path the file is opened by: the one the screen names. A ".." is taken
// by the path's text, as the screen shows it, not by the kernel, which
// would go up from where a symbolic link leads.
std::string ConfigOpenPath();
