#include "profile/ProfileReadAhead.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>

#include "profile/HugePages.h"
#include "profile/ProfileFile.h"

namespace v72 {

namespace {

// Keeps quiet, and remembers that something was to be said.
class SilentReporter final : public ProfileReporter {
 public:
  void ReportProfileFailure(ProfileFailure, const QString&) override { said = true; }
  void ReportFileFailure(ProfileFailure, const QString&, const QString&, const QString&) override { said = true; }
  bool said = false;
};

std::optional<ProfileRead> ReadQuietly(const QString& path) {
  // The model takes under a quarter of the file (65,535 macros: 35.8 MB of file, 7.7 MB of model).
  PrepareHeap(static_cast<std::size_t>(std::max<qint64>(QFileInfo(path).size(), 0)) / 4);
  ProfileRead read;
  SilentReporter reporter;
  if (!ReadProfileFile(path, read.profile, &read.library, ProfileProgram::KeyCfgTool, reporter) || reporter.said)
    return std::nullopt;
  return read;
}

}  // namespace

ProfileReadAhead::ProfileReadAhead(const QString& path)
    : path_(path), result_(std::async(std::launch::async, ReadQuietly, path)) {}

ProfileReadAhead::~ProfileReadAhead() {
  if (result_.valid()) result_.wait();
}

std::optional<ProfileRead> ProfileReadAhead::Take(const QString& path) {
  if (!result_.valid()) return std::nullopt;
  std::optional<ProfileRead> read = result_.get();   // the future is spent: one Take only
  if (path != path_) return std::nullopt;
  return read;
}

}  // namespace v72
