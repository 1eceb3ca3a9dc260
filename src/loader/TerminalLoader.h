#pragma once
// The loader without a window: the same sequence, progress and messages on standard error.

#include <cstdio>

#include "loader/LoaderOptions.h"
#include "loader/LoaderSession.h"

namespace v72 {

// Runs the download in the current event loop (a QCoreApplication must exist); returns the
// exit status. The instance lock is the caller's.
int RunTerminalLoader(const LoaderOptions& options, LoaderSession& session, std::FILE* err);

// After a download stopped part-way: which keys hold the new profile, which one is
// part-written, which the old, one line each on `err`. Nothing after a complete one.
void PrintStoppedHoldings(const DownloadSession& session, std::FILE* err);

}  // namespace v72
