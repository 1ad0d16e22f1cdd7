#include "ui/channel_dialog.h"

#include <commctrl.h>

#include <vector>

#include "resource_ids.h"
#include "sessions/channel_choices.h"
#include "ui/dialog_template.h"
#include "ui/program_state.h"
#include "ui/wide_text.h"

namespace tellwick {
namespace {

struct Asked {
  std::string key;
  bool chosen = false;
};

// The choices that make up `key`'s channels: the groups it holds whole,
// then its other channels one by one, as its label names them.
std::vector<bool> checked_choices(const std::string& key) {
  const std::vector<ChannelChoice>& choices = channel_choices();
  std::vector<bool> checked(choices.size(), false);
  ChannelChoice combined;
  if (!combined_choice(key, combined)) return checked;
  ChannelSet covered;
  for (std::size_t i = 1; i < choices.size(); ++i) {
    const ChannelSet& group = choices[i].channels;
    if ((group & combined.channels) != group || (group & ~covered).none()) continue;
    checked[i] = true;
    covered |= group;
  }
  return checked;
}

void fill(HWND dialog, const std::string& key) {
  const HWND list = GetDlgItem(dialog, IDC_CHANNEL_LIST);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT area{};
  GetClientRect(list, &area);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = area.right - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  const std::vector<ChannelChoice>& choices = channel_choices();
  const std::vector<bool> checked = checked_choices(key);
  for (std::size_t i = 1; i < choices.size(); ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i - 1);
    item.pszText = const_cast<wchar_t*>(wide(choices[i].label));
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ListView_SetCheckState(list, item.iItem, checked[i] ? TRUE : FALSE);
  }
}

std::string chosen_key(HWND dialog) {
  const HWND list = GetDlgItem(dialog, IDC_CHANNEL_LIST);
  std::vector<std::size_t> chosen;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    if (ListView_GetCheckState(list, row)) chosen.push_back(static_cast<std::size_t>(row) + 1);
  }
  return combined_key(chosen);
}

INT_PTR CALLBACK channel_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      fill(dialog, reinterpret_cast<Asked*>(lparam)->key);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: {
          auto* asked = reinterpret_cast<Asked*>(GetWindowLongPtrW(dialog, DWLP_USER));
          const std::string key = chosen_key(dialog);
          // Nothing checked shows nothing: not a choice.
          if (key.empty()) {
            MessageBeep(MB_ICONWARNING);
            return TRUE;
          }
          asked->key = key;
          asked->chosen = true;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

bool ask_channel_combination(HWND owner, std::string& key) {
  Asked asked{key};
  run_dialog(module_instance(), L"CHANNELBOX", owner, channel_dialog_proc, reinterpret_cast<LPARAM>(&asked));
  if (!asked.chosen) return false;
  key = asked.key;
  return true;
}

}  // namespace tellwick
