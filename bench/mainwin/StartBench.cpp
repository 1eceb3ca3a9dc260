// KeyCfgTool from process start to its first frame, against a minimal Qt window, in one run:
//   minimal     an empty 634 x 421 Qt window (bench_minimal_window)
//   text        the same with one line of text (font set-up included; for comparison)
//   start       KeyCfgTool without a profile
//   open65535   KeyCfgTool on a profile with 65,535 macros (35.8 MB), to the frame that shows it
//   long65535   the same with 255-unit names, the worst case the format allows
//   reader      the profile reader alone on each file, in this process
// The runs are interleaved, `rounds` times (default 15); the medians and the goals are printed:
// start <= 1.25 x the minimal window with text (font set-up is a cost every window with text
// pays); open65535 <= 1.25 x (reader + the window with text), on the same ground: a window that
// shows a profile shows text; long65535 <= 1.5 x (its reader + the window with text), and its
// peak resident memory at the first frame <= 1.5 x that of open65535.
// The cores of a virtual machine can differ in speed by a third, so the runs of a round are all
// held on one core (the reader alone too), the rounds taking the cores in turn; the goals are
// judged on the median of the rounds' own ratios.
// The programs run on the platform QT_QPA_PLATFORM names (offscreen when unset).
//
//   build/bin/mainwin_bench [rounds] [--program KEYCFGTOOL]   (another build's program, say)
//   build/bin/mainwin_bench --write-profile FILE [--long-names]   (only writes the 65,535-macro
//                                                                   profile, for profilers)

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include <sched.h>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "BigProfile.h"
#include "profile/ProfileFile.h"

namespace {

using namespace v72;

class NoReports : public ProfileReporter {
 public:
  void ReportProfileFailure(ProfileFailure, const QString&) override {}
};

struct FirstFrame {
  double ms = -1;      // from the start until "frame"; -1 when it never came
  double peakMb = 0;   // the process's peak resident memory at that moment
};

void HoldOn(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

double PeakMb(qint64 pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// From starting `program` until it writes "frame", on core `cpu` alone when it is given.
FirstFrame UntilFirstFrame(const QString& program, const QStringList& args, int cpu = -1) {
  QProcess p;
  if (cpu >= 0) p.setChildProcessModifier([cpu] { HoldOn(cpu); });
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("V72_BENCH_FIRST_FRAME", "1");
  env.insert("V72_KEYPAD", "log:/dev/null");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  FirstFrame f;
  while (p.waitForReadyRead(30000)) {
    if (p.readAllStandardOutput().contains("frame")) {
      f.ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
      f.peakMb = PeakMb(p.processId());   // the program quits only after a turn of its event loop
      break;
    }
  }
  if (!p.waitForFinished(30000)) p.kill();
  return f;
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
  const int rounds = argc > 1 && !writeOnly && argv[1][0] != '-' ? std::max(1, atoi(argv[1])) : 15;
  const QString bin = QCoreApplication::applicationDirPath();
  QString program = bin + "/KeyCfgTool";
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--program") program = QString::fromLocal8Bit(argv[i + 1]);

  QTemporaryDir dir;
  if (writeOnly)
    return bench::BigProfile(argc > 3 && QByteArray(argv[3]) == "--long-names").writeTo(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
  const QString big = dir.filePath("big.V72"), bigLong = dir.filePath("long.V72");
  if (!bench::BigProfile(false).writeTo(big) || !bench::BigProfile(true).writeTo(bigLong)) return 1;

  std::vector<int> cores;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &allowed)) cores.push_back(c);
  if (cores.empty()) cores.push_back(-1);

  std::vector<double> minimal, text, start, open, openLong, reader, readerLong, peak, peakLong;
  std::vector<double> startRatios, openRatios, longRatios, memoryRatios;   // per round
  std::map<int, std::vector<double>> startByCore;
  bool failed = false;
  std::printf("build type: %s; yardsticks: a minimal Qt window, with text, and the reader alone\n",
              V72_BUILD_TYPE[0] ? V72_BUILD_TYPE : "none (unoptimized)");
  for (int r = 0; r < rounds; ++r) {
    const int core = cores[static_cast<std::size_t>(r) % cores.size()];
    const auto run = [&](const QString& path, const QStringList& args) {
      const FirstFrame f = UntilFirstFrame(path, args, core);
      failed = failed || f.ms < 0;
      return f;
    };
    minimal.push_back(run(bin + "/bench_minimal_window", {}).ms);
    text.push_back(run(bin + "/bench_minimal_window", {"--text"}).ms);
    start.push_back(run(program, {}).ms);
    const FirstFrame o = run(program, {big}), ol = run(program, {bigLong});
    open.push_back(o.ms);
    openLong.push_back(ol.ms);
    peak.push_back(o.peakMb);
    peakLong.push_back(ol.peakMb);
    if (core >= 0) HoldOn(core);
    reader.push_back(ReaderAlone(big));
    readerLong.push_back(ReaderAlone(bigLong));
    sched_setaffinity(0, sizeof allowed, &allowed);
    failed = failed || reader.back() < 0 || readerLong.back() < 0;
    startRatios.push_back(start.back() / text.back());
    startByCore[core].push_back(startRatios.back());
    openRatios.push_back(open.back() / (reader.back() + text.back()));
    longRatios.push_back(openLong.back() / (readerLong.back() + text.back()));
    memoryRatios.push_back(peakLong.back() / peak.back());
  }
  if (failed) {
    std::fprintf(stderr, "a run did not reach its first frame\n");
    return 1;
  }

  const double m = Median(minimal), tx = Median(text), s = Median(start), o = Median(open), rd = Median(reader);
  const double ol = Median(openLong), rl = Median(readerLong);
  std::printf("%s\nplatform: %s, rounds: %d, medians in ms\n", program.toLocal8Bit().constData(),
              qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData() : "offscreen", rounds);
  std::printf("  minimal Qt window          %8.1f\n", m);
  std::printf("  minimal window with text   %8.1f\n", tx);
  std::printf("  KeyCfgTool start           %8.1f   %.2f x with text, %.2f x minimal\n", s, s / tx, s / m);
  std::printf("    start / with text, median of rounds          %.2f (goal <= 1.25)", Median(startRatios));
  for (const auto& [core, r] : startByCore) std::printf("; core %d: %.2f", core, Median(r));
  std::printf("\n");
  std::printf("  reader alone, 65,535       %8.1f\n", rd);
  std::printf("  KeyCfgTool open 65,535     %8.1f   %.2f x (reader + minimal)\n", o, o / (rd + m));
  std::printf("    open / (reader + with text), median of rounds %.2f (goal <= 1.25)\n", Median(openRatios));
  std::printf("  reader alone, long names   %8.1f\n", rl);
  std::printf("  KeyCfgTool open, long      %8.1f   %.2f x (reader + minimal)\n", ol, ol / (rl + m));
  std::printf("    open / (reader + with text), median of rounds %.2f (goal <= 1.5)\n", Median(longRatios));
  std::printf("  peak memory at the frame   %8.1f MB short names, %.1f MB long names\n", Median(peak), Median(peakLong));
  std::printf("    long / short, median of rounds               %.2f (goal <= 1.5)\n", Median(memoryRatios));
  return 0;
}
