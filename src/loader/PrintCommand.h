#pragma once

#include <cstdio>

#include "loader/LoaderOptions.h"
#include "macro/XkbKeyNames.h"
#include "profile/ProfileFile.h"

namespace v72 {

// The reader's messages as lines on a terminal stream; the file's name escaped.
class StreamReporter : public ProfileReporter {
 public:
  explicit StreamReporter(std::FILE* stream) : stream_(stream) {}
  void ReportProfileFailure(ProfileFailure, const QString& text) override;
  void ReportFileFailure(ProfileFailure, const QString& text, const QString& path, const QString& reason) override;
  void ReportSaveNote(const QString& path, const QString& note) override;

 private:
  std::FILE* stream_;
};

// The names a terminal command prints keys by: the system's layout, as a terminal has no
// display of its own; a layout setting that does not compile is said on `err`.
KeyNaming TerminalKeyNames(std::FILE* err);

// --print: reads the profile (macros kept) and prints it; a refused file prints the
// reader's message on `err`.
int RunPrintCommand(const LoaderOptions& options, std::FILE* out, std::FILE* err);

// --print-keypad [PATH]: the key actions a simulated keypad's memory holds (default: the
// simulated keypad the automatic transport uses).
int RunPrintKeypadCommand(const LoaderOptions& options, std::FILE* out, std::FILE* err);

}  // namespace v72
