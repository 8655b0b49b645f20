// Opening the configuration file by a path that no one else could have bent:
// every folder the name passes through, as named and as resolved, up to the
// root, is checked on its own descriptor at the moment it is passed.
#pragma once
#include <string>

// Opens path read-only without blocking (O_RDONLY | O_NONBLOCK | O_CLOEXEC),
// a component at a time from the root, symbolic links followed by hand. A
// folder passed must be owned by the user or by root and writable by no one
// else: a sticky folder is safe for an entry the user (or root) owns, group
// write for the user's private group. On failure -1 and either *reason (the
// system's reason the name cannot be opened; "" where there is no such file)
// or *distrust (the folder that failed, in the words of the Not-trusted line).
int OpenByTrustedPath(const std::string& path, std::string* reason, std::string* distrust);

