// The version text the main window shows, worked out here from the version
// of the project() line (given by the build as TELLWICK_PROJECT_VERSION),
// so that a new version needs no change to the tests.
#pragma once

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

namespace tellwick::test {

// "Ver.", the first three parts with two digits each and the fourth as it
// is: 15.6.20.0 is "Ver.15.06.20.0"; a missing part is 0.
inline std::wstring version_text_of_project() {
  unsigned parts[4] = {0, 0, 0, 0};
  std::sscanf(TELLWICK_PROJECT_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  wchar_t text[64];
  const int length =
      std::swprintf(text, std::size(text), L"Ver.%02u.%02u.%02u.%u", parts[0], parts[1], parts[2], parts[3]);
  return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace tellwick::test
