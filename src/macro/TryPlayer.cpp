#include "macro/TryPlayer.h"

#include <algorithm>

namespace v72 {

TryPlayer::TryPlayer(StepDone step, Finished finished) : step_(std::move(step)), finished_(std::move(finished)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.callOnTimeout([this] { Tick(); });
}

void TryPlayer::Start(std::vector<TryStep> steps) {
  Stop();
  steps_ = std::move(steps);
  stamps_.clear();
  stamps_.reserve(steps_.size());
  next_ = 0;
  playing_ = true;
  clock_.start();
  Tick();
}

void TryPlayer::Stop() {
  timer_.stop();
  playing_ = false;
}

void TryPlayer::Tick() {
  if (!playing_) return;
  // Every step that is due now, also those a busy moment held up.
  while (next_ < steps_.size() && steps_[next_].dueMs * 1'000'000 <= clock_.nsecsElapsed()) {
    stamps_.push_back(static_cast<double>(clock_.nsecsElapsed()) / 1e6);
    const TryStep step = steps_[next_++];
    if (step_) step_(step);
    if (!playing_) return;   // the step stopped the try
  }
  if (next_ >= steps_.size()) {
    playing_ = false;
    if (finished_) finished_();
    return;
  }
  // Wake at the next step's due time; the sub-millisecond rest is waited out by the check above.
  const std::int64_t waitNs = steps_[next_].dueMs * 1'000'000 - clock_.nsecsElapsed();
  timer_.start(static_cast<int>(std::max<std::int64_t>(0, (waitNs + 999'999) / 1'000'000)));
}

}  // namespace v72
