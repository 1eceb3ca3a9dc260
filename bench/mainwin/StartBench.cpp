// KeyCfgTool from process start to its first frame, against a minimal Qt window, in one run:
//   minimal     an empty 634 x 421 Qt window (bench_minimal_window)
//   text        the same with one line of text (font set-up included; for comparison)
//   start       KeyCfgTool without a profile
//   open65535   KeyCfgTool on a profile with 65,535 macros (35.8 MB), to the frame that shows it
//               (also against reader + the window with text: a window that shows a profile shows text)
//   reader      the profile reader alone on that file, in this process
// The runs are interleaved, `rounds` times (default 15); the medians and the two goals are
// printed: start <= 1.2 x the minimal window with text (font set-up is a cost every window
// with text pays), open65535 <= 1.2 x (reader + the window with text), on the same ground: a
// window that shows a profile shows text. Open against reader + the empty window is printed
// too; it was the yardstick while the reader took most of the time (240 ms, now about 4).
// The cores of a virtual machine can differ in speed by a third, so the single-threaded runs of
// a round (minimal, text, start) are all held on one core, the rounds taking the cores in turn;
// the start goal is judged on the median of the rounds' own ratios. The open runs keep every
// core, as the program reads the profile on a second thread.
// The programs run on the platform QT_QPA_PLATFORM names (offscreen when unset).
//
//   build/bin/mainwin_bench [rounds]
//   build/bin/mainwin_bench --write-profile FILE   (only writes the 65,535-macro profile, for profilers)

#include <algorithm>
#include <map>

#include <sched.h>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "profile/ProfileFile.h"
#include "ProfileFixture.h"

namespace {

using namespace v72;

class NoReports : public ProfileReporter {
 public:
  void ReportProfileFailure(ProfileFailure, const QString&) override {}
};

// Milliseconds from starting `program` until it writes "frame"; -1 when it never does. On
// core `cpu` alone when it is given.
double UntilFirstFrame(const QString& program, const QStringList& args, int cpu = -1) {
  QProcess p;
  if (cpu >= 0) {
    p.setChildProcessModifier([cpu] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      sched_setaffinity(0, sizeof one, &one);
    });
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("V72_BENCH_FIRST_FRAME", "1");
  env.insert("V72_KEYPAD", "log:/dev/null");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  double ms = -1;
  while (p.waitForReadyRead(30000)) {
    if (p.readAllStandardOutput().contains("frame")) {
      ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
      break;
    }
  }
  if (!p.waitForFinished(30000)) p.kill();
  return ms;
}

double ReaderAlone(const QString& path) {
  NoReports reports;
  KeyProfile profile;
  MacroLibrary library;
  QElapsedTimer t;
  t.start();
  const bool ok = ReadProfileFile(path, profile, &library, ProfileProgram::KeyCfgTool, reports);
  const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
  return ok ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool writeOnly = argc > 2 && QByteArray(argv[1]) == "--write-profile";
  const int rounds = argc > 1 && !writeOnly ? std::max(1, atoi(argv[1])) : 15;
  const QString bin = QCoreApplication::applicationDirPath();

  QTemporaryDir dir;
  const QString big = writeOnly ? QString::fromLocal8Bit(argv[2]) : dir.filePath("big.V72");
  {
    fixture::ProfileBytes f(0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i) {
      f.name(i, u"Macro " + QString::number(i).toStdU16String());
      f.body(i, std::vector<std::uint8_t>(34, static_cast<std::uint8_t>(i)));
    }
    f.writeTo(big);
  }
  if (writeOnly) return 0;

  std::vector<int> cores;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &allowed)) cores.push_back(c);
  if (cores.empty()) cores.push_back(-1);

  std::vector<double> minimal, text, start, open, reader;
  std::map<int, std::vector<double>> startRatios;   // start / text of each round, by core
  for (int r = 0; r < rounds; ++r) {
    const int core = cores[static_cast<std::size_t>(r) % cores.size()];
    minimal.push_back(UntilFirstFrame(bin + "/bench_minimal_window", {}, core));
    text.push_back(UntilFirstFrame(bin + "/bench_minimal_window", {"--text"}, core));
    start.push_back(UntilFirstFrame(bin + "/KeyCfgTool", {}, core));
    open.push_back(UntilFirstFrame(bin + "/KeyCfgTool", {big}));
    reader.push_back(ReaderAlone(big));
    startRatios[core].push_back(start.back() / text.back());
  }
  for (const auto* v : {&minimal, &text, &start, &open, &reader})
    if (std::find(v->begin(), v->end(), -1.0) != v->end()) {
      std::fprintf(stderr, "a run did not reach its first frame\n");
      return 1;
    }

  const double m = Median(minimal), tx = Median(text), s = Median(start), o = Median(open), rd = Median(reader);
  std::printf("platform: %s, rounds: %d, medians in ms\n",
              qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData() : "offscreen", rounds);
  std::printf("  minimal Qt window          %8.1f\n", m);
  std::printf("  minimal window with text   %8.1f\n", tx);
  std::vector<double> ratios;
  for (const auto& [core, r] : startRatios) ratios.insert(ratios.end(), r.begin(), r.end());
  std::printf("  KeyCfgTool start           %8.1f   %.2f x with text, %.2f x minimal\n", s, s / tx, s / m);
  std::printf("    start / with text, same core, median of rounds   %.2f (goal <= 1.2)", Median(ratios));
  for (const auto& [core, r] : startRatios) std::printf("; core %d: %.2f", core, Median(r));
  std::printf("\n");
  std::printf("  reader alone, 65,535       %8.1f\n", rd);
  std::printf("  KeyCfgTool open 65,535     %8.1f   %.2f x (reader + with text) (goal <= 1.2), %.2f x (reader + minimal)\n",
              o, o / (rd + tx), o / (rd + m));
  return 0;
}
