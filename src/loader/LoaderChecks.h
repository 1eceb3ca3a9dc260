#pragma once
// What the loader does around its download, the same in the dialog and on the terminal:
// the checks before the first report, and the copy kept after a complete download.

#include <vector>

#include <QString>

#include "download/DownloadChecks.h"
#include "loader/LoaderSession.h"
#include "download/SentRecord.h"

namespace v72 {

std::vector<DownloadFinding> CheckLoaderProfile(const LoaderSession& session);

// After Finished: when every report was delivered, keeps a copy of the profile as sent.
// Returns what the user must be told: empty when it was kept or there was nothing to keep.
QString KeepSentCopy(const LoaderSession& session, const SentRecord& record);

}  // namespace v72
