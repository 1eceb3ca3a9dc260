// The macro editor's timeline and Try:
// - painting the timeline of a 16-event macro (CPU time; goal 2 ms);
// - the editor's opening with the timeline against the same editor with its timeline, preview
//   and Try hidden (what the editor drew before them), `rounds` interleaved openings of each
//   (default 200), CPU time, so a drift of the machine's speed falls on both (goal 1.2 x);
// - Try's timing: a 16-event macro of 3.0 s tried `tries` times (default 5) through the editor,
//   each event's stamp against its due time (goal 5 ms on an idle machine) and the whole run's
//   length against the sum of its delays (goal 1 %).
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another.
//
//   build/bin/timeline_bench [--benchmark_repetitions=5] [--rounds=N] [--tries=N]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include "forms/MacroTimelineView.h"
#include "forms/TRecDlg.h"
#include "keycfg/KeyCfgState.h"
#include "keycfg/MainWindowService.h"
#include "macro/KeyCodes.h"
#include "macro/TryPlayer.h"
#include "platform/Prompt.h"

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

// 16 events: Shift held over three keys, a chord, a key never released; delays 0.1-0.3 s,
// 3.0 s in all.
KeyAction SixteenEvents() {
  const std::uint8_t events[32] = {100, 1,  1,  2,    1,  0x80 | 1, 2,  2,   2,   0x80 | 1, 3,  3,   3,   0x80 | 2, 100, 0x80 | 2,
                                   99,  1,  6,  2,    6,  0x80 | 3, 99, 0x80 | 1, 7,  2,   7,  0x80 | 2, 8,   3,   9,   0x40 | 2};
  KeyAction a{};
  std::copy(std::begin(events), std::end(events), a.begin());
  a[KindByte] = PlayOnce;
  return a;
}

std::u16string Name(std::uint8_t code) { return KeyNameOfCode(code).value_or(u"?"); }

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_PaintTimeline16Events(benchmark::State& run) {
  const KeyAction action = SixteenEvents();
  EventArea events{};
  std::copy_n(action.begin(), events.size(), events.begin());
  MacroTimelineView view;
  view.resize(350, 300);
  view.SetTimeline(BuildTimeline(events, 16, PlayOnce, 0, Name), events, {});
  view.SetSelectedBar(2);
  QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2.0);   // at 2 x scale, as a HiDPI screen draws it
  for (auto _ : run) {
    QPainter painter(&image);
    view.render(&painter);
  }
}
BENCHMARK(BM_PaintTimeline16Events)->Unit(benchmark::kMicrosecond);

struct Editor {
  explicit Editor(bool timeline, const char* only = nullptr) {
    state.Profile.CurrentKey = 0;
    state.Profile.Profile.keySlots[0].action = SixteenEvents();
    state.Profile.Profile.AssignCode[0] = AssignNormal;
    state.MacroEditPurpose = EditForCurrentKey;
    dialog = std::make_unique<TRecDlg>(state, window, prompt);
    if (!timeline)
      for (const char* name : {"TimelineView", "bsSkinPanel_Try", "TntBitBtnTry", "TntLbl_Timeline"})
        if (QWidget* w = dialog->findChild<QWidget*>(QLatin1String(name))) w->hide();
    if (only)
      if (QWidget* w = dialog->findChild<QWidget*>(QLatin1String(only))) w->hide();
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
  std::unique_ptr<TRecDlg> dialog;
};

void BM_EditorOpens(benchmark::State& run) {
  const char* parts[] = {nullptr, nullptr, "TimelineView", "bsSkinPanel_Try", "TntBitBtnTry"};
  Editor editor(run.range(0) != 0, parts[run.range(0)]);
  for (auto _ : run) editor.Open();
}
BENCHMARK(BM_EditorOpens)->ArgName("timeline")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void CompareOpenings(int rounds) {
  Editor with(true), without(false);
  with.Open();
  without.Open();
  std::vector<double> a, b;
  for (int i = 0; i < rounds; ++i) {
    double t = CpuMs();
    without.Open();
    a.push_back(CpuMs() - t);
    t = CpuMs();
    with.Open();
    b.push_back(CpuMs() - t);
  }
  const double ratio = Median(b) / Median(a);
  std::printf("editor opening, %d interleaved rounds (CPU ms, median): without timeline %.3f, with %.3f, ratio %.2f (goal <= 1.20): %s\n",
              rounds, Median(a), Median(b), ratio, ratio <= 1.2 ? "met" : "NOT met");
}

void TryTiming(int tries) {
  Editor editor(true);
  auto* button = editor.dialog->findChild<QPushButton*>(QStringLiteral("TntBitBtnTry"));
  editor.dialog->show();
  double worst = 0;
  std::vector<double> late, lengthError;
  for (int t = 0; t < tries; ++t) {
    button->click();
    const QDeadlineTimer deadline(20000);
    while (editor.dialog->Trying() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const TryPlayer* player = editor.dialog->Player();
    const std::vector<double>& stamps = player->Stamps();
    const std::vector<TryStep>& steps = player->Steps();
    for (std::size_t i = 0; i < stamps.size(); ++i) {
      const double off = stamps[i] - static_cast<double>(steps[i].dueMs);
      late.push_back(off);
      worst = std::max(worst, std::abs(off));
    }
    const double due = static_cast<double>(steps.back().dueMs - steps.front().dueMs);
    const double took = stamps.back() - stamps.front();
    lengthError.push_back(100.0 * std::abs(took - due) / due);
  }
  std::printf("try of 16 events over 3.0 s, %d tries: each event's offset from its due time median %.3f ms, worst %.3f ms "
              "(goal 5 ms): %s; run length off by median %.3f %%, worst %.3f %% (goal 1 %%): %s\n",
              tries, Median(late), worst, worst <= 5 ? "met" : "NOT met", Median(lengthError),
              *std::max_element(lengthError.begin(), lengthError.end()),
              *std::max_element(lengthError.begin(), lengthError.end()) <= 1 ? "met" : "NOT met");
}

int IntOption(int& argc, char** argv, const char* name, int fallback) {
  int value = fallback;
  const std::size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') {
      value = std::atoi(argv[i] + n + 1);
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int rounds = IntOption(argc, argv, "--rounds", 200);
  const int tries = IntOption(argc, argv, "--tries", 5);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  CompareOpenings(rounds);
  TryTiming(tries);
  benchmark::Shutdown();
  return 0;
}
