// Language set-up plus every lookup of every form, on the Japanese sample pack, against
// reading the same file's bytes alone. Both run in one program; the ratio is printed last.

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include "lang/Language.h"

namespace {

// One temporary folder holding a copy of the Japanese sample pack under the name UILANG.lng. The
// sources' OpenCommand names a program called KeyCfgTool in that same folder, with both the path
// and the %1 placeholder in double quotes.
struct PackFolder {
  QTemporaryDir dir;
  // dir is declared before pack, so the folder already exists when filePath is called on it.
  QString pack = dir.filePath(QStringLiteral("UILANG.lng"));
  v72::LanguageSources sources;

  PackFolder() {
    // QFile::copy returns false if the copy cannot be made, and aborting then stops both
    // benchmarks from timing a missing pack.
    if (!QFile::copy(QStringLiteral(V72_LANG_SAMPLES_DIR "/Japanese-1041.lng"), pack)) std::abort();
    sources.OpenCommand = (QStringLiteral("\"") + dir.path() + QStringLiteral("/KeyCfgTool\" \"%1\"")).toStdU16String();
  }
};

// The function-local static makes the copy once, on the first call. That call comes before either
// benchmark's timed loop, so both benchmarks read the same file and the copy is never timed.
PackFolder& Folder() {
  static PackFolder folder;
  return folder;
}

// Baseline for the ratio: each iteration opens the pack and reads all of its bytes, and does
// nothing more.
void BM_ReadPackBytes(benchmark::State& state) {
  const QString& path = Folder().pack;
  for (auto _ : state) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    QByteArray bytes = file.readAll();
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadPackBytes);

// Each iteration starts from a fresh LanguageState, so the whole set-up is paid every time. A
// failed set-up aborts instead of timing an early return.
void BM_SetUpAndEveryFormLookup(benchmark::State& state) {
  const v72::LanguageSources& sources = Folder().sources;
  for (auto _ : state) {
    v72::LanguageState language;
    if (!v72::SetUpLanguage(language, sources)) std::abort();
    v72::FillMessageTexts(language);
    // Every text of every form is handed to DoNotOptimize, so the lookups cannot be dropped as
    // unused.
    for (std::string_view form : v72::FormNames()) {
      v72::ForEachFormText(language, form, [](const v72::FormText&, const std::u16string& text) {
        benchmark::DoNotOptimize(text.data());
      });
    }
    benchmark::DoNotOptimize(language.MessageTexts.data());
  }
}
BENCHMARK(BM_SetUpAndEveryFormLookup);

// Prints the ratio of the two mean times after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only iteration runs are stored, keyed by benchmark name, so aggregate rows cannot replace
  // them. With repetitions, a later run of the same name overwrites an earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The ratio is printed only when both benchmarks ran and the read time is above zero. For
  // example, 2.0 ms of set-up against 0.1 ms of reading prints 20x.
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto read = times_.find("BM_ReadPackBytes");
    const auto setUp = times_.find("BM_SetUpAndEveryFormLookup");
    if (read != times_.end() && setUp != times_.end() && read->second > 0) {
      std::cout << "set-up and lookups / reading the bytes: " << setUp->second / read->second << "x\n";
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Arguments that benchmark::Initialize did not consume end the program with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
