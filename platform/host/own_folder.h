// Folders of the running user's own: made 0700 where missing, but only under
// a parent that user owns, so a start as root with an inherited HOME leaves
// no root-owned folder in someone else's home.
#pragma once
#include <string>

// The folder at this absolute path, opened (a descriptor, close-on-exec),
// made with its missing parents first. Taken only when it is a folder, not
// a symbolic link, owned by the effective user and writable by no one else;
// -1 otherwise.
int OpenOwnFolder(const std::string& path);
// The folder name in parentFd (named parentPath in reasons), opened with
// flags and never through a symbolic link; where it is missing it is made,
// 0700 exactly whatever the umask, and only when the user owns the parent.
// -1 with the reason (when reason is not null) otherwise.
int OpenOrMakeOwnFolderIn(int parentFd, const std::string& parentPath, const std::string& name, int flags,
                          std::string* reason);
// True when fd is a folder the effective user owns and no one else can
// write; otherwise false with the reason (when reason is not null).
bool IsPrivateFolder(int fd, const std::string& path, std::string* reason);
// The folder holding an absolute path's last name, and that name: "/a/b" is
// "/a" and "b", "/a" is "/" and "a".
void SplitLastName(const std::string& path, std::string* folder, std::string* name);
