// The text profile of 65,535 macros with 255-unit names and 16 events each, measured side by
// side: text -> model against a bare parse by libfyaml's event loop and against Python's yaml
// C loader; model -> text against a plain chunked copy of the file it writes; the peak memory
// of reading against the file's size. Usage: profiletext_bench [--write] [FOLDER] (default /tmp);
// --write measures only model -> text against the copy.

#include <libfyaml.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "profile/ProfileFile.h"
#include "profiletext/AnyProfileFile.h"
#include "profiletext/TextProfileReader.h"
#include "profiletext/TextProfileWriter.h"

using namespace v72;
using Clock = std::chrono::steady_clock;

namespace {

// Despite its name, writes each reported failure's text to stderr, so a failed read or write in
// the runs below shows its cause.
class Silent : public ProfileReporter {
 public:
  void ReportProfileFailure(ProfileFailure, const QString& text) override {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Builds 65,535 macros in memory with 255-unit names. Each unit is chosen by r = (i*31 + k*7) %
// 10: six residues give a lowercase letter, two give a unit from 0x4E00 up, and two give 0xE9. For
// example, i=0, k=1 gives r=7, so the unit is 0x4E01.
void BigModel(KeyProfile& profile, MacroLibrary& library) {
  std::u16string name;
  for (int i = 0; i < 65535; ++i) {
    name.clear();
    for (int k = 0; k < 255; ++k) {
      const int r = (i * 31 + k * 7) % 10;
      name.push_back(r < 6 ? char16_t(u'a' + (i + k) % 26) : r < 8 ? char16_t(0x4E00 + (i + k) % 500) : char16_t(0xE9));
    }
    KeyAction body{};
    // Sixteen two-byte events. The first byte runs 1..106. The second sets 0x80 on odd events, e*3
    // % 64 in the low bits, and 0x40 on the last one, so e=15 gives 0x80|45|0x40 = 0xED.
    for (int e = 0; e < 16; ++e) {
      body[2 * e] = static_cast<std::uint8_t>(1 + (i + e) % 106);
      body[2 * e + 1] = static_cast<std::uint8_t>((e % 2 ? 0x80 : 0) | (e * 3 % 64) | (e == 15 ? 0x40 : 0));
    }
    // The kind cycles over three values starting at PlayOnce, and the interval byte over 0..255.
    body[KindByte] = static_cast<std::uint8_t>(PlayOnce + i % 3);
    body[IntervalByte] = static_cast<std::uint8_t>(i % 256);
    library.Append(name, body);
  }
  // Every slot gets AssignNormal, so the written text carries a full assignment table.
  for (int j = 0; j < SlotCount; ++j) profile.AssignCode[static_cast<std::size_t>(j)] = AssignNormal;
}

// Pulls and frees every event from libfyaml without building anything, giving the floor that text
// -> model is held against. The timer includes creating the parser and opening the file.
double BareParse(const std::string& path) {
  const auto t = Clock::now();
  fy_parse_cfg cfg{};
  cfg.flags = FYPCF_QUIET;
  fy_parser* p = fy_parser_create(&cfg);
  FILE* f = std::fopen(path.c_str(), "rb");
  fy_parser_set_input_fp(p, "bench", f);
  long n = 0;
  while (fy_event* e = fy_parser_parse(p)) {
    ++n;
    fy_parser_event_free(p, e);
  }
  fy_parser_destroy(p);
  std::fclose(f);
  return Seconds(t);
}

// The fflush empties stdio's buffer before fsync, so the time counts the bytes reaching storage,
// not just the page cache.
double ChunkedCopy(const std::string& from, const std::string& to) {
  const auto t = Clock::now();
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  std::vector<char> buffer(256 * 1024);
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) std::fwrite(buffer.data(), 1, n, out);
  std::fflush(out);
  ::fsync(fileno(out));
  std::fclose(out);
  std::fclose(in);
  return Seconds(t);
}

// Peak resident memory of a fresh process that only reads the file.
long ReadPeakKb(const std::string& path) {
  // Re-executes this binary with --read, so the peak comes from a fresh address space. On Linux,
  // ru_maxrss is in kilobytes and includes the program's own start-up.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/proc/self/exe", "profiletext_bench", "--read", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

// Takes the upper middle for an even count. It indexes without a check, so it needs at least one
// value; the callers pass five.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // This is the child mode started by ReadPeakKb: it only reads and exits 0 or 1.
  if (argc == 3 && std::string(argv[1]) == "--read") {
    KeyProfile p;
    MacroLibrary l;
    Silent r;
    return ReadAnyProfileFile(QString::fromLocal8Bit(argv[2]), p, &l, ProfileProgram::KeyCfgTool, r) ? 0 : 1;
  }
  const bool writeOnly = argc > 1 && std::string(argv[1]) == "--write";
  // writeOnly counts as 0 or 1, so the folder comes from argv[2] after --write and from argv[1]
  // otherwise.
  const std::string folder = argc > 1 + writeOnly ? argv[1 + writeOnly] : "/tmp";
  const std::string text = folder + "/v72-bench.v72.yaml";
  const std::string copy = folder + "/v72-bench-copy.yaml";
  KeyProfile profile;
  MacroLibrary library;
  BigModel(profile, library);
  Silent reporter;

  // Both sides in turns, the median of each: the machine is shared and a single run wanders.
  std::vector<double> writes, copies;
  // Write and copy alternate. Each copy reads the file just written, so both sides see similar
  // cache state.
  for (int round = 0; round < 5; ++round) {
    const auto t = Clock::now();
    if (!WriteProfileTextFile(QString::fromStdString(text), profile, library, reporter)) return 1;
    writes.push_back(Seconds(t));
    copies.push_back(ChunkedCopy(text, copy));
  }
  const double write = Median(writes);
  const double copied = Median(copies);
  // The size is that of the last file written, read by opening at the end.
  std::ifstream size(text, std::ios::binary | std::ios::ate);
  const double bytes = static_cast<double>(size.tellg());
  if (writeOnly) {
    std::printf("text profile: %.1f MB; medians of 5 turns\n", bytes / 1e6);
    std::printf("model -> text        %7.3f s\n", write);
    std::printf("  chunked copy        %7.3f s   ratio %.2f (goal <= 2)\n", copied, write / copied);
    std::remove(copy.c_str());
    std::remove(text.c_str());
    return 0;
  }

  // The bare parse and the model read run once each, unlike the five interleaved write rounds.
  const double bare = BareParse(text);
  auto t = Clock::now();
  KeyProfile read;
  MacroLibrary readLibrary;
  if (!ReadAnyProfileFile(QString::fromStdString(text), read, &readLibrary, ProfileProgram::KeyCfgTool, reporter))
    return 1;
  const double parse = Seconds(t);
  const long peakKb = ReadPeakKb(text);

  // python stays -1 when python3 or its yaml module is missing or the output doesn't parse, and
  // the report then prints the install hint.
  double python = -1;
  const std::string command = "python3 -c \"import yaml,time,sys; t=time.time(); yaml.load(open(sys.argv[1],'rb'), "
                              "Loader=yaml.CSafeLoader); print(time.time()-t)\" " + text;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%lf", &python) != 1) python = -1;
    ::pclose(p);
  }

  std::printf("text profile: %.1f MB, 65,535 macros, 255-unit names, 16 events each\n", bytes / 1e6);
  std::printf("text -> model        %7.3f s\n", parse);
  std::printf("  bare libfyaml parse %7.3f s   ratio %.2f (goal <= 1.5)\n", bare, parse / bare);
  if (python > 0)
    std::printf("  python yaml CLoader %7.3f s   ratio %.3f (goal <= 0.25)\n", python, parse / python);
  else
    std::printf("  python yaml CLoader: not available (apt-get install python3-yaml)\n");
  std::printf("model -> text        %7.3f s   (median of 5 turns)\n", write);
  std::printf("  chunked copy        %7.3f s   ratio %.2f (goal <= 2)\n", copied, write / copied);
  // The ratio converts kilobytes back to bytes: peakKb*1024 / bytes.
  std::printf("peak memory reading  %7.1f MB   ratio %.2f of the file (goal <= 2)\n", peakKb / 1024.0,
              peakKb * 1024.0 / bytes);
  std::remove(copy.c_str());
  std::remove(text.c_str());
  return 0;
}
