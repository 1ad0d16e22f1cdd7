#include "export/log_folder_lock.h"

#include <thread>

namespace tellwick {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(20);

}  // namespace

LockTry LogFolderLock::take(const std::u16string& log_folder, std::chrono::milliseconds longest_wait,
                            const ReportSink& report) {
  unlock_file(held_);
  held_ = kNoFile;
  const std::u16string path = log_folder + kLogFolderLockName;
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    const LockTry got = try_lock_file(path.c_str(), held_);
    if (got != LockTry::kHeldElsewhere) return got;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= longest_wait) return got;
    if (!told && waited >= kLogFolderWaitTold) {
      report_diagnostic(report, (log_folder + u": waiting for another export into this folder to end\r\n").c_str());
      told = true;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace tellwick
