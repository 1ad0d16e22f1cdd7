#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <new>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/win32/temporary_registry_win32.h"

namespace tellwick {
namespace {

// SHGetPathFromIDListW writes at most MAX_PATH characters, terminator included.
constexpr std::size_t kDocumentsPathCapacity = MAX_PATH;
constexpr wchar_t kListAllPattern[] = L"*.*";

HANDLE as_handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
const wchar_t* wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
const char16_t* utf16(const wchar_t* s) { return reinterpret_cast<const char16_t*>(s); }

// Closes a handle on a failure's way out, leaving GetLastError() with the
// failure's reason rather than the clean-up's.
void close_keeping_error(HANDLE h) {
  const DWORD reason = GetLastError();
  CloseHandle(h);
  SetLastError(reason);
}

// The final path of an open file or folder, links resolved; empty when the
// system cannot tell.
std::wstring final_path_of(HANDLE h) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), 0);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return path;
}

bool same_path_text(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Whether the open file is the plain file named `path` itself: no folder,
// no reparse point, and not reached through a link. Wine shows a Unix link
// as the file it leads to, and the final path is where that shows: it must
// be the final path of the folder named in `path` with the file's own name.
bool is_plain_file_named(HANDLE h, const wchar_t* path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  const std::wstring named(path);
  const std::size_t cut = named.find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? L"." : named.substr(0, cut + 1);
  const std::wstring name = cut == std::wstring::npos ? named : named.substr(cut + 1);
  HANDLE folder_handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder_handle == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = final_path_of(folder_handle);
  CloseHandle(folder_handle);
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  const std::wstring found = final_path_of(h);
  return !found.empty() && same_path_text(found, expected + name);
}

}  // namespace

FileHandle create_output_file(const char16_t* path) {
  HANDLE h = CreateFileW(wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(h);
}

FileHandle create_new_output_file(const char16_t* path) {
  // CREATE_NEW fails on any name that exists, a symbolic link included.
  // Sharing nothing keeps every other process from removing it while it is
  // open; DELETE lets a console event mark it for deletion as the process ends.
  HANDLE h = CreateFileW(wide(path), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoFile;
  note_temporary_file(h);
  return reinterpret_cast<FileHandle>(h);
}

// A file that another process holds (an export still writing it) cannot be
// opened: its sharing lets nobody in. Only a plain file under the name
// itself is removed, through the handle that was checked: DeleteFileW
// under Wine would follow a Unix link and remove the file it leads to,
// wherever that is.
bool remove_unheld_file(const char16_t* path) {
  HANDLE h = CreateFileW(wide(path), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool removed = false;
  if (is_plain_file_named(h, wide(path))) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    removed = SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != 0;
  }
  close_keeping_error(h);
  return removed;
}

bool close_file_into_place(FileHandle file, const char16_t* from, const char16_t* to) {
  forget_temporary_file(as_handle(file));
  // Its bytes reach the disk before its name does: renamed first, a power
  // cut could leave the name on an empty file.
  const bool flushed = FlushFileBuffers(as_handle(file)) != 0;
  const DWORD flush_error = GetLastError();
  // A rename needs the file free of the handle that shares nothing.
  const bool closed = CloseHandle(as_handle(file)) != 0;
  if (!flushed) {
    DeleteFileW(wide(from));
    SetLastError(flush_error);
    return false;
  }
  if (!MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD reason = GetLastError();
    DeleteFileW(wide(from));
    SetLastError(reason);
    return false;
  }
  return closed;
}

bool sync_folder(const char16_t* folder) {
  // MOVEFILE_WRITE_THROUGH already waits for the rename on Windows; Wine
  // renames as POSIX does, and flushes the folder's entries as fsync would.
  const DWORD error = GetLastError();
  HANDLE h = CreateFileW(wide(folder), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(h);
    CloseHandle(h);
  }
  SetLastError(error);
  return true;
}

bool close_and_delete_file(FileHandle file, const char16_t* path) {
  forget_temporary_file(as_handle(file));
  CloseHandle(as_handle(file));
  return DeleteFileW(wide(path)) != 0;
}

bool write_file(FileHandle file, const void* data, std::size_t size) {
  if (file == kNoFile) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(as_handle(file), p, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);  // a write that takes nothing would repeat forever
      return false;
    }
    p += written;
    size -= written;
  }
  return true;
}

bool close_file(FileHandle file) {
  if (file == kNoFile) return false;
  forget_temporary_file(as_handle(file));
  return CloseHandle(as_handle(file)) != 0;
}

bool file_write_time(const char16_t* path, FileTime& time) {
  time = 0;
  HANDLE h = CreateFileW(wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME written = {};
  const BOOL ok = GetFileTime(h, nullptr, nullptr, &written);
  close_keeping_error(h);
  if (!ok) return false;
  time = static_cast<FileTime>(written.dwHighDateTime) << 32 | written.dwLowDateTime;
  return true;
}

bool set_file_write_time(const char16_t* path, FileTime time) {
  HANDLE h = CreateFileW(wide(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(time);
  written.dwHighDateTime = static_cast<DWORD>(time >> 32);
  const BOOL ok = SetFileTime(h, nullptr, nullptr, &written);
  close_keeping_error(h);
  return ok != FALSE;
}

bool is_directory(const char16_t* path) {
  const DWORD attributes = GetFileAttributesW(wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool read_file_start(const char16_t* path, std::uint8_t* buffer, std::size_t capacity, std::size_t& size) {
  size = 0;
  HANDLE h =
      CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  while (ok && size < capacity) {
    const std::size_t left = capacity - size;
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD read = 0;
    ok = ReadFile(h, buffer + size, chunk, &read, nullptr) != 0;
    if (ok && read == 0) break;
    size += read;
  }
  close_keeping_error(h);
  return ok;
}

bool file_held_for_writing(const char16_t* path) {
  // Opened as every read opens it: only a writer's sharing refuses it.
  HANDLE h = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

FileHandle open_input_file(const char16_t* path) {
  HANDLE h = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoFile;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    SetLastError(ERROR_INVALID_FUNCTION);
    return kNoFile;
  }
  return reinterpret_cast<FileHandle>(h);
}

bool read_file_at(FileHandle file, std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                  std::size_t& size) {
  size = 0;
  while (size < capacity) {
    const std::size_t left = capacity - size;
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    OVERLAPPED at = {};
    const std::uint64_t position = offset + size;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD read = 0;
    if (!ReadFile(as_handle(file), buffer + size, chunk, &read, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return false;
    }
    if (read == 0) break;
    size += read;
  }
  return true;
}

bool read_whole_file_not_older(const char16_t* path, FileTime not_before, FileContents& contents, FileTime& time) {
  contents.data.reset();
  contents.size = 0;
  time = 0;
  HANDLE h = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A file the game holds open for writing still has its time.
    const DWORD reason = GetLastError();
    file_write_time(path, time);
    SetLastError(reason);
    return false;
  }
  FILETIME written = {};
  if (!GetFileTime(h, nullptr, nullptr, &written)) {
    close_keeping_error(h);
    return false;
  }
  time = static_cast<FileTime>(written.dwHighDateTime) << 32 | written.dwLowDateTime;
  if (time < not_before) {
    CloseHandle(h);
    return false;
  }
  const DWORD size = GetFileSize(h, nullptr);  // the low 32 bits
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    close_keeping_error(h);
    return false;
  }
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[std::size_t{size} + 1]);
  if (!buffer) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  DWORD read = 0;
  const BOOL ok = buffer && ReadFile(h, buffer.get(), size, &read, nullptr);
  close_keeping_error(h);
  if (!ok) return false;
  // A file that shrank since its size was taken reports what was read; the
  // rest of the buffer is cleared, so no byte that was not read is visible.
  std::memset(buffer.get() + read, 0, std::size_t{size} + 1 - read);
  contents.data = std::move(buffer);
  contents.size = read;
  return true;
}

bool read_whole_file(const char16_t* path, FileContents& contents) {
  FileTime ignored;
  return read_whole_file_not_older(path, 0, contents, ignored);
}

bool list_directory(const char16_t* folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  // An empty folder would list the current folder here but nothing on POSIX.
  if (folder[0] == u'\0') return false;
  std::wstring pattern(wide(folder));
  if (!is_path_separator(static_cast<char16_t>(pattern.back()))) pattern += L'\\';
  pattern += kListAllPattern;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    entries.push_back({utf16(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return true;
}

bool create_directory(const char16_t* path) { return CreateDirectoryW(wide(path), nullptr) != 0; }

bool delete_file(const char16_t* path) { return DeleteFileW(wide(path)) != 0; }

bool replace_file(const char16_t* from, const char16_t* to) {
  return MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool documents_folder(std::u16string& path) {
  path.clear();
  LPITEMIDLIST location = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &location)) || location == nullptr) return false;
  wchar_t buffer[kDocumentsPathCapacity] = {};
  const BOOL found = SHGetPathFromIDListW(location, buffer);
  IMalloc* shell_allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&shell_allocator)) && shell_allocator != nullptr) {
    shell_allocator->Free(location);
    shell_allocator->Release();
  }
  if (!found || buffer[0] == L'\0') return false;
  path = utf16(buffer);
  // A drive root comes with its separator ("D:\"); callers add their own.
  while (!path.empty() && is_path_separator(path.back())) path.pop_back();
  return true;
}

}  // namespace tellwick
