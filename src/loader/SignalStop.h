#pragma once
// While it lives, SIGINT and SIGTERM call `stop` from the event loop instead of ending the
// process at once, so a download stops between two reports, says how far it came and frees
// its locks. The handler only writes a byte to a pipe.

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace v72 {

class StopOnSignals {
 public:
  explicit StopOnSignals(std::function<void()> stop);
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // The signal that came, 0 while none has.
  int Received() const { return received_; }

 private:
  static inline volatile std::sig_atomic_t writeEnd_ = -1;
  int pipe_[2] = {-1, -1};
  int received_ = 0;
  std::function<void()> stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace v72
