#pragma once
// One download of a profile's mode 0 into the keypad, as both programs run it: the transfer
// library (each program binds its own: KeyCfgTool libpadlink, V72CmdLoader libpadsend), the
// target reserved for the download, the timed sequence, and what the end tells the user.

#include <QObject>
#include <QString>

#include "download/DeviceImage.h"
#include "download/DownloadDriver.h"
#include "download/DownloadSequence.h"
#include "profile/KeyProfile.h"

namespace v72 {

// The transfer library's operations, as the program linked them (see LinkedTransfer.h).
struct TransferFunctions {
  int (*RegisterTransferWindow)(void* window, unsigned int message, unsigned int parameter);
  int (*SendTransferReport)(unsigned int target, unsigned int parameter, const unsigned char* report);
  const char* (*TransferTarget)();
  const char* (*TransferError)();
  int (*LockTransferTarget)();   // 1 reserved, 0 another download holds it, -1 error
  void (*UnlockTransferTarget)();
};

// The message number and parameter the programs register with the transfer library.
inline constexpr unsigned TransferMessage = 1124;
inline constexpr unsigned TransferParameter = 0xFF00;

// The session's messages; KeyCfgTool passes its language's, V72CmdLoader keeps these.
struct SessionWords {
  QString busy = QStringLiteral("Another download to the %1 is running; nothing was written");
  QString stopped = QStringLiteral("The download was stopped after %1 of %2 reports; the keypad holds an incomplete profile");
  QString lost = QStringLiteral("%1 of %2 reports were not delivered to the keypad");
  QString written = QStringLiteral("The profile was written to the %1.");
  QString simulated = QStringLiteral("No real keypad was written: this one is simulated.");
  // The targets the transfer library names ("keypad PATH", ...), by their English beginning.
  QString keypad = QStringLiteral("keypad %1");
  QString simulatedKeypad = QStringLiteral("simulated keypad %1");
  QString reportLog = QStringLiteral("report log %1");
  // What a stopped download left in the keypad.
  QString keysNew = QStringLiteral("Keys with the new settings: %1");
  QString keyPart = QStringLiteral("Key written in part: %1");
  QString keysOld = QStringLiteral("Keys as they were: %1");
  QString none = QStringLiteral("none");
  QString again = QStringLiteral("Load again to give every key the new settings.");
  // Stopped before anything reached the keypad.
  QString stoppedBeforeAny = QStringLiteral("The download was stopped before its first report; nothing was sent");
};

class DownloadSession : public QObject {
  Q_OBJECT

 public:
  explicit DownloadSession(const TransferFunctions& transfer, QObject* parent = nullptr);
  ~DownloadSession() override;

  DeviceImage Image{};
  DownloadSequence Download;

  // Opens the transport for `window` (the session itself when null); false with `error` set
  // when it cannot be opened.
  bool RegisterTransfer(QString& error, void* window = nullptr);
  // "keypad /dev/hidraw3", "simulated keypad PATH", ... as the library names it (the record
  // of what was sent keys on it), and in the session's words for the user.
  QString Target() const;
  QString ShownTarget() const;
  void SetWords(const SessionWords& words) { words_ = words; }

  // Reserves the target, builds the device image of `profile` and starts the timed download.
  // False, with nothing sent, when the target cannot be reserved; StartError() says why and
  // TargetBusy() tells whether another download holds it.
  bool StartDownload(const KeyProfile& profile);
  QString StartError() const { return startError_; }
  bool TargetBusy() const { return targetBusy_; }

  // The close query: stops at once (Finished(false) follows) and frees the target.
  void StopDownload();
  bool Running() const { return driver_.Running(); }
  // Finished(true) came: every tick ran (reports may still have been lost).
  bool Completed() const { return completed_; }

  // After Finished: what the user must be told when not every report reached the keypad;
  // empty when all were delivered.
  QString EndMessage() const;
  // After Finished: EndMessage, or the success naming the target (a simulated keypad is
  // named as simulated).
  QString CompletionMessage() const;
  // After a stop: which keys hold the new settings, which one only part of them and which
  // are as they were, one a line; empty when the download was not stopped.
  QString StoppedHoldings() const;

 Q_SIGNALS:
  void Progress(int value, int maximum);
  void Finished(bool completed);

 private:
  void ReleaseTarget();

  TransferFunctions transfer_;
  DownloadDriver driver_;
  bool completed_ = false;
  bool locked_ = false;
  bool targetBusy_ = false;
  QString startError_;
  SessionWords words_;
};

}  // namespace v72
