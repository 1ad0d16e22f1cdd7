// An exclusive lock between processes, held on a lock file that is never
// removed. The native program and the Windows program run under Wine meet
// on it: Wine turns LockFileEx into the POSIX record locks that the native
// build's open-file-description locks conflict with.
#pragma once

#include "platform/file.h"

namespace tellwick {

enum class LockTry {
  kTaken,          // `held` holds the lock until unlock_file
  kHeldElsewhere,  // another holder has it now: try again later
  kUnavailable,    // no lock can be had here (no lock file, a file system without locks)
};

// One try, without waiting, for the lock of the file under `path`, made
// when missing; never through a link, nor on anything but a regular file.
// Two holders in one process keep each other out as two processes do.
LockTry try_lock_file(const char16_t* path, FileHandle& held);

// Gives the lock up and closes the file; the system's last error is kept.
void unlock_file(FileHandle held);

}  // namespace tellwick
