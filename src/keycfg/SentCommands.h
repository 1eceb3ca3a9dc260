#pragma once
// KeyCfgTool around a download: the checks before it, the copy kept after it, and opening
// that copy again (File > Open Last Sent). No widgets.

#include <functional>

#include <QString>

#include "download/SentRecord.h"

class QWidget;

namespace v72 {

struct KeyCfgState;
class MainWindowService;
class Prompt;

// True when the download may go ahead: the checks found nothing, or the user chose
// "Download anyway".
bool ConfirmDownload(const KeyCfgState& state, Prompt& prompt, QWidget* owner);

// After a download that delivered every report: keeps a copy of the profile as sent. A copy
// that cannot be kept is said; the download stays done.
void KeepSentCopy(const KeyCfgState& state, const QString& target, const SentRecord& record, Prompt& prompt,
                  QWidget* owner);

// The newest copy becomes the profile, with its macros, as a profile without a file yet (Save
// asks for a name, so the record is never overwritten), called "Last sent" and its time.
// False, after saying so, when nothing was sent yet or the copy cannot be read. `confirm`
// (the unsaved-changes question) is asked only once there is a copy to open; false from it
// changes nothing.
bool OpenLastSent(KeyCfgState& state, MainWindowService& window, const SentRecord& record, Prompt& prompt,
                  QWidget* owner, const std::function<bool()>& confirm = {});

}  // namespace v72
