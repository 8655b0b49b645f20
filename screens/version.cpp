#include "screens/presentation.h"

// The build gives the version (CMake's project version).
extern const char kVersionText[] = "v" TARNWICK_VERSION;
