#pragma once
// What a simulated keypad's memory holds: the 15 key actions of mode 0, read back through
// the download's address map.

#include <array>
#include <cstdint>
#include <utility>

#include <QByteArray>
#include <QString>

#include "download/DeviceImage.h"
#include "macro/KeyNames.h"

namespace v72 {

using KeypadMemory = std::array<std::uint8_t, KeypadMemorySize>;

// Keypad addresses [from, to) that a download never writes: the first 4 of each block of
// 256, and everything after the last report (548..551).
inline constexpr std::pair<int, int> UnwrittenKeypadRanges[] = {
    {0, KeypadBlockLead},
    {KeypadBlockSize, KeypadBlockSize + KeypadBlockLead},
    {2 * KeypadBlockSize, 2 * KeypadBlockSize + KeypadBlockLead},
    {KeypadWrittenEnd, static_cast<int>(KeypadMemorySize)}};

enum class KeypadRead { Ok, Unreadable, NotAKeypad };

// Reads a simulated keypad's memory file: a regular file of exactly 768 bytes, zero where no
// download writes.
// `reason`, when given, says why the file is Unreadable (a FIFO, a device, ...).
KeypadRead ReadKeypadMemory(const QString& path, KeypadMemory& memory, QString* reason = nullptr);

KeyAction KeypadKeyAction(const KeypadMemory& memory, int key);

QByteArray KeypadText(const KeypadMemory& memory, const KeyNameSource& names = UsKeyNames());
QByteArray KeypadJson(const KeypadMemory& memory, const KeyNameSource& names = UsKeyNames());

}  // namespace v72
