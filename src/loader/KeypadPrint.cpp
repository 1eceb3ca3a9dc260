/*
 * Reads a simulated keypad's memory image and prints it. The image must be exactly the memory's
 * size and hold only zeros in the ranges no download writes. KeypadKeyAction copies KeyActionSize
 * bytes from KeyAddress(key), and both the text and JSON printers use it for each of the KeyCount
 * keys.
 */
#include "loader/KeypadPrint.h"

#include <algorithm>

#include "loader/JsonWriter.h"
#include "loader/ProfilePrint.h"
#include "platform/SafeFile.h"

namespace v72 {

// reason is set only on Unreadable; NotAKeypad leaves it untouched.
KeypadRead ReadKeypadMemory(const QString& path, KeypadMemory& memory, QString* reason) {
  // Never waits on a FIFO or device named by mistake.
  RegularFileReader file;
  const auto unreadable = [&] {
    if (reason) *reason = file.Error();
    return KeypadRead::Unreadable;
  };
  if (!file.Open(path)) return unreadable();
  // What the simulated keypad writes: exactly its memory, and nothing in the bytes no
  // download reaches. Any other file (a profile, say) would print as a made-up keypad.
  if (file.Size() != static_cast<qint64>(memory.size())) return KeypadRead::NotAKeypad;
  QByteArray bytes;
  if (!file.Read(static_cast<qint64>(memory.size()), bytes)) return unreadable();
  // A short read counts as not a keypad rather than an error.
  if (bytes.size() != static_cast<qsizetype>(memory.size())) return KeypadRead::NotAKeypad;
  std::copy(bytes.begin(), bytes.end(), memory.begin());
  // A single non-zero byte in any unwritten range rejects the whole file.
  for (const auto& [from, to] : UnwrittenKeypadRanges)
    if (std::any_of(memory.begin() + from, memory.begin() + to, [](std::uint8_t b) { return b != 0; }))
      return KeypadRead::NotAKeypad;
  return KeypadRead::Ok;
}

// key is 0-based, and the caller must keep it below KeyCount.
KeyAction KeypadKeyAction(const KeypadMemory& memory, int key) {
  KeyAction action{};
  const auto from = memory.begin() + KeyAddress(key);
  std::copy(from, from + static_cast<std::ptrdiff_t>(KeyActionSize), action.begin());
  return action;
}

QByteArray KeypadText(const KeypadMemory& memory, const KeyNameSource& names) {
  QByteArray out;
  for (int k = 0; k < KeyCount; ++k) {
    // Keys print 1-based while the address comes from the 0-based index, e.g. k = 0 prints "Key 1"
    // at KeyAddress(0).
    out += "Key " + QByteArray::number(k + 1) + " at address " + QByteArray::number(KeyAddress(k)) + "\n";
    AppendActionText(out, KeypadKeyAction(memory, k), "    ", names);
  }
  return out;
}

QByteArray KeypadJson(const KeypadMemory& memory, const KeyNameSource& names) {
  JsonWriter w;
  w.BeginObject();
  // The full memory comes first as one hex string, then each key's slice and decoded events.
  w.Key("memory"), w.Hex(memory);
  w.Key("keys"), w.BeginArray();
  for (int k = 0; k < KeyCount; ++k) {
    const KeyAction action = KeypadKeyAction(memory, k);
    w.BeginObject();
    w.Key("key"), w.Int(k + 1);
    w.Key("address"), w.Int(KeyAddress(k));
    w.Key("bytes"), w.Hex(action);
    w.Key("events"), AppendEventsJson(w, action, names);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  w.Bytes() += '\n';
  return w.Bytes();
}

}  // namespace v72
