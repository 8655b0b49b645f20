// The DOS services on POSIX, all of them: for the files that still take them
// together. Each has a header of its own.
#pragma once
#include "platform/host/dos_clock.h"
#include "platform/host/dos_disk.h"
#include "platform/host/dos_env.h"
#include "platform/host/dos_filetime.h"
#include "platform/host/dos_paths.h"
