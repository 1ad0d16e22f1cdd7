#include "ui/history_messages.h"

#include <cstdlib>

#include "ui/history_list.h"

namespace tellwick {
namespace {

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The number after `before` in `text`, as its digits; empty when there is none.
std::wstring number_after(std::string_view text, std::string_view before) {
  const std::size_t at = text.find(before);
  if (at == std::string_view::npos) return std::wstring();
  std::wstring digits;
  for (std::size_t i = at + before.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits += static_cast<wchar_t>(text[i]);
  }
  return digits;
}

std::wstring leading_number(std::string_view text) {
  std::wstring digits;
  for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    digits += static_cast<wchar_t>(text[i]);
  return digits;
}

// The system's reason, as a player understands it.
std::wstring reason_of(std::string_view what) {
  const std::wstring code = number_after(what, "system error ");
  if (code.empty()) return std::wstring();
  switch (std::wcstoul(code.c_str(), nullptr, 10)) {
    case 2:
    case 3: return L"見つかりません";
    case 5: return L"アクセスが拒否されました";
    case 32:
    case 33: return L"ほかのプログラムが使用中です";
    default: return L"システムエラー " + code;
  }
}

std::wstring with_reason(const std::wstring& text, std::string_view what) {
  const std::wstring reason = reason_of(what);
  return reason.empty() ? text : text + L" (" + reason + L")";
}

std::wstring lines_of(std::string_view what) {
  // "line 3" or "lines 3-7"
  const bool many = starts_with(what, "lines ");
  const std::string_view numbers = what.substr(many ? 6 : 5);
  const std::wstring first = leading_number(numbers);
  if (!many) return first + L"行目";
  return first + L"–" + leading_number(numbers.substr(first.size() + 1)) + L"行目";
}

}  // namespace

std::wstring japanese_message(std::string_view message) {
  const std::size_t split = message.rfind(": ");
  if (split == std::string_view::npos) return wide_of_utf8(message);
  std::string_view path = message.substr(0, split);
  const std::size_t slash = path.find_last_of("\\/", path.size() >= 2 ? path.size() - 2 : 0);
  const std::wstring name = wide_of_utf8(slash == std::string_view::npos ? path : path.substr(slash + 1));
  const std::string_view what = message.substr(split + 2);
  const std::wstring count = leading_number(what);
  const std::wstring first_line = number_after(what, "on line ");

  std::wstring told;
  if (starts_with(what, "cannot be read (a folder)")) {
    told = L"フォルダなので読めません。";
  } else if (starts_with(what, "cannot be read (the game may be writing it)")) {
    told = with_reason(L"ゲームが書き込み中で読めません", what) + L"。記録はその前までです。";
  } else if (starts_with(what, "cannot be read")) {
    told = with_reason(L"読めません", what) + L"。";
  } else if (starts_with(what, "not an export file")) {
    told = L"エクスポートしたログではありません (記録の時刻とコードで始まる行がありません)。";
  } else if (starts_with(what, "no chunk file 0")) {
    told = L"ゲームのログファイルがまだありません。";
  } else if (starts_with(what, "the log folder cannot be read")) {
    told = with_reason(L"ログフォルダを読めません", what) + L"。";
  } else if (starts_with(what, "UTF-16 text of odd length")) {
    told = L"UTF-16のテキストの長さが奇数です。最後の1バイトは読みませんでした。";
  } else if (what.find("not in code page 932") != std::string_view::npos) {
    told = L"コード ページ932にない文字" + count + L"個を「・」で表示しています (最初は" + first_line + L"行目)。";
  } else if (what.find("ill-formed character") != std::string_view::npos) {
    told = L"正しくない文字" + count + L"個を U+FFFD で表示しています (最初は" + first_line + L"行目)。";
  } else if (what.find("ill-formed UTF-8 sequence") != std::string_view::npos) {
    told = L"正しくないUTF-8のバイト列" + count + L"個を U+FFFD で表示しています。";
  } else if (starts_with(what, "line")) {
    told = L"最初の記録の前の" + lines_of(what) + L"は記録の行ではないので読みませんでした。";
  } else {
    return wide_of_utf8(message);
  }
  return name + L": " + told;
}

}  // namespace tellwick
