#include "loader/TerminalLoader.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "loader/LoaderChecks.h"
#include "loader/PrintCommand.h"
#include "loader/SignalStop.h"
#include "platform/TerminalText.h"

namespace v72 {

namespace {

// A bar redrawn in place on a terminal; a line per 10 % anywhere else (logs, pipes).
class ProgressDisplay {
 public:
  explicit ProgressDisplay(std::FILE* err) : err_(err), tty_(::isatty(::fileno(err)) != 0) {}
  void Show(int value, int maximum) {
    const int percent = maximum > 0 ? value * 100 / maximum : 0;
    if (tty_) {
      const int filled = percent * 30 / 100;
      std::fprintf(err_, "\rLoading [%-30s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(), percent);
      if (percent == 100) std::fputc('\n', err_);
    } else {
      for (; next_ <= percent; next_ += 10) std::fprintf(err_, "Loading %d%%\n", next_);
    }
    std::fflush(err_);
  }
  void Interrupted() {
    if (tty_) std::fputc('\n', err_);
  }

 private:
  std::FILE* err_;
  bool tty_;
  int next_ = 10;
};

}  // namespace

void PrintStoppedHoldings(const DownloadSession& session, std::FILE* err) {
  // A stop after the first report leaves keys of two profiles: which hold what, as the
  // dialog's Stop says it.
  if (session.Completed() || session.Download.ReportsSent == 0) return;
  for (const QString& line : session.StoppedHoldings().split(u'\n'))
    std::fprintf(err, "V72CmdLoader: %s\n", TerminalText(line).constData());
}

int RunTerminalLoader(const LoaderOptions& options, LoaderSession& session, std::FILE* err) {
  if (options.files.isEmpty()) {
    std::fprintf(err, "V72CmdLoader: No profile file given. Try 'V72CmdLoader --help'.\n");
    return ExitNoArgument;
  }
  // From here on a signal stops the download between two reports; one that comes before the
  // first report waits in the pipe and stops it at once, never ending the process mid-way.
  const StopOnSignals stopOnSignals([&session] { session.StopDownload(); });
  QString error;
  if (!session.RegisterTransfer(error)) {
    std::fprintf(err, "V72CmdLoader: %s\n", TerminalText(error).constData());
    return ExitTransport;
  }
  StreamReporter reporter(err);
  if (!session.ReadProfile(options.ProfilePath(), reporter)) return ExitRefusedFile;

  // Said before anything is sent; --strict makes them a refusal.
  const std::vector<DownloadFinding> findings = CheckLoaderProfile(session);
  if (!findings.empty()) {
    std::fprintf(err, "V72CmdLoader: %s",
                 FindingsSummary(findings, static_cast<int>(findings.size()), session.Names()).toLocal8Bit().constData());
    if (options.strict) {
      std::fprintf(err, "V72CmdLoader: Nothing was sent (--strict).\n");
      return ExitFindings;
    }
  }

  ProgressDisplay progress(err);
  QEventLoop loop;
  QObject::connect(&session, &LoaderSession::Progress, &loop,
                   [&](int value, int maximum) { if (value > 0) progress.Show(value, maximum); });
  QObject::connect(&session, &LoaderSession::Finished, &loop, [&](bool completed) {
    if (!completed) progress.Interrupted();
    loop.quit();
  });
  if (!session.StartDownload()) {
    std::fprintf(err, "V72CmdLoader: %s\n", TerminalText(session.StartError()).constData());
    return session.StartRefusedStatus();
  }
  std::fprintf(err, "V72CmdLoader: Writing %s to the %s\n", TerminalText(options.ProfilePath()).constData(),
               TerminalText(session.Target()).constData());
  loop.exec();

  const QString end = session.EndMessage();
  if (!end.isEmpty()) std::fprintf(err, "V72CmdLoader: %s\n", end.toLocal8Bit().constData());
  PrintStoppedHoldings(session, err);
  if (const QString kept = KeepSentCopy(session, SentRecord()); !kept.isEmpty())
    std::fprintf(err, "V72CmdLoader: %s\n", TerminalText(kept).constData());
  return session.ExitStatus();
}

}  // namespace v72
