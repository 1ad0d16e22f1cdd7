// The history window as a player meets it: opened from the main window on
// the selected character's current log, its sources, its list and detail
// pane, its filters, and closing it while a long history still loads.
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chunkgen/chunk_series.h"
#include "gamelog/export_owners.h"
#include "reading/history_reader.h"
#include "reading/read_command.h"
#include "resource_ids.h"
#include "sessions/channel_choices.h"
#include "sessions/history_session.h"
#include "sessions/history_sources.h"
#include "sessions/session_view.h"
#include "settings/history_window_settings.h"
#include "support/chunk_files.h"
#include "support/main_window_fixture.h"
#include "support/message_pump.h"
#include "support/modal_dialog.h"
#include "support/screenshots.h"
#include "support/temp_dir.h"
#include "ui/history_list.h"
#include "ui/history_messages.h"
#include "ui/history_window.h"
#include "ui/history_worker.h"
#include "ui/program_state.h"
#include "ui/wide_text.h"

namespace tellwick::test {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kCharacter[] = u"FFXIV_CHR0040000001A2B3C4D";
const std::string kNewLine = "\x02\x10\x01\x03";

class HistoryWindowTest : public MainWindowTest {
 protected:
  void TearDown() override {
    close_history_windows();
    MainWindowTest::TearDown();
  }

  fs::path character() { return game_ / fs::path(std::u16string(kCharacter)); }

  // The log folder's record, as exports keep it: each file's character and
  // the time of its series' chunk 0 (none of them the current series).
  void record_owners(const std::vector<std::pair<std::u16string, std::u16string>>& files) {
    std::vector<ExportOwner> owners;
    for (const auto& [file, who] : files) owners.push_back(ExportOwner{file, who, owners.size() + 1});
    const std::string text = format_export_owners(owners);
    fs::create_directories(work_ / "log");
    write_bytes(work_ / "log" / fs::path(kExportOwnersName), std::vector<unsigned char>(text.begin(), text.end()));
  }

  // A generated series of the character, as the game would leave it.
  void generate(std::uint64_t entries, chunkgen::EntryShape shape = chunkgen::EntryShape::kRealShaped) {
    chunkgen::SeriesOptions options;
    options.game_folder = game_;
    options.character = fs::path(std::u16string(kCharacter)).string();
    options.entries = entries;
    options.shape = shape;
    chunkgen::SeriesSummary summary;
    std::string error;
    ASSERT_TRUE(chunkgen::write_chunk_series(options, summary, error)) << error;
  }

  HWND open_history(bool pump = true) {
    click_button(window_, IDC_HISTORY);
    if (pump) pump_messages();
    history_ = FindWindowW(kHistoryWindowClass, nullptr);
    return history_;
  }

  // Runs the thread's messages one at a time until `done` says true: the
  // reading posts as it goes, and pump_messages would run to its end.
  bool step_until(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > 30000) return false;
      MSG message;
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        continue;
      }
      if (history_window_message(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return true;
  }

  HWND control(int id) const { return GetDlgItem(history_, id); }
  std::wstring text(int id) const {
    const HWND c = control(id);
    std::wstring t(static_cast<std::size_t>(GetWindowTextLengthW(c)) + 1, L'\0');
    t.resize(static_cast<std::size_t>(GetWindowTextW(c, t.data(), static_cast<int>(t.size()))));
    return t;
  }
  int rows(int list = kHistoryEntryList) const {
    return static_cast<int>(SendMessageW(control(list), LVM_GETITEMCOUNT, 0, 0));
  }
  std::wstring cell(int row, int column, int list = kHistoryEntryList) const {
    wchar_t buffer[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    SendMessageW(control(list), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  std::vector<std::wstring> combo_items(int id) const {
    std::vector<std::wstring> items;
    const LRESULT n = SendMessageW(control(id), CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(control(id), CB_GETLBTEXTLEN, i, 0)), L'\0');
      SendMessageW(control(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
      items.push_back(item);
    }
    return items;
  }
  // As the user picks an item: the box tells its window.
  void choose(int id, int index) {
    SendMessageW(control(id), CB_SETCURSEL, index, 0);
    SendMessageW(history_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control(id)));
    pump_messages();
  }
  void select_row(int row, int list = kHistoryEntryList) {
    select_only(control(list), row);
    pump_messages();
  }
  bool loading() const { return text(kHistoryStatusLine).find(L"読み込み中") != std::wstring::npos; }
  bool wait_loaded() {
    return pump_until([&] { return !loading(); });
  }

  HWND history_ = nullptr;
};

int threads_of_this_process() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    count += entry.th32OwnerProcessID == GetCurrentProcessId();
  }
  CloseHandle(snapshot);
  return count;
}

std::wstring clipboard_text() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"<no clipboard>";
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data != nullptr) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// The lines a reading in text format prints for the series, as the window
// copies them: one per entry, each ending in "\r\n".
std::vector<std::wstring> printed_lines(const std::u16string& character_folder) {
  HistoryPrinter printer;
  std::string out;
  printer.sinks.history = [&](std::string_view text) { out += text; };
  read_chunk_history(printer, character_folder);
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(wide_of_utf8(std::string_view(out).substr(start, end - start)) + L"\r\n");
  }
  return lines;
}

// What a reading with these --channel and --grep values shows of the series.
std::size_t read_count(const std::u16string& character_folder, const std::string& channels, const std::string& grep) {
  ReadArguments arguments;
  if (!channels.empty()) arguments.channels = {channels};
  arguments.has_grep = !grep.empty();
  arguments.grep = grep;
  HistoryPrinter printer;
  std::string error;
  EXPECT_TRUE(make_history_filter(arguments, printer.filter, error)) << error;
  std::size_t count = 0;
  printer.sinks.history = [&](std::string_view text) {
    for (const char c : text) count += c == '\n';
  };
  read_chunk_history(printer, character_folder);
  return count;
}

TEST_F(HistoryWindowTest, OpensFromItsButtonOnTheSelectedCharactersCurrentLog) {
  add_character(kCharacter);
  write_chunk(character(), 0,
              chunk_bytes(0, {{kFirstEntryTime, 0x000A, ":Aaa Bbb:hello"},
                              {kFirstEntryTime + 1, 0x000D, ":Ccc Ddd:こんにちは" + kNewLine + "二行目"},
                              {kFirstEntryTime + 2, 0x0039, "::Welcome"},
                              {kFirstEntryTime + 60, 0x000E, ":Aaa Bbb:Party on"}}),
              file_time_of_unix(kFirstEntryTime));
  fs::create_directories(work_ / "log");
  const std::string exported = "5316F48C000A:Aaa Bbb:one\r\n5316F48D000A:Aaa Bbb:two\r\n";
  write_bytes(work_ / "log" / "2014.03.05.2107.log", std::vector<unsigned char>(exported.begin(), exported.end()));
  write_bytes(work_ / "log" / "2014.03.04.1200.log", std::vector<unsigned char>(exported.begin(), exported.end()));
  write_bytes(work_ / "log" / "2014.03.06.0800.log", std::vector<unsigned char>(exported.begin(), exported.end()));
  write_bytes(work_ / "log" / "2014.03.07.0900.log", std::vector<unsigned char>(exported.begin(), exported.end()));
  // The last is another character's; 2014.03.04.1200.log no record names.
  record_owners({{u"2014.03.05.2107.log", kCharacter},
                 {u"2014.03.06.0800.log", kCharacter},
                 {u"2014.03.07.0900.log", u"FFXIV_CHR0040000009F8E7D6C"}});
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);

  wchar_t title[256] = {};
  GetWindowTextW(history_, title, 256);
  EXPECT_EQ(std::wstring(title), L"履歴 - FFXIV_CHR0040000001A2B3C4D");
  EXPECT_TRUE(GetWindowLongW(history_, GWL_STYLE) & WS_THICKFRAME);  // resizable
  EXPECT_EQ(GetWindow(history_, GW_OWNER), nullptr);                 // a window of its own

  ASSERT_TRUE(wait_loaded());
  ASSERT_EQ(rows(), 4);
  EXPECT_EQ(cell(0, 0), L"2014-03-05 18:55:24");
  EXPECT_EQ(cell(0, 1), L"Say");
  EXPECT_EQ(cell(0, 2), L"Aaa Bbb");
  EXPECT_EQ(cell(0, 3), L"hello");
  EXPECT_EQ(cell(1, 1), L"Tell（受信）");
  EXPECT_EQ(cell(1, 3), L"こんにちは 二行目");
  EXPECT_EQ(cell(2, 2), L"");

  // The message shows whole, line break and all, below the list.
  select_row(1);
  EXPECT_EQ(text(kHistoryDetailBox), L"2014-03-05 18:55:25 [Tell（受信）] Ccc Ddd\r\nこんにちは\r\n二行目");

  // The current log, then the character's export files newest first, then
  // apart those no record names; each by its first and last entries, counted.
  ASSERT_TRUE(pump_until([&] { return combo_items(kHistorySourceBox).back().find(L"件") != std::wstring::npos; }));
  EXPECT_EQ(combo_items(kHistorySourceBox),
            (std::vector<std::wstring>{L"現在のログ  4件", L"2014/03/05 18:55–18:55  2件", L"2014/03/05 18:55–18:55  2件",
                                       L"その他の記録 2014/03/05 18:55–18:55  2件"}));
  EXPECT_EQ(SendMessageW(control(kHistorySourceBox), CB_GETCURSEL, 0, 0), 0);
  choose(kHistorySourceBox, 2);
  ASSERT_TRUE(wait_loaded());
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(cell(1, 3), L"two");

  // Standard controls, the search box the first edit box in tab order.
  wchar_t kind[64] = {};
  GetClassNameW(control(kHistoryEntryList), kind, 64);
  EXPECT_STREQ(kind, WC_LISTVIEWW);
  const LONG style = GetWindowLongW(control(kHistoryEntryList), GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_OWNERDATA);
  for (int c = 0; c < 4; ++c) {
    wchar_t heading[32] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = 32;
    SendMessageW(control(kHistoryEntryList), LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    EXPECT_STREQ(heading, kEntryColumnTitles[c]);
  }
  HWND first_edit = nullptr;
  HWND tab = GetNextDlgTabItem(history_, nullptr, FALSE);
  for (int i = 0; i < 20 && tab != nullptr && first_edit == nullptr; ++i) {
    GetClassNameW(tab, kind, 64);
    if (lstrcmpiW(kind, L"Edit") == 0) first_edit = tab;
    tab = GetNextDlgTabItem(history_, tab, FALSE);
  }
  EXPECT_EQ(first_edit, control(kHistorySearchBox));
}

TEST_F(HistoryWindowTest, RowsTakeTheirChannelsColour) {
  HistorySession session;
  add_session_entry(session, 1, 0x000D, "Ccc", "tell");
  add_session_entry(session, 2, 0x000E, "Ddd", "party");
  const std::vector<std::uint32_t> shown = {1, 0};
  for (const auto& [row, rgb] : {std::pair<int, std::uint32_t>{0, 0x66E5FF}, {1, 0xFFB8DE}}) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = row;
    draw_history_row(draw, session, &shown);
    EXPECT_EQ(draw.clrText, RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)) << row;
  }
}

TEST_F(HistoryWindowTest, FiltersNarrowTheListAsTheReadingsFiltersDo) {
  add_character(kCharacter);
  generate(3000);
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  ASSERT_EQ(rows(), 3000);
  select_row(7);
  save_screenshot(history_, "history-window");
  const std::u16string folder = character().u16string() + u"\\";

  struct Case {
    const char* channels;  // a choice's key, as --channel takes it
    const wchar_t* search;
    const char* grep;
  } cases[] = {
      {"TellOutgoing,TellIncoming", L"", ""}, {"chat", L"", ""},   {"", L"THE", "the"}, {"chat", L"e", "e"},
      {"chat", L"ありがとう", "ありがとう"},  {"battle", L"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    choose(kHistoryChannelBox, static_cast<int>(channel_choice_of_key(c.channels)));
    // Each change of the box's text narrows the list at once.
    SetWindowTextW(control(kHistorySearchBox), c.search);
    pump_messages();
    EXPECT_EQ(static_cast<std::size_t>(rows()), read_count(folder, c.channels, c.grep));
  }

  // Esc empties the search box; Ctrl+F goes back to it.
  choose(kHistoryChannelBox, 0);
  SetWindowTextW(control(kHistorySearchBox), L"zzzz");
  pump_messages();
  EXPECT_EQ(rows(), 0);
  SetFocus(control(kHistoryEntryList));
  press_key(history_, VK_ESCAPE);
  pump_messages();
  EXPECT_EQ(text(kHistorySearchBox), L"");
  EXPECT_EQ(rows(), 3000);
  EXPECT_TRUE(IsWindow(history_));  // Esc does not close it
  press_control_key(history_, 'F');
  EXPECT_EQ(GetFocus(), control(kHistorySearchBox));

  // "この発言者だけ" from a row: that sender's rows, every one of them.
  int row = 0;
  while (cell(row, 2).empty()) ++row;
  const std::wstring sender = cell(row, 2);
  int expected = 0;
  for (int r = 0; r < rows(); ++r) expected += cell(r, 2) == sender;
  select_row(row);
  SendMessageW(history_, WM_COMMAND, kHistoryOneSenderCommand, 0);
  pump_messages();
  ASSERT_EQ(rows(), expected);
  for (int r = 0; r < rows(); ++r) ASSERT_EQ(cell(r, 2), sender) << r;
  SendMessageW(history_, WM_COMMAND, kHistoryAllSendersCommand, 0);
  pump_messages();
  EXPECT_EQ(rows(), 3000);
}

class HistoryWindowUseTest : public HistoryWindowTest {
 protected:
  void SetUp() override {
    HistoryWindowTest::SetUp();
    add_character(kCharacter);
    write_chunk(character(), 0,
                chunk_bytes(0, {{kFirstEntryTime, 0x000A, ":Aaa Bbb:hello"},
                                {kFirstEntryTime + 1, 0x000D, ":Ccc Ddd:こんにちは" + kNewLine + "二行目"},
                                {kFirstEntryTime + 2, 0x0039, "::Welcome"},
                                {kFirstEntryTime + 60, 0x000E, ":Aaa Bbb:Party HELLO"}}),
                file_time_of_unix(kFirstEntryTime));
    fs::create_directories(work_ / "log");
    const std::string older = "5316F48C000A:Eee Fff:nothing here\r\n5316F48D000A:Eee Fff:say Hello\r\n";
    const std::string newer = "5316F48C000E:Ggg:one\r\n5316F48D000E:Ggg:two\r\n5316F48E000E:Ggg:hello three\r\n";
    write_bytes(work_ / "log" / "2014.03.04.1200.log", std::vector<unsigned char>(older.begin(), older.end()));
    write_bytes(work_ / "log" / "2014.03.05.2107.log", std::vector<unsigned char>(newer.begin(), newer.end()));
    record_owners({{u"2014.03.04.1200.log", kCharacter}, {u"2014.03.05.2107.log", kCharacter}});
  }

  std::u16string character_folder() { return character().u16string() + u"\\"; }
};

TEST_F(HistoryWindowUseTest, CopiesTheSelectedRowsAsTheReadingPrintsThem) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  const std::vector<std::wstring> lines = printed_lines(character_folder());
  ASSERT_EQ(lines.size(), 4u);

  // Ctrl+C in the list: the selected rows, in order.
  select_row(1);
  LVITEMW also{};
  also.stateMask = LVIS_SELECTED;
  also.state = LVIS_SELECTED;
  SendMessageW(control(kHistoryEntryList), LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&also));
  SetFocus(control(kHistoryEntryList));
  press_control_key(history_, 'C');
  EXPECT_EQ(clipboard_text(), lines[1] + lines[3]);

  // The context menu's copy, of a filtered list: the rows as shown.
  SetWindowTextW(control(kHistorySearchBox), L"hello");
  pump_messages();
  ASSERT_EQ(rows(), 2);
  select_row(1);
  SendMessageW(history_, WM_COMMAND, kHistoryCopyCommand, 0);
  pump_messages();
  EXPECT_EQ(clipboard_text(), lines[3]);

  // Ctrl+A selects every row shown.
  SetFocus(control(kHistoryEntryList));
  press_control_key(history_, 'A');
  press_control_key(history_, 'C');
  EXPECT_EQ(clipboard_text(), lines[0] + lines[3]);
}

TEST_F(HistoryWindowUseTest, TheSelectionFollowsItsEntriesThroughAFilterChange) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  const std::vector<std::wstring> lines = printed_lines(character_folder());
  ASSERT_EQ(lines.size(), 4u);

  struct Case {
    std::vector<std::uint32_t> selected;  // rows with no filter, the entries themselves
    const wchar_t* search;
    std::vector<std::uint32_t> expected;  // rows once filtered
    std::wstring detail;
  } cases[] = {
      {{3}, L"hello", {1}, L"2014-03-05 18:56:24 [パーティ] Aaa Bbb\r\nParty HELLO"},
      {{1, 3}, L"hello", {1}, L"2014-03-05 18:56:24 [パーティ] Aaa Bbb\r\nParty HELLO"},
      {{0, 3}, L"hello", {0, 1}, L"2014-03-05 18:55:24 [Say] Aaa Bbb\r\nhello"},
      {{1}, L"hello", {}, L""},  // hidden: nothing is selected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.selected));
    SetWindowTextW(control(kHistorySearchBox), L"");
    pump_messages();
    ASSERT_EQ(rows(), 4);
    select_rows(control(kHistoryEntryList), c.selected, static_cast<int>(c.selected.front()));
    pump_messages();
    SetWindowTextW(control(kHistorySearchBox), c.search);
    pump_messages();
    EXPECT_EQ(selected_rows(control(kHistoryEntryList)), c.expected);
    EXPECT_EQ(text(kHistoryDetailBox), c.detail);
  }

  // What is copied is the entry selected, not the row number's new entry.
  SetWindowTextW(control(kHistorySearchBox), L"");
  pump_messages();
  select_row(3);
  SetWindowTextW(control(kHistorySearchBox), L"hello");
  pump_messages();
  SetFocus(control(kHistoryEntryList));
  press_control_key(history_, 'C');
  EXPECT_EQ(clipboard_text(), lines[3]);
}

TEST_F(HistoryWindowUseTest, SavesTheRowsShownAsUtf8ButNeverIntoTheGameFolder) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  choose(kHistoryChannelBox, static_cast<int>(channel_choice_of_key("TellOutgoing,TellIncoming")));
  SetWindowTextW(control(kHistorySearchBox), L"");
  pump_messages();
  ASSERT_EQ(rows(), 1);
  const std::vector<std::wstring> lines = printed_lines(character_folder());

  struct Case {
    fs::path path;
    bool saved;
  } cases[] = {
      {dir_.path() / "saved.txt", true},
      {character() / "log" / "saved.txt", false},      // inside the game folder
      {work_ / "log" / "2014.03.04.1200.log", false},  // an export file
      {work_ / "log" / "recipe.2014.03.04.1200.log", false},  // a recipe file, made or not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto before = fs::exists(c.path) ? read_bytes(c.path) : std::vector<unsigned char>{};
    // The standard save dialog, as the user fills it in; a file that is
    // there already is to be replaced, as the dialog then asks.
    const bool there = fs::exists(c.path);
    ASSERT_TRUE(with_modal_dialog(
        history_, [&] { click_button(history_, kHistorySaveButton); },
        [&](HWND dialog) {
          HWND name = GetDlgItem(dialog, cmb13);
          if (name == nullptr) name = GetDlgItem(dialog, edt1);
          ASSERT_NE(name, nullptr);
          SetWindowTextW(name, c.path.wstring().c_str());
          if (!there) {
            click_button(dialog, IDOK);
            return;
          }
          with_modal_dialog(
              dialog, [&] { click_button(dialog, IDOK); }, [](HWND question) { click_button(question, IDYES); });
        }));
    pump_messages();
    if (c.saved) {
      const auto bytes = read_bytes(c.path);
      EXPECT_EQ(wide_of_utf8(std::string(bytes.begin(), bytes.end())), lines[1]);
      EXPECT_NE(text(kHistoryStatusLine).find(L"に保存しました。"), std::wstring::npos);
    } else {
      EXPECT_EQ(fs::exists(c.path) ? read_bytes(c.path) : std::vector<unsigned char>{}, before);
      EXPECT_NE(text(kHistoryStatusLine).find(L"保存できません"), std::wstring::npos);
    }
  }
}

// Channels combined as the game's log tabs combine them: checked in a
// dialog, shown together under one name, kept for the next time.
TEST_F(HistoryWindowUseTest, CombinesChannelsAsTheGamesLogTabsDo) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  const std::vector<ChannelChoice>& choices = channel_choices();
  EXPECT_EQ(combo_items(kHistoryChannelBox).back(), L"組み合わせ…");
  const auto combine = [&](const std::vector<std::wstring>& labels, int button) {
    const int last = static_cast<int>(SendMessageW(control(kHistoryChannelBox), CB_GETCOUNT, 0, 0)) - 1;
    return with_modal_dialog(
        history_, [&] { choose(kHistoryChannelBox, last); },
        [&](HWND dialog) {
          const HWND list = GetDlgItem(dialog, IDC_CHANNEL_LIST);
          ASSERT_EQ(static_cast<std::size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), choices.size() - 1);
          for (std::size_t i = 1; i < choices.size(); ++i) {
            const bool wanted =
                std::find(labels.begin(), labels.end(), std::wstring(wide(choices[i].label))) != labels.end();
            ListView_SetCheckState(list, static_cast<int>(i - 1), wanted ? TRUE : FALSE);
          }
          click_button(dialog, button);
        });
  };
  ASSERT_TRUE(combine({L"パーティ", L"Tell"}, IDOK));
  pump_messages();
  EXPECT_EQ(text(kHistoryChannelBox), L"パーティ + Tell");
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(cell(0, 3), L"こんにちは 二行目");
  EXPECT_EQ(cell(1, 3), L"Party HELLO");

  // Cancelled, the combination in force stays.
  ASSERT_TRUE(combine({L"Say"}, IDCANCEL));
  pump_messages();
  EXPECT_EQ(text(kHistoryChannelBox), L"パーティ + Tell");
  EXPECT_EQ(rows(), 2);

  SendMessageW(history_, WM_CLOSE, 0, 0);
  pump_messages();
  EXPECT_EQ(setting(u"History", u"CHANNEL"), L"Party,CrossParty,Alliance,TellOutgoing,TellIncoming");
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  EXPECT_EQ(text(kHistoryChannelBox), L"パーティ + Tell");
  EXPECT_EQ(rows(), 2);

  // A single choice checked alone is that choice.
  ASSERT_TRUE(combine({L"Say"}, IDOK));
  pump_messages();
  EXPECT_EQ(text(kHistoryChannelBox), L"Say");
  EXPECT_EQ(rows(), 1);
}

TEST_F(HistoryWindowUseTest, KeepsItsPlaceColumnsAndFilterAcrossARestart) {
  write_settings("[GENERIC]\r\nOBSERVE=0\r\n");
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  MoveWindow(history_, 40, 50, 700, 480, TRUE);
  SendMessageW(control(kHistoryEntryList), LVM_SETCOLUMNWIDTH, 2, 222);
  const int tells = static_cast<int>(channel_choice_of_key("TellOutgoing,TellIncoming"));
  choose(kHistoryChannelBox, tells);
  SetWindowTextW(control(kHistorySearchBox), L"にち");
  pump_messages();
  SendMessageW(history_, WM_CLOSE, 0, 0);
  pump_messages();
  EXPECT_EQ(setting(u"History", u"WIDTH"), L"700");
  EXPECT_EQ(setting(u"History", u"SENDERCOLUMN"), L"222");
  EXPECT_EQ(setting(u"History", u"CHANNEL"), L"TellOutgoing,TellIncoming");
  EXPECT_EQ(setting(u"GENERIC", u"OBSERVE"), L"0");  // the program's own keys stay

  // The program again, as after a restart.
  DestroyWindow(window_);
  pump_messages();
  forget_quit();
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  RECT place{};
  GetWindowRect(history_, &place);
  EXPECT_EQ(place.left, 40);
  EXPECT_EQ(place.top, 50);
  EXPECT_EQ(place.right - place.left, 700);
  EXPECT_EQ(place.bottom - place.top, 480);
  EXPECT_EQ(SendMessageW(control(kHistoryEntryList), LVM_GETCOLUMNWIDTH, 2, 0), 222);
  EXPECT_EQ(SendMessageW(control(kHistoryChannelBox), CB_GETCURSEL, 0, 0), tells);
  EXPECT_EQ(text(kHistorySearchBox), L"にち");
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(text(kHistoryStatusLine).rfind(L"1件を表示 (全 4件)", 0), 0u) << text(kHistoryStatusLine);
  // The kept text comes back selected: what is typed next replaces it.
  EXPECT_EQ(GetFocus(), control(kHistorySearchBox));
  DWORD from = 1, to = 0;
  SendMessageW(control(kHistorySearchBox), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 2u);
  PostMessageW(GetFocus(), WM_CHAR, L'二', 1);
  pump_messages();
  EXPECT_EQ(text(kHistorySearchBox), L"二");
  EXPECT_EQ(rows(), 1);
  SendMessageW(history_, WM_CLOSE, 0, 0);

  // Damaged values give the defaults.
  write_settings("[History]\r\nWIDTH=wide\r\nSENDERCOLUMN=-5\r\nCHANNEL=Nothing\r\n");
  ASSERT_NE(open_history(), nullptr);
  const HistoryWindowSettings defaults;
  GetWindowRect(history_, &place);
  EXPECT_EQ(place.right - place.left, defaults.width);
  EXPECT_EQ(SendMessageW(control(kHistoryEntryList), LVM_GETCOLUMNWIDTH, 2, 0), defaults.columns[2]);
  EXPECT_EQ(SendMessageW(control(kHistoryChannelBox), CB_GETCURSEL, 0, 0), 0);
}

TEST_F(HistoryWindowUseTest, SearchesEverySessionAndOpensAHitWhereItIs) {
  // An export of the series the game holds now: the current log holds its
  // entries, which are found there once.
  const std::string current = "5316F48C000A:Aaa Bbb:hello\r\n";
  write_bytes(work_ / "log" / "2014.03.05.1855.log", std::vector<unsigned char>(current.begin(), current.end()));
  const std::string record = format_export_owners({{u"2014.03.04.1200.log", kCharacter, 1},
                                                   {u"2014.03.05.2107.log", kCharacter, 2},
                                                   {u"2014.03.05.1855.log", kCharacter, file_time_of_unix(kFirstEntryTime)}});
  write_bytes(work_ / "log" / fs::path(kExportOwnersName), std::vector<unsigned char>(record.begin(), record.end()));
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  SetWindowTextW(control(kHistorySearchBox), L"HELLO");
  pump_messages();
  click_button(history_, kHistorySearchAllButton);
  ASSERT_TRUE(pump_until([&] { return text(kHistoryStatusLine).find(L"検索中") == std::wstring::npos; }));
  EXPECT_TRUE(IsWindowVisible(control(kHistoryHitList)));
  EXPECT_FALSE(IsWindowVisible(control(kHistoryEntryList)));
  // Every session in the order the source box lists them, each hit with its session and time.
  ASSERT_EQ(rows(kHistoryHitList), 4);
  const std::vector<std::vector<std::wstring>> expected = {
      {L"現在のログ", L"2014-03-05 18:55:24", L"Say", L"Aaa Bbb", L"hello"},
      {L"現在のログ", L"2014-03-05 18:56:24", L"パーティ", L"Aaa Bbb", L"Party HELLO"},
      {L"2014/03/05 21:07", L"2014-03-05 18:55:26", L"パーティ", L"Ggg", L"hello three"},
      {L"2014/03/04 12:00", L"2014-03-05 18:55:25", L"Say", L"Eee Fff", L"say Hello"},
  };
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) EXPECT_EQ(cell(r, c, kHistoryHitList), expected[r][c]) << r << "," << c;
  }
  EXPECT_NE(text(kHistoryStatusLine).find(L"「HELLO」: 4件"), std::wstring::npos);

  // Opening a hit shows its session, filters off, at that entry.
  select_row(2, kHistoryHitList);
  SendMessageW(history_, WM_COMMAND, kHistoryOpenHitCommand, 0);
  ASSERT_TRUE(wait_loaded());
  EXPECT_TRUE(IsWindowVisible(control(kHistoryEntryList)));
  EXPECT_EQ(SendMessageW(control(kHistorySourceBox), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(text(kHistorySearchBox), L"");
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(selected_rows(control(kHistoryEntryList)), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(text(kHistoryDetailBox), L"2014-03-05 18:55:26 [パーティ] Ggg\r\nhello three");

  // The channels shown beside the button are those searched.
  choose(kHistoryChannelBox, static_cast<int>(channel_choice_of_key("Party,CrossParty,Alliance")));
  SetWindowTextW(control(kHistorySearchBox), L"HELLO");
  pump_messages();
  click_button(history_, kHistorySearchAllButton);
  ASSERT_TRUE(pump_until([&] { return text(kHistoryStatusLine).find(L"検索中") == std::wstring::npos; }));
  ASSERT_EQ(rows(kHistoryHitList), 2);
  EXPECT_EQ(cell(0, 4, kHistoryHitList), L"Party HELLO");
  EXPECT_EQ(cell(1, 4, kHistoryHitList), L"hello three");
  EXPECT_NE(text(kHistoryStatusLine).find(L"「HELLO」: 2件  チャンネル: パーティ"), std::wstring::npos)
      << text(kHistoryStatusLine);
  choose(kHistorySourceBox, 0);
  ASSERT_TRUE(wait_loaded());
  choose(kHistoryChannelBox, 0);
  SetWindowTextW(control(kHistorySearchBox), L"");
  pump_messages();

  // Searching for nothing asks for a word.
  click_button(history_, kHistorySearchAllButton);
  pump_messages();
  EXPECT_NE(text(kHistoryStatusLine).find(L"検索する言葉を入力してください。"), std::wstring::npos);
  EXPECT_TRUE(IsWindowVisible(control(kHistoryEntryList)));
}

TEST_F(HistoryWindowUseTest, NamesAFileThatCannotBeReadInJapaneseAndShowsTheRest) {
  // An export file that another program holds without sharing: it cannot be
  // read. One that is no export, and an empty one, which is simply empty.
  const fs::path held = work_ / "log" / "2014.03.06.0000.log";
  write_bytes(held, std::vector<unsigned char>{'x'});
  const std::string stranger = "hello\r\n";
  write_bytes(work_ / "log" / "2014.03.07.0000.log", std::vector<unsigned char>(stranger.begin(), stranger.end()));
  write_bytes(work_ / "log" / "2014.03.08.0000.log", std::vector<unsigned char>{});
  const HANDLE holder = CreateFileW(held.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  record_owners({{u"2014.03.04.1200.log", kCharacter},
                 {u"2014.03.05.2107.log", kCharacter},
                 {u"2014.03.06.0000.log", kCharacter},
                 {u"2014.03.07.0000.log", kCharacter},
                 {u"2014.03.08.0000.log", kCharacter}});
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  ASSERT_TRUE(pump_until([&] { return combo_items(kHistorySourceBox).back().find(L"件") != std::wstring::npos; }));
  const std::vector<std::wstring> sources = combo_items(kHistorySourceBox);
  ASSERT_EQ(sources.size(), 6u);
  EXPECT_EQ(sources[1], L"2014/03/08 00:00  0件");
  EXPECT_EQ(sources[2], L"2014/03/07 00:00  読めません");
  EXPECT_EQ(sources[3], L"2014/03/06 00:00  読めません");

  const std::wstring unreadable = L"⚠ 2014.03.06.0000.log: 読めません (ほかのプログラムが使用中です)。";
  choose(kHistorySourceBox, 3);
  ASSERT_TRUE(wait_loaded());
  EXPECT_EQ(rows(), 0);
  EXPECT_NE(text(kHistoryStatusLine).find(unreadable), std::wstring::npos) << text(kHistoryStatusLine);
  // Whole in the detail pane while no row is chosen, and in the status line's tooltip.
  EXPECT_EQ(text(kHistoryDetailBox), unreadable);
  NMTTDISPINFOW tip{};
  tip.hdr.hwndFrom = history_;
  tip.hdr.idFrom = reinterpret_cast<UINT_PTR>(control(kHistoryStatusLine));
  tip.hdr.code = TTN_GETDISPINFOW;
  tip.uFlags = TTF_IDISHWND;
  SendMessageW(history_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
  ASSERT_NE(tip.lpszText, nullptr);
  EXPECT_NE(std::wstring(tip.lpszText).find(L"\r\n" + unreadable), std::wstring::npos) << tip.lpszText;
  EXPECT_EQ(SendMessageW(control(kHistoryStatusLine), WM_GETDLGCODE, 0, 0) & DLGC_STATIC, DLGC_STATIC);

  choose(kHistorySourceBox, 2);
  ASSERT_TRUE(wait_loaded());
  EXPECT_EQ(text(kHistoryDetailBox),
            L"⚠ 2014.03.07.0000.log: エクスポートしたログではありません (記録の時刻とコードで始まる行がありません)。");
  choose(kHistorySourceBox, 4);
  ASSERT_TRUE(wait_loaded());
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(text(kHistoryStatusLine).find(L"⚠"), std::wstring::npos) << text(kHistoryStatusLine);
  CloseHandle(holder);
}

TEST(HistoryMessages, TheReadersMessagesAreToldInJapanese) {
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"C:\\x\\log\\2014.03.06.0000.log: cannot be read, system error 32; skipped",
       L"2014.03.06.0000.log: 読めません (ほかのプログラムが使用中です)。"},
      {"a.log: cannot be read, system error 5; skipped", L"a.log: 読めません (アクセスが拒否されました)。"},
      {"a.log: cannot be read, system error 1117; skipped", L"a.log: 読めません (システムエラー 1117)。"},
      {"a.log: cannot be read (a folder); skipped", L"a.log: フォルダなので読めません。"},
      {"C:\\g\\log\\00000003.log: cannot be read (the game may be writing it), system error 32; the series ends "
       "before it",
       L"00000003.log: ゲームが書き込み中で読めません (ほかのプログラムが使用中です)。記録はその前までです。"},
      {"a.log: not an export file (no line starts with an entry time and code); skipped",
       L"a.log: エクスポートしたログではありません (記録の時刻とコードで始まる行がありません)。"},
      {"C:\\g\\log\\00000000.log: no chunk file 0; nothing to read",
       L"00000000.log: ゲームのログファイルがまだありません。"},
      {"a.log: UTF-16 text of odd length; its last byte is left out",
       L"a.log: UTF-16のテキストの長さが奇数です。最後の1バイトは読みませんでした。"},
      {"a.log: 3 characters not in code page 932 shown as ・ (U+30FB) (the first on line 12)",
       L"a.log: コード ページ932にない文字3個を「・」で表示しています (最初は12行目)。"},
      {"a.log: 1 ill-formed character shown as U+FFFD (the first on line 7)",
       L"a.log: 正しくない文字1個を U+FFFD で表示しています (最初は7行目)。"},
      {"00000001.log: 2 ill-formed UTF-8 sequences shown as U+FFFD",
       L"00000001.log: 正しくないUTF-8のバイト列2個を U+FFFD で表示しています。"},
      {"a.log: line 1 before the first entry line do not start with an entry time and code (twelve hex digits); skipped",
       L"a.log: 最初の記録の前の1行目は記録の行ではないので読みませんでした。"},
      {"a.log: lines 1-4 before the first entry line do not start with an entry time and code (twelve hex digits); "
       "skipped",
       L"a.log: 最初の記録の前の1–4行目は記録の行ではないので読みませんでした。"},
      {"a.log: something new", L"a.log: something new"},
  };
  for (const auto& [english, japanese] : cases) EXPECT_EQ(japanese_message(english), japanese) << english;
}

TEST_F(HistoryWindowTest, ALogFolderNotMadeYetIsNoProblem) {
  add_character(kCharacter);
  generate(10);
  ASSERT_FALSE(fs::exists(work_ / "log"));
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(text(kHistoryStatusLine).find(L"⚠"), std::wstring::npos) << text(kHistoryStatusLine);
}

std::vector<Entry> said_lines(std::uint32_t first, std::uint32_t count) {
  std::vector<Entry> entries;
  for (std::uint32_t i = first; i < first + count; ++i) {
    entries.push_back({kFirstEntryTime + i, 0x000A, ":Aaa Bbb:line " + std::to_string(i)});
  }
  return entries;
}

int top_row(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); }
bool last_row_shown(HWND list) {
  const LRESULT count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  return SendMessageW(list, LVM_GETTOPINDEX, 0, 0) + SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0) >= count;
}

TEST_F(HistoryWindowUseTest, TheCurrentLogFollowsTheGameAndF5ReadsTheSourceAgain) {
  write_chunk(character(), 0, chunk_bytes(0, said_lines(0, 200)), file_time_of_unix(kFirstEntryTime));
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  ASSERT_EQ(rows(), 200);
  const HWND list = control(kHistoryEntryList);

  // Scrolled to the top with a row selected: the new rows come, the view stays.
  select_row(10);
  SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
  ASSERT_FALSE(last_row_shown(list));
  write_chunk(character(), 1, chunk_bytes(200, said_lines(200, 5)), file_time_of_unix(kFirstEntryTime + 300));
  ASSERT_TRUE(pump_until([&] { return rows() == 205; }, 10000)) << rows();
  EXPECT_EQ(cell(204, 3), L"line 204");
  EXPECT_EQ(top_row(list), 0);
  EXPECT_EQ(selected_rows(list), (std::vector<std::uint32_t>{10}));
  EXPECT_EQ(combo_items(kHistorySourceBox).front(), L"現在のログ  205件");

  // At the end, the view follows the new rows.
  SendMessageW(list, LVM_ENSUREVISIBLE, 204, FALSE);
  write_chunk(character(), 2, chunk_bytes(205, said_lines(205, 40)), file_time_of_unix(kFirstEntryTime + 400));
  ASSERT_TRUE(pump_until([&] { return rows() == 245; }, 10000)) << rows();
  EXPECT_TRUE(last_row_shown(list));
  EXPECT_EQ(selected_rows(list), (std::vector<std::uint32_t>{10}));

  // Another series begun in its place: read again whole.
  fs::remove(character() / "log" / "00000001.log");
  fs::remove(character() / "log" / "00000002.log");
  write_chunk(character(), 0, chunk_bytes(0, said_lines(1000, 3)), file_time_of_unix(kFirstEntryTime + 2000));
  ASSERT_TRUE(pump_until([&] { return rows() == 3 && !loading(); }, 10000)) << rows();
  EXPECT_EQ(cell(0, 3), L"line 1000");

  // F5 reads the source shown again: an export file written on.
  choose(kHistorySourceBox, 1);
  ASSERT_TRUE(wait_loaded());
  ASSERT_EQ(rows(), 3);
  const fs::path newer = work_ / "log" / "2014.03.05.2107.log";
  const std::string more =
      "5316F48C000E:Ggg:one\r\n5316F48D000E:Ggg:two\r\n5316F48E000E:Ggg:hello three\r\n"
      "5316F48F000E:Ggg:four\r\n";
  write_bytes(newer, std::vector<unsigned char>(more.begin(), more.end()));
  SetFocus(list);
  press_key(history_, VK_F5);
  ASSERT_TRUE(pump_until([&] { return rows() == 4; }, 10000)) << rows();
  EXPECT_EQ(cell(3, 3), L"four");
}

void press_alt_key(HWND window, WPARAM key) {
  HWND target = GetFocus();
  if (target == nullptr) target = window;
  PostMessageW(target, WM_SYSKEYDOWN, key, 1 | (1 << 29));
  PostMessageW(target, WM_SYSKEYUP, key, 0xC0000001 | (1 << 29));
  pump_messages();
}

TEST_F(HistoryWindowUseTest, TheKeyboardWorksAsInADialog) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());

  // Tab goes through every control and round again; Shift+Tab back.
  SetFocus(control(kHistorySearchBox));
  std::vector<HWND> visited = {GetFocus()};
  for (int i = 0; i < 12 && (visited.size() == 1 || visited.back() != visited.front()); ++i) {
    press_key(history_, VK_TAB);
    pump_messages();
    visited.push_back(GetFocus());
  }
  const std::vector<HWND> expected = {control(kHistorySearchBox),  control(kHistorySearchAllButton),
                                      control(kHistorySourceBox),  control(kHistoryChannelBox),
                                      control(kHistorySaveButton), control(kHistoryEntryList),
                                      control(kHistoryDetailBox),  control(kHistorySearchBox)};
  EXPECT_EQ(visited, expected);
  SetFocus(control(kHistoryDetailBox));
  press_with(VK_SHIFT, history_, VK_TAB);
  EXPECT_EQ(GetFocus(), control(kHistoryEntryList));
  SetFocus(control(kHistoryDetailBox));
  press_with(VK_CONTROL, history_, VK_TAB);
  EXPECT_EQ(GetFocus(), control(kHistorySearchBox));

  // Alt and the underlined letter.
  const std::pair<WPARAM, int> keys[] = {{'R', kHistorySourceBox}, {'C', kHistoryChannelBox}, {'S', kHistorySearchBox}};
  for (const auto& [key, target] : keys) {
    SetFocus(control(kHistoryDetailBox));
    press_alt_key(history_, key);
    EXPECT_EQ(GetFocus(), control(target)) << static_cast<char>(key);
  }

  // Left for another window and back, the focus is where it was.
  select_row(1);
  SetFocus(control(kHistoryEntryList));
  SetForegroundWindow(window_);
  pump_messages();
  ASSERT_EQ(GetActiveWindow(), window_);
  SetForegroundWindow(history_);
  pump_messages();
  EXPECT_EQ(GetFocus(), control(kHistoryEntryList));
}

int history_windows() {
  int count = 0;
  for (HWND w = FindWindowExW(nullptr, nullptr, kHistoryWindowClass, nullptr); w != nullptr;
       w = FindWindowExW(nullptr, w, kHistoryWindowClass, nullptr)) {
    ++count;
  }
  return count;
}

TEST_F(HistoryWindowUseTest, OneWindowPerCharacterBroughtForward) {
  add_character(u"FFXIV_CHR0040000009F8E7D6C");
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  const HWND first = history_;
  ASSERT_TRUE(wait_loaded());

  // 履歴 again for the same character: the open window, restored and in front.
  ShowWindow(first, SW_MINIMIZE);
  SetForegroundWindow(window_);
  pump_messages();
  ASSERT_EQ(open_history(), first);
  EXPECT_EQ(history_windows(), 1);
  EXPECT_FALSE(IsIconic(first));
  EXPECT_EQ(GetForegroundWindow(), first);

  // Another character has a window of its own.
  const std::vector<std::wstring> items = list_items();
  const auto other = std::find_if(items.begin(), items.end(),
                                  [](const std::wstring& i) { return i.find(L"9F8E7D6C") != std::wstring::npos; });
  ASSERT_NE(other, items.end());
  select_item(static_cast<int>(other - items.begin()));
  click_button(window_, IDC_HISTORY);
  pump_messages();
  EXPECT_EQ(history_windows(), 2);
}

TEST_F(HistoryWindowUseTest, OpensOnAScreenThatExistsAndKeepsItsMaximizedState) {
  // A place kept on a monitor that is gone.
  write_settings("[History]\r\nLEFT=-20000\r\nTOP=9000\r\nWIDTH=700\r\nHEIGHT=480\r\n");
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  RECT place{};
  GetWindowRect(history_, &place);
  const HMONITOR monitor = MonitorFromRect(&place, MONITOR_DEFAULTTONULL);
  ASSERT_NE(monitor, nullptr);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  EXPECT_GE(place.left, info.rcWork.left);
  EXPECT_GE(place.top, info.rcWork.top);
  EXPECT_LE(place.right, info.rcWork.right);
  EXPECT_LE(place.bottom, info.rcWork.bottom);
  EXPECT_EQ(place.right - place.left, 700);

  // Maximized it comes back maximized, and restored at its own place. The
  // state is looked at before any more messages run: without a window
  // manager Wine's X11 driver takes a maximized window back to its normal
  // size once it reads the X server's events.
  MoveWindow(history_, 30, 40, 640, 450, TRUE);
  pump_messages();
  ShowWindow(history_, SW_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(history_));
  SendMessageW(history_, WM_CLOSE, 0, 0);
  EXPECT_EQ(setting(u"History", u"MAXIMIZED"), L"1");
  EXPECT_EQ(setting(u"History", u"WIDTH"), L"640");
  ASSERT_NE(open_history(false), nullptr);
  EXPECT_TRUE(IsZoomed(history_));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(history_, &placement);
  EXPECT_EQ(placement.rcNormalPosition.left, 30);
  EXPECT_EQ(placement.rcNormalPosition.top, 40);
  EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 640);
  ShowWindow(history_, SW_RESTORE);
  SendMessageW(history_, WM_CLOSE, 0, 0);
  pump_messages();
  EXPECT_EQ(setting(u"History", u"MAXIMIZED"), L"0");
  ASSERT_NE(open_history(false), nullptr);
  EXPECT_FALSE(IsZoomed(history_));
  pump_messages();
}

bool overlap(const RECT& a, const RECT& b) {
  RECT both{};
  return IntersectRect(&both, &a, &b) != FALSE;
}

TEST_F(HistoryWindowUseTest, EverySizeAllowedKeepsEveryControlUsable) {
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(), nullptr);
  ASSERT_TRUE(wait_loaded());
  const int controls[] = {kHistorySearchLabel, kHistorySearchBox,    kHistorySearchAllButton, kHistorySourceLabel,
                          kHistorySourceBox,   kHistoryChannelLabel, kHistoryChannelBox,      kHistorySaveButton,
                          kHistoryEntryList,   kHistoryDetailBox,    kHistoryStatusLine};
  // The smallest size it takes (it refuses a smaller one), the size it
  // was too narrow at, and a large one.
  const SIZE sizes[] = {{1, 1}, {600, 420}, {1200, 760}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(size.cx);
    MoveWindow(history_, 0, 0, size.cx, size.cy, TRUE);
    pump_messages();
    RECT client{};
    GetClientRect(history_, &client);
    std::vector<RECT> places;
    for (const int id : controls) {
      RECT r{};
      GetWindowRect(control(id), &r);
      MapWindowPoints(nullptr, history_, reinterpret_cast<POINT*>(&r), 2);
      if (id == kHistorySourceBox || id == kHistoryChannelBox) {  // their drop-down part aside
        r.bottom = r.top + 1;
      }
      EXPECT_GE(r.left, 0) << id;
      EXPECT_GE(r.top, 0) << id;
      EXPECT_LE(r.right, client.right) << id;
      EXPECT_LE(r.bottom, client.bottom) << id;
      EXPECT_GT(r.right - r.left, 0) << id;
      for (std::size_t i = 0; i < places.size(); ++i) EXPECT_FALSE(overlap(places[i], r)) << controls[i] << " " << id;
      places.push_back(r);
    }
    // The source box has room for a counted label; the list shows rows.
    RECT source{};
    GetWindowRect(control(kHistorySourceBox), &source);
    EXPECT_GE(source.right - source.left, 280);
    EXPECT_GE(SendMessageW(control(kHistoryEntryList), LVM_GETCOUNTPERPAGE, 0, 0), 3);
  }
}

// Long enough that its reading is under way when the first rows show.
constexpr int kLongHistory = 800000;

TEST_F(HistoryWindowTest, ClosingWhileALongHistoryLoadsStopsTheReading) {
  add_character(kCharacter);
  generate(kLongHistory, chunkgen::EntryShape::kShort);
  ASSERT_NE(start(), nullptr);
  const int threads = threads_of_this_process();
  ASSERT_NE(open_history(false), nullptr);
  // The first rows show while the rest is still being read.
  ASSERT_TRUE(step_until([&] { return rows() > 0; }));
  EXPECT_TRUE(loading());
  EXPECT_TRUE(IsWindowVisible(control(kHistoryProgressBar)));
  EXPECT_LT(rows(), kLongHistory);

  SendMessageW(history_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(history_));
  // Its readings ended with it.
  EXPECT_EQ(threads_of_this_process(), threads);
  // The main window goes on as before.
  pump_messages();
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_FALSE(quit_was_posted());
}

// A key typed while a long history loads is handled before the reading's
// next batch is taken: the reading's notices must not keep it waiting.
TEST_F(HistoryWindowTest, KeysTypedWhileALongHistoryLoadsComeFirst) {
  add_character(kCharacter);
  generate(kLongHistory, chunkgen::EntryShape::kShort);
  ASSERT_NE(start(), nullptr);
  ASSERT_NE(open_history(false), nullptr);
  ASSERT_TRUE(step_until([&] { return rows() > 0; }));
  SetForegroundWindow(history_);
  SetFocus(control(kHistorySearchBox));

  // The key goes in through the system, as a player's does; meanwhile the
  // reading goes on and has a notice waiting.
  INPUT key[2] = {};
  key[0].type = key[1].type = INPUT_KEYBOARD;
  key[0].ki.wVk = key[1].ki.wVk = 'E';
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, key, sizeof(INPUT)), 2u);
  const DWORD start = GetTickCount();
  while ((HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY) == 0 && GetTickCount() - start < 5000) Sleep(10);
  ASSERT_NE(HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY, 0) << "the key never reached the queue";
  Sleep(200);
  ASSERT_TRUE(loading());

  const int rows_before = rows();
  bool mail_first = false;
  ASSERT_TRUE(step_until([&] {
    if (text(kHistorySearchBox) == L"e") return true;
    mail_first = mail_first || rows() != rows_before;
    return false;
  }));
  EXPECT_FALSE(mail_first) << "the reading's rows came before the key";

  // The mail that waited is taken after it, and none is lost.
  ASSERT_TRUE(wait_loaded());
  SetWindowTextW(control(kHistorySearchBox), L"");
  pump_messages();
  EXPECT_EQ(rows(), kLongHistory);
}

// A reading that is asked to stop stops between two entries, long before
// its end, and still says it finished.
TEST_F(HistoryWindowTest, ReadingsStopBetweenEntries) {
  add_character(kCharacter);
  generate(100000, chunkgen::EntryShape::kShort);
  fs::create_directories(work_ / "log");
  const HWND sink = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  const std::vector<HistorySource> sources = {{true, character().u16string() + u"\\"}};
  ViewFilter any_e;
  any_e.text = "e";
  const WorkerJob jobs[] = {load_job(sources[0]), search_job(sources, any_e)};
  for (const WorkerJob& job : jobs) {
    HistoryWorker worker;
    start_worker(worker, sink, WM_APP, job);
    const std::shared_ptr<WorkerLink> link = worker.link;
    stop_worker(worker);
    EXPECT_FALSE(worker.thread.joinable());
    std::lock_guard<std::mutex> lock(link->mutex);
    EXPECT_TRUE(link->mail.finished);
    EXPECT_LT(link->mail.entries.count, 8192u);
  }
  // Left alone, the same readings take every entry.
  HistoryWorker worker;
  start_worker(worker, sink, WM_APP, jobs[0]);
  const std::shared_ptr<WorkerLink> link = worker.link;
  worker.thread.join();
  EXPECT_EQ(link->mail.entries.count, 100000u);
  stop_worker(worker);
  DestroyWindow(sink);
}

}  // namespace
}  // namespace tellwick::test
