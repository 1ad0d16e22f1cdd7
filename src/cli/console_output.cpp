#include "cli/console_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/visible_controls.h"
#include "platform/encoding.h"
#include "platform/standard_streams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tellwick {
namespace {

struct StandardOutput {
  bool failed = false;       // text was lost, and told
  bool reader_gone = false;  // the pipe's reader closed its end
  bool tell_reader_gone = false;
};

StandardOutput& standard_output() {
  static StandardOutput state;
  return state;
}

// A stream that is a console window takes UTF-16; one redirected takes the
// UTF-8 bytes. Asked once: a stream does not change its kind during a run.
struct ConsoleStream {
  bool console = false;
  // The start of a character whose last bytes have not come yet: text comes
  // in pieces that may cut a character, and a console takes only whole ones.
  std::string cut_character;
};

ConsoleStream& console_stream(StandardStream stream) {
  static ConsoleStream output, error;
  return stream == StandardStream::kOutput ? output : error;
}

// How many bytes at the end of `bytes` begin a character that is not whole yet.
std::size_t unfinished_tail(std::string_view bytes) {
  const std::size_t look = bytes.size() < 3 ? bytes.size() : 3;
  for (std::size_t back = 1; back <= look; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Converts what is whole to UTF-16 for the console, keeping a cut
// character for the next piece; `final` writes out whatever is kept.
bool put_console(StandardStream stream, std::string_view utf8, bool final) {
  ConsoleStream& console = console_stream(stream);
  std::string bytes = console.cut_character;
  bytes.append(utf8);
  const std::size_t kept = final ? 0 : unfinished_tail(bytes);
  console.cut_character.assign(bytes, bytes.size() - kept, kept);
  bytes.resize(bytes.size() - kept);
  if (bytes.empty()) return true;
  std::u16string wide(bytes.size(), u'\0');  // never more units than bytes
  wide.resize(utf8_to_utf16(bytes.c_str(), bytes.size(), wide.data(), wide.size()));
  return write_console(stream, wide.data(), wide.size());
}

void put_stderr(std::string_view utf8) {
  const std::string shown = with_visible_controls(utf8);
  if (console_stream(StandardStream::kError).console) {
    put_console(StandardStream::kError, shown, false);
    return;
  }
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
}

void note_failure(int error) {
  StandardOutput& out = standard_output();
  if (failed_on_closed_pipe(error)) {
    out.reader_gone = true;
    if (out.tell_reader_gone) {
      write_stderr_line(
          "tellwick-export: standard output was closed by its reader; the texts that follow are not shown");
    }
    return;
  }
  out.failed = true;
  write_stderr_line(std::string("tellwick-export: standard output could not be written: ") + std::strerror(error));
}

void put_stdout(const char* data, std::size_t size) {
  if (!standard_output_open()) return;
  if (console_stream(StandardStream::kOutput).console) {
    if (!put_console(StandardStream::kOutput, std::string_view(data, size), false)) note_failure(EIO);
    return;
  }
  errno = 0;
  const bool written = std::fwrite(data, 1, size, stdout) == size;
  if (std::fflush(stdout) != 0 || !written) note_failure(errno != 0 ? errno : EIO);
}

std::string utf8_of(const char16_t* text) {
  const std::u16string_view wide(text);
  std::string bytes(wide.size() * 3, '\0');
  bytes.resize(utf16_to_utf8(wide.data(), wide.size(), bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

void set_up_console() {
#ifdef _WIN32
  // Binary mode: "\r\n" must reach the pipe as it is, not as "\r\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  if (!prepare_standard_streams()) note_failure(EBADF);
  console_stream(StandardStream::kOutput).console = is_console(StandardStream::kOutput);
  console_stream(StandardStream::kError).console = is_console(StandardStream::kError);
  // Each text is flushed as soon as it is written: without a buffer of its
  // own, a large one (a piece of a long history) goes out in one call
  // instead of being copied through the stream's buffer in parts.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void write_stdout_utf8(const char16_t* text) {
  const std::string bytes = utf8_of(text);
  put_stdout(bytes.data(), bytes.size());
}

void write_stderr_utf8(const char16_t* text) { put_stderr(utf8_of(text)); }

void write_stdout_bytes(std::string_view utf8) { put_stdout(utf8.data(), utf8.size()); }

void write_stderr_line(std::string_view utf8) {
  std::string line(utf8);
  line += '\n';
  put_stderr(line);
}

void tell_closed_standard_output() { standard_output().tell_reader_gone = true; }

bool standard_output_open() { return !standard_output().failed && !standard_output().reader_gone; }

bool finish_standard_output() {
  // A character cut short at the very end is shown replaced, not dropped.
  put_console(StandardStream::kError, {}, true);
  if (standard_output_open() && !put_console(StandardStream::kOutput, {}, true)) note_failure(EIO);
  if (standard_output_open()) {
    // Some systems report a failed write only when the stream is closed.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::fclose(stdout) != 0) note_failure(errno != 0 ? errno : EIO);
  }
  return !standard_output().failed;
}

const ReportSink& console_reports(bool trace_processes) {
  static const ReportSink quiet{write_stdout_utf8, write_stderr_utf8};
  static const ReportSink tracing{write_stdout_utf8, write_stderr_utf8, write_stderr_utf8};
  return trace_processes ? tracing : quiet;
}

}  // namespace tellwick
