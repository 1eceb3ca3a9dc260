// Reading and writing a profile with 65,535 macros (35.8 MB), with short names ("Macro i") and
// with 255-unit names, side by side with a plain copy of the same bytes. The yardstick copies as
// the writer writes: through one buffer of the reader's and writer's chunk size into a temporary
// beside the target, renamed over it; once without fsync (for the read) and once with (for the
// write, which syncs before its rename). After the benchmarks, `rounds` interleaved rounds
// (default 9) give the medians and the ratios, and a read in a fresh child process gives its
// peak resident growth over the file size and what the model holds per macro.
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

#include <fcntl.h>

#include <QFile>
#include <QTemporaryDir>

#include "BigProfile.h"
#include "profile/ProfileFile.h"

namespace {

using namespace v72;

class NoReports : public ProfileReporter {
 public:
  void ReportProfileFailure(ProfileFailure, const QString&) override {}
};

// The chunk the reader and the writer move the file in.
constexpr std::size_t CopyChunk = 256 * 1024;

struct BigFile {
  QTemporaryDir dir;
  QString path;
  qint64 size = 0;
  explicit BigFile(bool longNames) {
    const fixture::ProfileBytes f = bench::BigProfile(longNames);
    path = dir.filePath("big.V72");
    f.writeTo(path);
    size = static_cast<qint64>(f.bytes().size());
  }
};

BigFile& Big(bool longNames) {
  static BigFile shortNames(false), longOnes(true);
  return longNames ? longOnes : shortNames;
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

// A plain chunked copy of `from` to `to`, written as the profile writer writes: a temporary
// beside the target, then a rename; fsync before the rename when `sync`.
bool CopyOnce(const QString& from, const QString& to, bool sync) {
  const QByteArray target = QFile::encodeName(to), temporary = target + ".copy";
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  std::vector<char> buffer(CopyChunk);
  bool ok = in >= 0 && out >= 0;
  for (ssize_t got; ok && (got = ::read(in, buffer.data(), buffer.size())) != 0;)
    ok = got > 0 && ::write(out, buffer.data(), static_cast<std::size_t>(got)) == got;
  if (ok && sync) ok = ::fsync(out) == 0;
  if (in >= 0) ::close(in);
  if (out >= 0) ok = ::close(out) == 0 && ok;
  return ok && ::rename(temporary.constData(), target.constData()) == 0;
}

void Copy(benchmark::State& state, bool longNames, bool sync) {
  Big(longNames);   // built outside the timed loop
  const QString out = Big(longNames).dir.filePath("copy.V72");
  for (auto _ : state)
    if (!CopyOnce(Big(longNames).path, out, sync)) state.SkipWithError("copy failed");
  state.SetBytesProcessed(state.iterations() * Big(longNames).size);
}

void Read(benchmark::State& state, bool longNames) {
  Big(longNames);
  NoReports reporter;
  for (auto _ : state) {
    KeyProfile profile;
    MacroLibrary library;
    if (!ReadProfileFile(Big(longNames).path, profile, &library, ProfileProgram::KeyCfgTool, reporter))
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(library);
  }
  state.SetBytesProcessed(state.iterations() * Big(longNames).size);
}

void Write(benchmark::State& state, bool longNames) {
  NoReports reporter;
  KeyProfile profile;
  MacroLibrary library;
  ReadProfileFile(Big(longNames).path, profile, &library, ProfileProgram::KeyCfgTool, reporter);
  const QString out = Big(longNames).dir.filePath("written.V72");
  for (auto _ : state)
    if (!WriteProfileFile(out, profile, library, reporter)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * Big(longNames).size);
}

BENCHMARK_CAPTURE(Copy, short_names, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Copy, short_names_fsync, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Read, short_names, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Write, short_names, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Copy, long_names, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Copy, long_names_fsync, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Read, long_names, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Write, long_names, true)->Unit(benchmark::kMillisecond)->UseRealTime();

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
bool ReadMemory(bool longNames, double& peakPerFileByte, double& modelPerMacro) {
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
    const bool ok = ReadProfileFile(Big(longNames).path, profile, &library, ProfileProgram::KeyCfgTool, reporter);
    const long peak = StatusKb("VmHWM:"), held = StatusKb("VmRSS:");
    double out[2] = {double(peak - before) * 1024.0 / double(Big(longNames).size),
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

int Ratios(bool longNames, int rounds) {
  const BigFile& big = Big(longNames);
  NoReports reporter;
  KeyProfile profile;
  MacroLibrary library;
  if (!ReadProfileFile(big.path, profile, &library, ProfileProgram::KeyCfgTool, reporter)) return 1;
  const QString copied = big.dir.filePath("copy.V72"), written = big.dir.filePath("written.V72");
  std::vector<double> copy, copySynced, read, write;
  for (int r = 0; r < rounds; ++r) {
    copy.push_back(Timed([&] { CopyOnce(big.path, copied, false); }));
    read.push_back(Timed([&] {
      KeyProfile p;
      MacroLibrary l;
      ReadProfileFile(big.path, p, &l, ProfileProgram::KeyCfgTool, reporter);
      benchmark::DoNotOptimize(l);
    }));
    copySynced.push_back(Timed([&] { CopyOnce(big.path, copied, true); }));
    write.push_back(Timed([&] { WriteProfileFile(written, profile, library, reporter); }));
  }
  double peak = 0, perMacro = 0;
  if (!ReadMemory(longNames, peak, perMacro)) return 1;
  const double c = Median(copy), cs = Median(copySynced), rd = Median(read), w = Median(write);
  std::printf("\n65,535 macros with %s, %lld bytes; %d interleaved rounds, medians in ms\n",
              longNames ? "255-unit names" : "short names", static_cast<long long>(big.size), rounds);
  std::printf("  chunked copy          %8.1f\n", c);
  std::printf("  chunked copy + fsync  %8.1f\n", cs);
  std::printf("  read   %8.1f   read / copy          %.2f (goal <= 1.05)\n", rd, rd / c);
  std::printf("  write  %8.1f   write / copy + fsync %.2f (goal <= 1.05); write / copy %.2f\n", w, w / cs, w / c);
  std::printf("  read peak / file size %.2f (goal <= 1.2); the model holds %.0f bytes per macro "
              "(an entry is %zu bytes, and its name beyond 15 Latin-1 units)\n",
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
  std::printf("build type: %s; yardsticks: a chunked copy of the same file (with and without fsync)\n",
              V72_BUILD_TYPE[0] ? V72_BUILD_TYPE : "none (unoptimized)");
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return Ratios(false, rounds) | Ratios(true, rounds);
}
