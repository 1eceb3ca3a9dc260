#pragma once
// While it lives, SIGINT, SIGTERM and SIGHUP (the terminal closed) call `stop` from the event
// loop instead of ending the process at once, so a download stops between two reports, says
// how far it came and frees its locks. The handler only writes a byte to a pipe. A signal
// the loader was started ignoring (nohup, a background job) stays ignored.

#include <csignal>
#include <functional>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace v72 {

// From the first line of main until a StopOnSignals takes them (or this ends), SIGINT, SIGTERM
// and SIGHUP wait instead of ending the program while it starts: one that comes before the
// handlers are in place is handled by them, never by the default action.
class HoldSignals {
 public:
  HoldSignals();
  ~HoldSignals();
  // Holds them with no object, for code that runs before main (undone by ~HoldSignals).
  static void Begin();
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;
};

class StopOnSignals {
 public:
  explicit StopOnSignals(std::function<void()> stop);
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // The signal that came, 0 while none has.
  int Received() const { return received_; }
  // "SIGINT", "SIGTERM", "SIGHUP" (or "a signal").
  static const char* Name(int signal);

 private:
  friend class HoldSignals;
  static constexpr int Caught[] = {SIGINT, SIGTERM, SIGHUP};
  static inline volatile std::sig_atomic_t writeEnd_ = -1;
  int pipe_[2] = {-1, -1};
  int received_ = 0;
  std::function<void()> stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction old_[std::size(Caught)] {};
};

}  // namespace v72
