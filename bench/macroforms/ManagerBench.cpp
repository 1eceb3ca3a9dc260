// The macro manager's opening (FormShow: the list reloaded from the library, the selection
// restored and scrolled to, the list painted) with 10 and with 65,535 macros. The goal:
// 65,535 macros open within 2 x the time of 10, judged after the benchmarks on the CPU time of
// `rounds` interleaved openings of both (default 200), so a drift of the machine's speed falls
// on both alike. Runs on the offscreen platform unless QT_QPA_PLATFORM names another.
//
//   build/bin/macroforms_bench [--benchmark_repetitions=5] [--rounds=N]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <QApplication>

#include "keycfg/KeyCfgState.h"
#include "keycfg/MainCaption.h"
#include "keycfg/MainWindowService.h"
#include "platform/Prompt.h"
#include "forms/TMacroMngDlg.h"

namespace {

using namespace v72;

class NoWindow : public MainWindowService {
 public:
  void RefreshKeyLabels() override {}
  void RebuildMacroMenu() override {}
  void UpdateKeyMenuChecks() override {}
  bool MarkModified() override { return false; }
};

class NoPrompt : public Prompt {
 public:
  void Message(QWidget*, const QString&, const QString&) override {}
  bool Question(QWidget*, const QString&, const QString&) override { return true; }
  void Beep() override {}
};

// The manager over a library of `count` macros, opened on the middle one, as after an EDIT: the
// list scrolls to it.
struct Manager {
  explicit Manager(std::int64_t count) {
    KeyAction body = EmptyAction();
    for (std::int64_t i = 0; i < count; ++i) {
      body[0] = static_cast<std::uint8_t>(i % 114 + 1);
      state.Profile.Library.Append(u"Macro number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), body);
    }
    state.SelectedMacro = static_cast<std::int32_t>(count / 2);
    dialog = std::make_unique<TMacroMngDlg>(state, window, prompt);
  }
  void Open() {
    dialog->show();
    dialog->repaint();
    QCoreApplication::processEvents();
    dialog->hide();
    QCoreApplication::processEvents();
  }
  KeyCfgState state;
  NoWindow window;
  NoPrompt prompt;
  std::unique_ptr<TMacroMngDlg> dialog;
};

void BM_ManagerOpens(benchmark::State& run) {
  Manager manager(run.range(0));
  for (auto _ : run) manager.Open();
  run.counters["macros"] = static_cast<double>(run.range(0));
}
BENCHMARK(BM_ManagerOpens)->Arg(10)->Arg(65535)->Unit(benchmark::kMicrosecond);

// The first opening after the library changed its count (a profile was opened, a macro added
// or deleted): the list is laid out again.
void BM_ManagerOpensAfterChange(benchmark::State& run) {
  KeyCfgState state;
  for (std::int64_t i = 0; i < run.range(0); ++i) state.Profile.Library.Append(u"Macro", EmptyAction());
  NoWindow window;
  NoPrompt prompt;
  TMacroMngDlg manager(state, window, prompt);
  for (auto _ : run) {
    run.PauseTiming();
    if (state.Profile.Library.Count() > static_cast<std::size_t>(run.range(0)))
      state.Profile.Library.RemoveAt(state.Profile.Library.Count() - 1);
    else
      state.Profile.Library.Append(u"One more", EmptyAction());
    run.ResumeTiming();
    manager.show();
    manager.repaint();
    QCoreApplication::processEvents();
    manager.hide();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ManagerOpensAfterChange)->Arg(10)->Arg(65535)->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The process's CPU time in µs: on a busy machine the wall clock also counts the time other
// processes had the core.
double CpuMicroseconds() {
  timespec t {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void Ratio(int rounds) {
  Manager few(10), many(65535);
  few.Open();   // first openings lay the lists out
  many.Open();
  std::vector<double> wallFew, wallMany, cpuFew, cpuMany;
  const auto timed = [](Manager& m, std::vector<double>& wall, std::vector<double>& cpu) {
    const double c0 = CpuMicroseconds();
    const auto t0 = std::chrono::steady_clock::now();
    m.Open();
    wall.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    cpu.push_back(CpuMicroseconds() - c0);
  };
  for (int r = 0; r < rounds; ++r) {
    timed(few, wallFew, cpuFew);
    timed(many, wallMany, cpuMany);
  }
  const double cf = Median(cpuFew), cm = Median(cpuMany), wf = Median(wallFew), wm = Median(wallMany);
  std::printf("\nmanager opening, %d interleaved rounds, medians\n", rounds);
  std::printf("  cpu   10 macros %6.0f us, 65,535 macros %6.0f us, %.2f x (goal <= 2)\n", cf, cm, cm / cf);
  std::printf("  wall  10 macros %6.0f us, 65,535 macros %6.0f us, %.2f x\n", wf, wm, wm / wf);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rounds = 200;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0)
      rounds = std::max(1, std::atoi(argv[i] + 9));
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  QApplication app(n, args.data());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Ratio(rounds);
  return 0;
}
