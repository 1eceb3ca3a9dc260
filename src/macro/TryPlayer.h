#pragma once
// Plays a try's steps at their due times on a monotonic clock: each step is due at the start
// plus its offset, so a late tick makes no later step late. A precise timer wakes it.

#include <cstdint>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

#include "macro/TryTyping.h"

namespace v72 {

class TryPlayer {
 public:
  using StepDone = std::function<void(const TryStep& step)>;
  using Finished = std::function<void()>;

  TryPlayer(StepDone step, Finished finished);

  void Start(std::vector<TryStep> steps);
  void Stop();   // no further step; Finished is not called
  bool Playing() const { return playing_; }
  // When each step played, in milliseconds after the start (fractions kept).
  const std::vector<double>& Stamps() const { return stamps_; }
  const std::vector<TryStep>& Steps() const { return steps_; }

 private:
  void Tick();

  StepDone step_;
  Finished finished_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::vector<TryStep> steps_;
  std::vector<double> stamps_;
  std::size_t next_ = 0;
  bool playing_ = false;
};

}  // namespace v72
