// The standard streams of a command-line run.
#pragma once

#include <cstddef>

namespace tellwick {

enum class StandardStream { kOutput, kError };

// Whether the stream is a console window, which takes UTF-16 text and shows
// bytes in its own code page (on a Japanese Windows 932, where UTF-8 would
// be mojibake). False when it is redirected to a file or a pipe, and always
// on POSIX, whose terminals take UTF-8 bytes as they are.
bool is_console(StandardStream stream);

// Writes UTF-16 text to a stream that is_console() found to be a console;
// false when not all of it could be written.
bool write_console(StandardStream stream, const char16_t* text, std::size_t length);

// Readies the standard streams before anything else is opened: a reader
// that goes away makes writes fail (EPIPE) instead of ending the process in
// the middle of an export, and a standard stream that the caller left
// closed is opened on the null device, so that no file the run opens takes
// its number and receives text meant for it. False when standard output was
// closed: whatever is written there is lost.
bool prepare_standard_streams();

// Whether the C library's write that just failed with errno `error` found
// a pipe whose reader had closed it (EPIPE on POSIX; Windows' C library
// calls that EINVAL and keeps the system's own code beside it).
bool failed_on_closed_pipe(int error);

}  // namespace tellwick
