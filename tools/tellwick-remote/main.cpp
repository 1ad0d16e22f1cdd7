// tellwick-remote: works a running Tellwick's main window from outside, the
// way a player would, for the run script on a machine without a screen.
//   tellwick-remote STEP...   steps run in order:
//     wait            until the main window exists (up to 60 s)
//     extract         presses the extract button; returns when the export is done
//     status-log      prints the status log (UTF-8)
//     shot FILE       writes a PNG picture of the window
//     history FILE    presses the history button, waits until the history
//                     window has read the current log, selects an entry,
//                     writes a PNG picture of that window's inside (no
//                     frame) and closes it
//     exit            presses the exit button
// Exit status: 0 when every step worked, 1 when one failed, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <string>

#include "window_capture.h"

namespace {

constexpr int kExtractButton = 2525;
constexpr int kStatusLog = 400;
constexpr int kExitButton = 2;
constexpr int kHistoryButton = 2526;
constexpr int kHistoryEntryList = 3009;
constexpr int kHistoryProgressBar = 3012;
constexpr wchar_t kHistoryWindowClass[] = L"TellwickHistory";
constexpr DWORD kWaitLimitMs = 60000;
constexpr DWORD kWaitStepMs = 100;

// The main window: a dialog titled "Tellwick" that has the extract button.
HWND find_main_window() {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, L"#32770", L"Tellwick")) != nullptr) {
    if (GetDlgItem(window, kExtractButton) != nullptr) return window;
  }
  return nullptr;
}

HWND wait_for_main_window() {
  for (DWORD waited = 0; waited < kWaitLimitMs; waited += kWaitStepMs) {
    if (HWND window = find_main_window()) return window;
    Sleep(kWaitStepMs);
  }
  return nullptr;
}

void print_utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

std::wstring window_text(HWND control) {
  const LRESULT length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  return text;
}

bool press(HWND window, int button) {
  const HWND control = GetDlgItem(window, button);
  if (control == nullptr) return false;
  SendMessageW(control, BM_CLICK, 0, 0);
  return true;
}

// The history window reads in the background; its progress bar hides when
// the reading is done.
HWND wait_for_loaded_history() {
  for (DWORD waited = 0; waited < kWaitLimitMs; waited += kWaitStepMs) {
    const HWND history = FindWindowW(kHistoryWindowClass, nullptr);
    if (history != nullptr && IsWindowVisible(history) && !IsWindowVisible(GetDlgItem(history, kHistoryProgressBar))) {
      return history;
    }
    Sleep(kWaitStepMs);
  }
  return nullptr;
}

// Keys, since a list view in another process takes no pointer: the entry's
// full text then shows in the box below the list.
void select_some_entry(HWND history) {
  const HWND list = GetDlgItem(history, kHistoryEntryList);
  for (int i = 0; i < 8; ++i) {
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list, WM_KEYUP, VK_DOWN, 0);
  }
  Sleep(500);
}

bool shoot_history(HWND window, const wchar_t* file) {
  if (!press(window, kHistoryButton)) return false;
  const HWND history = wait_for_loaded_history();
  if (history == nullptr) {
    std::fprintf(stderr, "tellwick-remote: the history window did not finish reading\n");
    return false;
  }
  select_some_entry(history);
  // Wholly on the screen and above every other window, the tray's too: the
  // picture is what the screen shows there.
  SetWindowPos(history, HWND_TOPMOST, 16, 16, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(history);
  Sleep(500);
  const bool saved = tellwick::shot::save_client_png(history, file);
  SendMessageW(history, WM_CLOSE, 0, 0);
  return saved;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HWND window = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::wstring step = argv[i];
    if (step == L"wait") {
      window = wait_for_main_window();
      if (window == nullptr) {
        std::fprintf(stderr, "tellwick-remote: no Tellwick window appeared\n");
        return 1;
      }
      continue;
    }
    if (window == nullptr) window = find_main_window();
    if (window == nullptr) {
      std::fprintf(stderr, "tellwick-remote: Tellwick is not running\n");
      return 1;
    }
    bool ok = true;
    if (step == L"extract") {
      ok = press(window, kExtractButton);
    } else if (step == L"status-log") {
      print_utf8(window_text(GetDlgItem(window, kStatusLog)));
    } else if (step == L"shot" && i + 1 < argc) {
      SetForegroundWindow(window);
      ok = tellwick::shot::save_window_png(window, argv[++i]);
    } else if (step == L"history" && i + 1 < argc) {
      ok = shoot_history(window, argv[++i]);
    } else if (step == L"exit") {
      ok = press(window, kExitButton);
    } else {
      std::fprintf(stderr,
                   "usage: tellwick-remote wait | extract | status-log | shot FILE | history FILE | exit ...\n");
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "tellwick-remote: step failed\n");
      return 1;
    }
  }
  return 0;
}
