// Where the history window may save: a path into the game's folder or onto
// a file exports keep in the log folder is refused however it is spelled,
// and the refused file is left as it was (a file made for nothing is gone).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "ui/save_target.h"

namespace tellwick::test {
namespace {

namespace fs = std::filesystem;

class SaveTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = dir_.path() / "game";
    log_ = dir_.path() / "work" / "log";
    fs::create_directories(game_ / "FFXIV_CHR0040000001A2B3C4D" / "log");
    fs::create_directories(log_);
    for (const char* name : {"2014.03.04.1200.log", "recipe.2014.03.04.1200.log", ".tellwick.owners"}) {
      write_bytes(log_ / name, kKept);
    }
  }

  // The path as a \\?\ or \\.\ path, or with another case.
  static std::wstring spelled(const std::wstring& prefix, const fs::path& path) { return prefix + path.wstring(); }
  static std::wstring upper(std::wstring path) {
    CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
  }

  const std::vector<unsigned char> kKept = {'k', 'e', 'p', 't'};
  TempDir dir_;
  fs::path game_;
  fs::path log_;
};

TEST_F(SaveTargetTest, RefusesTheGameFolderAndWhatExportsKeepInEverySpelling) {
  const fs::path exported = log_ / "2014.03.04.1200.log";
  wchar_t short_name[MAX_PATH] = {};
  const DWORD short_length = GetShortPathNameW(exported.wstring().c_str(), short_name, MAX_PATH);
  const std::wstring in_game = (game_ / "FFXIV_CHR0040000001A2B3C4D" / "log" / "saved.txt").wstring();
  std::vector<std::wstring> refused = {
      exported.wstring(),
      (log_ / "recipe.2014.03.04.1200.log").wstring(),
      (log_ / ".tellwick.owners").wstring(),
      (log_ / ".tellwick.lock").wstring(),
      (log_ / "2014.03.04.1200.~03").wstring(),
      (log_ / "2014.03.09.0000_2.log").wstring(),  // an export's name, though none is there yet
      spelled(L"\\\\?\\", exported),
      spelled(L"\\\\.\\", exported),
      upper(exported.wstring()),
      exported.wstring() + L".",
      exported.wstring() + L" . ",
      (dir_.path() / "work" / "." / "log" / ".." / "log" / "2014.03.04.1200.log").wstring(),
      exported.wstring() + L":stream",
      in_game,
      spelled(L"\\\\?\\", game_ / "FFXIV_CHR0040000001A2B3C4D" / "log" / "saved.txt"),
      upper(in_game),
      (game_ / "saved.txt").wstring(),
  };
  if (short_length > 0 && short_length < MAX_PATH) refused.push_back(short_name);
  for (const std::wstring& path : refused) {
    SCOPED_TRACE(fs::path(path).string());
    bool was_refused = false;
    const HANDLE file = open_history_save_target(path, game_.wstring(), log_.wstring() + L"\\", was_refused);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_TRUE(was_refused);
  }
  for (const char* name : {"2014.03.04.1200.log", "recipe.2014.03.04.1200.log", ".tellwick.owners"}) {
    EXPECT_EQ(read_bytes(log_ / name), kKept) << name;
  }
  // Nothing was made where it was refused.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(log_)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names.size(), 3u);
  EXPECT_FALSE(fs::exists(in_game));
  EXPECT_FALSE(fs::exists(game_ / "saved.txt"));
}

TEST_F(SaveTargetTest, OpensThePlayersOwnFilesEmptied) {
  write_bytes(dir_.path() / "old.txt", kKept);
  const std::wstring allowed[] = {
      (dir_.path() / "old.txt").wstring(),
      (dir_.path() / "new.txt").wstring(),
      (log_ / "履歴.txt").wstring(),  // the log folder holds the player's files too
      spelled(L"\\\\?\\", dir_.path() / "other.txt"),
  };
  for (const std::wstring& path : allowed) {
    SCOPED_TRACE(fs::path(path).string());
    bool refused = true;
    const HANDLE file = open_history_save_target(path, game_.wstring(), log_.wstring() + L"\\", refused);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(refused);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "ok", 2, &written, nullptr));
    CloseHandle(file);
    EXPECT_EQ(read_bytes(path.starts_with(L"\\\\?\\") ? fs::path(path.substr(4)) : fs::path(path)),
              (std::vector<unsigned char>{'o', 'k'}));
  }
  // A folder that is not there is no refusal: the file cannot be made.
  bool refused = true;
  EXPECT_EQ(open_history_save_target((dir_.path() / "missing" / "x.txt").wstring(), game_.wstring(),
                                     log_.wstring() + L"\\", refused),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace tellwick::test
