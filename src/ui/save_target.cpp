#include "ui/save_target.h"

#include <string_view>

#include "reading/history_reader.h"
#include "ui/wide_text.h"

namespace tellwick {
namespace {

constexpr std::wstring_view kRecipePrefix = L"recipe.";
constexpr std::wstring_view kBookkeepingPrefix = L".tellwick.";
constexpr std::wstring_view kTemporaryMark = L".~";

std::wstring lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Where an open file or folder really is, every link and short name
// resolved, lower-cased for comparing; empty when the system cannot tell.
std::wstring final_path_of(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return lower(path);
    }
    path.assign(length + 1, L'\0');
  }
  return {};
}

std::wstring final_folder_path(const std::wstring& folder) {
  if (folder.empty()) return {};
  const HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring path = final_path_of(handle);
  CloseHandle(handle);
  return path;
}

bool inside(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  return path.size() == folder.size() || folder.back() == L'\\' || path[folder.size()] == L'\\';
}

// A name (lower-case) of what exports keep in the log folder: export and
// recipe files, their temporaries, the lock and the record of owners.
bool is_kept_by_exports(std::wstring name) {
  // Windows drops trailing dots and spaces from a name it opens.
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  if (name.starts_with(kBookkeepingPrefix) || name.find(kTemporaryMark) != std::wstring::npos) return true;
  std::wstring_view rest = name;
  if (rest.starts_with(kRecipePrefix)) rest.remove_prefix(kRecipePrefix.size());
  return is_export_file_name(utf16(std::wstring(rest).c_str()));
}

struct Places {
  std::wstring game;
  std::wstring log;
};

bool refused_in(const Places& places, const std::wstring& folder, const std::wstring& name) {
  return inside(folder, places.game) || (!places.log.empty() && folder == places.log && is_kept_by_exports(name));
}

// An opened file's final path judged as a folder and a name.
bool refused_file(const Places& places, const std::wstring& final_path) {
  const std::size_t cut = final_path.rfind(L'\\');
  if (final_path.empty() || cut == std::wstring::npos) return true;  // what cannot be told is not risked
  return refused_in(places, final_path.substr(0, cut), final_path.substr(cut + 1));
}

void remove_made_file(HANDLE file) {
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
}

}  // namespace

HANDLE open_history_save_target(const std::wstring& path, const std::wstring& game_folder,
                                const std::wstring& log_folder, bool& refused) {
  refused = false;
  const Places places{final_folder_path(game_folder), final_folder_path(log_folder)};
  const std::size_t cut = path.find_last_of(L"\\/");
  const std::wstring name = lower(cut == std::wstring::npos ? path : path.substr(cut + 1));
  // A colon in the name names a stream of another file.
  if (name.empty() || name.find(L':') != std::wstring::npos) {
    refused = true;
    return INVALID_HANDLE_VALUE;
  }
  // The folder is judged before anything is made in it.
  const std::wstring folder = final_folder_path(cut == std::wstring::npos ? L"." : path.substr(0, cut + 1));
  if (folder.empty()) return INVALID_HANDLE_VALUE;
  if (refused_in(places, folder, name)) {
    refused = true;
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  // Then the file itself, wherever its name led: a link, a short name.
  BY_HANDLE_FILE_INFORMATION info{};
  const bool plain_file = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
                          !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (!plain_file || refused_file(places, final_path_of(file))) {
    if (made) remove_made_file(file);
    CloseHandle(file);
    refused = true;
    return INVALID_HANDLE_VALUE;
  }
  // Emptied only now that it is known to be the player's own file.
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace tellwick
