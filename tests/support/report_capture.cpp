#include "support/report_capture.h"

namespace tellwick::test {

const ReportSink& capturing_reports() {
  // The process trace is debugger output in the window, so it is captured as such.
  const auto debugger_output = [](const char16_t* text) { captured_debugger_output().emplace_back(text); };
  static const ReportSink sink{[](const char16_t* text) { captured_status_log().emplace_back(text); }, debugger_output,
                               debugger_output};
  return sink;
}

std::vector<std::u16string>& captured_debugger_output() {
  static std::vector<std::u16string> texts;
  return texts;
}

std::vector<std::u16string>& captured_status_log() {
  static std::vector<std::u16string> texts;
  return texts;
}

void clear_captured_reports() {
  captured_debugger_output().clear();
  captured_status_log().clear();
}

std::u16string status_log_text() {
  std::u16string text;
  for (const std::u16string& piece : captured_status_log()) text += piece;
  return text;
}

}  // namespace tellwick::test
