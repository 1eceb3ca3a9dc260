#pragma once
// Runs a DownloadSequence on the user-interface thread: one tick every 70 ms, measured from
// the start of one report to the start of the next, so a slow transport does not stretch
// the download and no two reports go out less than 70 ms apart.

#include <chrono>

#include <QObject>
#include <QTimer>

#include "download/DownloadSequence.h"

namespace v72 {

// The time the driver keeps: the steady clock, the thread's sleep and the timer's wait.
// Tests put a clock of their own behind it to see the schedule without waiting for it.
class DownloadClock {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~DownloadClock() = default;
  virtual Clock::time_point Now() { return Clock::now(); }
  virtual void SleepUntil(Clock::time_point t);
  // The timer's wait, in milliseconds, for a wake-up at `wake`.
  virtual int TimerWait(Clock::time_point wake);
};

class DownloadDriver : public QObject {
  Q_OBJECT

 public:
  DownloadDriver(DownloadSequence& sequence, ReportSender send, QObject* parent = nullptr);

  // The clock behind the pace (the real one unless set); it must outlive the driver.
  void SetClock(DownloadClock& clock) { clock_ = &clock; }

  // StartDownload, then the first tick 70 ms later.
  void Start();
  // The close query: stops at once; the next Start begins again at the first report.
  void Stop();
  bool Running() const { return sequence_.Running(); }

 Q_SIGNALS:
  void Progress(int value, int maximum);
  // Emitted once per download: `completed` is false when it was stopped early.
  void Finished(bool completed);

 private:
  using Clock = DownloadClock::Clock;
  void Arm();
  void OnTimer();

  DownloadSequence& sequence_;
  ReportSender send_;
  QTimer timer_;
  Clock::time_point due_{};
  bool inTick_ = false;
  DownloadClock* clock_;
};

}  // namespace v72
