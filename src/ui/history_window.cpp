#include "ui/history_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "export/export_owner_record.h"
#include "gamelog/game_folders.h"
#include "platform/file.h"
#include "reading/history_reader.h"
#include "sessions/channel_choices.h"
#include "sessions/history_session.h"
#include "sessions/history_sources.h"
#include "sessions/session_search.h"
#include "sessions/session_view.h"
#include "settings/history_window_settings.h"
#include "ui/channel_dialog.h"
#include "ui/history_list.h"
#include "ui/history_messages.h"
#include "ui/history_worker.h"
#include "ui/program_state.h"
#include "ui/save_target.h"
#include "ui/wide_text.h"

namespace tellwick {
namespace {

constexpr UINT kLoadMail = WM_APP + 1;
constexpr UINT kCountMail = WM_APP + 2;
constexpr UINT kSearchMail = WM_APP + 3;

// The current log is looked at this often for what the game has written since.
constexpr UINT_PTR kFollowTimer = 1;
constexpr UINT kFollowMs = 1500;
// A thread's notice that waits for the keyboard and the mouse comes back as
// this timer, one for each kind of mail.
constexpr UINT_PTR kFirstMailTimer = 2;

constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kDetailLines = 4;
constexpr int kProgressWidth = 160;
constexpr int kSourceColumnWidth = 150;
constexpr int kProgressRange = 1000;
constexpr std::size_t kSearchTextCapacity = 256;
constexpr wchar_t kDefaultSaveName[] = L"履歴.txt";

struct HistoryWindowState {
  std::u16string character;  // its folder's name: one window each
  std::u16string character_folder;
  std::vector<HistorySource> sources;
  std::vector<std::wstring> source_names;   // as the hit list names them
  std::vector<std::wstring> source_labels;  // as the source box shows them, counted once known
  std::size_t source = 0;

  HistorySession session;
  SessionView view;
  bool loading = false;
  bool refreshing = false;                                   // reading what was added after the entries held, quietly
  std::vector<std::uint64_t> stamp;                          // the source's files when its reading began
  PendingHit pending_hit;  // to select once it is read

  HistorySession hits;
  std::vector<std::uint32_t> hit_sources;
  std::vector<std::uint32_t> all_hits;  // rows of the hit list: 0..n-1
  std::wstring hits_text;
  std::wstring hits_scope;  // the channels and sender searched, when not all
  bool showing_hits = false;
  bool searching = false;

  // A combination of channels the player made (see channel_dialog.h), listed
  // after the choices; the box's last item makes another.
  bool has_combination = false;
  ChannelChoice combination;
  std::size_t channel_choice = 0;  // the box's item in force, for going back to it

  bool one_sender = false;  // "この発言者だけ"
  std::string sender;
  std::vector<std::string> messages;  // about the source shown, as the reader tells them
  std::wstring folder_problem;        // about the log folder, for as long as the window is open
  std::wstring status_whole;          // the status line and every message, for its tooltip
  std::wstring note;                  // the last thing done (saved, refused)
  HistoryWorker loader;
  HistoryWorker counter;
  HistoryWorker searcher;
  HistoryWindowSettings kept;
  LocalTimeCache cache;
  HFONT font = nullptr;
  bool quiet = false;         // controls set by the window itself: no filter change
  bool reselecting = false;   // the list's selection set again row by row: one detail at the end
  HWND last_focus = nullptr;  // the control that had the focus when the window was left
};

HistoryWindowState* state_of(HWND window) {
  return reinterpret_cast<HistoryWindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HWND item(HWND window, int id) { return GetDlgItem(window, id); }

std::wstring text_of(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string utf8_of_wide(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring grouped(std::size_t n) { return wide(grouped_number(n)); }

HWND add_control(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int id, HFONT font,
                 DWORD ex_style = 0) {
  const HWND control =
      CreateWindowExW(ex_style, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

SIZE text_size(HWND window, HFONT font, const wchar_t* text) {
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  size.cy = metrics.tmHeight;
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

// ---- what the lists show --------------------------------------------------

HWND shown_list(HWND window, const HistoryWindowState& s) {
  return item(window, s.showing_hits ? kHistoryHitList : kHistoryEntryList);
}

const HistorySession& shown_session(const HistoryWindowState& s) { return s.showing_hits ? s.hits : s.session; }
const std::vector<std::uint32_t>& shown_rows(const HistoryWindowState& s) {
  return s.showing_hits ? s.all_hits : s.view.shown;
}

std::vector<std::uint32_t> entries_of_rows(const HistoryWindowState& s, const std::vector<std::uint32_t>& rows) {
  const std::vector<std::uint32_t>& map = shown_rows(s);
  std::vector<std::uint32_t> entries;
  for (const std::uint32_t row : rows) {
    if (row < map.size()) entries.push_back(map[row]);
  }
  return entries;
}

void show_status(HWND window, HistoryWindowState& s) {
  std::wstring text;
  if (s.showing_hits) {
    text = L"「" + s.hits_text + L"」: " + grouped(s.hits.count) + L"件" + s.hits_scope;
    if (s.searching) text += L"  検索中…";
  } else {
    text = grouped(s.view.shown.size()) + L"件を表示 (全 " + grouped(s.session.count) + L"件)";
    if (s.loading) text += L"  読み込み中…";
    if (s.view.filter.one_sender) text += L"  発言者: " + wide_of_utf8(s.view.filter.sender);
  }
  std::wstring whole = text;
  if (!s.folder_problem.empty()) {
    text += L"  ⚠ " + s.folder_problem;
    whole += L"\r\n⚠ " + s.folder_problem;
  }
  if (!s.messages.empty()) {
    text += L"  ⚠ " + japanese_message(s.messages.front());
    if (s.messages.size() > 1) text += L" ほか" + grouped(s.messages.size() - 1) + L"件";
    for (const std::string& message : s.messages) whole += L"\r\n⚠ " + japanese_message(message);
  }
  if (!s.note.empty()) {
    text += L"  " + s.note;
    whole += L"\r\n" + s.note;
  }
  s.status_whole = whole;
  SetWindowTextW(item(window, kHistoryStatusLine), text.c_str());
}

// What the reading of the source had to say, whole, one to a line.
std::wstring messages_text(const HistoryWindowState& s) {
  std::wstring text;
  if (!s.folder_problem.empty()) text += L"⚠ " + s.folder_problem;
  for (const std::string& message : s.messages) {
    if (!text.empty()) text += L"\r\n";
    text += L"⚠ " + japanese_message(message);
  }
  return text;
}

void show_detail(HWND window, HistoryWindowState& s) {
  const HWND list = shown_list(window, s);
  const int row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  const std::vector<std::uint32_t>& rows = shown_rows(s);
  std::wstring text;
  if (row >= 0 && static_cast<std::size_t>(row) < rows.size()) {
    text = entry_detail(shown_session(s), rows[row], s.cache);
  } else {
    // No row chosen: the pane tells what the status line can only begin.
    text = messages_text(s);
  }
  SetWindowTextW(item(window, kHistoryDetailBox), text.c_str());
}

// The list's row count follows what it shows; rows already there keep
// their selection when more arrive.
void show_rows(HWND window, HistoryWindowState& s, bool keep_selection) {
  const HWND list = shown_list(window, s);
  SendMessageW(list, LVM_SETITEMCOUNT, shown_rows(s).size(),
               keep_selection ? LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL : 0);
  InvalidateRect(list, nullptr, FALSE);
  if (!keep_selection) show_detail(window, s);
  show_status(window, s);
}

void show_progress(HWND window, const WorkerMail& mail, bool working) {
  const HWND bar = item(window, kHistoryProgressBar);
  ShowWindow(bar, working ? SW_SHOW : SW_HIDE);
  if (!working || mail.total == 0) return;
  const std::uint64_t done = std::min(mail.done, mail.total);
  // Never full before the end: the total is an estimate.
  const int position = static_cast<int>(done * (kProgressRange - 1) / mail.total);
  SendMessageW(bar, PBM_SETPOS, position, 0);
}

// ---- filters ----------------------------------------------------------------

constexpr wchar_t kCombineText[] = L"組み合わせ…";

const ChannelChoice& chosen_channels(HWND window, const HistoryWindowState& s) {
  const LRESULT index = SendMessageW(item(window, kHistoryChannelBox), CB_GETCURSEL, 0, 0);
  const std::vector<ChannelChoice>& choices = channel_choices();
  if (index >= 0 && static_cast<std::size_t>(index) < choices.size()) return choices[index];
  if (s.has_combination && static_cast<std::size_t>(index) == choices.size()) return s.combination;
  return choices[0];
}

// The box's items: the choices, the player's combination, "組み合わせ…".
void fill_channel_box(HWND window, HistoryWindowState& s, std::size_t selected) {
  const HWND box = item(window, kHistoryChannelBox);
  s.quiet = true;
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (const ChannelChoice& choice : channel_choices()) {
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(choice.label)));
  }
  if (s.has_combination) SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(s.combination.label)));
  SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kCombineText));
  SendMessageW(box, CB_SETCURSEL, selected, 0);
  s.channel_choice = selected;
  s.quiet = false;
}

void set_combination(HWND window, HistoryWindowState& s, const std::string& key) {
  s.has_combination = combined_choice(key, s.combination);
  fill_channel_box(window, s, s.has_combination ? channel_choices().size() : 0);
}

void apply_filter(HWND window, HistoryWindowState& s);

// The box's last item asks for a combination; cancelled, the box goes back.
void choose_channels(HWND window, HistoryWindowState& s) {
  const HWND box = item(window, kHistoryChannelBox);
  const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
  if (index == SendMessageW(box, CB_GETCOUNT, 0, 0) - 1) {
    // The dialog starts from the channels shown so far.
    const std::vector<ChannelChoice>& choices = channel_choices();
    std::string key = s.channel_choice < choices.size() ? choices[s.channel_choice].key
                      : s.has_combination              ? s.combination.key
                                                       : std::string();
    if (ask_channel_combination(window, key)) {
      const std::size_t single = channel_choice_of_key(key);
      if (single != 0) {
        fill_channel_box(window, s, single);
      } else {
        set_combination(window, s, key);
      }
    } else {
      s.quiet = true;
      SendMessageW(box, CB_SETCURSEL, s.channel_choice, 0);
      s.quiet = false;
    }
  } else {
    s.channel_choice = static_cast<std::size_t>(index);
  }
  apply_filter(window, s);
}

// The rows of `entries` among those the view shows now, in order.
std::vector<std::uint32_t> rows_of_entries(const SessionView& view, const std::vector<std::uint32_t>& entries) {
  std::vector<std::uint32_t> rows;
  for (const std::uint32_t entry : entries) {
    const auto at = std::lower_bound(view.shown.begin(), view.shown.end(), entry);
    if (at != view.shown.end() && *at == entry) rows.push_back(static_cast<std::uint32_t>(at - view.shown.begin()));
  }
  return rows;
}

// A row number means another entry once the filter changes: the selection
// goes with its entries, and those hidden now leave it.
void apply_filter(HWND window, HistoryWindowState& s) {
  const HWND list = item(window, kHistoryEntryList);
  const std::vector<std::uint32_t> before = selected_rows(list);
  std::vector<std::uint32_t> selected;
  for (const std::uint32_t row : before) {
    if (row < s.view.shown.size()) selected.push_back(s.view.shown[row]);
  }
  const int focused_row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  const bool had_focus = focused_row >= 0 && static_cast<std::size_t>(focused_row) < s.view.shown.size();
  const std::uint32_t focused_entry = had_focus ? s.view.shown[focused_row] : 0;

  ViewFilter filter;
  filter.one_sender = s.one_sender;
  filter.sender = s.sender;
  const ChannelChoice& chosen = chosen_channels(window, s);
  filter.all_channels = chosen.all;
  filter.channels = chosen.channels;
  filter.text = utf8_of_wide(text_of(item(window, kHistorySearchBox)));
  set_view_filter(s.view, s.session, filter);

  SendMessageW(list, LVM_SETITEMCOUNT, s.view.shown.size(), 0);
  const std::vector<std::uint32_t> rows = rows_of_entries(s.view, selected);
  int focus = -1;
  if (had_focus) {
    const std::vector<std::uint32_t> focused = rows_of_entries(s.view, {focused_entry});
    if (!focused.empty()) focus = static_cast<int>(focused.front());
  }
  if (focus < 0 && !rows.empty()) focus = static_cast<int>(rows.front());
  s.reselecting = true;
  select_rows(list, rows, focus);
  s.reselecting = false;
  show_rows(window, s, false);
}

void set_one_sender(HWND window, HistoryWindowState& s, bool one, const std::string& sender) {
  s.one_sender = one;
  s.sender = one ? sender : std::string();
  apply_filter(window, s);
}

void set_search_text(HWND window, HistoryWindowState& s, const wchar_t* text) {
  s.quiet = true;
  SetWindowTextW(item(window, kHistorySearchBox), text);
  s.quiet = false;
}

// ---- sources ----------------------------------------------------------------

void set_source_label(HWND window, HistoryWindowState& s, std::size_t index, const std::wstring& label) {
  if (index >= s.source_labels.size()) return;
  s.source_labels[index] = label;
  const HWND box = item(window, kHistorySourceBox);
  const LRESULT selected = SendMessageW(box, CB_GETCURSEL, 0, 0);
  SendMessageW(box, CB_DELETESTRING, index, 0);
  SendMessageW(box, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(label.c_str()));
  SendMessageW(box, CB_SETCURSEL, selected, 0);
}

void load_source(HWND window, HistoryWindowState& s, std::size_t index, const PendingHit& pending = PendingHit{}) {
  stop_worker(s.loader);
  clear_session(s.session);
  reset_view(s.view);
  s.messages.clear();
  s.note.clear();
  s.source = index;
  s.pending_hit = pending;
  s.loading = true;
  s.refreshing = false;
  s.stamp = source_stamp(s.sources[index]);
  s.showing_hits = false;
  ShowWindow(item(window, kHistoryHitList), SW_HIDE);
  ShowWindow(item(window, kHistoryEntryList), SW_SHOW);
  SendMessageW(item(window, kHistorySourceBox), CB_SETCURSEL, index, 0);
  show_progress(window, WorkerMail{}, true);
  SendMessageW(item(window, kHistoryProgressBar), PBM_SETPOS, 0, 0);
  show_rows(window, s, false);
  start_worker(s.loader, window, kLoadMail, load_job(s.sources[index]));
}

// Reads again what the shown source holds after the entries the window
// has, keeping the list's place: for the game writing on, and for F5.
void refresh_source(HWND window, HistoryWindowState& s) {
  if (s.loading || s.refreshing || s.showing_hits) return;
  HeldEntries held;
  held.count = s.session.count;
  if (held.count > 0) {
    const SessionEntry& last = session_entry(s.session, held.count - 1);
    held.last_time = last.time;
    held.last_code = last.code;
  }
  s.refreshing = true;
  s.stamp = source_stamp(s.sources[s.source]);
  s.messages.clear();
  start_worker(s.loader, window, kLoadMail, load_job(s.sources[s.source], held));
}

void follow_the_game(HWND window, HistoryWindowState& s) {
  if (s.source != 0 || s.loading || s.refreshing || s.showing_hits) return;
  if (source_stamp(s.sources[0]) != s.stamp) refresh_source(window, s);
}

bool last_row_in_sight(HWND list) {
  const LRESULT count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  const LRESULT top = SendMessageW(list, LVM_GETTOPINDEX, 0, 0);
  const LRESULT page = SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0);
  return count == 0 || top + page >= count;
}

// A current log without its first chunk file is empty, not unreadable.
bool current_log_there(const HistorySource& source) {
  return GetFileAttributesW(wide(chunk_file_path(source.path, 0))) != INVALID_FILE_ATTRIBUTES;
}

void take_load_mail(HWND window, HistoryWindowState& s) {
  WorkerMail mail;
  if (!take_mail(s.loader, mail)) return;
  if (mail.replaced) {
    // Not what the window holds continued: the whole source anew.
    load_source(window, s, s.source);
    apply_filter(window, s);
    return;
  }
  const HWND list = item(window, kHistoryEntryList);
  // A player at the end follows the new rows; anywhere else the view stays.
  const bool follow = s.refreshing && last_row_in_sight(list);
  const std::size_t rows_before = s.view.shown.size();
  append_session(s.session, mail.entries);
  extend_view(s.view, s.session);
  s.messages.insert(s.messages.end(), mail.messages.begin(), mail.messages.end());
  if (mail.finished) {
    s.loading = false;
    s.refreshing = false;
    stop_worker(s.loader);
    if (s.session.count == 0 && !s.messages.empty() && (s.source != 0 || current_log_there(s.sources[0]))) {
      set_source_label(window, s, s.source, s.source_names[s.source] + L"  " + kUnreadableMark);
    } else if (s.source == 0) {
      set_source_label(window, s, 0, wide(counted_label(utf16(kSourceCurrentLog), s.session.count)));
    }
  }
  if (!s.showing_hits) {
    show_rows(window, s, true);
    if (!mail.messages.empty()) show_detail(window, s);
  }
  if (follow && !s.showing_hits && s.view.shown.size() > rows_before) {
    SendMessageW(list, LVM_ENSUREVISIBLE, s.view.shown.size() - 1, FALSE);
  }
  show_progress(window, mail, s.loading || s.searching);
  if (s.pending_hit.active && !s.showing_hits) {
    const std::size_t entry = find_pending_hit(s.pending_hit, s.session);
    const auto at = std::lower_bound(s.view.shown.begin(), s.view.shown.end(), entry);
    if (entry < s.session.count && at != s.view.shown.end() && *at == entry) {
      select_only(list, static_cast<int>(at - s.view.shown.begin()));
      SetFocus(list);
      show_detail(window, s);
    }
  }
}

void take_count_mail(HWND window, HistoryWindowState& s) {
  WorkerMail mail;
  if (!take_mail(s.counter, mail)) return;
  for (const SourceCount& c : mail.counts) {
    // A file that gave nothing but complaints is not an empty one.
    set_source_label(window, s, c.source,
                     c.summary.entries == 0 && c.summary.complaints > 0
                         ? s.source_names[c.source] + L"  " + kUnreadableMark
                         : std::wstring(wide(summarized_label(s.sources[c.source], c.summary))));
  }
  if (mail.finished) stop_worker(s.counter);
}

// ---- searching every session -------------------------------------------------

void search_all(HWND window, HistoryWindowState& s) {
  const std::wstring text = text_of(item(window, kHistorySearchBox));
  if (text.empty()) {
    s.note = L"検索する言葉を入力してください。";
    show_status(window, s);
    return;
  }
  // What the window shows beside the button is what is searched for.
  ViewFilter filter = s.view.filter;
  filter.text = utf8_of_wide(text);
  clear_session(s.hits);
  s.hit_sources.clear();
  s.all_hits.clear();
  s.hits_text = text;
  s.hits_scope.clear();
  if (!filter.all_channels) s.hits_scope += L"  チャンネル: " + text_of(item(window, kHistoryChannelBox));
  if (filter.one_sender) s.hits_scope += L"  発言者: " + wide_of_utf8(filter.sender);
  s.messages.clear();
  s.showing_hits = true;
  s.searching = true;
  s.note.clear();
  ShowWindow(item(window, kHistoryEntryList), SW_HIDE);
  ShowWindow(item(window, kHistoryHitList), SW_SHOW);
  // No source is shown now: picking any one, the last one too, goes back to it.
  SendMessageW(item(window, kHistorySourceBox), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  show_progress(window, WorkerMail{}, true);
  SendMessageW(item(window, kHistoryProgressBar), PBM_SETPOS, 0, 0);
  show_rows(window, s, false);
  start_worker(s.searcher, window, kSearchMail, search_job(s.sources, filter));
}

void take_search_mail(HWND window, HistoryWindowState& s) {
  WorkerMail mail;
  if (!take_mail(s.searcher, mail)) return;
  append_session(s.hits, mail.entries);
  s.hit_sources.insert(s.hit_sources.end(), mail.hit_sources.begin(), mail.hit_sources.end());
  while (s.all_hits.size() < s.hits.count) s.all_hits.push_back(static_cast<std::uint32_t>(s.all_hits.size()));
  if (s.showing_hits) s.messages.insert(s.messages.end(), mail.messages.begin(), mail.messages.end());
  if (mail.finished) {
    s.searching = false;
    stop_worker(s.searcher);
  }
  if (s.showing_hits) show_rows(window, s, true);
  show_progress(window, mail, s.loading || s.searching);
}

// A hit opens its session with every filter off, so that the entry shows
// among those around it.
void open_hit(HWND window, HistoryWindowState& s) {
  const int row = static_cast<int>(
      SendMessageW(item(window, kHistoryHitList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0 || static_cast<std::size_t>(row) >= s.hit_sources.size()) return;
  s.quiet = true;
  SendMessageW(item(window, kHistoryChannelBox), CB_SETCURSEL, 0, 0);
  s.channel_choice = 0;
  s.quiet = false;
  set_search_text(window, s, L"");
  s.one_sender = false;
  s.sender.clear();
  load_source(window, s, s.hit_sources[row], pending_hit(s.hits, s.hit_sources, static_cast<std::size_t>(row)));
  apply_filter(window, s);
}

// ---- copy and save -------------------------------------------------------------

std::wstring rows_text(const HistoryWindowState& s, const std::vector<std::uint32_t>& entries) {
  return wide_of_utf8(session_text_lines(shown_session(s), entries, "\r\n"));
}

void copy_rows(HWND window, HistoryWindowState& s) {
  const std::vector<std::uint32_t> entries = entries_of_rows(s, selected_rows(shown_list(window, s)));
  if (entries.empty()) return;
  const std::wstring text = rows_text(s, entries);
  if (!OpenClipboard(window)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    void* target = GlobalLock(memory);
    CopyMemory(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
}

bool write_all(HANDLE file, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - written, 1u << 30));
    DWORD done = 0;
    if (!WriteFile(file, text.data() + written, chunk, &done, nullptr) || done == 0) return false;
    written += done;
  }
  return true;
}

void save_rows(HWND window, HistoryWindowState& s) {
  wchar_t path[MAX_PATH] = {};
  lstrcpynW(path, kDefaultSaveName, MAX_PATH);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = L"テキスト (*.txt)\0*.txt\0すべてのファイル (*.*)\0*.*\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = L"txt";
  // The working folder holds the settings file: the dialog must not move it.
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return;
  bool refused = false;
  const HANDLE file =
      open_history_save_target(path, wide(game_user_folder_path()), wide(settings().log_folder), refused);
  if (refused) {
    s.note = L"ゲームのフォルダやエクスポートしたログには保存できません: " + std::wstring(path);
  } else if (file == INVALID_HANDLE_VALUE) {
    s.note = std::wstring(path) + L"に保存できませんでした。";
  } else {
    const bool written = write_all(file, session_text_lines(shown_session(s), shown_rows(s), "\r\n"));
    const bool closed = CloseHandle(file);
    s.note = std::wstring(path) + (written && closed ? L"に保存しました。" : L"に保存できませんでした。");
  }
  show_status(window, s);
}

// ---- the window ----------------------------------------------------------------

// The widths and heights the layout is made of, from the font the controls use.
struct LayoutSizes {
  int line = 0;  // a line of text
  int row = 0;   // an edit box, a combo box or a button
  int search_label = 0;
  int search_all = 0;
  int source_label = 0;
  int source_min = 0;  // room for a counted session label
  int channel_label = 0;
  int channel = 0;
  int save = 0;
  int detail = 0;
  int list_min = 0;  // the heading and a few rows
};

constexpr int kSearchBoxMinWidth = 120;
constexpr int kListMinRows = 3;

LayoutSizes layout_sizes(HWND window, const HistoryWindowState& s) {
  const auto width_of = [&](const wchar_t* text) { return text_size(window, s.font, text).cx; };
  const auto label_width = [&](int id) { return width_of(text_of(item(window, id)).c_str()) + 4; };
  const auto button_width = [&](int id) { return width_of(text_of(item(window, id)).c_str()) + 24; };
  LayoutSizes z;
  z.line = text_size(window, s.font, L"0").cy;
  z.row = z.line + 10;
  z.search_label = label_width(kHistorySearchLabel);
  z.search_all = button_width(kHistorySearchAllButton);
  z.source_label = label_width(kHistorySourceLabel);
  z.source_min = width_of(L"その他の記録 2024/05/01 21:07–05/02 01:10  1,234,567件") + 40;
  z.channel_label = label_width(kHistoryChannelLabel);
  z.channel = width_of(L"NPCDialogueAnnouncements") + 40;
  z.save = button_width(kHistorySaveButton);
  z.detail = z.line * kDetailLines + 8;
  // A list row is a line and a little; the heading somewhat more.
  z.list_min = (z.line + 12) + kListMinRows * (z.line + 6) + 6;
  return z;
}

// The second row's controls leave the source box too narrow for its labels:
// the channel and saving go on a row of their own.
bool wraps_second_row(const LayoutSizes& z, int width) {
  const int in_one_row =
      kMargin + z.source_label + 2 + z.source_min + kGap + z.channel_label + 2 + z.channel + kGap + z.save + kMargin;
  return width < in_one_row;
}

// The smallest client area where every control keeps its use: the rows
// above wrapped, and the list still showing a few rows.
SIZE minimum_client(const LayoutSizes& z) {
  const int first = z.search_label + 2 + kSearchBoxMinWidth + kGap + z.search_all;
  const int second = z.source_label + 2 + z.source_min;
  const int third = z.channel_label + 2 + z.channel + kGap + z.save;
  const int width = 2 * kMargin + std::max({first, second, third});
  const int height = kMargin + 3 * z.row + 2 * kGap + kGap + z.list_min + kGap + z.detail + kGap + z.line + kMargin;
  return SIZE{width, height};
}

void lay_out(HWND window) {
  HistoryWindowState* s = state_of(window);
  if (s == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right;
  const int height = client.bottom;
  const LayoutSizes z = layout_sizes(window, *s);
  const int line = z.line;
  const int row = z.row;
  const auto place = [&](int id, int x, int y, int w, int h) {
    MoveWindow(item(window, id), x, y, std::max(w, 0), std::max(h, 0), FALSE);
  };
  const auto place_label = [&](int id, int x, int y, int w) {
    place(id, x, y + (row - line) / 2, w, line);
    return x + w + 2;
  };

  // First row: the search.
  int y = kMargin;
  int x = place_label(kHistorySearchLabel, kMargin, y, z.search_label);
  place(kHistorySearchBox, x, y, width - kMargin - z.search_all - kGap - x, row);
  place(kHistorySearchAllButton, width - kMargin - z.search_all, y, z.search_all, row);

  // Second row: the source, the channel, saving; when narrow the source alone.
  y += row + kGap;
  x = place_label(kHistorySourceLabel, kMargin, y, z.source_label);
  if (wraps_second_row(z, width)) {
    place(kHistorySourceBox, x, y, width - kMargin - x, row * 12);
    y += row + kGap;
    x = kMargin;
  } else {
    const int source = width - kMargin - z.save - kGap - z.channel - z.channel_label - 2 - kGap - x;
    place(kHistorySourceBox, x, y, source, row * 12);
    x += source + kGap;
  }
  x = place_label(kHistoryChannelLabel, x, y, z.channel_label);
  place(kHistoryChannelBox, x, y, z.channel, row * 16);
  place(kHistorySaveButton, width - kMargin - z.save, y, z.save, row);

  // The status line at the bottom, the detail pane above it, the list between.
  const int status_y = height - kMargin - line;
  // The bar at the end, so that the status line starts at the margin whether it shows or not.
  place(kHistoryStatusLine, kMargin, status_y, width - 2 * kMargin - kProgressWidth - kGap, line);
  place(kHistoryProgressBar, width - kMargin - kProgressWidth, status_y, kProgressWidth, line);
  const int detail_y = status_y - kGap - z.detail;
  place(kHistoryDetailBox, kMargin, detail_y, width - 2 * kMargin, z.detail);
  const int list_y = y + row + kGap;
  place(kHistoryEntryList, kMargin, list_y, width - 2 * kMargin, detail_y - kGap - list_y);
  place(kHistoryHitList, kMargin, list_y, width - 2 * kMargin, detail_y - kGap - list_y);
  InvalidateRect(window, nullptr, TRUE);
}

POINT minimum_window_size(HWND window, const HistoryWindowState& s) {
  const SIZE inside = minimum_client(layout_sizes(window, s));
  RECT frame{0, 0, inside.cx, inside.cy};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  return POINT{std::max<int>(frame.right - frame.left, kHistoryWindowMinWidth),
               std::max<int>(frame.bottom - frame.top, kHistoryWindowMinHeight)};
}

HFONT message_font() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return CreateFontIndirectW(&metrics.lfMessageFont);
  }
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void create_controls(HWND window, HistoryWindowState& s) {
  s.font = message_font();
  const HFONT f = s.font;
  add_control(window, L"STATIC", L"検索(&S):", SS_LEFT, kHistorySearchLabel, f);
  add_control(window, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kHistorySearchBox, f, WS_EX_CLIENTEDGE);
  SendMessageW(item(window, kHistorySearchBox), EM_SETLIMITTEXT, kSearchTextCapacity - 1, 0);
  add_control(window, L"BUTTON", kSearchAllText, WS_TABSTOP | BS_PUSHBUTTON, kHistorySearchAllButton, f);
  add_control(window, L"STATIC", L"記録(&R):", SS_LEFT, kHistorySourceLabel, f);
  add_control(window, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kHistorySourceBox, f);
  add_control(window, L"STATIC", L"チャンネル(&C):", SS_LEFT, kHistoryChannelLabel, f);
  add_control(window, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kHistoryChannelBox, f);
  add_control(window, L"BUTTON", kSaveText, WS_TABSTOP | BS_PUSHBUTTON, kHistorySaveButton, f);
  const HWND entries = create_history_list(window, kHistoryEntryList, false, s.kept.columns, 0);
  const HWND hits = create_history_list(window, kHistoryHitList, true, s.kept.columns, kSourceColumnWidth);
  SendMessageW(entries, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  SendMessageW(hits, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  ShowWindow(hits, SW_HIDE);
  add_control(window, L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
              kHistoryDetailBox, f, WS_EX_CLIENTEDGE);
  add_control(window, PROGRESS_CLASSW, L"", 0, kHistoryProgressBar, f);
  SendMessageW(item(window, kHistoryProgressBar), PBM_SETRANGE32, 0, kProgressRange);
  // SS_NOTIFY: the line takes the mouse, so that its tooltip shows.
  add_control(window, L"STATIC", L"", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX | SS_NOTIFY, kHistoryStatusLine, f);
  const HWND tip =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, GetModuleHandleW(nullptr), nullptr);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(item(window, kHistoryStatusLine));
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Wide enough for a path, and lines break where the text does.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 640);

  // A kept key that is no single choice is the player's combination.
  const std::size_t kept_choice = channel_choice_of_key(s.kept.channel);
  if (kept_choice == 0 && !s.kept.channel.empty()) {
    set_combination(window, s, s.kept.channel);
  } else {
    fill_channel_box(window, s, kept_choice);
  }
  set_search_text(window, s, wide(s.kept.search));

  for (std::size_t i = 0; i < s.sources.size(); ++i) {
    s.source_names.push_back(i == 0 ? kSourceCurrentLog : wide(source_file_label(s.sources[i])));
    s.source_labels.push_back(s.source_names.back());
    SendMessageW(item(window, kHistorySourceBox), CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(s.source_labels[i].c_str()));
  }
}

void keep_settings(HWND window, HistoryWindowState& s) {
  HistoryWindowSettings changed = s.kept;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(window, &placement)) {
    const RECT& r = placement.rcNormalPosition;
    changed.has_place = true;
    changed.left = r.left;
    changed.top = r.top;
    changed.width = std::clamp<int>(r.right - r.left, kHistoryWindowMinWidth, kHistoryWindowMaxSize);
    changed.height = std::clamp<int>(r.bottom - r.top, kHistoryWindowMinHeight, kHistoryWindowMaxSize);
    // Minimized from maximized, it would come back maximized.
    changed.maximized = IsZoomed(window) || (IsIconic(window) && (placement.flags & WPF_RESTORETOMAXIMIZED));
  }
  for (int c = 0; c < kHistoryColumnCount; ++c) {
    const int w = static_cast<int>(SendMessageW(item(window, kHistoryEntryList), LVM_GETCOLUMNWIDTH, c, 0));
    changed.columns[c] = std::clamp(w, kHistoryColumnMinWidth, kHistoryColumnMaxWidth);
  }
  const ChannelChoice& chosen = chosen_channels(window, s);
  changed.channel = chosen.all ? std::string() : chosen.key;
  changed.search = utf16(text_of(item(window, kHistorySearchBox)).c_str());
  save_history_window_settings(s.kept, changed);
}

void context_menu(HWND window, HistoryWindowState& s, HWND list, LPARAM position) {
  if (list != item(window, kHistoryEntryList) && list != item(window, kHistoryHitList)) return;
  POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  if (position == -1) {  // from the keyboard: at the selected row
    RECT row{LVIR_BOUNDS};
    const int selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    row.left = LVIR_BOUNDS;
    if (selected < 0 || !SendMessageW(list, LVM_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&row))) row = RECT{};
    at = POINT{row.left, row.bottom};
    ClientToScreen(list, &at);
  }
  const bool any = !selected_rows(list).empty();
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | (any ? 0 : MF_GRAYED), kHistoryCopyCommand, L"コピー(&C)\tCtrl+C");
  if (s.showing_hits) {
    AppendMenuW(menu, MF_STRING | (any ? 0 : MF_GRAYED), kHistoryOpenHitCommand, L"この記録を開く(&O)");
  } else {
    AppendMenuW(menu, MF_STRING | (any ? 0 : MF_GRAYED), kHistoryOneSenderCommand, kOneSenderText);
    if (s.view.filter.one_sender) AppendMenuW(menu, MF_STRING, kHistoryAllSendersCommand, L"すべての発言者");
  }
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
  DestroyMenu(menu);
}

void only_selected_sender(HWND window, HistoryWindowState& s) {
  const std::vector<std::uint32_t> entries = entries_of_rows(s, selected_rows(item(window, kHistoryEntryList)));
  if (entries.empty() || s.showing_hits) return;
  // The person, whatever party slot the row shows them in.
  const Person person = person_of(sender_of(s.session, session_entry(s.session, entries.front())));
  std::string who(person.name);
  if (!person.world.empty()) who += "@" + std::string(person.world);
  set_one_sender(window, s, true, who);
}

LRESULT on_notify(HWND window, HistoryWindowState& s, NMHDR& header) {
  if (header.code == TTN_GETDISPINFOW &&
      header.idFrom == reinterpret_cast<UINT_PTR>(item(window, kHistoryStatusLine))) {
    reinterpret_cast<NMTTDISPINFOW&>(header).lpszText = s.status_whole.data();
    return 0;
  }
  const bool entries = header.idFrom == kHistoryEntryList;
  const bool hits = header.idFrom == kHistoryHitList;
  if (!entries && !hits) return 0;
  const HistorySession& session = hits ? s.hits : s.session;
  const std::vector<std::uint32_t>& rows = hits ? s.all_hits : s.view.shown;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = reinterpret_cast<NMLVDISPINFOW&>(header);
      const std::size_t row = static_cast<std::size_t>(info.item.iItem);
      if (row >= rows.size()) return 0;
      int column = info.item.iSubItem;
      if (hits) {
        if (column == 0) {
          fill_cell(info, s.source_names[s.hit_sources[rows[row]]]);
          return 0;
        }
        --column;
      }
      fill_cell(info, entry_cell(session, rows[row], column, s.cache));
      return 0;
    }
    case NM_CUSTOMDRAW: return draw_history_row(reinterpret_cast<NMLVCUSTOMDRAW&>(header), session, &rows);
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
      if (!s.reselecting) show_detail(window, s);
      return 0;
    case NM_DBLCLK:
    case NM_RETURN:
      if (hits) open_hit(window, s);
      return 0;
  }
  return 0;
}

void on_command(HWND window, HistoryWindowState& s, int id, int code) {
  switch (id) {
    case kHistorySearchBox:
      if (code == EN_CHANGE && !s.quiet && !s.showing_hits) apply_filter(window, s);
      return;
    case kHistoryChannelBox:
      if (code == CBN_SELCHANGE && !s.quiet) choose_channels(window, s);
      return;
    case kHistorySourceBox:
      if (code == CBN_SELCHANGE) {
        const LRESULT index = SendMessageW(item(window, kHistorySourceBox), CB_GETCURSEL, 0, 0);
        if (index >= 0 && static_cast<std::size_t>(index) < s.sources.size()) {
          load_source(window, s, static_cast<std::size_t>(index));
          apply_filter(window, s);
        }
      }
      return;
    case kHistorySearchAllButton: search_all(window, s); return;
    case kHistorySaveButton: save_rows(window, s); return;
    case kHistoryCopyCommand: copy_rows(window, s); return;
    case kHistoryOneSenderCommand: only_selected_sender(window, s); return;
    case kHistoryAllSendersCommand: set_one_sender(window, s, false, std::string()); return;
    case kHistoryOpenHitCommand: open_hit(window, s); return;
    case IDOK:  // Enter, through the dialog keys
      if (GetFocus() == item(window, kHistoryHitList)) open_hit(window, s);
      return;
  }
}

// Keys or clicks in the thread's queue that have not been handled yet.
bool input_waiting() { return HIWORD(GetQueueStatus(QS_INPUT)) != 0; }

void take_mail_of(HWND window, HistoryWindowState& s, UINT mail) {
  switch (mail) {
    case kLoadMail: take_load_mail(window, s); return;
    case kCountMail: take_count_mail(window, s); return;
    case kSearchMail: take_search_mail(window, s); return;
  }
}

LRESULT CALLBACK history_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(window, message, wparam, lparam);
  }
  HistoryWindowState* s = state_of(window);
  if (s == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_CREATE:
      create_controls(window, *s);
      lay_out(window);
      return 0;
    case WM_SIZE: lay_out(window); return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      // Before its controls exist the window has no size of its own to keep.
      limits->ptMinTrackSize = item(window, kHistorySaveButton) != nullptr
                                   ? minimum_window_size(window, *s)
                                   : POINT{kHistoryWindowMinWidth, kHistoryWindowMinHeight};
      return 0;
    }
    case WM_COMMAND: on_command(window, *s, LOWORD(wparam), HIWORD(wparam)); return 0;
    case WM_NOTIFY: return on_notify(window, *s, *reinterpret_cast<NMHDR*>(lparam));
    case WM_CONTEXTMENU: context_menu(window, *s, reinterpret_cast<HWND>(wparam), lparam); return 0;
    case kLoadMail:
    case kCountMail:
    case kSearchMail:
      // A posted notice comes before the keyboard and the mouse: taken now,
      // a long reading would keep every key waiting behind its batches. A
      // timer comes after them, so the mail waits for it while input does.
      if (input_waiting()) {
        SetTimer(window, kFirstMailTimer + (message - kLoadMail), USER_TIMER_MINIMUM, nullptr);
      } else {
        take_mail_of(window, *s, message);
      }
      return 0;
    case WM_ACTIVATE:
      // Back in the window, the keyboard goes where it went before, as in a dialog.
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) s->last_focus = focus;
      } else if (!IsIconic(window)) {
        const HWND back = s->last_focus != nullptr && IsChild(window, s->last_focus) && IsWindowVisible(s->last_focus)
                              ? s->last_focus
                              : item(window, kHistorySearchBox);
        SetFocus(back);
      }
      return 0;
    case WM_TIMER:
      if (wparam == kFollowTimer) {
        follow_the_game(window, *s);
      } else if (wparam >= kFirstMailTimer && wparam <= kFirstMailTimer + (kSearchMail - kLoadMail)) {
        KillTimer(window, wparam);
        take_mail_of(window, *s, kLoadMail + static_cast<UINT>(wparam - kFirstMailTimer));
      }
      return 0;
    case WM_DESTROY:
      KillTimer(window, kFollowTimer);
      for (UINT mail = kLoadMail; mail <= kSearchMail; ++mail) KillTimer(window, kFirstMailTimer + (mail - kLoadMail));
      // Closing ends the reading at once; what it had read goes with the window.
      stop_worker(s->loader);
      stop_worker(s->counter);
      stop_worker(s->searcher);
      keep_settings(window, *s);
      return 0;
    case WM_NCDESTROY: {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (s->font != nullptr) DeleteObject(s->font);
      delete s;
      return DefWindowProcW(window, message, wparam, lparam);
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool register_class() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = history_window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(module_instance(), L"MAIN");
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kHistoryWindowClass;
  registered = RegisterClassExW(&window_class) != 0;
  return registered;
}

bool is_history_window(HWND window) {
  wchar_t name[64] = {};
  return window != nullptr && GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, kHistoryWindowClass) == 0;
}

BOOL CALLBACK close_one(HWND window, LPARAM) {
  if (is_history_window(window)) DestroyWindow(window);
  return TRUE;
}

struct CharacterWindow {
  const std::u16string* character = nullptr;
  HWND window = nullptr;
};

BOOL CALLBACK find_character_window(HWND window, LPARAM found_at) {
  auto& found = *reinterpret_cast<CharacterWindow*>(found_at);
  if (!is_history_window(window)) return TRUE;
  const HistoryWindowState* s = state_of(window);
  if (s == nullptr || s->character != *found.character) return TRUE;
  found.window = window;
  return FALSE;
}

HWND history_window_of(const std::u16string& character) {
  CharacterWindow found;
  found.character = &character;
  EnumThreadWindows(GetCurrentThreadId(), find_character_window, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

// A kept place whose title bar lies on no screen there is now (a monitor
// taken away, its arrangement changed) is moved onto the nearest one's work
// area, made smaller if it is larger than that.
RECT on_a_screen(RECT place) {
  const int caption = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  const RECT title_bar{place.left, place.top, place.right, place.top + caption};
  if (MonitorFromRect(&title_bar, MONITOR_DEFAULTTONULL) != nullptr) return place;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor)) return place;
  const RECT& work = monitor.rcWork;
  const int width = std::min<int>(place.right - place.left, work.right - work.left);
  const int height = std::min<int>(place.bottom - place.top, work.bottom - work.top);
  const int left = std::clamp<int>(place.left, work.left, work.right - width);
  const int top = std::clamp<int>(place.top, work.top, work.bottom - height);
  return RECT{left, top, left + width, top + height};
}

}  // namespace

HWND open_history_window(const std::u16string& character, const std::wstring& label) {
  if (!register_class()) return nullptr;
  if (const HWND open = history_window_of(character); open != nullptr) {
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    return open;
  }
  auto state = std::make_unique<HistoryWindowState>();
  state->character = character;
  state->character_folder = game_user_folder_path(character.c_str());
  bool listed = false;
  state->sources = history_sources(character, state->character_folder, settings().log_folder,
                                   known_export_owners(settings().log_folder), listed);
  // A log folder not made yet (nothing exported so far) is no problem.
  if (!listed && GetFileAttributesW(wide(settings().log_folder)) != INVALID_FILE_ATTRIBUTES) {
    state->folder_problem = L"ログフォルダ " + std::wstring(wide(settings().log_folder)) + L" を読めません。";
  }
  state->kept = load_history_window_settings();
  const HistoryWindowSettings& k = state->kept;
  const std::wstring title = std::wstring(kHistoryTitle) + L" - " + label;
  HistoryWindowState* s = state.release();
  const RECT place = on_a_screen(RECT{k.left, k.top, k.left + k.width, k.top + k.height});
  const HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kHistoryWindowClass, title.c_str(),
                                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, k.has_place ? place.left : CW_USEDEFAULT,
                                      k.has_place ? place.top : CW_USEDEFAULT, place.right - place.left,
                                      place.bottom - place.top, nullptr, nullptr, GetModuleHandleW(nullptr), s);
  if (window == nullptr) {
    delete s;
    return nullptr;
  }
  // A size kept from a smaller font, or a smaller limit, grows to what the controls need.
  RECT made{};
  GetWindowRect(window, &made);
  const POINT least = minimum_window_size(window, *s);
  if (made.right - made.left < least.x || made.bottom - made.top < least.y) {
    SetWindowPos(window, nullptr, 0, 0, std::max<int>(made.right - made.left, least.x),
                 std::max<int>(made.bottom - made.top, least.y), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window, k.maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  load_source(window, *s, 0);
  apply_filter(window, *s);
  start_worker(s->counter, window, kCountMail, count_job(s->sources));
  SetTimer(window, kFollowTimer, kFollowMs, nullptr);
  // The kept text comes back selected, so that typing replaces it.
  SetFocus(item(window, kHistorySearchBox));
  SendMessageW(item(window, kHistorySearchBox), EM_SETSEL, 0, -1);
  return window;
}

namespace {

// Tab from a control that takes Tab as its own key (the detail pane, a
// multi-line box) moves on all the same, as it does in a dialog.
void tab_to_next(HWND window, HWND from, bool back) {
  const HWND next = GetNextDlgTabItem(window, from, back);
  if (next == nullptr) return;
  SetFocus(next);
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
}

BOOL CALLBACK collect_child(HWND child, LPARAM into) {
  reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
  return TRUE;
}

// Alt and a letter underlined in a label or button: the control after the
// label takes the focus, a button is pressed. Wine's dialog keys do not
// find them in a window made without a dialog template.
bool access_key(HWND window, WPARAM key) {
  std::vector<HWND> children;
  EnumChildWindows(window, collect_child, reinterpret_cast<LPARAM>(&children));
  for (const HWND child : children) {
    if (GetParent(child) != window || !IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
    const std::wstring label = text_of(child);
    const std::size_t amp = label.find(L'&');
    if (amp == std::wstring::npos || amp + 1 >= label.size()) continue;
    // Virtual keys of letters are their capitals.
    if (reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(label[amp + 1])))) !=
        key) {
      continue;
    }
    const LRESULT code = SendMessageW(child, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      tab_to_next(window, child, false);
    } else {
      SetFocus(child);
      if (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) SendMessageW(child, BM_CLICK, 0, 0);
    }
    return true;
  }
  return false;
}

}  // namespace

bool history_window_message(MSG& message) {
  if (message.hwnd == nullptr) return false;
  const HWND window = GetAncestor(message.hwnd, GA_ROOT);
  if (!is_history_window(window)) return false;
  HistoryWindowState* s = state_of(window);
  if (s == nullptr) return false;
  if (message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29)) != 0 && access_key(window, message.wParam)) {
    return true;
  }
  if (message.message == WM_KEYDOWN) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const HWND focus = GetFocus();
    if (message.wParam == VK_TAB && focus == item(window, kHistoryDetailBox)) {
      tab_to_next(window, focus, GetKeyState(VK_SHIFT) < 0);
      return true;
    }
    const bool in_list = focus == item(window, kHistoryEntryList) || focus == item(window, kHistoryHitList);
    if (message.wParam == VK_F5) {
      refresh_source(window, *s);
      return true;
    }
    if (control && message.wParam == 'F') {
      SetFocus(item(window, kHistorySearchBox));
      SendMessageW(item(window, kHistorySearchBox), EM_SETSEL, 0, -1);
      return true;
    }
    if (message.wParam == VK_ESCAPE) {
      // A list dropped down closes first, as it always does.
      const bool dropped = SendMessageW(item(window, kHistorySourceBox), CB_GETDROPPEDSTATE, 0, 0) ||
                           SendMessageW(item(window, kHistoryChannelBox), CB_GETDROPPEDSTATE, 0, 0);
      if (!dropped) {
        SetWindowTextW(item(window, kHistorySearchBox), L"");
        return true;
      }
    }
    if (control && message.wParam == 'C' && in_list) {
      copy_rows(window, *s);
      return true;
    }
    if (control && message.wParam == 'A' && in_list) {
      select_all_rows(focus);
      return true;
    }
  }
  return IsDialogMessageW(window, &message) != FALSE;
}

void close_history_windows() { EnumThreadWindows(GetCurrentThreadId(), close_one, 0); }

}  // namespace tellwick
