#include "platform/file_lock.h"

#include <windows.h>

namespace tellwick {
namespace {

bool is_plain_file(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

LockTry try_lock_file(const char16_t* path, FileHandle& held) {
  held = kNoFile;
  const DWORD error = GetLastError();
  // Hidden: the lock file sits among the player's files and means nothing to them.
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetLastError(error);
    return LockTry::kUnavailable;
  }
  if (!is_plain_file(file)) {
    CloseHandle(file);
    SetLastError(error);
    return LockTry::kUnavailable;
  }
  OVERLAPPED first_byte{};  // from offset 0; any overlap with another lock conflicts
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte)) {
    const bool busy = GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(file);
    SetLastError(error);
    return busy ? LockTry::kHeldElsewhere : LockTry::kUnavailable;
  }
  held = reinterpret_cast<FileHandle>(file);
  SetLastError(error);
  return LockTry::kTaken;
}

void unlock_file(FileHandle held) {
  if (held == kNoFile) return;
  const DWORD error = GetLastError();
  const HANDLE file = reinterpret_cast<HANDLE>(held);
  OVERLAPPED first_byte{};
  UnlockFileEx(file, 0, 1, 0, &first_byte);
  CloseHandle(file);
  SetLastError(error);
}

}  // namespace tellwick
