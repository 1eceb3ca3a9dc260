#include "download/DownloadDriver.h"

#include <thread>

namespace v72 {

namespace {
// The timer wakes this much early; the rest is slept precisely, so the gaps stay within
// a fraction of a millisecond of 70 ms instead of drifting by timer granularity.
constexpr auto kEarly = std::chrono::milliseconds(2);
constexpr auto kTick = std::chrono::milliseconds(DownloadTickMs);
DownloadClock& RealClock() {
  static DownloadClock clock;
  return clock;
}

}  // namespace

void DownloadClock::SleepUntil(Clock::time_point t) { std::this_thread::sleep_until(t); }

int DownloadClock::TimerWait(Clock::time_point wake) {
  // Rounded up: a wait cut to whole milliseconds woke before `wake` and then again and again
  // with a zero timeout until it came.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Now());
  return std::max<int>(0, static_cast<int>(wait.count()));
}

DownloadDriver::DownloadDriver(DownloadSequence& sequence, ReportSender send, QObject* parent)
    : QObject(parent), sequence_(sequence), send_(std::move(send)), clock_(&RealClock()) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &DownloadDriver::OnTimer);
}

void DownloadDriver::Start() {
  sequence_.StartDownload();
  Q_EMIT Progress(sequence_.GaugeValue, sequence_.GaugeMaximum);
  due_ = clock_->Now() + kTick;
  Arm();
}

void DownloadDriver::Stop() {
  timer_.stop();
  if (!sequence_.Running()) return;
  sequence_.StopDownload();
  Q_EMIT Finished(false);
}

void DownloadDriver::Arm() { timer_.start(clock_->TimerWait(due_ - kEarly)); }

void DownloadDriver::OnTimer() {
  if (inTick_ || !sequence_.Running()) return;
  if (clock_->Now() + kEarly < due_) {   // woke too early: wait again
    Arm();
    return;
  }
  clock_->SleepUntil(due_);

  inTick_ = true;
  // The pace is measured from the moment a report goes to the transport, as close to the
  // wire as this side can see it.
  Clock::time_point sent = clock_->Now();
  const bool completed = sequence_.DownloadTick([&](const WriteReport& report) {
    sent = clock_->Now();
    return send_(report);
  });
  inTick_ = false;

  Q_EMIT Progress(sequence_.GaugeValue, sequence_.GaugeMaximum);
  if (completed) {
    Q_EMIT Finished(true);
    return;
  }
  if (!sequence_.Running()) return;   // stopped from a slot of Progress
  due_ = sent + kTick;
  Arm();
}

}  // namespace v72
