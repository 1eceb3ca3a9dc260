#pragma once
// --last-sent: what each target got last; --list-devices: the HID devices this machine shows.

#include <cstdio>

#include "padlink/DeviceList.h"
#include "loader/LoaderOptions.h"
#include "download/SentRecord.h"

namespace v72 {

// Text: per target the time, target, source and copy, then the 15 keys as --print lists
// mode 0. JSON: {"targets": [{"target", "time", "source", "copy", "keys": [...]}]}.
int RunLastSentCommand(const LoaderOptions& options, const SentRecord& record, std::FILE* out, std::FILE* err);

// One line per HID device: ids, node, access, usage page, interface, product; the keypad's
// marked with '*'. Then why the keypad cannot be opened, when it cannot. ExitOk when it can.
int RunListDevicesCommand(const transfer::DeviceList& list, const transfer::KeypadMatch& match, std::FILE* out);

}  // namespace v72
