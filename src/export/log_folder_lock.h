// The lock that makes one export of a log folder one transaction: choosing
// and claiming the names, writing, putting the files in place and saving the
// record all happen while it is held, so two exports into one folder (the
// watch and a manual export, two game clients, the Windows build under Wine
// beside the native one) never interleave.
#pragma once

#include <chrono>
#include <string>

#include "platform/file_lock.h"
#include "report/report.h"

namespace tellwick {

// The lock file in the log folder; never removed, so that two exports can
// never lock two different files of that name.
constexpr char16_t kLogFolderLockName[] = u".tellwick.lock";

// An export of a whole series takes seconds, under Wine a minute at most:
// one that holds the folder far longer has stopped, and a player's export
// should then fail and say so rather than wait for ever.
constexpr std::chrono::milliseconds kLongestLogFolderWait = std::chrono::minutes(5);

// For an export that is put off rather than kept waiting (the watch's).
constexpr std::chrono::milliseconds kNoLockWait = std::chrono::milliseconds::zero();

// Past this wait, the waiting export says on the diagnostic output why it
// has not begun.
constexpr std::chrono::milliseconds kLogFolderWaitTold = std::chrono::seconds(1);

// Held for as long as the object lives.
class LogFolderLock {
 public:
  LogFolderLock() = default;
  LogFolderLock(const LogFolderLock&) = delete;
  LogFolderLock& operator=(const LogFolderLock&) = delete;
  ~LogFolderLock() { unlock_file(held_); }

  // Takes the lock of `log_folder` (ending in a separator), trying again for
  // up to `longest_wait`. kUnavailable when the folder keeps no lock (it
  // cannot be written, or its file system has no locks): an export then runs
  // unlocked, as it would fail or work the same without. kHeldElsewhere
  // when another export still held it at the end of the wait.
  LockTry take(const std::u16string& log_folder, std::chrono::milliseconds longest_wait, const ReportSink& report);

 private:
  FileHandle held_ = kNoFile;
};

}  // namespace tellwick
