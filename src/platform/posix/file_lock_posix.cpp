#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/path_posix.h"

namespace tellwick {
namespace {

constexpr mode_t kLockFileMode = 0666;  // narrowed by the umask, as the files beside it are

// Open-file-description locks belong to the descriptor, so two holders in
// one process keep each other out; a kernel without them gets process
// locks, which do the same between processes.
int set_lock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // start 0 and length 0: the whole file, whatever range another takes
  int result;
#ifdef F_OFD_SETLK
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (result != 0 && errno == EINTR);
  if (result == 0 || errno != EINVAL) return result;
#endif
  do {
    result = ::fcntl(fd, F_SETLK, &whole);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

LockTry try_lock_file(const char16_t* path, FileHandle& held) {
  held = kNoFile;
  const int reason = errno;
  // O_NONBLOCK and O_NOFOLLOW: a FIFO or a link put under the name can
  // neither hold the caller up nor send it elsewhere.
  const int fd =
      ::open(native_path(path).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kLockFileMode);
  if (fd < 0) return LockTry::kUnavailable;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = reason;
    return LockTry::kUnavailable;
  }
  if (set_lock(fd) != 0) {
    const bool busy = errno == EAGAIN || errno == EACCES;
    ::close(fd);
    errno = reason;
    return busy ? LockTry::kHeldElsewhere : LockTry::kUnavailable;
  }
  held = fd;
  return LockTry::kTaken;
}

void unlock_file(FileHandle held) {
  if (held == kNoFile) return;
  const int reason = errno;
  ::close(static_cast<int>(held));  // the last descriptor of the description releases its lock
  errno = reason;
}

}  // namespace tellwick
