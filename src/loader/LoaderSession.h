#pragma once
// One loader run, shared by the dialog and the terminal: the instance lock, the profile read
// in the loader's form, and the download over libpadsend.

#include <memory>
#include <string>

#include <QString>

#include "download/DownloadSession.h"
#include "profile/KeyProfile.h"
#include "profile/MacroLibrary.h"
#include "profile/ProfileFile.h"
#include "macro/XkbKeyNames.h"

namespace v72 {

inline constexpr char LoaderApplicationTitle[] = "Veltrain 712 Loading...";
inline constexpr char LoaderDialogCaption[] = "Veltrain 712 Loader";

class LoaderSession : public DownloadSession {
  Q_OBJECT

 public:
  explicit LoaderSession(QObject* parent = nullptr);
  ~LoaderSession() override;

  KeyProfile Profile;
  // Of the library only its size (for the checks) and the macros mode 0 names (for the copy of
  // what was sent): the rest is skipped, as the download sends none of it.
  SentMacros Sent;
  std::u16string ProfileFileName;
  // Names for the keys the checks find, chosen on first use: the display's or the system's layout.
  KeyNameChoice KeyNames;
  const KeyNameSource& Names() const { return KeyNames.Source(); }

  // One loader per user at a time. False when another one holds the lock, or when this user
  // has no folder of its own to keep it in; InstanceLockError() says which. A loader that was
  // killed, at whatever moment, holds nothing. (The target itself is reserved per download.)
  bool AcquireInstanceLock();
  QString InstanceLockError() const { return lockError_; }

  // The loader's form of the reader (its messages); the macros mode 0 names go to Sent.
  bool ReadProfile(const QString& path, ProfileReporter& reporter);

  using DownloadSession::StartDownload;
  bool StartDownload() { return StartDownload(Profile); }

  // After Finished: the program's exit status.
  int ExitStatus() const;
  // When StartDownload refused: the program's exit status.
  int StartRefusedStatus() const;

 private:
  int lockFd_ = -1;
  QString lockError_;
};

}  // namespace v72
