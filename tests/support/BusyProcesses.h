#pragma once
// Processes that keep every core busy while this lives, as a loaded desktop does: what a
// capture must hold under is a machine that answers late.

#include <memory>
#include <vector>

#include <QProcess>

namespace testprog {

class BusyProcesses {
 public:
  explicit BusyProcesses(int count = 4) {
    for (int i = 0; i < count; ++i) {
      auto p = std::make_unique<QProcess>();
      p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
      if (p->waitForStarted(5000)) processes_.push_back(std::move(p));
    }
  }
  ~BusyProcesses() {
    for (auto& p : processes_) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
  BusyProcesses(const BusyProcesses&) = delete;
  BusyProcesses& operator=(const BusyProcesses&) = delete;
  int Running() const { return static_cast<int>(processes_.size()); }

 private:
  std::vector<std::unique_ptr<QProcess>> processes_;
};

}  // namespace testprog
