// Placeholder until built.
#include "platform/keys.h"

#include "platform/platform.h"
#include "run/run_state.h"

// Ignores its arguments and returns a value-initialized result for any input.
DecodeResult DecodeKey(std::string_view, bool, std::string_view) { return {}; }
