// The history window's list with a million rows, as Ctrl+A and Ctrl+C use
// it: selecting every row, asking which rows are selected, and selecting
// one row again. A real owner-data list view (the system's own under
// Windows, Wine's under Wine), no window shown.
//   wine build/windows/history_list_bench.exe
// TELLWICK_BENCH_ROWS sets the number of rows (default 1000000).
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/history_list.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  const char* rows_text = std::getenv("TELLWICK_BENCH_ROWS");
  const int rows = rows_text != nullptr ? std::atoi(rows_text) : 1000000;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  const HWND top = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                   nullptr, nullptr);
  const HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0,
                                    800, 600, top, nullptr, nullptr, nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 200;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  SendMessageW(list, LVM_SETITEMCOUNT, rows, 0);

  auto start = Clock::now();
  tellwick::select_all_rows(list);
  const double select_all_ms = ms_since(start);
  start = Clock::now();
  const std::size_t selected = tellwick::selected_rows(list).size();
  const double selected_ms = ms_since(start);
  start = Clock::now();
  tellwick::select_only(list, rows / 2);
  const double select_one_ms = ms_since(start);
  std::printf("rows %d\nselect all (Ctrl+A)        %9.1f ms\nselected rows (Ctrl+C)     %9.1f ms  (%zu rows)\n"
              "select one row after all   %9.1f ms\n",
              rows, select_all_ms, selected_ms, selected, select_one_ms);
  DestroyWindow(top);
  return selected == static_cast<std::size_t>(rows) ? 0 : 1;
}
