// Times the real V72CmdLoader: runs it on a profile with a FIFO report log and prints the
// whole-process time against the 9.45 s floor, the first-to-last report time against
// 134 x 70 ms, and the smallest and median gaps. Each report is stamped in the loader, as its
// transport writes it (v72_send_stamps, preloaded): a reader that gets round to the FIFO late
// would show gaps that are not the loader's. The gaps as read are printed beside them.
// The loader's state folder (its lock, the copy of what was sent) is in a temporary folder of
// the bench's own, removed at the end. Also printed: the loader's peak resident size and the
// size of the copy of what was sent it kept.
//
//   loader_timing LOADER PROFILE [--gui]     (--gui: the dialog on the offscreen platform)
//   PROFILE "big": the largest library there is (65,535 macros), 15 of them on the keys of mode 0

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BigProfile.h"

namespace {

double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// Sorted gaps between neighbouring stamps, in ms.
std::vector<double> Gaps(const std::vector<std::int64_t>& stamps) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < stamps.size(); ++i) gaps.push_back(Ms(stamps[i] - stamps[i - 1]));
  std::sort(gaps.begin(), gaps.end());
  return gaps;
}

std::int64_t Ns(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  if (argc < 3) {
    std::fprintf(stderr, "usage: loader_timing LOADER PROFILE [--gui]\n");
    return 2;
  }
  const bool gui = argc > 3 && std::string(argv[3]) == "--gui";
  char folder[] = "/tmp/v72timing-XXXXXX";
  if (!::mkdtemp(folder)) return 2;
  const auto removeFolder = [&folder] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  };
  const std::string fifo = std::string(folder) + "/reports.fifo";
  std::string profile = argv[2];
  if (profile == "big") {
    // Keys of mode 0 on macros spread over the library, so the loader must find them.
    fixture::ProfileBytes big = bench::BigProfile(false);
    for (int k = 0; k < 15; ++k) big.code(k, static_cast<std::uint16_t>(10 + 65525 - 4321 * k));
    profile = std::string(folder) + "/big.V72";
    if (!big.writeTo(QString::fromStdString(profile))) {
      std::fprintf(stderr, "loader_timing: cannot write %s\n", profile.c_str());
      removeFolder();
      return 2;
    }
  }
  const std::string stamper =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libv72_send_stamps.so").string();
  int stampPipe[2];
  if (::mkfifo(fifo.c_str(), 0600) != 0 || ::access(stamper.c_str(), R_OK) != 0 || ::pipe(stampPipe) != 0) {
    std::fprintf(stderr, "loader_timing: cannot set up (%s)\n", stamper.c_str());
    removeFolder();
    return 2;
  }

  const auto started = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("V72_KEYPAD", ("log:" + fifo).c_str(), 1);
    ::setenv("XDG_STATE_HOME", (std::string(folder) + "/state").c_str(), 1);
    ::setenv("LD_PRELOAD", stamper.c_str(), 1);
    ::setenv("V72_STAMP_FIFO", fifo.c_str(), 1);
    ::setenv("V72_STAMP_FD", std::to_string(stampPipe[1]).c_str(), 1);
    ::close(stampPipe[0]);
    if (gui) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (gui)
      ::execl(argv[1], argv[1], profile.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(argv[1], argv[1], "--no-gui", profile.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }

  ::close(stampPipe[1]);
  // Read promptly all the same (real-time priority where allowed), so the loader never waits on
  // a full pipe.
  sched_param rt{};
  rt.sched_priority = 10;
  const bool realtime = ::sched_setscheduler(0, SCHED_FIFO, &rt) == 0;

  const int fd = ::open(fifo.c_str(), O_RDONLY);
  std::vector<std::int64_t> arrived;
  unsigned char report[7];
  for (;;) {
    std::size_t got = 0;
    while (got < sizeof report) {
      const ssize_t n = ::read(fd, report + got, sizeof report - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got < sizeof report) break;
    arrived.push_back(Ns(Clock::now()));
  }
  ::close(fd);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double whole = std::chrono::duration<double>(Clock::now() - started).count();
  std::vector<std::int64_t> sent;
  for (std::int64_t ns; ::read(stampPipe[0], &ns, sizeof ns) == static_cast<ssize_t>(sizeof ns);) sent.push_back(ns);
  ::close(stampPipe[0]);
  std::uintmax_t copyBytes = 0;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(folder) + "/state/veltrain712/sent", none))
    if (entry.path().extension() != ".json") copyBytes += entry.file_size(none);
  removeFolder();

  if (arrived.size() != 135 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("loader failed: %zu reports, exit status %d\n", arrived.size(), WEXITSTATUS(status));
    return 1;
  }
  if (sent.size() != arrived.size()) {
    std::printf("the transport stamped %zu of %zu reports\n", sent.size(),
                arrived.size());
    return 1;
  }
  const std::vector<double> gaps = Gaps(sent), readGaps = Gaps(arrived);
  const double span = Ms(sent.back() - sent.front()) / 1000;

  std::printf("mode                 %s%s\n", gui ? "dialog (offscreen)" : "terminal",
              realtime ? "" : " (reader without real-time priority)");
  std::printf("whole process        %.3f s = %.4f x 9.45 s   (goal <= 1.02)\n", whole, whole / 9.45);
  std::printf("first to last report %.4f s, %+.3f %% of 9.38 s (goal within 0.5 %%)\n", span, (span / 9.38 - 1) * 100);
  std::printf("gaps at the transport: smallest %.3f ms (goal >= 70), median %.3f ms, largest %.3f ms\n", gaps.front(),
              gaps[gaps.size() / 2], gaps.back());
  std::printf("gaps as read:          smallest %.3f ms, median %.3f ms, largest %.3f ms\n", readGaps.front(),
              readGaps[readGaps.size() / 2], readGaps.back());
  std::printf("peak resident        %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  std::printf("copy of what was sent %ju bytes\n", copyBytes);
  return 0;
}
