// File handle services on POSIX: opening, reading and closing the
// configuration file, and what the trust rule needs to know of it.
#pragma once
#include <cstddef>
#include <string>

struct FileFacts {
  bool regular = false;
  bool ownedByUser = false;      // by the effective user
  bool writableByOthers = false; // by others, or by a group not the user's private one
  bool writableThroughList = false; // the same through an access list (or one that cannot be read)
  unsigned long long dev = 0, ino = 0;
};

// Opens read-only without blocking, so a FIFO or a device never blocks the
// open; -1 with the system's reason on failure.
int OpenForReading(const std::string& path, std::string* reason);
// What the open descriptor is (a symbolic link was followed by the open).
bool FactsOf(int fd, FileFacts* facts, std::string* reason);
// What a change of the file's contents moves: its size and modification
// time (not its change time, which the stamp and a chmod move as well).
struct FileVersion {
  long long size = 0;
  long long mtimeSec = 0;
  long mtimeNsec = 0;
  bool operator==(const FileVersion&) const = default;
};
bool VersionOf(int fd, FileVersion* version, std::string* reason);
// Reads from then on block as usual.
bool MakeBlocking(int fd, std::string* reason);
// Up to size bytes (retried when a signal cuts the read short); 0 at the
// end, -1 with the reason on failure.
long ReadSome(int fd, char* into, size_t size, std::string* reason);
bool RewindFile(int fd, std::string* reason);
bool CloseFile(int fd, std::string* reason);
