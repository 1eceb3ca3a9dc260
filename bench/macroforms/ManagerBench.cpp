// The macro manager's opening (FormShow: the list reloaded from the library, the selection
// restored and scrolled to, the list painted) with 10 and with 65,535 macros. The goal:
// 65,535 macros open within 2 x the time of 10. Runs on the offscreen platform unless
// QT_QPA_PLATFORM names another.
//
//   build/bin/macroforms_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>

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

void BM_ManagerOpens(benchmark::State& run) {
  KeyCfgState state;
  KeyAction body = EmptyAction();
  for (std::int64_t i = 0; i < run.range(0); ++i) {
    body[0] = static_cast<std::uint8_t>(i % 114 + 1);
    state.Profile.Library.Append(u"Macro number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), body);
  }
  // Opened on the middle macro, as after an EDIT: the list scrolls to it.
  state.SelectedMacro = static_cast<std::int32_t>(run.range(0) / 2);
  NoWindow window;
  NoPrompt prompt;
  TMacroMngDlg manager(state, window, prompt);
  for (auto _ : run) {
    manager.show();
    manager.repaint();
    QCoreApplication::processEvents();
    manager.hide();
    QCoreApplication::processEvents();
  }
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
