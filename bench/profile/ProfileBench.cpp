// Reading and writing a profile with 65,535 macros (35.8 MB), side by side with a plain
// copy of the same bytes. After the benchmarks, `rounds` interleaved rounds of copy, read and
// write (default 9) give the medians and the ratios write / copy and read / copy, and a read in
// a fresh child process gives its peak resident growth over the file size and what the model
// holds per macro.
//
//   build/bin/profile_bench [--benchmark_filter=...] [--rounds=N]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "profile/ProfileFile.h"
#include "ProfileFixture.h"

namespace {

using namespace v72;

class NoReports : public ProfileReporter {
 public:
  void ReportProfileFailure(ProfileFailure, const QString&) override {}
};

struct BigFile {
  QTemporaryDir dir;
  QString path;
  qint64 size = 0;
  BigFile() {
    fixture::ProfileBytes f(0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i) {
      f.name(i, u"Macro " + QString::number(i).toStdU16String());
      f.body(i, std::vector<std::uint8_t>(34, static_cast<std::uint8_t>(i)));
    }
    path = dir.filePath("big.V72");
    f.writeTo(path);
    size = static_cast<qint64>(f.bytes().size());
  }
};

BigFile& Big() {
  static BigFile big;
  return big;
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// Resets the peak resident size so the next VmHWM shows only what follows.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void CopyOnce(const QString& out) {
  QFile in(Big().path);
  in.open(QIODevice::ReadOnly);
  const QByteArray bytes = in.readAll();
  QFile o(out);
  o.open(QIODevice::WriteOnly | QIODevice::Truncate);
  o.write(bytes);
  o.close();
}

void Copy(benchmark::State& state) {
  Big();   // built outside the timed loop
  const QString out = Big().dir.filePath("copy.V72");
  for (auto _ : state) CopyOnce(out);
  state.SetBytesProcessed(state.iterations() * Big().size);
}

void Read(benchmark::State& state) {
  Big();
  NoReports reporter;
  for (auto _ : state) {
    KeyProfile profile;
    MacroLibrary library;
    if (!ReadProfileFile(Big().path, profile, &library, ProfileProgram::KeyCfgTool, reporter))
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(library);
  }
  state.SetBytesProcessed(state.iterations() * Big().size);
}

void Write(benchmark::State& state) {
  NoReports reporter;
  KeyProfile profile;
  MacroLibrary library;
  ReadProfileFile(Big().path, profile, &library, ProfileProgram::KeyCfgTool, reporter);
  const QString out = Big().dir.filePath("written.V72");
  for (auto _ : state)
    if (!WriteProfileFile(out, profile, library, reporter)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * Big().size);
}

BENCHMARK(Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Write)->Unit(benchmark::kMillisecond)->UseRealTime();

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F>
double Timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return Ms(std::chrono::steady_clock::now() - t0);
}

// In a fresh child, so no memory freed by earlier runs is reused: the read's peak resident
// growth over the file size, and the growth still held by the model afterwards per macro.
bool ReadMemory(double& peakPerFileByte, double& modelPerMacro) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::malloc_trim(0);
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    NoReports reporter;
    KeyProfile profile;
    MacroLibrary library;
    const bool ok = ReadProfileFile(Big().path, profile, &library, ProfileProgram::KeyCfgTool, reporter);
    const long peak = StatusKb("VmHWM:"), held = StatusKb("VmRSS:");
    double out[2] = {double(peak - before) * 1024.0 / double(Big().size),
                     double(held - before) * 1024.0 / double(library.Count())};
    if (!ok) out[0] = -1;
    [[maybe_unused]] const auto n = ::write(pipeFds[1], out, sizeof out);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  double in[2] = {-1, -1};
  const bool got = ::read(pipeFds[0], in, sizeof in) == static_cast<ssize_t>(sizeof in);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  peakPerFileByte = in[0];
  modelPerMacro = in[1];
  return got && in[0] >= 0;
}

int Ratios(int rounds) {
  NoReports reporter;
  KeyProfile profile;
  MacroLibrary library;
  if (!ReadProfileFile(Big().path, profile, &library, ProfileProgram::KeyCfgTool, reporter)) return 1;
  const QString copied = Big().dir.filePath("copy.V72"), written = Big().dir.filePath("written.V72");
  std::vector<double> copy, read, write;
  for (int r = 0; r < rounds; ++r) {
    copy.push_back(Timed([&] { CopyOnce(copied); }));
    read.push_back(Timed([&] {
      KeyProfile p;
      MacroLibrary l;
      ReadProfileFile(Big().path, p, &l, ProfileProgram::KeyCfgTool, reporter);
      benchmark::DoNotOptimize(l);
    }));
    write.push_back(Timed([&] { WriteProfileFile(written, profile, library, reporter); }));
  }
  double peak = 0, perMacro = 0;
  if (!ReadMemory(peak, perMacro)) return 1;
  const double c = Median(copy), rd = Median(read), w = Median(write);
  std::printf("\n65,535 macros, %lld bytes; %d interleaved rounds, medians in ms\n",
              static_cast<long long>(Big().size), rounds);
  std::printf("  copy   %8.1f\n", c);
  std::printf("  read   %8.1f   read / copy  %.2f (goal <= 1.05)\n", rd, rd / c);
  std::printf("  write  %8.1f   write / copy %.2f (goal <= 1.05)\n", w, w / c);
  std::printf("  read peak / file size %.2f (goal <= 1.2); the model holds %.0f bytes per macro "
              "(an entry is %zu bytes, and its name beyond 7 units)\n",
              peak, perMacro, sizeof(MacroEntry));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0)
      rounds = std::max(1, std::atoi(argv[i] + 9));
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return Ratios(rounds);
}
