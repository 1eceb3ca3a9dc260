/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call made from the Qt event loop. HoldSignals blocks
 * them for the calling thread. StopOnSignals installs a handler that writes the signal number as
 * one byte into a non-blocking pipe, and a QSocketNotifier on the read end drains the pipe and
 * calls `stop`. It then unblocks them, and its destructor restores the earlier actions.
 */
#include "loader/SignalStop.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace v72 {

namespace {

// pthread_sigmask changes the mask of the calling thread only.
void SetBlocked(const int* which, std::size_t count, int how) {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < count; ++i) sigaddset(&set, which[i]);
  ::pthread_sigmask(how, &set, nullptr);
}

}  // namespace

HoldSignals::HoldSignals() { Begin(); }

void HoldSignals::Begin() { SetBlocked(StopOnSignals::Caught, std::size(StopOnSignals::Caught), SIG_BLOCK); }

HoldSignals::~HoldSignals() { SetBlocked(StopOnSignals::Caught, std::size(StopOnSignals::Caught), SIG_UNBLOCK); }

StopOnSignals::StopOnSignals(std::function<void()> stop) : stop_(std::move(stop)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  writeEnd_ = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    unsigned char got[16];
    ssize_t n;
    while ((n = ::read(pipe_[0], got, sizeof got)) > 0) received_ = got[n - 1];
    stop_();
  });
  struct sigaction action {};
  // A lambda with no captures converts to a plain handler. It only calls write() on the static
  // descriptor.
  action.sa_handler = [](int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(writeEnd_, &byte, 1);
  };
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(Caught); ++i) {
    ::sigaction(Caught[i], nullptr, &old_[i]);
    // The previous action is saved first, and a signal that was ignored stays ignored.
    if (old_[i].sa_handler != SIG_IGN) ::sigaction(Caught[i], &action, nullptr);
  }
  // One held since the start comes now, to the handler.
  SetBlocked(Caught, std::size(Caught), SIG_UNBLOCK);
}

StopOnSignals::~StopOnSignals() {
  if (!notifier_) return;
  for (std::size_t i = 0; i < std::size(Caught); ++i) ::sigaction(Caught[i], &old_[i], nullptr);
  // Cleared after the old handlers are back, before the pipe closes.
  writeEnd_ = -1;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

const char* StopOnSignals::Name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace v72
