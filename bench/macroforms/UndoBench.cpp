// Undo, redo and the macro manager's filter on the largest profile (65,535 macros), side by
// side in one run:
// - a key's assignment changed and that change undone: the goal is <= 1 ms each;
// - the filter typed one character at a time ("Macro 1234"), the list laid out again each
//   time: <= 30 ms CPU per character; the manager's opening stays within 2 x that of 10 macros;
// - the memory of 1,000 undo steps (key changes, pastes, macros added, edited and deleted)
//   against the profile's model (the heap the 65,535 macros take): <= 1.2 x.
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another.
//
//   build/bin/undo_bench [--rounds=N]

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QUndoStack>

#include "keycfg/KeyCfgState.h"
#include "keycfg/KeyClipboard.h"
#include "keycfg/KeyCommands.h"
#include "keycfg/MacroEditing.h"
#include "keycfg/MacroManagement.h"
#include "keycfg/MainWindowService.h"
#include "keycfg/ProfileHistory.h"
#include "platform/Prompt.h"
#include "forms/TMacroMngDlg.h"

namespace {

using namespace v72;

// The library size used throughout, and the modulus that keeps picked macro indexes inside it.
constexpr int Macros = 65535;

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
  // Answers no to every question the code under test asks.
  bool Question(QWidget*, const QString&, const QString&) override { return false; }
  void Beep() override {}
};

// Appends count macros named "Macro 0" to "Macro count-1". Bytes 0 and 2 cycle through 1 to 114 (i
// = 115 gives 115 % 114 + 1 = 2), and byte 3 is always 0xC0.
void Fill(KeyCfgState& state, int count) {
  KeyAction body = EmptyAction();
  for (int i = 0; i < count; ++i) {
    body[0] = static_cast<std::uint8_t>(i % 114 + 1);
    body[2] = body[0];
    body[3] = 0xC0;
    state.Profile.Library.Append(u"Macro " + QString::number(i).toStdU16String(), body);
  }
}

double CpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// malloc_trim first hands free memory back, and then uordblks counts the bytes in allocated
// chunks. Differences between two calls therefore track live allocations.
std::size_t HeapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

// Key index wraps at KeyCount. The multiplier 7919 spreads the chosen macros over the library: i =
// 9 gives 71271 % 65535 = 5736.
void BM_KeyChange(benchmark::State& run) {
  KeyCfgState state;
  Fill(state, Macros);
  int i = 0;
  for (auto _ : run) {
    state.Profile.CurrentKey = static_cast<std::int16_t>(i % KeyCount);
    AssignLibraryMacro(state, static_cast<std::size_t>(i * 7919 % Macros));
    ++i;
  }
}
BENCHMARK(BM_KeyChange)->Unit(benchmark::kMicrosecond);

// The change is made with timing paused, so only UndoStep is measured. Each iteration adds one
// step and then undoes it.
void BM_KeyChangeUndone(benchmark::State& run) {
  KeyCfgState state;
  Fill(state, Macros);
  int i = 0;
  for (auto _ : run) {
    run.PauseTiming();
    state.Profile.CurrentKey = static_cast<std::int16_t>(i % KeyCount);
    AssignLibraryMacro(state, static_cast<std::size_t>(i * 7919 % Macros));
    ++i;
    run.ResumeTiming();
    UndoStep(state);
  }
}
BENCHMARK(BM_KeyChangeUndone)->Unit(benchmark::kMicrosecond);

// A key change and its undo, a macro's deletion and its undo, interleaved.
void KeySteps(int rounds) {
  KeyCfgState state;
  Fill(state, Macros);
  std::vector<double> change, undo, del, undel;
  // Each round times four steps in a fixed order: change, undo, delete, undo. Each step is
  // followed by its UndoStep, so the four costs are measured under the same conditions.
  for (int r = 0; r < rounds; ++r) {
    state.Profile.CurrentKey = static_cast<std::int16_t>(r % KeyCount);
    double c = CpuMicroseconds();
    AssignLibraryMacro(state, static_cast<std::size_t>(r * 7919 % Macros));
    change.push_back(CpuMicroseconds() - c);
    c = CpuMicroseconds();
    UndoStep(state);
    undo.push_back(CpuMicroseconds() - c);
    c = CpuMicroseconds();
    // A different multiplier from the assignments makes deletions fall on other macros.
    DeleteMacro(state, static_cast<std::size_t>(r * 104729 % Macros));
    del.push_back(CpuMicroseconds() - c);
    c = CpuMicroseconds();
    UndoStep(state);
    undel.push_back(CpuMicroseconds() - c);
  }
  std::printf("\nsteps on 65,535 macros, %d interleaved rounds, median CPU\n", rounds);
  std::printf("  key change        %7.1f us (goal <= 1000)\n", Median(change));
  std::printf("  its undo          %7.1f us (goal <= 1000)\n", Median(undo));
  std::printf("  macro deleted     %7.1f us\n", Median(del));
  std::printf("  its undo          %7.1f us\n", Median(undel));
}

// The dialog is built over the filled state. The filter field is looked up by object name and
// stays null if no child has that name.
struct Manager {
  explicit Manager(int count) {
    Fill(state, count);
    dialog = std::make_unique<TMacroMngDlg>(state, window, prompt);
    filter = dialog->findChild<QLineEdit*>(QStringLiteral("TED_Filter"));
  }
  // Shows, paints, processes events, hides and processes again, so each timing includes a full
  // paint and the hide.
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
  QLineEdit* filter = nullptr;
};

void Filtering(int rounds) {
  Manager few(10), many(Macros);
  // The first openings happen outside the timings.
  few.Open();
  many.Open();
  std::vector<double> openFew, openMany, perChar, firstChar, cleared;
  const QString typed = QStringLiteral("Macro 1234");
  for (int r = 0; r < rounds; ++r) {
    double c = CpuMicroseconds();
    few.Open();
    openFew.push_back(CpuMicroseconds() - c);
    c = CpuMicroseconds();
    many.Open();
    openMany.push_back(CpuMicroseconds() - c);
    // Open left the dialog hidden, so it is shown again for the typing.
    many.dialog->show();
    // Ten prefixes, from "M" to "Macro 1234". Each is timed together with its repaint and event
    // processing, and the first is also kept on its own.
    for (qsizetype n = 1; n <= typed.size(); ++n) {
      c = CpuMicroseconds();
      many.filter->setText(typed.left(n));
      many.dialog->repaint();
      QCoreApplication::processEvents();
      const double took = CpuMicroseconds() - c;
      perChar.push_back(took);
      if (n == 1) firstChar.push_back(took);
    }
    // Clearing is timed separately. It also leaves the field empty for the next round.
    c = CpuMicroseconds();
    many.filter->clear();
    many.dialog->repaint();
    QCoreApplication::processEvents();
    cleared.push_back(CpuMicroseconds() - c);
    many.dialog->hide();
    QCoreApplication::processEvents();
  }
  // perChar is never empty here, because main keeps rounds at 1 or more and each round adds ten
  // entries.
  const double worst = *std::max_element(perChar.begin(), perChar.end());
  std::printf("\nmacro manager, %d interleaved rounds, median CPU\n", rounds);
  std::printf("  opening   10 macros %7.0f us, 65,535 macros %7.0f us, %.2f x (goal <= 2)\n", Median(openFew),
              Median(openMany), Median(openMany) / Median(openFew));
  std::printf("  filter, a typed character %7.0f us (first of \"Macro 1234\" %7.0f us, worst %7.0f us; goal <= 30000)\n",
              Median(perChar), Median(firstChar), worst);
  std::printf("  filter cleared            %7.0f us\n", Median(cleared));
}

void StepMemory() {
  const std::size_t empty = HeapInUse();
  auto state = std::make_unique<KeyCfgState>();
  Fill(*state, Macros);
  // The model's size is the heap growth caused by filling 65,535 macros into a fresh state.
  const std::size_t model = HeapInUse() - empty;
  const std::size_t before = HeapInUse();
  KeyCfgState& s = *state;
  int steps = 0;
  // steps adds what the undo stack actually grew by, so a case that pushes no step, or several, is
  // counted as it is. The last round can take the total past 1,000.
  for (int r = 0; steps < 1000; ++r) {
    const int had = s.History.Stack().count();
    s.Profile.CurrentKey = static_cast<std::int16_t>(r % KeyCount);
    switch (r % 8) {
      case 0: ApplyDefault(s); break;
      case 1: ApplyMacroOff(s); break;
      // Picks are taken modulo 60000, below the 65,535 macros the library starts with.
      case 2: case 3: AssignLibraryMacro(s, static_cast<std::size_t>(r * 7919 % 60000)); break;
      case 4: CopyKey(s, (r + 3) % KeyCount); PasteKey(s, r % KeyCount); break;
      case 5: DeleteMacro(s, static_cast<std::size_t>(r * 104729 % 60000)); break;
      case 6: {
        s.MacroEditPurpose = EditLibraryMacro;
        s.SelectedMacro = r * 31 % 60000;
        BeginEditing(s);
        StoreEditedMacro(s, {u"Edited " + QString::number(r).toStdU16String(), 1, 0.5});
        break;
      }
      case 7: {
        // Builds a one-line event list from scratch and stores it as a new macro on the current
        // key.
        s.MacroEditPurpose = EditForCurrentKey;
        BeginEditing(s);
        s.Capture.EventList.Clear();
        s.Capture.EventList.AppendLine(u"A  press");
        s.Capture.EventList.AppendLine(u"0.0");
        s.Capture.EventList.SetByte(0, 4);
        StoreEditedMacro(s, {u"New " + QString::number(r).toStdU16String(), 1, 0.0});
        break;
      }
    }
    steps += s.History.Stack().count() - had;
  }
  // Heap growth since `before` counts everything the 1,000 steps left allocated, not only the
  // history.
  const std::size_t history = HeapInUse() - before;
  std::printf("\n1,000 undo steps on 65,535 macros (heap in use)\n");
  std::printf("  the profile's model %8.2f MiB\n", static_cast<double>(model) / 1048576.0);
  std::printf("  1,000 steps         %8.2f MiB, %.3f x the model (goal <= 1.2)\n", static_cast<double>(history) / 1048576.0,
              static_cast<double>(history) / static_cast<double>(model));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Default of 20 rounds. KeySteps runs ten times as many.
  int rounds = 20;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // "--rounds=" is nine characters long. The option is kept out of args, so neither QApplication
    // nor benchmark::Initialize sees it. A non-numeric value becomes 0 and is raised to 1.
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
  // The memory measurement runs first, after the benchmarks and before the timed interleaved
  // rounds.
  StepMemory();
  KeySteps(rounds * 10);
  Filtering(rounds);
  return 0;
}
