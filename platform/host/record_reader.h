// The record's files opened for reading, for a look at the last runs. Only
// a file a run would write its lines to is read: another file put in its
// place could say anything.
#pragma once
#include "platform/host/record_file.h"

// The record's file (older: the turned-over NAME.1) opened read-only and
// close-on-exec; nothing is made and no device or FIFO is opened. -1 when
// there is none, or when it is a symbolic link, not a regular file, not the
// user's, writable by others or linked under a second name, or in a default
// folder that is not the user's own.
int OpenRecordToRead(const RecordPlace& place, bool older);
